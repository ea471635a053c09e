// Construction, the value callbacks and mouse interaction of the editor.
#include "MorvaneUI.hpp"

#include "EditorSize.hpp"
#include "MorvaneMapping.hpp"

namespace DISTRHO {

namespace {

// 180 design units of vertical drag cover a knob's whole travel; one wheel notch moves 1 %.
constexpr float kDragUnitsPerTravel = 180.0f;
constexpr float kWheelStep = 0.01f;

constexpr uint32_t kPrimaryButton = 1;
constexpr uint32_t kMiddleButton = 3;

bool within(float value, float low, float high) noexcept { return low <= value && value <= high; }

bool withinButton(const ButtonSpec& button, float x) noexcept
{
    return within(x, button.left, button.left + button.width);
}

} // namespace

MorvaneUI::MorvaneUI()
    : UI(kEditorBaseSize.width, kEditorBaseSize.height),
      fDragIndex(-1),
      fHoverIndex(-1),
      fDragStartY(0.0f),
      fDragStartNorm(0.0f),
      fProgram(0),
      fColorText(toColor(kTextColor)),
      fColorMuted(toColor(kMutedColor)),
      fColorAccent(toColor(kAccentColor))
{
    for (uint32_t i = 0; i < kParameterCount; ++i)
        fValues[i] = kParameterTable[i].defaultValue;
    for (uint32_t i = 0; i < kKnobCount; ++i)
        fKnobs[i] = kKnobTable[i];

    loadSharedResources();

    const SizeConstraints constraints = editorSizeConstraints(getScaleFactor());
    setGeometryConstraints(constraints.minimumWidth, constraints.minimumHeight, constraints.keepAspectRatio,
                           false, false);
}

MorvaneUI::~MorvaneUI() = default;

DesignPoint MorvaneUI::toDesign(double x, double y) const noexcept
{
    return DISTRHO::toDesign(x, y, getWidth(), getHeight());
}

const KnobSpec* MorvaneUI::knobAt(float x, float y) const noexcept
{
    return DISTRHO::knobAt(fKnobs, x, y);
}

// One complete edit: the host sees a gesture around a single, already clamped value, and the
// editor shows it before any echo could come back. A parameter being dragged already has its
// gesture open with the host (which takes one begin and one end per gesture): the value goes
// into that gesture, and the drag's release closes it.
void MorvaneUI::writeParameter(uint32_t index, float value)
{
    const bool inOpenGesture = fDragIndex == static_cast<int32_t>(index);
    if (!inOpenGesture)
        editParameter(index, true);
    value = clampToRange(index, value);
    fValues[index] = value;
    setParameterValue(index, value);
    repaint();
    if (!inOpenGesture)
        editParameter(index, false);
}

void MorvaneUI::stepProgram()
{
    fProgram = (fProgram + 1) % static_cast<int32_t>(kProgramCount);
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        writeParameter(i, kFactoryPrograms[fProgram][i]);
}

// The two button rows take every primary press inside their height, also between buttons, so a
// near miss never falls through to a knob.
bool MorvaneUI::pressButtonRow(float x, float y)
{
    if (within(y, kFirstButtonRowTop, kFirstButtonRowTop + kButtonHeight)) {
        if (withinButton(kButtonTable[kButtonProgram], x))
            stepProgram();
        else if (withinButton(kButtonTable[kButtonBypass], x))
            writeParameter(kBypass, 1.0f - fValues[kBypass]);
        return true;
    }
    if (!within(y, kSecondButtonRowTop, kSecondButtonRowTop + kButtonHeight))
        return false;
    for (uint32_t b = kButtonSource; b < kButtonMonitor; ++b) {
        const ButtonSpec& button = kButtonTable[b];
        if (withinButton(button, x)) {
            writeParameter(static_cast<uint32_t>(button.index), 1.0f - fValues[button.index]);
            return true;
        }
    }
    if (withinButton(kButtonTable[kButtonMonitor], x)) {
        // Truncated toward zero; a host may have sent anything, and converting a value beyond the
        // integer range (or not a number) would be undefined, so it is bounded first.
        const int32_t mode = static_cast<int32_t>(std::fmax(std::fmin(fValues[kMonitor], 3.0f), -3.0f));
        writeParameter(kMonitor, static_cast<float>(((mode + 1) % 3 + 3) % 3));
    }
    return true;
}

// A press only opens the edit; values follow with the motion, so a click without movement
// writes nothing.
void MorvaneUI::startDrag(const KnobSpec& knob, float y)
{
    fDragIndex = knob.index;
    fDragStartY = y;
    fDragStartNorm = toNormalized(static_cast<uint32_t>(knob.index), fValues[knob.index]);
    editParameter(static_cast<uint32_t>(knob.index), true);
}

void MorvaneUI::endDrag()
{
    editParameter(static_cast<uint32_t>(fDragIndex), false);
    fDragIndex = -1;
}

bool MorvaneUI::onMouse(const MouseEvent& ev)
{
    const DesignPoint p = toDesign(ev.pos.getX(), ev.pos.getY());

    if (!ev.press) {
        // Any release ends a drag, whichever button started it.
        if (fDragIndex < 0)
            return false;
        endDrag();
        return true;
    }

    // A primary press while a drag is still open means its release never arrived (it went to
    // another window): that drag ends here, before anything new begins.
    if (ev.button == kPrimaryButton && fDragIndex >= 0)
        endDrag();

    if (ev.button == kPrimaryButton && pressButtonRow(p.x, p.y))
        return true;

    const KnobSpec* knob = knobAt(p.x, p.y);
    if (knob == nullptr)
        return false;
    if (ev.button == kPrimaryButton) {
        startDrag(*knob, p.y);
        return true;
    }
    if (ev.button == kMiddleButton) {
        writeParameter(static_cast<uint32_t>(knob->index), kParameterTable[knob->index].defaultValue);
        return true;
    }
    return false;
}

bool MorvaneUI::onMotion(const MotionEvent& ev)
{
    const DesignPoint p = toDesign(ev.pos.getX(), ev.pos.getY());

    if (fDragIndex >= 0) {
        const uint32_t index = static_cast<uint32_t>(fDragIndex);
        // Measured from the drag's start every time: moving back returns to the start value and
        // there is no dead zone at the ends.
        float travel = fDragStartNorm + (fDragStartY - p.y) / kDragUnitsPerTravel;
        travel = std::fmax(std::fmin(travel, 1.0f), 0.0f);
        const float value = clampToRange(index, fromNormalized(index, travel));
        fValues[index] = value;
        setParameterValue(index, value);
        repaint();
        return true;
    }

    const KnobSpec* knob = knobAt(p.x, p.y);
    const int32_t hover = knob ? knob->index : -1;
    if (hover != fHoverIndex) {
        // The hover shows only in the help line.
        const char* const previous = helpLineText();
        fHoverIndex = hover;
        repaintHover(previous);
    }
    return false;
}

bool MorvaneUI::onScroll(const ScrollEvent& ev)
{
    const DesignPoint p = toDesign(ev.pos.getX(), ev.pos.getY());
    const KnobSpec* knob = knobAt(p.x, p.y);
    if (knob == nullptr)
        return false;
    const uint32_t index = static_cast<uint32_t>(knob->index);
    float travel = toNormalized(index, fValues[index]) + static_cast<float>(ev.delta.getY()) * kWheelStep;
    travel = std::fmax(std::fmin(travel, 1.0f), 0.0f);
    // At either end the value stays put but is still written, so the host sees the gesture.
    writeParameter(index, fromNormalized(index, travel));
    return true;
}

void MorvaneUI::parameterChanged(uint32_t index, float value)
{
    if (index >= kParameterCount)
        return;
    const float previous = fValues[index];
    fValues[index] = value;
    repaintChange(index, previous);
}

void MorvaneUI::programLoaded(uint32_t index)
{
    if (index >= kProgramCount)
        return;
    fProgram = static_cast<int32_t>(index);
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        fValues[i] = kFactoryPrograms[index][i];
    repaint();
}

UI* createUI()
{
    return new MorvaneUI();
}

} // namespace DISTRHO
