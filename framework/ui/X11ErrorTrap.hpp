// Keeps X errors caused by one of our own connections from ending the host. Xlib's default
// handler exits the program, and a plug-in's window meets errors that are nobody's fault: a host
// that hands over a parent window that no longer exists, or destroys it while the editor is
// drawing. While a trap is alive, errors on its display are recorded instead; errors on any other
// display still go to the handler that was installed before. The destructor waits for the server
// to answer everything sent so far, so every error of the trapped calls arrives inside the trap.
//
// Threads: the thread that uses the display, one trap at a time per thread.
#pragma once

#include <X11/Xlib.h>

namespace DISTRHO {

class X11ErrorTrap {
public:
    // With sync (the default) the trap waits for the server's answers to earlier requests
    // first, so their errors are not taken for its own, and again at the end, so every error of
    // the trapped calls arrives inside it. Without sync it costs no round trip to the server:
    // an error then surfaces in whichever trap is alive when Xlib reads it, which is right for a
    // connection whose every call is made inside some trap (an editor window's own), and is
    // what a window's 60 Hz tick uses.
    explicit X11ErrorTrap(Display* display, bool sync = true) noexcept;
    ~X11ErrorTrap();

    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the server's answers and tells whether any of them was an error.
    bool failed() noexcept;
    // Whether an error has arrived so far, without waiting for the server.
    bool failedSoFar() const noexcept { return fFailed; }

private:
    static int handle(Display* display, XErrorEvent* event);

    Display* fDisplay;
    XErrorHandler fPrevious;
    X11ErrorTrap* fOuter;
    bool fFailed = false;
    bool fSync;
};

} // namespace DISTRHO
