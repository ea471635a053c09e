// The host's side of a VST3 editor on Linux, for tests under a private Xvfb server: a host
// window to embed into, a frame that resizes the view the way Ardour does (can-resize and
// on-size inside resize-view), and a run loop that, like Ardour's, counts nothing and answers
// no queries, ticks registered timers and watches registered descriptors.
#pragma once

#include "Vst3TestHost.hpp"

// GoogleTest before Xlib (Xlib defines None, Bool and Status as macros).
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace vst3host {

class TestRunLoop final : public IRunLoop {
public:
    tresult queryInterface(const uint8_t*, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }

    tresult registerEventHandler(IEventHandler* handler, int fd) override;
    tresult unregisterEventHandler(IEventHandler* handler) override;
    tresult registerTimer(ITimerHandler* handler, uint64_t milliseconds) override;
    tresult unregisterTimer(ITimerHandler* handler) override;

    // Calls every timer once, as one tick of the host's loop.
    void tickTimers();
    // Runs for about `ms` milliseconds: timers when due, handlers when their descriptor reads.
    void run(int ms);

    struct Timer {
        ITimerHandler* handler;
        uint64_t period;
    };
    struct Watch {
        IEventHandler* handler;
        int fd;
    };
    std::vector<Timer> fTimers;
    std::vector<Watch> fWatches;
    bool fRefuseTimers = false;
    int fTicks = 0;
};

class TestFrame final : public IPlugFrame {
public:
    tresult queryInterface(const uint8_t* iid, void** obj) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult resizeView(IPlugView* view, ViewRect* newSize) override;

    TestRunLoop runLoop;
    // Off: the frame answers the run-loop query with success and a null pointer (seen in hosts).
    bool fOffersRunLoop = true;
    std::vector<ViewRect> fResizes;
};

// The host's window the editor embeds into: a top-level window at (0, 0), mapped.
class HostWindow {
public:
    HostWindow(Display* display, unsigned width, unsigned height);
    ~HostWindow();
    Window id() const noexcept { return fWindow; }
    void* parent() const noexcept { return reinterpret_cast<void*>(uintptr_t(fWindow)); }
    // The plug-in's windows inside it.
    std::vector<Window> children() const;
    // Forgets the window without destroying it (a test destroyed it itself).
    void forget() noexcept { fWindow = 0; }

private:
    Display* fDisplay;
    Window fWindow = 0;
};

struct WindowState {
    bool exists = false;
    bool viewable = false;
    int width = 0;
    int height = 0;
};
WindowState windowState(Display* display, Window window);

// Runs xdotool with the arguments while the run loop keeps ticking, so the editor sees the input
// as it happens; true when xdotool succeeded.
bool xdotoolWhileRunning(TestRunLoop& loop, const std::vector<std::string>& arguments);

// The number of this process's open file descriptors (the editor's X connection is one).
int openDescriptors();

} // namespace vst3host
