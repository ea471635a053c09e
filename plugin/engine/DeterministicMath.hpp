// The double-precision exp, 2^x, 10^x and tan that reach the engine's output (filter designs,
// time constants), written out so the output has the same bits on every platform: the C
// runtimes of Linux and Windows round these differently in the last place, and a last place in
// a coefficient is a last place in the audio.
//
// Only IEEE double additions, multiplications, one division (tan) and integer bit operations in
// a fixed order (the build forbids contraction into fused multiply-adds; 32-bit x86 would also
// need SSE2 arithmetic, since the x87 unit rounds differently), with the constant
// tables of DecibelTables.hpp. The exponentials are within about one unit in the last place
// of the true value, tan within three (tests/plugin/engine/DeterministicMathTests.cpp checks these
// bounds over the ranges the engine uses); they are not correctly rounded, and need not be:
// they only have to agree with themselves everywhere.
#pragma once

#include "DecibelTables.hpp"
#include "DoubleDouble.hpp"

#include <cstdint>
#include <cstring>
#include <limits>

namespace hollowave::math {

namespace detail {

// Adding this to a double of magnitude below 2^51 rounds it to a whole number.
constexpr double kRoundingShift = 0x1.8p52;

inline double roundToWhole(double x) noexcept { return (x + kRoundingShift) - kRoundingShift; }

inline double powerOfTwo(int64_t n) noexcept // n within the normal range, -1022 to 1023
{
    const uint64_t bits = uint64_t(n + 1023) << 52;
    double p;
    std::memcpy(&p, &bits, sizeof p);
    return p;
}

// 2^(steps / 32) * e^t for |t| <= ln(2) / 64: a table entry, a polynomial and a power of two.
inline double exp2Steps(int64_t steps, double t) noexcept
{
    const int64_t n = steps >> hollowave::detail::kExp2TableBits;
    const uint32_t j = uint32_t(steps) & ((1u << hollowave::detail::kExp2TableBits) - 1);
    // e^t - 1 with |t| <= 0.0109: degree 6 leaves a relative error below 4e-18. Adding the
    // small product to the table entry last keeps the result within about a unit.
    const double t2 = t * t;
    const double q = t + t2 * (0.5 + t * (0x1.5555555555555p-3 + t * (0x1.5555555555555p-5 +
                                          t * (0x1.1111111111111p-7 + t * 0x1.6c16c16c16c17p-10))));
    const double entry = hollowave::detail::kExp2Table[j];
    const double v = entry + entry * q;
    // Results near the ends of the double range take the power of two in two steps.
    if (n > 1023)
        return v * powerOfTwo(1023) * powerOfTwo(n - 1023);
    if (n < -1022)
        return v * powerOfTwo(n + 1022) * powerOfTwo(-1022);
    return v * powerOfTwo(n);
}

// 2^(y.hi + y.lo), where the sum carries a little more precision than one double.
inline double exp2Split(double hi, double lo) noexcept
{
    if (!(hi < 1025.0))
        return hi != hi ? hi : std::numeric_limits<double>::infinity();
    if (hi < -1080.0)
        return 0.0;
    const double whole = roundToWhole(hi * 32.0);
    const double r = (hi - whole * (1.0 / 32.0)) + lo; // the difference is exact
    return exp2Steps(int64_t(whole), r * hollowave::detail::kLn2Pair.hi);
}

} // namespace detail

inline double exp(double x) noexcept
{
    if (!(x < 710.0))
        return x != x ? x : std::numeric_limits<double>::infinity();
    if (x < -746.0)
        return 0.0;
    // x = steps * ln(2) / 32 + r, with the product taken in two parts (Cody and Waite): the
    // high part times steps is exact.
    const double steps = detail::roundToWhole(x * (32.0 / hollowave::detail::kLn2Pair.hi));
    const double r = (x - steps * hollowave::detail::kLn2Over32Pair.hi) - steps * hollowave::detail::kLn2Over32Pair.lo;
    return detail::exp2Steps(int64_t(steps), r);
}

inline double exp2(double x) noexcept { return detail::exp2Split(x, 0.0); }

inline double exp10(double x) noexcept
{
    if (x != x)
        return x;
    if (x > 400.0)
        return std::numeric_limits<double>::infinity();
    if (x < -400.0)
        return 0.0;
    // 10^x = 2^y with y = x log2(10) carried to about twice a double's precision, so the
    // product's rounding does not grow with x.
    const dd::Value y = dd::multiply({x, 0.0}, {hollowave::detail::kLog2Of10Pair.hi, hollowave::detail::kLog2Of10Pair.lo});
    return detail::exp2Split(y.hi, y.lo);
}

// tan(x) for |x| < pi / 2 (the prewarp's range; beyond it the result means nothing).
inline double tan(double x) noexcept
{
    const bool negative = x < 0.0;
    double u = negative ? -x : x;
    // Above pi / 4, tan(x) = 1 / tan(pi / 2 - x); the subtraction of the constant's high part
    // is exact there.
    const bool reflected = u > 0.78539816339744828;
    if (reflected)
        u = (hollowave::detail::kPiOver2Pair.hi - u) + hollowave::detail::kPiOver2Pair.lo;
    // Taylor series of sine and cosine for |u| <= pi / 4, to u^21 and u^20: the first terms
    // left out stay below 2e-24 of the result.
    const double z = u * u;
    const double sine =
        u + u * z *
                (-0x1.5555555555555p-3 +
                 z * (0x1.1111111111111p-7 +
                      z * (-0x1.a01a01a01a01ap-13 +
                           z * (0x1.71de3a556c734p-19 +
                                z * (-0x1.ae64567f544e4p-26 +
                                     z * (0x1.6124613a86d09p-33 +
                                          z * (-0x1.ae7f3e733b81fp-41 +
                                               z * (0x1.952c77030ad4ap-49 +
                                                    z * (-0x1.2f49b46814157p-57 + z * 0x1.71b8ef6dcf572p-66)))))))));
    const double cosine =
        1.0 + z * (-0.5 + z * (0x1.5555555555555p-5 +
                               z * (-0x1.6c16c16c16c17p-10 +
                                    z * (0x1.a01a01a01a01ap-16 +
                                         z * (-0x1.27e4fb7789f5cp-22 +
                                              z * (0x1.1eed8eff8d898p-29 +
                                                   z * (-0x1.93974a8c07c9dp-37 +
                                                        z * (0x1.ae7f3e733b81fp-45 +
                                                             z * (-0x1.6827863b97d97p-53 + z * 0x1.e542ba4020225p-62)))))))));
    const double t = reflected ? cosine / sine : sine / cosine;
    return negative ? -t : t;
}

} // namespace hollowave::math
