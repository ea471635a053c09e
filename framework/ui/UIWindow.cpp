/*
 * Gives no window on systems other than Linux and Windows.
 */
#include "UIWindow.hpp"

namespace DISTRHO {

UIWindow::~UIWindow() = default;

#if !defined(__linux__) && !defined(_WIN32)
std::unique_ptr<UIWindow> UIWindow::create(UIInstance&, uintptr_t, const char*)
{
    return nullptr;
}
#endif

} // namespace DISTRHO
