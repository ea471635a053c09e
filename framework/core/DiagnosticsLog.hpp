// The diagnostics log of the host-format layer: one line per failed check, prefixed "[dpf] ",
// on standard error. While the environment variable DPF_CAPTURE_CONSOLE_OUTPUT is set, lines are
// appended to one file of a fixed name in the user's temporary folder instead (see
// captureFilePath()); no path is ever taken from the environment.
//
// Threads: DiagnosticsLog may be called from any thread except the audio thread (it formats into
// a stack buffer, but writing a line is a system call). A failed check on the audio thread goes
// to an AudioThreadDiagnostics object instead, which only counts it; the owner calls flush() from
// its main thread to write the counted lines.
//
// Left to the caller: what a failed check means for its answer to the host.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace DISTRHO {

class DiagnosticsLog {
public:
    // One line, printf-style; longer lines are cut at 1023 characters.
    static void line(const char* format, ...) noexcept
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;

    // Writes the failed-check line naming `condition` (and where it was checked, when given).
    static void failedCheck(const char* condition, const char* file = nullptr, int line = 0) noexcept;

    // Returns `ok`; a false check is written first. Meant for the HOLLOWAVE_CHECK macro.
    static bool check(bool ok, const char* condition, const char* file, int line) noexcept
    {
        if (!ok)
            failedCheck(condition, file, line);
        return ok;
    }

    // The file that lines are appended to while capturing.
    static std::string captureFilePath();
};

// Counts failed checks on the audio thread without allocating, locking or calling the system;
// flush() writes one line per distinct condition with its count. `condition` must outlive the
// object (a string literal): only its pointer is kept.
class AudioThreadDiagnostics {
public:
    static constexpr uint32_t kSlotCount = 16;

    // Audio thread. Lock-free: a few atomic operations.
    void noteFailedCheck(const char* condition) noexcept;

    // Main thread: writes and clears what was counted since the last flush.
    void flush() noexcept;

private:
    struct Slot {
        std::atomic<const char*> condition{nullptr};
        std::atomic<uint32_t> count{0};
    };
    Slot fSlots[kSlotCount];
    // Checks that found every slot taken by other conditions.
    std::atomic<uint32_t> fUnsorted{0};
};

} // namespace DISTRHO

// Evaluates to the truth of `cond`; a false one is written to the log with its text and place.
#define HOLLOWAVE_CHECK(cond) ::DISTRHO::DiagnosticsLog::check(static_cast<bool>(cond), #cond, __FILE__, __LINE__)
// The same, naming the condition as the diagnostics line has always named it (hosts' users and
// their bug reports know these names).
#define HOLLOWAVE_CHECK_NAMED(cond, name) ::DISTRHO::DiagnosticsLog::check(static_cast<bool>(cond), name, __FILE__, __LINE__)
