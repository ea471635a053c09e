// Counts, on the calling thread only, the heap calls and the waiting lock calls made between
// begin() and end(), wherever they come from: the test program, the C++ runtime or a loaded
// module.
//
// How it sees them depends on the platform:
// - Linux: symbol interposition. The test program defines malloc, free, ... and
//   pthread_mutex_lock, and a dlopen'ed module resolves those names to these definitions
//   (the program exports its symbols). Every lock call is seen, taken or not.
// - Windows: there is no interposition; modules bind to msvcrt and kernel32 through their
//   import tables. watch() rewrites the import table of a loaded module (and begin() that of
//   the test program) so that the heap calls of msvcrt and kernel32 and kernel32's waiting
//   calls (critical sections, slim locks, waits, sleeps) are counted. A lock the runtime takes
//   without contention never reaches kernel32, so only locks that actually wait are seen.
// Sanitizer builds replace the allocator themselves, so there the probe is unavailable.
#pragma once

#include <cstdint>

namespace hollowave::testsupport {

class LoadedModule;

struct RealTimeCounts {
    uint64_t heapCalls = 0;
    uint64_t waitingLocks = 0;
};

class RealTimeProbe {
public:
    static bool available() noexcept;
    // Whether a lock taken without contention is counted (see above).
    static bool seesUncontendedLocks() noexcept;
    // Makes the module's own calls visible to the probe (nothing to do where interposition works).
    static void watch(const LoadedModule& module) noexcept;
    static void begin() noexcept;
    static RealTimeCounts end() noexcept;
};

} // namespace hollowave::testsupport
