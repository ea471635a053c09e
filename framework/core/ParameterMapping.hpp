// How both format wrappers see a parameter's value: plain (the parameter's own unit) and
// normalised (0 to 1), the snapping of boolean and integer parameters, when a host write changes
// nothing, and the value texts hosts print and parse. Everything works on the Parameter record
// of the instance description, so no wrapper repeats a rule.
//
// Snapping: a boolean parameter is its maximum above the middle of its range, else its minimum;
// an integer parameter is rounded to the nearest whole number, halves away from zero.
//
// Texts: an integer parameter prints with "%d", every other one (booleans included) with "%f";
// no unit is added. Printing and parsing use the thread's current numeric locale, as hosts show
// these texts to the user. The VST3 wrapper prints valueTextFromNormalized and parses with
// normalizedFromPlain(p, parseValueText(p, text)); the CLAP wrapper prints and parses plain values.
//
// Left to the caller: identifiers that are not parameters (the VST3 buffer size, sample rate and
// program entries), refusing normalised values outside 0..1, and converting host string types.
#pragma once

#include "PluginRecords.hpp"

#include <cstddef>
#include <string>

namespace DISTRHO {

// Within this distance of the cached normalised value, a write to a continuous parameter is
// taken as no change.
constexpr double kNormalizedWriteEpsilon = 1e-7;

// The snapped form of a plain value (booleans to an end of the range, integers to whole numbers);
// continuous parameters are returned unchanged.
double snapPlain(const Parameter& parameter, double plain) noexcept;

// Minimum at or below 0 (and for NaN), maximum at or above 1, linear between, then snapped.
double plainFromNormalized(const Parameter& parameter, double normalized) noexcept;

// (plain - minimum) / (maximum - minimum), limited to 0..1; 0 for a range without width.
double normalizedFromPlain(const Parameter& parameter, double plain) noexcept;

// What a normalised write from the host does against the value a wrapper holds for the
// parameter: `changes` is false when the write must be ignored (same boolean state, same whole
// number, or a continuous value within kNormalizedWriteEpsilon), else `plain` is the new value.
struct NormalizedWrite {
    bool changes;
    float plain;
};
NormalizedWrite applyNormalizedWrite(const Parameter& parameter, float cachedPlain, double normalized) noexcept;

// Prints the snapped plain value into `out` (always terminated, cut to `outSize`); NaN prints as
// the minimum, an infinity as the end of the range it points to. Returns the length the full
// text would have.
int valueText(const Parameter& parameter, double plain, char* out, size_t outSize) noexcept;

inline int valueTextFromNormalized(const Parameter& parameter, double normalized, char* out, size_t outSize) noexcept
{
    return valueText(parameter, plainFromNormalized(parameter, normalized), out, outSize);
}

// The plain value a host text stands for: a decimal integer for integer parameters, a decimal
// number for all others; text that is not a finite number ("nan", "inf" too) reads as 0. Not
// clamped.
double parseValueText(const Parameter& parameter, const char* text) noexcept;

// The ASCII characters of a NUL-terminated UTF-16 text, others dropped, at most `maxChars` kept:
// the form in which VST3 texts are read.
std::string asciiFromUtf16(const char16_t* text, size_t maxChars = 127);

} // namespace DISTRHO
