// Single-precision log10 and power of ten for the engine's decibel conversions, correctly
// rounded (the float nearest the true value) for every float of the ranges the engine uses:
// log10 of the levels from the -90 dB floor to the largest float, and 10^x for |x| up to 1.2
// (tests/plugin/engine/DecibelMathTests.cpp checks every one of them against a reference with more
// precision). A faithfully rounded result one unit off would move the hold decision and the
// output; correctly rounded, the output is determined by the design alone.
//
// Each first takes the usual table-driven fast path in double precision, with an error far
// below a float's last place; only when that result lies so close to the middle between two
// floats that the error could decide the rounding (a few times in a million) does a careful
// path in double-double arithmetic decide. Only IEEE double operations and integer bit
// operations in a fixed order, with literal tables: the same bits on every platform and
// compiler. Every other input (zero, negative, subnormal, infinite, NaN, huge) is handled here
// as well, deterministically, though outside those ranges without the rounding promise.
#pragma once

#include "DecibelTables.hpp"
#include "DeterministicMath.hpp"
#include "DoubleDouble.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace hollowave {

namespace detail {

inline uint64_t bitsOf(double x) noexcept
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// True when the double `v` (a normal float's neighbourhood) lies within `slack` units of its
// last place from the middle between two floats: a float keeps 24 of the double's 53 bits, so
// the middles are where the 29 bits below the float's last place read 1000...0.
inline bool nearFloatMiddle(double v, uint64_t slack) noexcept
{
    const uint64_t below = bitsOf(v) & ((uint64_t(1) << 29) - 1);
    return below + slack - (uint64_t(1) << 28) <= 2 * slack;
}

// hi + lo (|lo| at most half a unit of hi) rounded once to the nearest float.
inline float roundToFloat(dd::Value v) noexcept
{
    const uint64_t bits = bitsOf(v.hi);
    if ((bits & ((uint64_t(1) << 29) - 1)) != (uint64_t(1) << 28) || v.lo == 0.0)
        return float(v.hi); // hi is not exactly a middle, or the tie is real and float() breaks it to even
    // hi is exactly the middle between two floats: step it one unit toward lo, off the tie.
    // Toward lo means away from zero when both have the same sign.
    const uint64_t stepped = (v.lo > 0.0) == (v.hi > 0.0) ? bits + 1 : bits - 1;
    double nudged;
    std::memcpy(&nudged, &stepped, sizeof nudged);
    return float(nudged);
}

// Slack for each fast path, in units of the double's last place: its error bound (2^-40 of
// the result for log10, 2^-45 for 10^x) with room to spare.
constexpr uint64_t kLog10Slack = uint64_t(1) << 13;
constexpr uint64_t kExp10Slack = uint64_t(1) << 9;

// Adding this to a double x with |x| below 2^42 rounds it to a whole number i of 256ths (the
// sum's last place is 1/256), which the sum's low 32 bits then hold as i + kExp10Reach: the
// index of 10^(i/256) in kExp10Table.
constexpr double kExp10IndexShift = (0x1.8p52 + double(kExp10Reach)) / double(kExp10Steps);

// log10(2^k z) for z in [0.703125, 1.40625), in double-double: log(z) = 2 atanh(s) with
// s = (z - 1) / (z + 1), |s| < 0.18, both of which are exact in double for a float z.
inline dd::Value carefulLog10(int32_t k, float z) noexcept
{
    const dd::Value s = dd::divide({double(z) - 1.0, 0.0}, {double(z) + 1.0, 0.0});
    const dd::Value u = dd::multiply(s, s);
    // 2 atanh(s) = 2 s (1 + u/3 + u^2/5 + ...): the terms from u^2 on are below 1e-3 of the
    // sum and need a double only; u^21/43 is below 2^-110.
    double tail = 0.0;
    for (int i = 21; i >= 2; --i)
        tail = 1.0 / double(2 * i + 1) + u.hi * tail;
    const dd::Value third = dd::divide(u, {3.0, 0.0});
    const dd::Value series = dd::add({1.0, 0.0}, dd::add(third, dd::multiply(dd::multiply(u, u), {tail, 0.0})));
    const dd::Value logZ = dd::multiply(dd::add(s, s), series);
    const dd::Value log10Z = dd::multiply(logZ, {kLog10OfEPair.hi, kLog10OfEPair.lo});
    const dd::Value kLog10Of2 = dd::multiply({double(k), 0.0}, {kLog10Of2Pair.hi, kLog10Of2Pair.lo});
    return dd::add(kLog10Of2, log10Z);
}

// 10^x in double-double, for |x| below 39: 2^n e^t with t = (x log2(10) - n) ln 2.
inline dd::Value carefulExp10(float x) noexcept
{
    const dd::Value y = dd::multiply({double(x), 0.0}, {kLog2Of10Pair.hi, kLog2Of10Pair.lo});
    const double n = math::detail::roundToWhole(y.hi);
    const dd::Value r = dd::sum(y.hi - n, y.lo); // the difference is exact
    const dd::Value t = dd::multiply(r, {kLn2Pair.hi, kLn2Pair.lo});
    // e^t for |t| < 0.35 as 1 + t (1 + t/2 (1 + t/3 (...))): 24 terms leave less than 2^-110.
    dd::Value e = {1.0, 0.0};
    for (int i = 24; i >= 1; --i)
        e = dd::add({1.0, 0.0}, dd::divide(dd::multiply(e, t), {double(i), 0.0}));
    const double scale = math::detail::powerOfTwo(int64_t(n));
    return {e.hi * scale, e.lo * scale};
}

// The rare cases are kept out of line (GCC and Clang spell it gnu::noinline), so that the
// engine's loops, into which the fast paths are inlined, carry none of their code.

// log10(2^(k + extraExponent) z) as described at floatLog10, from x's bits ix.
inline float log10OfNormal(uint32_t ix, int32_t extraExponent) noexcept;

// floatLog10 of everything but a positive normal number.
[[gnu::noinline]] inline float log10OfSpecial(float x) noexcept
{
    uint32_t ix;
    std::memcpy(&ix, &x, sizeof ix);
    if (ix == 0 || ix == 0x80000000u)
        return -std::numeric_limits<float>::infinity();
    if (ix == 0x7f800000u)
        return x;
    if (ix > 0x7f800000u) // NaN or negative
        return std::numeric_limits<float>::quiet_NaN();
    x *= 8388608.0f; // a subnormal, made normal by an exact 2^23
    std::memcpy(&ix, &x, sizeof ix);
    return log10OfNormal(ix, -23);
}

[[gnu::noinline]] inline float carefulLog10Rounded(int32_t k, float z) noexcept
{
    return roundToFloat(carefulLog10(k, z));
}

inline float log10OfNormal(uint32_t ix, int32_t extraExponent) noexcept
{
    // x = 2^k * z with z in [0.703125, 1.40625), and z in table interval i.
    const uint32_t offsetBits = ix - kLog10Offset;
    const int32_t k = (int32_t(offsetBits) >> 23) + extraExponent;
    const uint32_t i = (offsetBits >> (23 - kLog10TableBits)) & ((1u << kLog10TableBits) - 1);
    const uint32_t zBits = ix - (offsetBits & 0xff800000u);
    float z;
    std::memcpy(&z, &zBits, sizeof z);

    // log(z) = log(c) + log1p(r) with r = z / c - 1, |r| < 1/32; the series to r^8 leaves a
    // relative error below 1e-13.
    const Log10Entry& entry = kLog10Table[i];
    const double r = double(z) * entry.invC - 1.0;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double log1p = r + r2 * (-0.5 + r * (1.0 / 3)) + r4 * ((-0.25 + r * 0.2) + r2 * ((-1.0 / 6) + r * (1.0 / 7 + r * -0.125)));
    const double result = (double(k) * kLog10Of2Pair.hi + entry.log10C) + log1p * kLog10OfEPair.hi;
    if (nearFloatMiddle(result, kLog10Slack) && result != 0.0)
        return carefulLog10Rounded(k, z);
    return float(result);
}

[[gnu::noinline]] inline float carefulExp10Rounded(float x) noexcept
{
    return roundToFloat(carefulExp10(x));
}

// floatExp10 beyond the gains' range (and of infinity and NaN).
[[gnu::noinline]] inline float exp10Wide(float x) noexcept
{
    // 10^x = 2^y, y = n + j/32 + r with |r| <= 1/64; log2(10) in two parts, the first short
    // enough that its product with a float is exact, so y carries no rounding of the product.
    const double yHi = double(x) * kLog2Of10Pair.hi;
    const double yLo = double(x) * kLog2Of10Pair.lo;
    if (!(yHi < 200.0))
        return x != x ? x : std::numeric_limits<float>::infinity();
    if (yHi < -200.0)
        return 0.0f;
    const double whole = math::detail::roundToWhole(yHi * 32.0);
    const double r = (yHi - whole * (1.0 / 32.0)) + yLo;
    const double result = math::detail::exp2Steps(int64_t(whole), r * kLn2Pair.hi);
    // Only results in the normal float range are checked for a near tie (the range the engine
    // uses); below it float() rounds to a subnormal, deterministically.
    if (result >= 0x1p-126 && result < 0x1p128 && nearFloatMiddle(result, kExp10Slack))
        return carefulExp10Rounded(x);
    return float(result);
}

} // namespace detail

inline float floatLog10(float x) noexcept
{
    uint32_t ix;
    std::memcpy(&ix, &x, sizeof ix);
    if (ix - 0x00800000u >= 0x7f000000u) // not a positive normal number
        return detail::log10OfSpecial(x);
    return detail::log10OfNormal(ix, 0);
}

inline float floatExp10(float x) noexcept
{
    if (!(std::fabs(x) <= 1.2f))
        return detail::exp10Wide(x);
    // The gains (|x| up to 1.2): 10^x = 10^(i/256) 10^r with i/256 the multiple of 1/256
    // nearest x, found by the rounding of a sum whose last place is 1/256 and read from its low
    // bits, and r = x - i/256, exact and within +-1/512. The series of 10^r - 1 to r^4 leaves
    // less than 1.6e-14 of the result; with the table entry's and the operations' roundings, at
    // most 150 units of the double's last place: inside the slack.
    const double wide = double(x);
    const double shifted = wide + detail::kExp10IndexShift;
    const double r = wide - (shifted - detail::kExp10IndexShift);
    const double entry = detail::kExp10Table[uint32_t(detail::bitsOf(shifted))];
    const double* const c = detail::kExp10Series;
    const double q = r * (c[0] + r * (c[1] + r * (c[2] + r * c[3])));
    const double result = entry + entry * q;
    if (detail::nearFloatMiddle(result, detail::kExp10Slack))
        return detail::carefulExp10Rounded(x);
    return float(result);
}

} // namespace hollowave
