/*
 * Writes diagnostics by two routes. Ordinary threads go through line(), which formats into a stack
 * buffer and hands the finished text to writeLine(), where the capture file or standard error is
 * chosen. The audio thread only bumps counters in a fixed table of slots, and flush() later turns
 * those counts into ordinary lines. A slot keeps its condition for the life of the object;
 * flushing resets just the count.
 */
#include "DiagnosticsLog.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace DISTRHO {

namespace {

// A macro rather than a constant, so that the literal can be joined to the folder at compile time.
#define CAPTURE_FILE_NAME "morvane-hollowave-diagnostics.log"
#if defined(_WIN32)
constexpr char kCaptureFileName[] = CAPTURE_FILE_NAME;
#else
constexpr char kCaptureFilePath[] = "/tmp/" CAPTURE_FILE_NAME;
#endif
constexpr size_t kLineCapacity = 1024;

// Only the variable's presence counts, so setting it to 0 turns capturing on too. It is read again
// for each line.
bool capturing() noexcept
{
    const char* value = std::getenv("DPF_CAPTURE_CONSOLE_OUTPUT");
    return value != nullptr;
}

#if defined(_WIN32)
std::wstring captureFilePathWide()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // A length of zero means the call failed, and one above MAX_PATH means the folder did not fit
    // the buffer; both fall back to the current directory.
    std::wstring path = (length > 0 && length <= MAX_PATH) ? std::wstring(folder, length) : std::wstring(L".\\");
    for (const char* c = kCaptureFileName; *c != '\0'; ++c)
        path += wchar_t(*c);
    return path;
}

bool appendToCaptureFile(const char* text, size_t size) noexcept
{
    // Building the path allocates and may throw, which must not leave a noexcept function.
    try {
        FILE* file = _wfopen(captureFilePathWide().c_str(), L"ab");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(text, 1, size, file) == size;
        std::fclose(file);
        return written;
    } catch (...) {
        return false;
    }
}
#else
// A fixed name in a folder every user shares: the file is never followed through a symbolic
// link, and another user's file of that name is left alone (lines then go to standard error).
bool appendToCaptureFile(const char* text, size_t size) noexcept
{
    const int fd = ::open(kCaptureFilePath, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // One write per line, so lines from several instances never interleave.
    const bool written = ::write(fd, text, size) == ssize_t(size);
    ::close(fd);
    return written;
}
#endif

void writeLine(const char* text, size_t size) noexcept
{
    // A line that could not be appended in full falls through to standard error.
    if (capturing() && appendToCaptureFile(text, size))
        return;
    std::fwrite(text, 1, size, stderr);
    std::fflush(stderr);
}

// Formats "[dpf] " + message + newline into `out`, cutting the message where it does not fit.
size_t formatLine(char (&out)[kLineCapacity + 8], const char* format, va_list args) noexcept
{
    constexpr char kPrefix[] = "[dpf] ";
    std::memcpy(out, kPrefix, sizeof kPrefix - 1);
    size_t size = sizeof kPrefix - 1;
    const int body = std::vsnprintf(out + size, kLineCapacity - size, format, args);
    // vsnprintf returns the length the whole message would have had, not what it stored. For 2000
    // characters the minimum picks 1024 - 6 - 1 = 1017, so size becomes 1023, the newline makes it
    // 1024 and the null lands at index 1024, inside the 8 spare bytes. A negative result leaves
    // just the prefix and newline.
    if (body > 0)
        size += std::min(size_t(body), kLineCapacity - size - 1);
    out[size++] = '\n';
    out[size] = '\0';
    return size;
}

const char* baseName(const char* path) noexcept
{
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c)
        if (*c == '/' || *c == '\\')
            name = c + 1;
    return name;
}

} // namespace

void DiagnosticsLog::line(const char* format, ...) noexcept
{
    char text[kLineCapacity + 8];
    va_list args;
    va_start(args, format);
    const size_t size = formatLine(text, format, args);
    va_end(args);
    writeLine(text, size);
}

void DiagnosticsLog::failedCheck(const char* condition, const char* file, int lineNumber) noexcept
{
    // The condition is passed as an argument, never as the format, so a % in its text is printed
    // as it stands.
    if (file != nullptr)
        DiagnosticsLog::line("check failed: \"%s\" (%s:%d)", condition, baseName(file), lineNumber);
    else
        DiagnosticsLog::line("check failed: \"%s\"", condition);
}

std::string DiagnosticsLog::captureFilePath()
{
#if defined(_WIN32)
    const std::wstring wide = captureFilePathWide();
    // The first call only measures. Because the length is passed without the terminator, the
    // converted text has none either and fills the string exactly.
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string path(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), int(wide.size()), &path[0], size, nullptr, nullptr);
    return path;
#else
    return kCaptureFilePath;
#endif
}

void AudioThreadDiagnostics::noteFailedCheck(const char* condition) noexcept
{
    // Slots are claimed from the front and matched by pointer, so equal texts at different
    // addresses take separate slots. With all 16 held by other conditions, a failure is counted in
    // fUnsorted without its name.
    for (Slot& slot : fSlots) {
        const char* held = slot.condition.load(std::memory_order_acquire);
        if (held == nullptr) {
            // Claim the free slot; if another thread got there first, it may hold this very
            // condition, which the comparison below sees.
            slot.condition.compare_exchange_strong(held, condition, std::memory_order_acq_rel);
            if (held == nullptr)
                held = condition;
        }
        if (held == condition) {
            slot.count.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    fUnsorted.fetch_add(1, std::memory_order_relaxed);
}

void AudioThreadDiagnostics::flush() noexcept
{
    for (Slot& slot : fSlots) {
        const char* condition = slot.condition.load(std::memory_order_acquire);
        // Slots fill in order and are never released, so the first empty one ends the used part.
        if (condition == nullptr)
            break;
        // Reading and clearing in one step means a failure counted meanwhile lands in this flush
        // or the next, and is not lost.
        const uint32_t count = slot.count.exchange(0, std::memory_order_relaxed);
        if (count > 0)
            DiagnosticsLog::line("check failed on the audio thread: \"%s\" (%u times)", condition, unsigned(count));
    }
    const uint32_t unsorted = fUnsorted.exchange(0, std::memory_order_relaxed);
    if (unsorted > 0)
        DiagnosticsLog::line("checks failed on the audio thread: %u more", unsigned(unsorted));
}

} // namespace DISTRHO
