/*
 * Picks the scale from an environment override or from one platform query, chosen when compiling.
 * windowScaleFactor only tests whether the variable has text and leaves reading it to
 * defaultScaleFactor. Otherwise platformScaleFactor answers, and a lookup that fails there gives
 * 1.0 instead of passing kNoScale on.
 */
#include "WindowScale.hpp"

#include "EditorScale.hpp"
#include "ScaleText.hpp"
#include "UIInstance.hpp"

#include <cstdlib>

#if defined(__linux__)
#include <X11/Xlib.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace DISTRHO {

namespace {

#if defined(__linux__)

double platformScaleFactor(uintptr_t) noexcept
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1.0;
    // The resource string belongs to the connection, so it has to be parsed before XCloseDisplay
    // frees it.
    const double scale = scaleFromXResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return scale != kNoScale ? scale : 1.0;
}

#elif defined(_WIN32)

// From shcore.dll (Windows 8.1 and later), looked up at run time so the module links nothing but
// the system's basic libraries and still loads on systems without it.
double platformScaleFactor(uintptr_t parentWindow) noexcept
{
    typedef HRESULT(WINAPI * GetProcessDpiAwarenessFn)(HANDLE, int*);
    typedef HRESULT(WINAPI * GetScaleFactorForMonitorFn)(HMONITOR, int*);
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    if (shcore == nullptr)
        return 1.0;
    double scale = 1.0;
    const auto awareness = reinterpret_cast<GetProcessDpiAwarenessFn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetProcessDpiAwareness")));
    const auto monitorScale = reinterpret_cast<GetScaleFactorForMonitorFn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetScaleFactorForMonitor")));
    int aware = 0;
    // The null handle asks about the calling process. Both pointers are tested before either is
    // called, and awareness 0 (unaware) keeps 1.0, since Windows then stretches the window itself.
    if (awareness != nullptr && monitorScale != nullptr && awareness(nullptr, &aware) == S_OK &&
        aware != 0) {
        const HMONITOR monitor = parentWindow != 0
                                     ? MonitorFromWindow(reinterpret_cast<HWND>(parentWindow),
                                                         MONITOR_DEFAULTTOPRIMARY)
                                     : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        int percent = 0;
        // A monitor at 150 percent passes 1.5 to acceptedScale; a failed call or a refused value
        // leaves scale at 1.0.
        const double accepted = monitorScale(monitor, &percent) == S_OK ? acceptedScale(percent / 100.0) : kNoScale;
        if (accepted != kNoScale)
            scale = accepted;
    }
    // Both function pointers lead into this library, so neither may be called after this.
    FreeLibrary(shcore);
    return scale;
}

#else

double platformScaleFactor(uintptr_t) noexcept
{
    return 1.0;
}

#endif


} // namespace

double windowScaleFactor(uintptr_t parentWindow) noexcept
{
    const char* const text = std::getenv("DPF_SCALE_FACTOR");
    // A variable set to empty text counts as unset.
    if (text != nullptr && *text != '\0')
        return defaultScaleFactor();
    return platformScaleFactor(parentWindow);
}

} // namespace DISTRHO
