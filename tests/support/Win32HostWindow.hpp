// The host's side of an embedded editor on Windows, for tests under wine: a plain top-level
// window to embed into, the host's message loop (which is what serves a child window and its
// window timers), a read-back of what a window shows, and the questions a test asks after
// closing an editor (is a child left, is a timer still running).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace hollowave::testsupport {

// The host's window the editor embeds into: a visible pane of the given size at the top left of
// one top-level window that the process shares and keeps (withdrawing a shown top-level window
// costs wine two seconds without a window manager; a pane comes and goes at once).
class Win32HostWindow {
public:
    // hwnd() is null when no window can be made (no display for wine).
    Win32HostWindow(int width, int height);
    ~Win32HostWindow();
    Win32HostWindow(const Win32HostWindow&) = delete;
    Win32HostWindow& operator=(const Win32HostWindow&) = delete;

    HWND hwnd() const noexcept { return fHwnd; }
    void* parent() const noexcept { return fHwnd; }
    // The windows directly inside it (the plug-in's editor).
    std::vector<HWND> children() const;
    // Destroys it now, as a host that closes its window under an open editor does.
    void destroy();

private:
    HWND fHwnd = nullptr;
};

// The host's message loop: dispatches this thread's messages (window timers included) until
// done() holds or timeoutMs pass; returns done(). A null done() runs the whole time.
bool pumpMessagesUntil(const std::function<bool()>& done, int timeoutMs = 2000);
void pumpMessagesFor(int ms);

// What the window's client area shows, top-down rows of 0x00RRGGBB.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
WindowPixels readWindowPixels(HWND window);

// Pixels that differ (in colour, alpha aside) from a picture of the same size; -1 when the sizes
// differ. Picture is anything with getWidth(), getHeight() and pixel(x, y) as 0xAARRGGBB.
template <class Picture>
int countMismatches(const WindowPixels& shown, const Picture& picture)
{
    if (shown.width != int(picture.getWidth()) || shown.height != int(picture.getHeight()))
        return -1;
    int mismatches = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            mismatches += (shown.at(x, y) & 0xffffff) != (picture.pixel(unsigned(x), unsigned(y)) & 0xffffff);
    return mismatches;
}

// A window timer of this thread still posts WM_TIMER: waits a few timer periods and looks into
// the queue without taking anything out.
bool timerMessagesArrive();

} // namespace hollowave::testsupport
