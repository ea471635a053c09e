/*
 * Connects an editor's client to the host's run loop through two small handler objects, one for
 * the timer and one for a readable file descriptor. start takes the run loop from the frame and
 * must get the timer registered, while the descriptor handler is optional. fTimer doubles as the
 * running mark, so a second start is refused until stop has cleared it. stop cuts each handler
 * from its client before unregistering and releasing it.
 */
#include "Vst3RunLoop.hpp"

#include "DiagnosticsLog.hpp"
#include "EditorSession.hpp"

#include <new>

namespace DISTRHO::vst3 {

class RunLoopTicks::TimerHandler final : public Object<ITimerHandler> {
public:
    explicit TimerHandler(RunLoopClient& client) noexcept : fClient(&client) {}
    void onTimer() override
    {
        if (fClient != nullptr)
            fClient->timerTick();
    }
    void detach() noexcept { fClient = nullptr; }

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        return sameUid(iid, kIidFUnknown) || sameUid(iid, kIidTimerHandler) ? this : nullptr;
    }
    RunLoopClient* fClient;
};

class RunLoopTicks::EventHandler final : public Object<IEventHandler> {
public:
    explicit EventHandler(RunLoopClient& client) noexcept : fClient(&client) {}
    void onFDIsSet(int) override
    {
        if (fClient != nullptr)
            fClient->connectionReadable();
    }
    void detach() noexcept { fClient = nullptr; }

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        return sameUid(iid, kIidFUnknown) || sameUid(iid, kIidEventHandler) ? this : nullptr;
    }
    RunLoopClient* fClient;
};

bool RunLoopTicks::start(IPlugFrame* frame, RunLoopClient& client, int fd) noexcept
{
    if (!HOLLOWAVE_CHECK_NAMED(fTimer == nullptr, "!fCallbackRegistered"))
        return false;
    if (!HOLLOWAVE_CHECK_NAMED(frame != nullptr, "fFrame != nullptr"))
        return false;
    fRunLoop.query(frame, kIidRunLoop.bytes);
    if (!HOLLOWAVE_CHECK_NAMED(fRunLoop != nullptr, "runloop != nullptr"))
        return false;
    fTimer = new (std::nothrow) TimerHandler(client);
    if (fTimer == nullptr || fRunLoop->registerTimer(fTimer, EditorSession::kIdlePeriodMs) != kResultOk) {
        DiagnosticsLog::line("the host's run loop refused the editor's %u ms timer", unsigned(EditorSession::kIdlePeriodMs));
        // Released rather than deleted: the handler is reference counted, and the host may have
        // taken a reference before refusing.
        if (fTimer != nullptr)
            fTimer->release();
        fTimer = nullptr;
        fRunLoop.reset();
        return false;
    }
    // A negative fd, such as -1, leaves fEvents null, which stop accepts.
    if (fd >= 0) {
        fEvents = new (std::nothrow) EventHandler(client);
        if (fEvents != nullptr && fRunLoop->registerEventHandler(fEvents, fd) != kResultOk) {
            fEvents->release();
            fEvents = nullptr;
        }
    }
    return true;
}

void RunLoopTicks::stop() noexcept
{
    if (fEvents != nullptr) {
        // Detaching comes first, so a late call from the host finds a null client instead of one
        // that may already be destroyed.
        fEvents->detach();
        if (fRunLoop != nullptr)
            fRunLoop->unregisterEventHandler(fEvents);
        fEvents->release();
        fEvents = nullptr;
    }
    if (fTimer != nullptr) {
        fTimer->detach();
        if (fRunLoop != nullptr)
            fRunLoop->unregisterTimer(fTimer);
        fTimer->release();
        fTimer = nullptr;
    }
    // Dropped last, because both unregister calls above go through it.
    fRunLoop.reset();
}

} // namespace DISTRHO::vst3
