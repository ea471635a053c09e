/*
 * Waits in poll or sleep between timer ticks so that an editor's descriptors and timers are served
 * on the calling thread for a set real time. The window functions sync with the X server before
 * they ask it anything, so earlier requests on that connection are already carried out. The
 * xdotool helper drives the same loop in short slices.
 */
#include "Vst3X11Host.hpp"

#include "XvfbServer.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace vst3host {

void TestRunLoop::run(int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    auto nextTick = Clock::now() + std::chrono::milliseconds(16);
    while (Clock::now() < end) {
        std::vector<pollfd> fds;
        for (const Watch& watch : fWatches)
            fds.push_back({watch.fd, POLLIN, 0});
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(nextTick, end) - Clock::now());
        // The deadline may already have passed, and poll takes a negative timeout as "wait
        // forever".
        const int timeout = int(std::max<int64_t>(0, wait.count()));
        if (fds.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
        else if (poll(fds.data(), fds.size(), timeout) > 0) {
            // Handlers run over a copy, so one that changes fWatches cannot upset this loop.
            std::vector<Watch> watches = fWatches;
            for (size_t i = 0; i < fds.size() && i < watches.size(); ++i)
                if (fds[i].revents != 0)
                    watches[i].handler->onFDIsSet(watches[i].fd);
        }
        if (Clock::now() >= nextTick) {
            tickTimers();
            // Steps from the due time, not from now, so missed ticks are made up: 50 ms in with
            // the first tick still due, the ticks for 16, 32 and 48 ms follow on successive
            // passes.
            nextTick += std::chrono::milliseconds(16);
        }
    }
}

HostWindow::HostWindow(Display* display, unsigned width, unsigned height, int x, int y) : fDisplay(display)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x404040;
    fWindow = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(display, fWindow);
    XSync(display, False);
}

HostWindow::~HostWindow()
{
    if (fWindow != 0) {
        XDestroyWindow(fDisplay, fWindow);
        XSync(fDisplay, False);
    }
}

std::vector<Window> HostWindow::children() const
{
    std::vector<Window> found;
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    XSync(fDisplay, False);
    if (fWindow != 0 && XQueryTree(fDisplay, fWindow, &root, &parent, &list, &count) != 0) {
        found.assign(list, list + count);
        if (list != nullptr)
            XFree(list);
    }
    return found;
}

namespace {
int gLastError = 0;
int rememberError(Display*, XErrorEvent* event)
{
    gLastError = event->error_code;
    return 0;
}
} // namespace

WindowState windowState(Display* display, Window window)
{
    // Errors of earlier requests go to the previous handler here, before gLastError is cleared.
    // Xlib's default handler would end the process on a window that is gone.
    XSync(display, False);
    gLastError = 0;
    XErrorHandler previous = XSetErrorHandler(&rememberError);
    XWindowAttributes attributes{};
    const Status ok = XGetWindowAttributes(display, window, &attributes);
    XSync(display, False);
    XSetErrorHandler(previous);
    WindowState state;
    if (ok == 0 || gLastError != 0)
        return state;
    state.exists = true;
    state.viewable = attributes.map_state == IsViewable;
    state.width = attributes.width;
    state.height = attributes.height;
    return state;
}

bool xdotoolWhileRunning(TestRunLoop& loop, const std::vector<std::string>& arguments)
{
    const bool succeeded = hollowave_test::xdotoolWhileTurning(arguments, [&] { loop.run(10); });
    // Gives the editor time for input that arrived as xdotool finished.
    loop.run(100);
    return succeeded;
}

} // namespace vst3host
