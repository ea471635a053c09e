// The engine's own log10 and power of ten against the correctly rounded result (from double
// precision), for every float of the ranges the engine uses: levels from the -90 dB floor up
// to 2^16 (the detector can reach about 2^11), and exponents within +-1.2 (key gain, output
// gain and the full-band gain stay within +-24 dB).
#include "DecibelMath.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

using hollowave::floatExp10;
using hollowave::floatLog10;

namespace {

// True when `result` is one of the two floats around `exact`, and `exact` itself when it is a
// float.
bool faithful(float result, double exact)
{
    const float nearest = float(exact);
    float low = nearest, high = nearest;
    if (double(nearest) > exact)
        low = std::nextafter(nearest, -INFINITY);
    else if (double(nearest) < exact)
        high = std::nextafter(nearest, INFINITY);
    return result == low || result == high;
}

float fromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t toBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Checks every float with bit patterns in [first, last] on two threads; returns the failures.
template <typename Check>
uint64_t sweep(uint32_t first, uint32_t last, Check check)
{
    uint64_t failures[2] = {0, 0};
    const uint32_t middle = first + (last - first) / 2;
    auto part = [&](int id, uint32_t from, uint32_t to) {
        for (uint64_t bits = from; bits <= to; ++bits)
            if (!check(fromBits(uint32_t(bits))))
                ++failures[id];
    };
    std::thread other(part, 1, middle + 1, last);
    part(0, first, middle);
    other.join();
    return failures[0] + failures[1];
}

} // namespace

TEST(DecibelMath, Log10IsFaithfulOverTheLevelRange)
{
    const uint64_t failures = sweep(toBits(3.16228e-5f), toBits(65536.0f), [](float x) {
        return faithful(floatLog10(x), std::log10(double(x)));
    });
    EXPECT_EQ(failures, 0u);
}

TEST(DecibelMath, Exp10IsFaithfulOverTheGainRange)
{
    auto check = [](float x) { return faithful(floatExp10(x), std::pow(10.0, double(x))); };
    // Positive and negative halves, from the smallest magnitude up to 1.2.
    EXPECT_EQ(sweep(0u, toBits(1.2f), check), 0u);
    EXPECT_EQ(sweep(0x80000000u, toBits(-1.2f), check), 0u);
}

TEST(DecibelMath, ExactWhereTheTrueResultIsExact)
{
    EXPECT_EQ(floatLog10(1.0f), 0.0f);
    float power = 1.0f;
    for (int k = 0; k <= 10; ++k, power *= 10.0f)
        EXPECT_EQ(floatLog10(power), float(k)) << power;
    EXPECT_EQ(floatExp10(0.0f), 1.0f);
    EXPECT_EQ(floatExp10(-0.0f), 1.0f);
    EXPECT_EQ(floatExp10(1.0f), 10.0f);
    EXPECT_EQ(floatExp10(2.0f), 100.0f);
    EXPECT_EQ(floatExp10(5.0f), 100000.0f);
}

TEST(DecibelMath, OutsideTheFastPathFallsBackToTheLibrary)
{
    EXPECT_TRUE(std::isinf(floatLog10(0.0f)) && floatLog10(0.0f) < 0.0f);
    EXPECT_TRUE(std::isnan(floatLog10(-1.0f)));
    EXPECT_TRUE(std::isnan(floatLog10(NAN)));
    EXPECT_TRUE(faithful(floatLog10(1e-40f), std::log10(double(1e-40f)))); // subnormal
    EXPECT_EQ(floatExp10(-INFINITY), 0.0f);
    EXPECT_TRUE(std::isinf(floatExp10(40.0f)));
}
