// A private Xvfb server for tests that need a real X display: Xvfb picks a free display number
// itself and reports it through a pipe, so parallel test programs never collide. The server
// lives as long as the object; DISPLAY points at it meanwhile.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace hollowave_test {

class XvfbServer {
public:
    // Starts Xvfb with one 24-bit screen of the given size; display() is null when that fails.
    explicit XvfbServer(const char* geometry = "1280x1024x24");
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // The test's own connection to the server.
    Display* display() const noexcept { return fDisplay; }
    const std::string& name() const noexcept { return fName; }

private:
    pid_t fServer = 0;
    Display* fDisplay = nullptr;
    std::string fName;
};

// Sends target one pointer event as the server would deliver it (ButtonPress, ButtonRelease,
// MotionNotify or LeaveNotify at x, y in target's coordinates) and flushes; state is the
// event's button mask; for LeaveNotify, button is the crossing's mode (NotifyNormal, ...).
void sendPointerEvent(Display* display, Window target, int type, unsigned button, int x, int y,
                      unsigned state = 0);

// Runs xdotool with the arguments, calling turn() (one pass of the host's loop) until it exits, so
// an editor that reads its events through the host's loop sees the input as it happens; true
// when xdotool succeeded. xdotool moves the server's own pointer (XTEST): the editor gets the
// events the server would send it.
bool xdotoolWhileTurning(const std::vector<std::string>& arguments, const std::function<void()>& turn);

// The number of this process's open file descriptors: each X connection a test or an editor
// opens is one, so a count that comes back to where it was shows every connection closed.
int openDescriptors();

} // namespace hollowave_test
