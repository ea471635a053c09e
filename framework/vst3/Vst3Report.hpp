// One diagnostics line per failed check, in the module's own words.
#pragma once

namespace DISTRHO::vst3 {

// Main thread: printf-style, one line.
void report(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

// Audio thread: a fixed text, written without allocating or formatting.
void reportFromAudioThread(const char* condition) noexcept;

} // namespace DISTRHO::vst3
