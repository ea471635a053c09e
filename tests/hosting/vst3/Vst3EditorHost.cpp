/*
 * Plays the host's side of an editor session: a run loop that keeps handlers in plain lists and a
 * frame that hands that loop out and answers resize requests. Nothing here waits on descriptors or
 * clocks; timers run when tickTimers is called. Registering takes a reference on the handler and
 * unregistering gives it back, so the two must be paired. The two free functions at the end pick
 * messages out of a log and check the shape of a parameter edit.
 */
#include "Vst3EditorHost.hpp"

namespace vst3host {

tresult TestRunLoop::registerEventHandler(IEventHandler* handler, int fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    // A descriptor can be watched once, but one handler may watch several descriptors, which is
    // why unregistering walks the whole list.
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
            // erase returns the following entry, so the iterator advances only when nothing was
            // removed.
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
    // All references are taken before the first callback, so a handler unregistered by an earlier
    // one is still alive for its call in this tick. Periods are ignored.
    for (const Timer& timer : timers)
        timer.handler->addRef();
    for (const Timer& timer : timers)
        timer.handler->onTimer();
    for (const Timer& timer : timers)
        timer.handler->release();
    ++fTicks;
}

tresult TestFrame::queryInterface(const uint8_t* iid, void** obj)
{
    if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidPlugFrame)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    // Without a run loop the answer is still kResultOk, with a null pointer, so the caller has to
    // test the pointer too.
    if (sameUid(iid, kIidRunLoop)) {
        *obj = fOffersRunLoop ? static_cast<IRunLoop*>(&runLoop) : nullptr;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// As Ardour does it: the view is asked whether it can resize and gets its new size at once
// (unless the frame defers its answer), the one asked for unless the frame answers another.
tresult TestFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;
    // Recorded before any answer, so deferred and refused requests count as well.
    fResizes.push_back(*newSize);
    if (fDefersAnswers)
        return kResultOk;
    if (view->canResize() != kResultTrue)
        return kResultFalse;
    if (fAnswersWith) {
        ViewRect answer = *fAnswersWith;
        return view->onSize(&answer);
    }
    return view->onSize(newSize);
}

std::vector<SentMessage> toEditor(const std::vector<SentMessage>& log, size_t from)
{
    std::vector<SentMessage> out;
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].target == 2)
            out.push_back(log[i]);
    return out;
}

void expectGesture(const std::vector<HostEdit>& edits, ParamID id)
{
    // The shortest gesture is b, p, e; b, p, p, e passes too. Stopping here also keeps front() and
    // back() off an empty list.
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().kind, 'b');
    EXPECT_EQ(edits.back().kind, 'e');
    for (size_t i = 0; i < edits.size(); ++i) {
        EXPECT_EQ(edits[i].id, id);
        if (i > 0 && i + 1 < edits.size()) {
            EXPECT_EQ(edits[i].kind, 'p');
        }
    }
}

} // namespace vst3host
