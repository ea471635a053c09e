/*
 * Converts parameter values between plain units, the 0 to 1 range and text. Conversions to plain
 * and to text pass through snapPlain, so a host write and a printed value agree on the same step.
 * applyNormalizedWrite builds on both directions to decide whether a write changes anything. No
 * state is kept.
 */
#include "ParameterMapping.hpp"

#include "NumberText.hpp"

#include <cmath>
#include <cstdio>

namespace DISTRHO {

namespace {
bool isBoolean(const Parameter& p) noexcept { return (p.hints & kParameterIsBoolean) != 0; }
bool isInteger(const Parameter& p) noexcept { return (p.hints & kParameterIsInteger) != 0; }

double midpoint(const Parameter& p) noexcept
{
    // Widened to double before subtracting, so a range spanning nearly all of float does not
    // overflow.
    return double(p.ranges.min) + (double(p.ranges.max) - double(p.ranges.min)) * 0.5;
}
} // namespace

double snapPlain(const Parameter& parameter, double plain) noexcept
{
    // Strictly above: with a range of 0 to 1, 0.5 gives 0, and NaN compares false and gives the
    // minimum. Tested first, so a parameter with both hints snaps as a boolean.
    if (isBoolean(parameter))
        return plain > midpoint(parameter) ? parameter.ranges.max : parameter.ranges.min;
    if (isInteger(parameter))
        return roundHalfAway(plain);
    return plain;
}

double plainFromNormalized(const Parameter& parameter, double normalized) noexcept
{
    const double minimum = parameter.ranges.min;
    const double maximum = parameter.ranges.max;
    double plain;
    if (!(normalized > 0.0))  // NaN too: the host gets the minimum, never a NaN back
        plain = minimum;
    else if (normalized >= 1.0)
        plain = maximum;
    else
        plain = minimum + (maximum - minimum) * normalized;
    // Snapping comes after scaling: an integer range of 0 to 10 at 0.26 gives 2.6, then 3.
    return snapPlain(parameter, plain);
}

double normalizedFromPlain(const Parameter& parameter, double plain) noexcept
{
    const double minimum = parameter.ranges.min;
    const double range = double(parameter.ranges.max) - minimum;
    // Written as a negation so that a NaN width also returns here, before the division.
    if (!(range > 0.0))
        return 0.0;
    const double normalized = (plain - minimum) / range;
    if (normalized <= 0.0 || std::isnan(normalized))
        return 0.0;
    return normalized >= 1.0 ? 1.0 : normalized;
}

NormalizedWrite applyNormalizedWrite(const Parameter& parameter, float cachedPlain, double normalized) noexcept
{
    const double plain = plainFromNormalized(parameter, normalized);
    bool same;
    // Stepped parameters compare whole steps: with a range of 0 to 10 and 3 cached, 0.34 gives
    // 3.4, then 3, and is ignored, while 0.36 gives 4 and counts as a change.
    if (isBoolean(parameter) || isInteger(parameter))
        same = snapPlain(parameter, cachedPlain) == plain;
    else
        same = std::fabs(normalizedFromPlain(parameter, cachedPlain) - normalized) < kNormalizedWriteEpsilon;
    return {!same, float(plain)};
}

int valueText(const Parameter& parameter, double plain, char* out, size_t outSize) noexcept
{
    // A value that is no number prints as the end of the range it points to (NaN as the minimum):
    // a host never shows "nan" or "inf", nor reads them back.
    if (std::isnan(plain))
        plain = parameter.ranges.min;
    else if (std::isinf(plain))
        plain = plain > 0.0 ? parameter.ranges.max : parameter.ranges.min;
    const double snapped = snapPlain(parameter, plain);
    if (isInteger(parameter))
        return std::snprintf(out, outSize, "%d", int(roundHalfAway(snapped)));
    return std::snprintf(out, outSize, "%f", snapped);
}

double parseValueText(const Parameter& parameter, const char* text) noexcept
{
    // Reading stops at the decimal point, so "3.7" gives 3 here, although snapping 3.7 would give
    // 4.
    if (isInteger(parameter))
        return parseDecimalInteger(text);
    return parseDecimalReal(text);
}

std::string asciiFromUtf16(const char16_t* text, size_t maxChars)
{
    std::string ascii;
    // The limit counts kept characters, so dropped ones use up none of it.
    for (; *text != u'\0' && ascii.size() < maxChars; ++text)
        if (*text < 0x80)
            ascii += char(*text);
    return ascii;
}

} // namespace DISTRHO
