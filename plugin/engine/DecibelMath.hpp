// Single-precision log10 and power of ten for the engine's decibel conversions.
//
// Both are faithfully rounded for every finite float in the ranges the engine uses (log10 of
// levels from 3.16228e-5 upward, 10^x for |x| up to 1.2) and exact where the true result is
// exact (log10 of 1, 10, 100... is 0, 1, 2...; 10^0 is 1, 10^1 is 10). They follow the usual
// table-driven scheme: split off a power of two and a table entry, then a short polynomial in
// double precision, whose error stays below 1e-9 of a float's last place. Only IEEE double
// additions and multiplications and integer bit operations are involved (the tables are
// literal constants), so they give the same bits on every platform and compiler, which the C
// library's log10f and powf do not promise; they are also about as fast. Inputs outside the
// fast path (zero, negative, subnormal, infinite, NaN, huge exponents) go to the C library.
#pragma once

#include "DecibelTables.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace hollowave {

namespace detail {
constexpr double kLog10Of2 = 0x1.34413509f79ffp-2;
constexpr double kLog10OfE = 0x1.bcb7b1526e50ep-2;
constexpr double kLog2Of10 = 0x1.a934f0979a371p+1;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
// Adding this to a double of magnitude below 2^51 rounds it to a whole number.
constexpr double kRoundingShift = 0x1.8p52;
} // namespace detail

inline float floatLog10(float x) noexcept
{
    uint32_t ix;
    std::memcpy(&ix, &x, sizeof ix);
    // Positive normal numbers only.
    if (ix - 0x00800000u >= 0x7f000000u)
        return std::log10(x);

    // x = 2^k * z with z in [0.703125, 1.40625), and z in table interval i.
    const uint32_t offsetBits = ix - detail::kLog10Offset;
    const int32_t k = int32_t(offsetBits) >> 23;
    const uint32_t i = (offsetBits >> (23 - detail::kLog10TableBits)) & ((1u << detail::kLog10TableBits) - 1);
    const uint32_t zBits = ix - (offsetBits & 0xff800000u);
    float z;
    std::memcpy(&z, &zBits, sizeof z);

    // log(z) = log(c) + log1p(r) with r = z / c - 1, |r| < 1/32.
    const detail::Log10Entry& entry = detail::kLog10Table[i];
    const double r = double(z) * entry.invC - 1.0;
    const double r2 = r * r;
    const double r4 = r2 * r2;
    const double log1p = r + r2 * (-0.5 + r * (1.0 / 3)) + r4 * ((-0.25 + r * 0.2) + r2 * (-1.0 / 6));
    return float((double(k) * detail::kLog10Of2 + entry.log10C) + log1p * detail::kLog10OfE);
}

inline float floatExp10(float x) noexcept
{
    const double y = double(x) * detail::kLog2Of10; // 10^x = 2^y
    if (!(std::fabs(y) < 125.0))
        return float(std::pow(10.0, double(x)));

    // y = n + j/32 + r with |r| <= 1/64.
    const double scaled = y * double(1u << detail::kExp2TableBits);
    const double whole = (scaled + detail::kRoundingShift) - detail::kRoundingShift;
    const int64_t steps = int64_t(whole);
    const double r = y - whole * (1.0 / double(1u << detail::kExp2TableBits));
    const int64_t n = steps >> detail::kExp2TableBits;
    const uint32_t j = uint32_t(steps) & ((1u << detail::kExp2TableBits) - 1);

    // 2^r = e^t with |t| < 0.011: degree 5 leaves an error near 2e-15.
    const double t = r * detail::kLn2;
    const double t2 = t * t;
    const double p = (1.0 + t) + t2 * ((0.5 + t * (1.0 / 6)) + t2 * ((1.0 / 24) + t * (1.0 / 120)));

    const uint64_t scaleBits = uint64_t(n + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return float(detail::kExp2Table[j] * p * scale);
}

} // namespace hollowave
