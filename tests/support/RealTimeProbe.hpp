// Counts, on the calling thread only, the heap calls and the waiting mutex locks made between
// begin() and end(), wherever they come from: the host binary, the C++ runtime or a dlopen'ed
// module (which resolves malloc and pthread_mutex_lock to this executable's definitions).
// Sanitizer builds replace the allocator themselves, so there the probe is unavailable.
#pragma once

#include <cstdint>

namespace hollowave::testhost {

struct RealTimeCounts {
    uint64_t heapCalls = 0;
    uint64_t waitingLocks = 0;
};

class RealTimeProbe {
public:
    static bool available() noexcept;
    static void begin() noexcept;
    static RealTimeCounts end() noexcept;
};

} // namespace hollowave::testhost
