/*
 * Walks the command line as pairs of flag and value, checks each value and stores it in the
 * caller's options. It stops at the first bad pair with the earlier ones already stored, so the
 * options are complete only when the result is true. Repeated --set values are kept in order; for
 * the other flags the last one wins.
 */
#include "SnapshotOptions.hpp"

#include "MorvaneLayout.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hollowave {

namespace {

using namespace DISTRHO;

// The value is written even when the check fails. Overflow needs no errno test, because strtol
// then returns LONG_MAX or LONG_MIN, which the narrow ranges used here exclude.
bool parseInteger(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

bool parseSize(const char* text, uint32_t& width, uint32_t& height)
{
    char* end = nullptr;
    const long w = std::strtol(text, &end, 10);
    // For 900x650 the first read stops at the x, and the second starts just after it and must
    // reach the end of the text.
    if (end == text || (*end != 'x' && *end != 'X'))
        return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0')
        return false;
    // Anything from a thumbnail to a large display; the canvas holds the whole image in memory.
    if (w < 16 || h < 16 || w > 8192 || h > 8192)
        return false;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

bool parseSetting(const char* text, ParameterSetting& setting)
{
    const char* equals = std::strchr(text, '=');
    if (equals == nullptr)
        return false;
    const size_t length = static_cast<size_t>(equals - text);
    for (uint32_t i = 0; i < kParameterCount; ++i) {
        const char* symbol = kParameterTable[i].symbol;
        // The symbol in the text ends at the equals sign, not at a null. Without the length test,
        // a table symbol that merely begins with the typed text would match.
        if (std::strlen(symbol) != length || std::strncmp(symbol, text, length) != 0)
            continue;
        char* end = nullptr;
        const float value = std::strtof(equals + 1, &end);
        // An overflowing number comes back from strtof as infinity, so the finite test catches it
        // along with typed inf and nan.
        if (end == equals + 1 || *end != '\0' || !std::isfinite(value))
            return false;
        setting = {i, value};
        return true;
    }
    return false;
}

} // namespace

bool parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            error = "missing value after " + flag;
            return false;
        }
        // Stepping past the value here leaves the loop at the next flag, and lets a value begin
        // with a dash, as in --hover -1.
        const char* value = argv[++i];
        long number = 0;
        if (flag == "-o") {
            options.output = value;
        } else if (flag == "--size") {
            if (!parseSize(value, options.width, options.height)) {
                error = "--size wants WxH, each 16 to 8192, not " + std::string(value);
                return false;
            }
        } else if (flag == "--set") {
            ParameterSetting setting{};
            if (!parseSetting(value, setting)) {
                error = "--set wants symbol=value with a known symbol and a finite number, not " + std::string(value);
                return false;
            }
            options.settings.push_back(setting);
        } else if (flag == "--program") {
            if (!parseInteger(value, 0, kProgramCount - 1, number)) {
                error = "--program wants 0 to 5, not " + std::string(value);
                return false;
            }
            options.program = static_cast<int32_t>(number);
        } else if (flag == "--hover") {
            // -1 skips the knob lookup; an index within the table is still refused when no knob
            // belongs to it.
            if (!parseInteger(value, -1, kParameterCount - 1, number) || (number >= 0 && findKnob(static_cast<int32_t>(number)) == nullptr)) {
                error = "--hover wants -1 or the parameter index of a knob, not " + std::string(value);
                return false;
            }
            options.hover = static_cast<int32_t>(number);
        } else {
            error = "unknown option " + flag;
            return false;
        }
    }
    if (options.output.empty()) {
        error = "-o OUT.png is required";
        return false;
    }
    return true;
}

} // namespace hollowave
