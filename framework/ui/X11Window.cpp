// The X11 window: placeholder until the window system side lands.
#include "UIWindow.hpp"

namespace DISTRHO {

std::unique_ptr<UIWindow> UIWindow::create(UIInstance&, uintptr_t, const char*)
{
    return nullptr;
}

} // namespace DISTRHO
