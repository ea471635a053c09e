// The run loop of a Windows VST3 host: its message loop, which serves the editors' windows and
// their own window timers, with any timers registered here ticked every 16 ms.
#include "Vst3EditorHost.hpp"

#include "Win32HostWindow.hpp"

#include <algorithm>

namespace vst3host {

void TestRunLoop::run(int ms)
{
    const DWORD start = GetTickCount();
    DWORD nextTick = 16;
    for (;;) {
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= DWORD(ms))
            return;
        if (elapsed >= nextTick) {
            tickTimers();
            // A loop that fell behind ticks once, not once for every period it missed.
            nextTick = elapsed + 16;
        }
        hollowave::testsupport::pumpMessagesFor(int(std::min(DWORD(ms), nextTick) - elapsed));
    }
}

} // namespace vst3host
