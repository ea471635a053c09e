#include "Vst3EditorHost.hpp"

#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

extern char** environ;

namespace vst3host {

tresult TestRunLoop::registerEventHandler(IEventHandler* handler, int fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    for (const Watch& watch : fWatches)
        if (watch.fd == fd)
            return kInvalidArgument;
    handler->addRef();
    fWatches.push_back({handler, fd});
    return kResultOk;
}

tresult TestRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    bool found = false;
    for (auto it = fWatches.begin(); it != fWatches.end();) {
        if (it->handler == handler) {
            it->handler->release();
            it = fWatches.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? kResultOk : kResultFalse;
}

tresult TestRunLoop::registerTimer(ITimerHandler* handler, uint64_t milliseconds)
{
    if (handler == nullptr || milliseconds == 0 || fRefuseTimers)
        return kInvalidArgument;
    handler->addRef();
    fTimers.push_back({handler, milliseconds});
    return kResultOk;
}

tresult TestRunLoop::unregisterTimer(ITimerHandler* handler)
{
    bool found = false;
    for (auto it = fTimers.begin(); it != fTimers.end();) {
        if (it->handler == handler) {
            it->handler->release();
            it = fTimers.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? kResultOk : kResultFalse;
}

// A copy of the list, each handler held while it runs: a callback may unregister itself.
void TestRunLoop::tickTimers()
{
    std::vector<Timer> timers = fTimers;
    for (const Timer& timer : timers)
        timer.handler->addRef();
    for (const Timer& timer : timers)
        timer.handler->onTimer();
    for (const Timer& timer : timers)
        timer.handler->release();
    ++fTicks;
}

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
        const int timeout = int(std::max<int64_t>(0, wait.count()));
        if (fds.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
        else if (poll(fds.data(), fds.size(), timeout) > 0) {
            std::vector<Watch> watches = fWatches;
            for (size_t i = 0; i < fds.size() && i < watches.size(); ++i)
                if (fds[i].revents != 0)
                    watches[i].handler->onFDIsSet(watches[i].fd);
        }
        if (Clock::now() >= nextTick) {
            tickTimers();
            nextTick += std::chrono::milliseconds(16);
        }
    }
}

tresult TestFrame::queryInterface(const uint8_t* iid, void** obj)
{
    if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidPlugFrame)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (sameUid(iid, kIidRunLoop)) {
        *obj = fOffersRunLoop ? static_cast<IRunLoop*>(&runLoop) : nullptr;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// As Ardour does it: the view is asked whether it can resize and gets its new size at once.
tresult TestFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    fResizes.push_back(*newSize);
    if (view->canResize() != kResultTrue)
        return kResultFalse;
    return view->onSize(newSize);
}

HostWindow::HostWindow(Display* display, unsigned width, unsigned height) : fDisplay(display)
{
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0x404040;
    fWindow = XCreateWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, CopyFromParent,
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
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
        loop.run(10);
    loop.run(100);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

} // namespace vst3host
