/*
 * Diagnostics go to standard error behind a fixed prefix, either formatted into a stack buffer
 * that cuts text past 511 bytes or as three plain writes.
 */
#include "Vst3Report.hpp"

#include <cstdarg>
#include <cstdio>

namespace DISTRHO::vst3 {

void report(const char* format, ...) noexcept
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fprintf(stderr, "[dpf] %s\n", line);
}

void reportFromAudioThread(const char* condition) noexcept
{
    std::fputs("[dpf] ", stderr);
    std::fputs(condition, stderr);
    std::fputs("\n", stderr);
}

} // namespace DISTRHO::vst3
