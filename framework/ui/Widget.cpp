/*
 * Supplies the widgets' default handlers, which leave events unused, and ties a top-level widget
 * to its instance. The instance and scale factor are read once from the setup context during
 * construction. Repaint and size requests then go through that instance, and do nothing without
 * one.
 */
#include "Widget.hpp"

#include "UIInstance.hpp"
#include "UISetupContext.hpp"

namespace DGL {

Widget::Widget(uint width, uint height) noexcept : fSize(width, height) {}

Widget::~Widget() = default;

void Widget::repaint() noexcept {}

bool Widget::onMouse(const MouseEvent&)
{
    return false;
}

bool Widget::onMotion(const MotionEvent&)
{
    return false;
}

bool Widget::onScroll(const ScrollEvent&)
{
    return false;
}

void Widget::onResize(const ResizeEvent&) {}

namespace {

uint scaled(uint size, double scaleFactor) noexcept
{
    // The fraction is cut off, not rounded: 333 at 1.5 is 499.5 and gives 499.
    return scaleFactor == 1.0 ? size : uint(double(size) * scaleFactor);
}

} // namespace

TopLevelWidget::TopLevelWidget(uint width, uint height) noexcept
    : Widget(width, height), fInstance(DISTRHO::currentUISetup().instance),
      fScaleFactor(DISTRHO::currentUISetup().scaleFactor)
{
    fSize.setSize(scaled(width, fScaleFactor), scaled(height, fScaleFactor));
}

TopLevelWidget::~TopLevelWidget() = default;

void TopLevelWidget::setSize(uint width, uint height)
{
    // fSize stays as it is; it changes when the instance's setSize is called.
    if (fInstance != nullptr && fInstance->fHost != nullptr)
        fInstance->fHost->sizeRequested(width, height);
}

void TopLevelWidget::setGeometryConstraints(uint minimumWidth, uint minimumHeight,
                                            bool keepAspectRatio, bool, bool)
{
    // Recorded as given, without scaling, and the current size is not adjusted to fit.
    fMinimumWidth = minimumWidth;
    fMinimumHeight = minimumHeight;
    fKeepAspectRatio = keepAspectRatio;
}

void TopLevelWidget::repaint() noexcept
{
    if (fInstance != nullptr)
        fInstance->repaintRequested();
}

void TopLevelWidget::repaint(const Rectangle<uint>& rect) noexcept
{
    if (fInstance != nullptr)
        fInstance->repaintRequested(rect);
}

} // namespace DGL
