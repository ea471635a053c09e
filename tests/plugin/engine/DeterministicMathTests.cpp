// The engine's own exp, 2^x, 10^x and tan in double precision, against the x87 extended-
// precision functions of the C library (64-bit significand: their own error is a thousandth of
// a double's unit), over the ranges the engine uses and a little beyond. The bounds checked are
// the ones their header promises, in units of the true value's last place: the exponentials
// within 1.2, tan within 3 (a sine, a cosine and their quotient).
#include "DeterministicMath.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// |result - exact| in units of the last place of exact.
double unitsOff(double result, long double exact)
{
    const double nearest = double(exact);
    const double unit = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
    return double(std::fabs((long double)result - exact) / (long double)unit);
}

struct Range {
    const char* what;
    std::function<double(double)> ours;
    std::function<long double(long double)> reference;
    double from, to;
    double bound; // units in the last place
};

} // namespace

TEST(DeterministicMath, WithinTheirBoundsOfTheTrueValue)
{
    const Range ranges[] = {
        // Time constants: -1 / (time x rate) for 0.3 ms at 8 kHz up to 1.5 s at 192 kHz.
        {"exp, time constants", [](double x) { return hollowave::math::exp(x); }, [](long double x) { return expl(x); }, -1.0, -1e-7, 1.2},
        {"exp, wide", [](double x) { return hollowave::math::exp(x); }, [](long double x) { return expl(x); }, -700.0, 700.0, 1.2},
        // Width to Q: 2^width for widths of 0.3 to 4 octaves.
        {"exp2", [](double x) { return hollowave::math::exp2(x); }, [](long double x) { return exp2l(x); }, -10.0, 10.0, 1.2},
        // Bell amplitude 10^(-R/40) for reductions to 18 dB, and the knee bound 10^(dB/20).
        {"exp10", [](double x) { return hollowave::math::exp10(x); }, [](long double x) { return powl(10.0L, x); }, -4.0, 2.0, 1.2},
        // Prewarp: pi f / rate from 15 Hz at 192 kHz up to 0.42 pi.
        {"tan", [](double x) { return hollowave::math::tan(x); }, [](long double x) { return tanl(x); }, 2e-4, 1.3195, 3.0},
    };
    constexpr int kPoints = 200000;
    for (const Range& range : ranges) {
        double worst = 0.0, worstAt = 0.0;
        // Evenly spaced points plus a fixed scatter of bits, so every part of each binade shows.
        uint64_t state = 12345;
        for (int i = 0; i <= kPoints; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const double jitter = double(state >> 11) * 0x1p-53 / kPoints;
            const double x = range.from + (range.to - range.from) * (double(i) / kPoints + jitter);
            const double off = unitsOff(range.ours(x), range.reference((long double)x));
            if (off > worst) {
                worst = off;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, range.bound) << range.what << " at " << worstAt;
    }
}

TEST(DeterministicMath, EdgesAndSpecialValues)
{
    namespace m = hollowave::math;
    EXPECT_EQ(m::exp(0.0), 1.0);
    EXPECT_EQ(m::exp2(0.0), 1.0);
    EXPECT_EQ(m::exp2(3.0), 8.0);
    EXPECT_EQ(m::exp2(-2.0), 0.25);
    EXPECT_EQ(m::exp10(0.0), 1.0);
    EXPECT_EQ(m::tan(0.0), 0.0);
    EXPECT_EQ(m::tan(-0.5), -m::tan(0.5));
    EXPECT_EQ(m::exp(800.0), INFINITY);
    EXPECT_EQ(m::exp(-800.0), 0.0);
    EXPECT_EQ(m::exp10(500.0), INFINITY);
    EXPECT_TRUE(std::isnan(m::exp(NAN)) && std::isnan(m::exp2(NAN)) && std::isnan(m::exp10(NAN)));
    // Results that end in the subnormal range are still close.
    EXPECT_NEAR(m::exp(-740.0) / double(expl(-740.0L)), 1.0, 1e-10);
}
