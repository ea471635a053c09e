// The host's side of an embedded editor on Windows, for tests under wine: a plain top-level
// window to embed into, the host's message loop (which is what serves a child window and its
// window timers), a read-back of what a window shows, and the questions a test asks after
// closing an editor (is a child left, is a timer still running).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "WindowPixels.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace hollowave::testsupport {

// The host's window the editor embeds into: a visible pane of the given size at (x, y) in one
// top-level window (the screen less 40 x 50, 1880 x 1150 on the usual one) that the process
// shares and keeps (withdrawing a shown
// top-level window costs wine two seconds without a window manager; a pane comes and goes at
// once).
class Win32HostWindow {
public:
    // hwnd() is null when no window can be made (no display for wine).
    Win32HostWindow(int width, int height, int x = 0, int y = 0);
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

// What the window's client area shows.
WindowPixels readWindowPixels(HWND window);

// A window timer of this thread still posts WM_TIMER: waits a few timer periods and looks into
// the queue without taking anything out.
bool timerMessagesArrive();

} // namespace hollowave::testsupport
