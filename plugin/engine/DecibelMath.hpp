// Single-precision log10 and power of ten for the engine's decibel conversions.
//
// Both are faithfully rounded for every finite float in the ranges the engine uses (log10 of
// levels from 3.16228e-5 upward, 10^x for |x| up to 1.2) and exact where the true result is
// exact (log10 of 1, 10, 100... is 0, 1, 2...; 10^0 is 1). They are built from IEEE double
// additions, multiplications and one division only, so they give the same bits on every
// platform and compiler, which the C library's log10f and powf do not promise. Inputs outside
// the fast path (zero, negative, subnormal, infinite, NaN, huge exponents) fall back to the C
// library.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace hollowave {

namespace detail {
constexpr double kLog10Of2 = 0.30102999566398119521;
constexpr double kLog10OfE = 0.43429448190325182765;
constexpr double kLog2Of10 = 3.32192809488736234787;
constexpr double kLn2 = 0.69314718055994530942;
} // namespace detail

inline float floatLog10(float x) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Positive normal numbers only: zero, subnormals, negatives, infinity and NaN go the slow way.
    if (bits - 0x00800000u >= 0x7f000000u)
        return std::log10(x);

    int exponent = int(bits >> 23) - 127;
    uint32_t mantissaBits = (bits & 0x007fffffu) | 0x3f800000u;
    // Keep the mantissa in [sqrt(1/2), sqrt(2)) so the series below converges fast.
    if (mantissaBits > 0x3fb504f3u) {
        mantissaBits -= 0x00800000u;
        exponent += 1;
    }
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, sizeof mantissa);

    // ln(m) = 2 atanh(s) with s = (m - 1) / (m + 1), |s| <= 0.1716: the series' truncation
    // error stays below 1e-12 relative, far under half a float ulp.
    const double m = mantissa;
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    const double series =
        1.0 + s2 * (1.0 / 3 + s2 * (1.0 / 5 + s2 * (1.0 / 7 + s2 * (1.0 / 9 + s2 * (1.0 / 11 + s2 * (1.0 / 13))))));
    const double lnMantissa = 2.0 * s * series;
    return float(double(exponent) * detail::kLog10Of2 + lnMantissa * detail::kLog10OfE);
}

inline float floatExp10(float x) noexcept
{
    const double y = double(x) * detail::kLog2Of10;
    if (!(std::fabs(y) < 125.0))
        return float(std::pow(10.0, double(x)));

    const double n = std::floor(y + 0.5);
    // |r| <= ln(2) / 2; the Taylor series to degree 10 is then accurate to about 2e-13.
    const double r = (y - n) * detail::kLn2;
    const double p =
        1.0 + r * (1.0 + r * (1.0 / 2 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120 + r * (1.0 / 720 +
        r * (1.0 / 5040 + r * (1.0 / 40320 + r * (1.0 / 362880 + r * (1.0 / 3628800))))))))));
    const uint64_t scaleBits = uint64_t(int64_t(n) + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return float(p * scale);
}

} // namespace hollowave
