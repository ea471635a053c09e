/*
 * Creates an editor, feeds it values and events, and draws it into an image kept between frames.
 * During the factory call a per-thread context carries the instance, scale and sample rate to the
 * editor's constructors. Repaint requests gather in fDamage and are passed to the host as a bare
 * notice. A later render() or renderChanges() takes them and draws either the whole picture or
 * just the parts asked for.
 */
#include "UIInstance.hpp"

#include "EditorScale.hpp"
#include "ScaleText.hpp"
#include "UISetupContext.hpp"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace DISTRHO {

namespace {

thread_local UISetupContext tCurrentSetup;

// Lets the constructor see the setup and puts the previous one back afterwards, so an editor
// made while another is being made (nothing does this, but nothing forbids it) still works.
class ScopedSetup {
public:
    // The previous setup is copied in the initialiser, before the body overwrites it, so nested
    // creations unwind in order, also when a factory throws.
    explicit ScopedSetup(const UISetupContext& setup) noexcept : fPrevious(tCurrentSetup)
    {
        tCurrentSetup = setup;
    }
    ~ScopedSetup() { tCurrentSetup = fPrevious; }

private:
    UISetupContext fPrevious;
};

constexpr uint32_t kOpaqueBlack = 0xff000000u;

typedef DGL::PixelRect PixelRectList[DGL::DamageRegion::kMaxRects];

} // namespace

// Outside a factory call this gives the defaults: no instance, scale 1 and sample rate 0.
const UISetupContext& currentUISetup() noexcept
{
    return tCurrentSetup;
}

UIHost::~UIHost() = default;
void UIHost::repaintRequested() {}
void UIHost::sizeRequested(uint, uint) {}

double defaultScaleFactor() noexcept
{
    const char* const text = std::getenv("DPF_SCALE_FACTOR");
    if (text == nullptr || *text == '\0')
        return 1.0;
    double value = 0.0;
    if (!parseDecimal(text, value))
        return 1.0;
    // Raising comes before the acceptance check, so 0.5 is judged as 1 and not refused for being
    // small.
    const double scale = acceptedScale(value < 1.0 ? 1.0 : value);
    return scale != kNoScale ? scale : 1.0;
}

UIInstance::UIInstance(const UISetup& setup, Factory factory)
{
    create(setup, factory);
}

UIInstance::~UIInstance() = default;

void UIInstance::create(const UISetup& setup, Factory factory)
{
    // There is no picture yet, so the first frame must be a whole one. Damage and host are set
    // before the factory runs because the editor's constructor may already ask for a repaint. fUI
    // is still null at that point, so methods that read it must wait until the factory has
    // returned.
    fDamage.addAll();
    fHost = setup.host;
    UISetupContext context;
    context.instance = this;
    const double scale = acceptedScale(setup.scaleFactor);
    context.scaleFactor = scale != kNoScale ? scale : defaultScaleFactor();
    context.sampleRate = setup.sampleRate;
    ScopedSetup scoped(context);
    fUI.reset(factory());
}

uint UIInstance::getWidth() const noexcept
{
    return fUI->getWidth();
}

uint UIInstance::getHeight() const noexcept
{
    return fUI->getHeight();
}

double UIInstance::getScaleFactor() const noexcept
{
    return fUI->getScaleFactor();
}

uint UIInstance::getMinimumWidth() const noexcept
{
    return fUI->getMinimumWidth();
}

uint UIInstance::getMinimumHeight() const noexcept
{
    return fUI->getMinimumHeight();
}

bool UIInstance::isAspectRatioKept() const noexcept
{
    return fUI->isAspectRatioKept();
}

SizeConstraints UIInstance::sizeConstraints() const noexcept
{
    return {getMinimumWidth(), getMinimumHeight(), isAspectRatioKept()};
}

void UIInstance::constrainSize(uint& width, uint& height) const noexcept
{
    // The qualified name is needed: inside the class, constrainSize alone would find this member
    // and not the free function.
    const EditorSize fitted = DISTRHO::constrainSize({width, height}, sizeConstraints());
    width = fitted.width;
    height = fitted.height;
}

void UIInstance::setSize(uint width, uint height)
{
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    DGL::Widget::ResizeEvent ev;
    ev.oldSize = fUI->fSize;
    ev.size = DGL::Size<uint>(width, height);
    // An unchanged size calls no hooks and asks for no repaint. This matters when a window resize
    // reports the size through its own size message and the caller then sets it again.
    if (ev.size == ev.oldSize)
        return;
    // The new size is stored before the hooks run, so an editor that reads getWidth() in onResize
    // or uiReshape sees the new value.
    fUI->fSize = ev.size;
    widget().onResize(ev);
    fUI->uiReshape(width, height);
    repaintRequested();
}

void UIInstance::parameterChanged(uint32_t index, float value)
{
    fUI->parameterChanged(index, value);
}

void UIInstance::programLoaded(uint32_t index)
{
    fUI->programLoaded(index);
}

void UIInstance::setSampleRate(double sampleRate)
{
    if (sampleRate == fUI->fSampleRate)
        return;
    fUI->fSampleRate = sampleRate;
    fUI->sampleRateChanged(sampleRate);
}

void UIInstance::setScaleFactor(double scaleFactor)
{
    if (acceptedScale(scaleFactor) == kNoScale || scaleFactor == fUI->fScaleFactor)
        return;
    // Only the factor changes; the size and the minimum size keep their pixel values until someone
    // sets them.
    fUI->fScaleFactor = scaleFactor;
    fUI->uiScaleFactorChanged(scaleFactor);
}

void UIInstance::focus(bool focus, int mode)
{
    fUI->uiFocus(focus, mode);
}

void UIInstance::idle()
{
    fUI->uiIdle();
}

bool UIInstance::mouseEvent(const DGL::Widget::MouseEvent& ev)
{
    return widget().onMouse(ev);
}

bool UIInstance::motionEvent(const DGL::Widget::MotionEvent& ev)
{
    return widget().onMotion(ev);
}

bool UIInstance::scrollEvent(const DGL::Widget::ScrollEvent& ev)
{
    return widget().onScroll(ev);
}

bool UIInstance::mouse(uint button, bool press, double x, double y, uint mod)
{
    DGL::Widget::MouseEvent ev;
    ev.mod = mod;
    ev.button = button;
    ev.press = press;
    ev.pos = DGL::Point<double>(x, y);
    ev.absolutePos = ev.pos;
    return mouseEvent(ev);
}

bool UIInstance::motion(double x, double y, uint mod)
{
    DGL::Widget::MotionEvent ev;
    ev.mod = mod;
    ev.pos = DGL::Point<double>(x, y);
    ev.absolutePos = ev.pos;
    return motionEvent(ev);
}

bool UIInstance::scroll(double x, double y, double dx, double dy, uint mod)
{
    DGL::Widget::ScrollEvent ev;
    ev.mod = mod;
    ev.pos = DGL::Point<double>(x, y);
    ev.absolutePos = ev.pos;
    ev.delta = DGL::Point<double>(dx, dy);
    // One direction has to stand for both deltas, and the vertical one wins: dx 1 with dy -1 gives
    // kScrollDown. With both at 0 the event keeps its default, kScrollSmooth.
    if (dy > 0.0)
        ev.direction = DGL::kScrollUp;
    else if (dy < 0.0)
        ev.direction = DGL::kScrollDown;
    else if (dx > 0.0)
        ev.direction = DGL::kScrollRight;
    else if (dx < 0.0)
        ev.direction = DGL::kScrollLeft;
    return scrollEvent(ev);
}

void UIInstance::repaintRequested() noexcept
{
    fDamage.addAll();
    if (fHost != nullptr)
        fHost->repaintRequested();
}

void UIInstance::repaintRequested(const DGL::Rectangle<uint>& rect) noexcept
{
    // Rectangles are unsigned but damage is kept in signed ints, so a larger value is capped, as a
    // plain cast could turn it negative. The far edges are exclusive: x 10 with width 20 gives 10
    // to 30.
    const auto edge = [](uint v) { return v > uint(INT32_MAX) ? INT32_MAX : int(v); };
    const int x0 = edge(rect.getX()), y0 = edge(rect.getY());
    fDamage.add(DGL::PixelRect{x0, y0, edge(uint(x0) + rect.getWidth()), edge(uint(y0) + rect.getHeight())});
    if (fHost != nullptr)
        fHost->repaintRequested();
}

const DGL::RasterImage& UIInstance::render()
{
    fImage.resize(getWidth(), getHeight());
    fImage.clear(kOpaqueBlack);
    // Cleared before drawing, not after, so a repaint requested from within onDisplay stays
    // pending for the next frame.
    fDamage.clear();
    fUI->beginFrame(fImage);
    widget().onDisplay();
    fUI->endFrame();
    return fImage;
}

const DGL::DamageRegion& UIInstance::renderChanges()
{
    // Copied first, since both paths below clear fDamage. The returned reference is to this member
    // and changes with the next call.
    fChanged = fDamage;
    // A partial frame builds on the pixels of the last one, so an image of another size, such as
    // the empty one before the first frame, forces a whole frame.
    if (fDamage.all() || fImage.getWidth() != getWidth() || fImage.getHeight() != getHeight()) {
        render();
        fChanged.addAll();
        fChanged.limitTo(getWidth(), getHeight());
        return fChanged;
    }
    fDamage.clear();
    fChanged.limitTo(getWidth(), getHeight());
    // Requests that leave nothing within the picture are used up without drawing a frame.
    if (fChanged.count() == 0)
        return fChanged;
    // One frame clipped to the parts, from the same black a whole frame starts from, so their
    // pixels are the ones a whole frame would give.
    PixelRectList parts;
    for (int i = 0; i < fChanged.count(); ++i) {
        fImage.clear(fChanged[i], kOpaqueBlack);
        parts[i] = fChanged[i];
    }
    fUI->beginFrame(fImage, parts, fChanged.count());
    widget().onDisplay();
    fUI->endFrame();
    return fChanged;
}

bool UIInstance::renderToPng(const char* path)
{
    return render().writePng(path);
}

} // namespace DISTRHO
