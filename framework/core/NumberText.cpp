#include "NumberText.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace DISTRHO {

namespace {
bool isBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// What strtod gives for a number beyond double's range: an infinity when it is too large, zero
// when it is too small, with the text's sign. The decimal exponent of the leading digit tells.
double outOfRange(const char* text, const char* end) noexcept
{
    const bool negative = *text == '-';
    if (negative)
        ++text;
    long scale = 0;  // the power of ten of the first non-zero digit, before the exponent part
    bool seen = false, fraction = false;
    const char* c = text;
    for (; c < end && *c != 'e' && *c != 'E'; ++c) {
        if (*c == '.') {
            fraction = true;
        } else if (!seen && *c != '0') {
            seen = true;
        } else if (seen && !fraction) {
            ++scale;
        } else if (!seen && fraction) {
            --scale;
        }
    }
    if (!seen)
        return 0.0;
    if (fraction && scale < 0)
        --scale;  // 0.001 has its leading digit at 10^-3: one more than the zeros counted
    const long exponent = c < end ? std::strtol(c + 1, nullptr, 10) : 0;
    const double magnitude = scale + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}
} // namespace

int32_t roundHalfAway(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (rounded <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

int32_t parseDecimalInteger(const char* text) noexcept
{
    while (isBlank(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t magnitude = 0;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (magnitude < kLimit)
            magnitude = magnitude * 10 + (*text - '0');
    if (magnitude > kLimit)
        magnitude = kLimit;
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

double parseDecimalReal(const char* text) noexcept
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // What a host gets back from its text must be a number it can use: "nan", "inf" and a number
    // beyond double's range read as 0, like any other text that is no number.
    return end == text || !std::isfinite(value) ? 0.0 : value;
}

size_t printCReal(double value, char* text, size_t size, int digits) noexcept
{
    if (size == 0)
        return 0;
    char all[64];
    const std::to_chars_result printed =
        std::to_chars(all, all + sizeof all, value, std::chars_format::general, digits);
    size_t length = printed.ec == std::errc() ? size_t(printed.ptr - all) : 0;
    if (length >= size)
        length = size - 1;
    for (size_t i = 0; i < length; ++i)
        text[i] = all[i];
    text[length] = '\0';
    return length;
}

double parseCReal(const char* text) noexcept
{
    while (isBlank(*text))
        ++text;
    // from_chars takes a minus but no plus; a plus followed by another sign is no number.
    if (*text == '+') {
        ++text;
        if (*text == '+' || *text == '-')
            return 0.0;
    }
    const char* end = text;
    while (*end != '\0')
        ++end;
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(text, end, value, std::chars_format::general);
    if (read.ec == std::errc::result_out_of_range)
        return outOfRange(text, read.ptr);
    return read.ec == std::errc() ? value : 0.0;
}

float narrowToFloat(double value) noexcept
{
    if (value > double(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -double(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

} // namespace DISTRHO
