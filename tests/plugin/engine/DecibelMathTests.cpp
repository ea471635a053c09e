// The engine's single-precision log10 and power of ten are correctly rounded: for every float
// of the ranges the engine feeds them (levels from the -90 dB floor to the largest float;
// exponents within +-1.2, which covers key gain, output gain and the full-band gain), the
// result is the float nearest the true value.
//
// Two references decide together, both independent of the code under test. First the C
// library's double-precision log10 and pow (within 2 units of a double's last place, which is
// 2^-28 of a float's): where the true value cannot lie on the other side of a middle between
// two floats, that settles it. Within 2^-24 of a float's unit from a middle (a few in ten
// million) the x87 extended-precision log10l and exp2l decide (64-bit significand, error a few
// units of 2^-40 of a float's unit); a case still within 2^-36 of a middle would be reported as
// undecided, and there must be none.
#include "DecibelMath.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>


using hollowave::floatExp10;
using hollowave::floatLog10;

namespace {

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

struct Tally {
    uint64_t wrong = 0;
    uint64_t undecided = 0;
    float firstWrong = 0.0f;
};

// The float nearest `exact` when `exact` (within `margin` of a float's unit of the true value)
// decides it; false when it lies too near the middle between two floats to say.
template <typename Real>
bool nearestFloat(Real exact, Real margin, float& nearestOut)
{
    const float nearest = float(exact);
    float low = nearest, high = nearest;
    if (Real(nearest) > exact)
        low = std::nextafter(nearest, -INFINITY);
    else if (Real(nearest) < exact)
        high = std::nextafter(nearest, INFINITY);
    if (low != high) {
        const Real middle = (Real(low) + Real(high)) / 2;
        if (std::fabs(exact - middle) < (Real(high) - Real(low)) * margin)
            return false;
    }
    nearestOut = std::fabs(exact - Real(low)) < std::fabs(exact - Real(high)) ? low : high;
    return true;
}

template <typename Precise>
void judge(Tally& tally, float input, float result, double approximate, Precise precise)
{
    float correct = 0.0f;
    if (!nearestFloat(approximate, 0x1p-24, correct) && !nearestFloat(precise(), 0x1p-36L, correct)) {
        ++tally.undecided;
        return;
    }
    if (toBits(result) != toBits(correct)) {
        if (tally.wrong++ == 0)
            tally.firstWrong = input;
    }
}

// Judges every float with bit patterns in [first, last] on two threads.
template <typename Judge>
Tally sweep(uint32_t first, uint32_t last, Judge judgeOne)
{
    Tally tallies[2];
    const uint32_t middle = first + (last - first) / 2;
    auto part = [&](int id, uint32_t from, uint32_t to) {
        for (uint64_t bits = from; bits <= to; ++bits)
            judgeOne(tallies[id], fromBits(uint32_t(bits)));
    };
    std::thread other(part, 1, middle + 1, last);
    part(0, first, middle);
    other.join();
    Tally total = tallies[0];
    total.wrong += tallies[1].wrong;
    total.undecided += tallies[1].undecided;
    if (total.firstWrong == 0.0f)
        total.firstWrong = tallies[1].firstWrong;
    return total;
}

} // namespace

TEST(DecibelMath, Log10IsCorrectlyRoundedFromTheLevelFloorUp)
{
    const Tally tally = sweep(toBits(3.16228e-5f), toBits(FLT_MAX), [](Tally& t, float x) {
        judge(t, x, floatLog10(x), std::log10(double(x)), [x] { return log10l((long double)x); });
    });
    EXPECT_EQ(tally.wrong, 0u) << "first at " << std::hexfloat << tally.firstWrong;
    EXPECT_EQ(tally.undecided, 0u);
}

TEST(DecibelMath, Exp10IsCorrectlyRoundedOverTheGainRange)
{
    auto judgeOne = [](Tally& t, float x) {
        judge(t, x, floatExp10(x), std::pow(10.0, double(x)),
              [x] { return exp2l((long double)x * 3.321928094887362347870319429489390175865L); });
    };
    // Positive and negative halves, from the smallest magnitude up to 1.2.
    for (uint32_t sign : {0u, 0x80000000u}) {
        const Tally tally = sweep(sign, sign | toBits(1.2f), judgeOne);
        EXPECT_EQ(tally.wrong, 0u) << "first at " << std::hexfloat << tally.firstWrong;
        EXPECT_EQ(tally.undecided, 0u);
    }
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

// Outside the engine's ranges the answers are still the expected ones, without the C library.
TEST(DecibelMath, InputsOutsideTheRanges)
{
    EXPECT_TRUE(std::isinf(floatLog10(0.0f)) && floatLog10(0.0f) < 0.0f);
    EXPECT_TRUE(std::isinf(floatLog10(-0.0f)) && floatLog10(-0.0f) < 0.0f);
    EXPECT_TRUE(std::isnan(floatLog10(-1.0f)));
    EXPECT_TRUE(std::isnan(floatLog10(-INFINITY)));
    EXPECT_TRUE(std::isnan(floatLog10(NAN)));
    EXPECT_EQ(floatLog10(INFINITY), INFINITY);
    for (float subnormal : {1e-40f, 1e-45f, 0x1.fffffcp-127f})
        EXPECT_EQ(floatLog10(subnormal), float(log10l((long double)subnormal))) << subnormal;
    EXPECT_EQ(floatExp10(-INFINITY), 0.0f);
    EXPECT_EQ(floatExp10(-100.0f), 0.0f);
    EXPECT_EQ(floatExp10(INFINITY), INFINITY);
    EXPECT_EQ(floatExp10(40.0f), INFINITY);
    EXPECT_TRUE(std::isnan(floatExp10(NAN)));
    EXPECT_EQ(floatExp10(38.0f), float(powl(10.0L, 38.0L)));
    EXPECT_EQ(floatExp10(-37.0f), float(powl(10.0L, -37.0L)));
}
