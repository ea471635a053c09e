/*
 * Turns what the platform says about its display into one scale factor. Exactly one
 * platformScaleFactor() is compiled: the Linux one passes the X server's resource text to
 * scaleFromXResources(), which finds the line and leaves the number to parseDecimal(); the Windows
 * one asks shcore.dll; the last is a constant. The text functions report failure as 0 or false,
 * and platformScaleFactor() turns that into 1, so its callers can multiply by the result without a
 * check.
 */
#include "PlatformScale.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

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

constexpr double kReferenceDpi = 96.0;

bool isBlank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

} // namespace

bool parseDecimal(const char* text, double& value) noexcept
{
    if (text == nullptr)
        return false;
    const char* end = text + std::strlen(text);
    // from_chars takes no leading plus sign.
    const char* start = *text == '+' ? text + 1 : text;
    const std::from_chars_result result = std::from_chars(start, end, value);
    // Parsing stops at the first character that cannot continue the number, so "96 dpi" gives 96.
    // On failure from_chars leaves value as it was, which is why callers set it beforehand.
    return result.ec == std::errc() && result.ptr != start;
}

double scaleFromXResources(const char* resources) noexcept
{
    if (resources == nullptr)
        return 0.0;
    static const char kName[] = "Xft.dpi";
    for (const char* line = resources; *line != '\0';) {
        const char* next = std::strchr(line, '\n');
        const char* lineEnd = next != nullptr ? next : line + std::strlen(line);
        const char* p = line;
        while (p < lineEnd && isBlank(*p))
            ++p;
        // The name is 7 characters without its terminator; asking for more than 7 leaves room for
        // the colon and keeps the comparison inside this line. A longer name such as "Xft.dpiX"
        // passes here but fails the colon test below.
        if (size_t(lineEnd - p) > sizeof(kName) - 1 && std::strncmp(p, kName, sizeof(kName) - 1) == 0) {
            p += sizeof(kName) - 1;
            while (p < lineEnd && isBlank(*p))
                ++p;
            if (p < lineEnd && *p == ':') {
                ++p;
                while (p < lineEnd && isBlank(*p))
                    ++p;
                // The copy ends the number at the line's end, as parseDecimal() needs a terminated
                // string. At most 31 characters are taken, so the last zero stays in place.
                char number[32] = {};
                const size_t length = std::min(size_t(lineEnd - p), sizeof(number) - 1);
                std::memcpy(number, p, length);
                double dpi = 0.0;
                // from_chars also accepts "inf" and "nan", hence the finite test. "Xft.dpi:\t144"
                // gives 144 / 96 = 1.5. The first line with the name and a colon decides, even
                // when its number is unusable.
                if (parseDecimal(number, dpi) && std::isfinite(dpi) && dpi > 0.0)
                    return dpi / kReferenceDpi;
                return 0.0;
            }
        }
        line = next != nullptr ? next + 1 : lineEnd;
    }
    return 0.0;
}

#if defined(__linux__)

double platformScaleFactor(uintptr_t) noexcept
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 1.0;
    // The resource string belongs to the display connection, so it has to be parsed before
    // XCloseDisplay().
    const double scale = scaleFromXResources(XResourceManagerString(display));
    XCloseDisplay(display);
    return scale > 0.0 ? scale : 1.0;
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
    // A null handle means the current process, and awareness 0 means DPI-unaware. Windows
    // stretches the windows of such a process itself, so a scale given here would be applied
    // twice.
    if (awareness != nullptr && monitorScale != nullptr && awareness(nullptr, &aware) == S_OK &&
        aware != 0) {
        const HMONITOR monitor = parentWindow != 0
                                     ? MonitorFromWindow(reinterpret_cast<HWND>(parentWindow),
                                                         MONITOR_DEFAULTTOPRIMARY)
                                     : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        int percent = 0;
        if (monitorScale(monitor, &percent) == S_OK && percent > 0)
            scale = percent / 100.0;
    }
    // Both function pointers lead into shcore.dll, so no call through them may come after this.
    FreeLibrary(shcore);
    return scale;
}

#else

double platformScaleFactor(uintptr_t) noexcept
{
    return 1.0;
}

#endif

} // namespace DISTRHO
