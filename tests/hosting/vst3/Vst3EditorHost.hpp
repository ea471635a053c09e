// The host's side of a VST3 editor, on every platform: a frame that resizes the view the way
// Ardour does (can-resize and on-size inside resize-view) or answers later, and a run loop that,
// like Ardour's, counts nothing and answers no queries and keeps the timers and descriptors
// registered with it (Linux editors tick from it; Windows editors run a window timer of their
// own). The host's window is the platform's: Vst3X11Host.hpp, Win32HostWindow.hpp, or for
// scenarios written once for both, EditorHostWindow.hpp.
#pragma once

#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace vst3host {

// The window type this platform's views attach to.
#ifdef _WIN32
constexpr const char* kPlatformViewType = "HWND";
#else
constexpr const char* kPlatformViewType = "X11EmbedWindowID";
#endif

// A length of the editor's design space (1080 wide) in its window at the opening size (900).
constexpr double kDesignToWindow = 900.0 / 1080.0;
inline int windowPixels(double designUnits)
{
    return int(std::lround(designUnits * kDesignToWindow));
}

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
    // Runs for about `ms` milliseconds: timers when due, and meanwhile handlers when their
    // descriptor reads (Linux: Vst3X11Host.cpp) or the thread's messages (Windows:
    // Vst3Win32Host.cpp).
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
    // On: the frame takes a resize request and answers it later, if at all (hosts that resize
    // their window first and call on-size once it has its new size).
    bool fDefersAnswers = false;
    // Set: the frame answers every request with this size instead (a host that keeps the
    // window within the screen, or snaps it to its own grid).
    std::optional<ViewRect> fAnswersWith;
    std::vector<ViewRect> fResizes;
};

// The messages the module sent to the editor (target 2), from `from` on.
std::vector<SentMessage> toEditor(const std::vector<SentMessage>& log, size_t from = 0);

// A gesture as the host's component handler saw it: begin, one or more performs, end, all for
// one identifier.
void expectGesture(const std::vector<HostEdit>& edits, ParamID id);

} // namespace vst3host
