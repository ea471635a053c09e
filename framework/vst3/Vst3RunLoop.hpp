// The editor's ticks on Linux, from the host's run loop: a timer every 16 ms, and the window
// connection's events as they arrive where the host watches file descriptors. The run loop is
// found through the view's frame (hosts share one run loop between plug-ins and may count
// nothing on it: it is never asked for anything else). The handlers the host holds are objects
// of their own, so a host that keeps them a little longer meets a handler that does nothing.
//
// Threads: the host's user-interface thread.
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3Object.hpp"

#include <cstdint>

namespace DISTRHO::vst3 {

class RunLoopClient {
public:
    virtual void timerTick() noexcept = 0;
    virtual void connectionReadable() noexcept = 0;

protected:
    ~RunLoopClient() = default;
};

class RunLoopTicks {
public:
    RunLoopTicks() = default;
    RunLoopTicks(const RunLoopTicks&) = delete;
    RunLoopTicks& operator=(const RunLoopTicks&) = delete;
    ~RunLoopTicks() { stop(); }

    // Registers the timer (and, for fd >= 0, the event handler) with the run loop of `frame`.
    // False, with a diagnostics line, when there is no run loop or it refuses the timer; a
    // refused event handler only means the timer does all the work.
    bool start(IPlugFrame* frame, RunLoopClient& client, int fd) noexcept;
    // Unregisters whatever was registered; the handlers call nobody from then on.
    void stop() noexcept;
    bool isRunning() const noexcept { return fTimer != nullptr; }

private:
    HostReference<IRunLoop> fRunLoop;
    class TimerHandler;
    class EventHandler;
    TimerHandler* fTimer = nullptr;
    EventHandler* fEvents = nullptr;
};

} // namespace DISTRHO::vst3
