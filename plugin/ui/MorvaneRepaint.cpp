// Which parts of the panel a value change redraws. Meters move many times a second while the rest
// of the panel stands still, so a meter asks only for the part of its bar that moved and the texts
// that read its value; the pointer moving onto or off a knob asks for the help line; every other
// change redraws the whole panel. A value that is already shown, bit for bit, asks for nothing.
//
// The areas are generous (they hold the texts as measured with the font, old and new, plus a
// margin): an area that is too large costs a few pixels, one that is too small leaves a stale
// picture.
#include "MorvaneUI.hpp"

#include "MorvaneMapping.hpp"
#include "MorvaneTexts.hpp"

#include <cstring>

namespace DISTRHO {

namespace {

// Around each measured text: glyphs overhang their advance a little, and the baseline is
// snapped to whole pixels.
constexpr float kTextMargin = 3.0f;
// Around the changed part of a meter bar: its anti-aliased edges.
constexpr float kBarMargin = 1.0f;

bool sameBits(float a, float b) noexcept
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

const MeterSpec* meterOf(uint32_t index) noexcept
{
    for (const MeterSpec& meter : kMeterTable)
        if (meter.index == static_cast<int32_t>(index))
            return &meter;
    return nullptr;
}

} // namespace

void MorvaneUI::repaintArea(DGL::DamageRegion& areas, const Rect& area)
{
    const PixelBox box = toPixelBox(area, getWidth(), getHeight());
    areas.add(DGL::PixelRect{int(box.x), int(box.y), int(box.x + box.width), int(box.y + box.height)});
}

// The areas of one change, merged where they lie close, reach the framework as few requests.
void MorvaneUI::requestRepaint(const DGL::DamageRegion& areas)
{
    for (int i = 0; i < areas.count(); ++i) {
        const DGL::PixelRect& r = areas[i];
        repaint(DGL::Rectangle<uint>(uint(r.x0), uint(r.y0), uint(r.x1 - r.x0), uint(r.y1 - r.y0)));
    }
}

// The box of a text as the frame draws it, measured in design units with the same font and size.
void MorvaneUI::repaintText(DGL::DamageRegion& areas, const TextSpot& spot, int align, const char* text)
{
    fontFace(kFontName);
    fontSize(spot.size);
    textAlign(ALIGN_LEFT | ALIGN_MIDDLE);
    const float advance = textBounds(0.0f, 0.0f, text, nullptr, nullptr);
    float left = spot.x;
    if (align & ALIGN_CENTER)
        left -= advance * 0.5f;
    else if (align & ALIGN_RIGHT)
        left -= advance;
    repaintArea(areas, {left - kTextMargin, spot.y - spot.size * 0.5f - kTextMargin, advance + 2.0f * kTextMargin,
                 spot.size + 2.0f * kTextMargin});
}

void MorvaneUI::repaintHelpLine(DGL::DamageRegion& areas, const char* previous)
{
    repaintText(areas, kHelpLineSpot, ALIGN_LEFT, previous);
    repaintText(areas, kHelpLineSpot, ALIGN_LEFT, helpLineText());
}

void MorvaneUI::repaintHover(const char* previousHelpLine)
{
    DGL::DamageRegion areas;
    repaintHelpLine(areas, previousHelpLine);
    requestRepaint(areas);
}

// Of the meter, the part of the bar between its old and new ends (all of it when it changes
// colour) and the value text, old and new; for the reduction also the large readout, for the
// detector level the readout status and the help line when they change. The caption and the
// rest of the bar stay as they are.
void MorvaneUI::repaintMeter(DGL::DamageRegion& areas, uint32_t index, float previous)
{
    const MeterSpec& meter = *meterOf(index);
    const float value = fValues[index];
    const bool reduction = index == kReduction;
    const float lengthBefore = meterBarLength(meter.width, previous, reduction);
    const float lengthAfter = meterBarLength(meter.width, value, reduction);
    const bool colourChanged = !reduction && (previous > 0.0f) != (value > 0.0f);
    if (colourChanged || lengthBefore != lengthAfter) {
        // A bar's rounded end reaches back one corner radius from its end.
        const float from = colourChanged ? 0.0f : std::fmin(lengthBefore, lengthAfter) - kMeterCorner;
        const float to = colourChanged ? meter.width : std::fmax(lengthBefore, lengthAfter);
        repaintArea(areas, {meter.left + from - kBarMargin, kMeterCaptionY + kMeterBarOffset - kBarMargin,
                            to - from + 2.0f * kBarMargin, kMeterBarHeight + 2.0f * kBarMargin});
    }

    char before[kMeterTextSize];
    char after[kMeterTextSize];
    formatDecibels(before, previous);
    formatDecibels(after, value);
    if (std::strcmp(before, after) != 0) {
        const TextSpot valueSpot = {meter.left + meter.width, kMeterCaptionY, kMeterValueSize};
        repaintText(areas, valueSpot, ALIGN_RIGHT, before);
        repaintText(areas, valueSpot, ALIGN_RIGHT, after);
        if (index == kReduction) {
            repaintText(areas, kReadoutValueSpot, ALIGN_CENTER, before);
            repaintText(areas, kReadoutValueSpot, ALIGN_CENTER, after);
        }
    }
    // The detector's status and the help line follow its value, not its text.
    if (index == kKeyPeak) {
        float old[kParameterCount];
        std::memcpy(old, fValues, sizeof(old));
        old[kKeyPeak] = previous;
        const char* const statusBefore = readoutStatusText(old);
        if (statusBefore != readoutStatusText(fValues)) {
            repaintText(areas, kReadoutStatusSpot, ALIGN_CENTER, statusBefore);
            repaintText(areas, kReadoutStatusSpot, ALIGN_CENTER, readoutStatusText(fValues));
        }
        const char* const helpBefore = DISTRHO::helpLineText(fHoverIndex, old);
        if (helpBefore != helpLineText())
            repaintHelpLine(areas, helpBefore);
    }
}

void MorvaneUI::repaintChange(uint32_t index, float previous)
{
    if (sameBits(previous, fValues[index]))
        return;
    if (meterOf(index) == nullptr) {
        repaint();
        return;
    }
    DGL::DamageRegion areas;
    repaintMeter(areas, index, previous);
    requestRepaint(areas);
}

} // namespace DISTRHO
