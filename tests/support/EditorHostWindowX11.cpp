// The X11 side of the editor's host window: a private Xvfb server, top-level windows on it, the
// server's pixels and xdotool's pointer.
#include "EditorHostWindow.hpp"

#include "StderrCapture.hpp"
#include "XvfbServer.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <thread>

namespace hollowave::testsupport {

namespace {
// Set by the EditorScreen constructor and cleared by its destructor; null means there is no
// screen. The host windows read it for their X calls and hold no connection of their own, so a
// screen has to exist before its windows are made.
Display* gDisplay = nullptr;  // the living screen's connection
} // namespace

struct EditorScreen::Server {
    explicit Server(const char* geometry) : xvfb(geometry) {}
    hollowave_test::XvfbServer xvfb;
};

EditorScreen::EditorScreen(const char* geometry) : fServer(std::make_unique<Server>(geometry))
{
    // A value inherited from the calling shell would otherwise stay visible to modules loaded into
    // this process.
    clearEnvironment("DPF_SCALE_FACTOR");
    gDisplay = fServer->xvfb.display();
    fAvailable = gDisplay != nullptr;
}

EditorScreen::~EditorScreen()
{
    // This runs before the fServer member is destroyed, so a host window that goes later sees null
    // and skips its X calls.
    gDisplay = nullptr;
}

struct EditorHostWindow::Native {};

EditorHostWindow::EditorHostWindow(int width, int height, int x, int y)
{
    if (gDisplay == nullptr)
        return;
    const Window window = XCreateSimpleWindow(gDisplay, DefaultRootWindow(gDisplay), x, y, unsigned(width),
                                              unsigned(height), 0, 0, 0x404040);
    XMapRaised(gDisplay, window);
    // Waits until the server has handled the create and map requests, so that other clients such
    // as xdotool can already use the window id.
    XSync(gDisplay, False);
    fHandle = uintptr_t(window);
}

EditorHostWindow::~EditorHostWindow()
{
    if (fHandle != 0 && gDisplay != nullptr) {
        XDestroyWindow(gDisplay, Window(fHandle));
        XSync(gDisplay, False);
    }
}

std::vector<uintptr_t> EditorHostWindow::children() const
{
    std::vector<uintptr_t> found;
    Window root = 0, parent = 0, *list = nullptr;
    unsigned count = 0;
    // XQueryTree answers 0 on failure, for instance when the window is gone, and the result is
    // then the empty list. Root and parent are unused but the call requires them.
    if (fHandle == 0 || XQueryTree(gDisplay, Window(fHandle), &root, &parent, &list, &count) == 0)
        return found;
    // Xlib owns the array, so the ids are copied before XFree. Without children it is null with a
    // count of 0, which assigns an empty range.
    found.assign(list, list + count);
    if (list != nullptr)
        XFree(list);
    return found;
}

uintptr_t EditorHostWindow::editor() const
{
    const std::vector<uintptr_t> found = children();
    // Zero children and two children both give 0, so callers never get an arbitrary pick.
    return found.size() == 1 ? found[0] : 0;
}

WindowPixels EditorHostWindow::editorPixels(int width, int height) const
{
    const uintptr_t window = editor();
    if (window == 0)
        return WindowPixels();
    // The rectangle must lie inside the editor and the window must be viewable, or the server
    // answers BadMatch.
    XImage* shot = XGetImage(gDisplay, Window(window), 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return WindowPixels();
    // Keeps the low 24 bits, so a pixel read as 0xff404040 compares equal to 0x404040.
    WindowPixels shown = collectPixels(width, height, [&](int x, int y) { return XGetPixel(shot, x, y) & 0xffffff; });
    XDestroyImage(shot);
    return shown;
}

// Joins all steps into one xdotool command: a move to (10, 20) and a press become "mousemove
// --window <id> 10 20 mousedown 1". Moves are relative to the editor's corner, and presses land
// wherever the last move left the pointer.
bool EditorHostWindow::pointer(const std::vector<PointerStep>& steps, const std::function<void()>& turn) const
{
    const std::string target = std::to_string(editor());
    std::vector<std::string> arguments;
    for (const PointerStep& step : steps) {
        if (step.kind == PointerStep::kMove)
            arguments.insert(arguments.end(),
                             {"mousemove", "--window", target, std::to_string(step.x), std::to_string(step.y)});
        else
            arguments.insert(arguments.end(), {step.kind == PointerStep::kPress ? "mousedown" : "mouseup", "1"});
    }
    const bool sent = hollowave_test::xdotoolWhileTurning(arguments, turn);
    // One more turn after xdotool has ended, for events that arrived with its last step.
    turn();
    return sent;
}

void pumpHostEvents(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool pumpHostEventsUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so a timeout of 0 still checks once. With 25 ms
    // the checks fall at about 0, 10, 20 and 30 ms.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        pumpHostEvents(10);
    }
    return true;
}

} // namespace hollowave::testsupport
