// Every write is validated: the store only ever holds finite, in-range values, whole numbers for
// the switches; meters and unknown indices cannot be written.
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DISTRHO;

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(ParameterStore, NewInstanceHoldsDefaults)
{
    PluginInstance instance;
    // Indices 0 to 18 are the controls and 19 to 22 the meters, which rest at -90, -90, -90 and 0.
    // The numbers are spelled out instead of read from kParameterTable, so a changed default in
    // the table shows up here.
    const float expected[23] = {80, 2.5f, -28, 4, 6, 2, 25, 140, 80, 2.5f, 0, 1,
                                0,  0,    100, 0, 0, 0, 1,  -90, -90, -90, 0};
    for (uint32_t i = 0; i < 23; ++i)
        EXPECT_EQ(instance.getParameterValue(i), expected[i]) << i;
    // 23 is the first index past the last parameter; reading it or anything higher must give 0.
    EXPECT_EQ(instance.getParameterValue(23), 0.0f);
    EXPECT_EQ(instance.getParameterValue(1000), 0.0f);
}

TEST(ParameterStore, WritesAreClampedAndSwitchesRounded)
{
    struct Case {
        uint32_t index;
        float written;
        float stored;
    };
    // Halves round up (0.5 becomes 1, 1.5 becomes 2), and the range still holds after rounding:
    // 2.7 is nearest to 3 but is stored as 2. Continuous controls are clamped without rounding, so
    // 4.37 stays 4.37.
    const Case cases[] = {
        {kFrequency, 20000.0f, 12000.0f}, {kFrequency, 10.0f, 30.0f},
        {kSource, 0.5f, 1.0f},            {kSource, 0.49f, 0.0f},     {kSource, -3.0f, 0.0f},
        {kMonitor, 1.5f, 2.0f},           {kMonitor, 2.7f, 2.0f},     {kMonitor, 0.5f, 1.0f},
        {kBypass, 0.5f, 1.0f},            {kBypass, 0.49f, 0.0f},     {kLink, 7.0f, 1.0f},
        {kWidth, 0.2f, 0.3f},             {kAttack, 0.0f, 0.3f},      {kRatio, 4.37f, 4.37f},
        {kThreshold, -28.123f, -28.123f}, {kOutput, -100.0f, -18.0f}, {kKeyGain, 24.5f, 24.0f},
        {kThreshold, kInf, -28.0f}, // +-infinity and NaN leave the old value
        {kThreshold, -kInf, -28.0f},      {kThreshold, kNaN, -28.0f},
    };
    for (const Case& c : cases) {
        // A fresh instance per row makes "the old value" the default. With a shared one, the
        // -28.123 written earlier would still be there when the non-finite rows expect -28.
        PluginInstance instance;
        instance.setParameterValue(c.index, c.written);
        EXPECT_EQ(instance.getParameterValue(c.index), c.stored)
            << kParameterTable[c.index].symbol << " <- " << c.written;
    }
}

TEST(ParameterStore, MetersAndUnknownIndicesCannotBeWritten)
{
    PluginInstance instance;
    // 5 differs from every resting meter value, so a write that got through would show in the
    // reads below.
    for (uint32_t index : {19u, 20u, 21u, 22u, 23u, 0xFFFFFFFFu})
        instance.setParameterValue(index, 5.0f);
    EXPECT_EQ(instance.getParameterValue(kInPeak), -90.0f);
    EXPECT_EQ(instance.getParameterValue(kOutPeak), -90.0f);
    EXPECT_EQ(instance.getParameterValue(kKeyPeak), -90.0f);
    EXPECT_EQ(instance.getParameterValue(kReduction), 0.0f);
    EXPECT_EQ(instance.getParameterValue(23), 0.0f);
}
