#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>

using namespace DISTRHO;

namespace {
std::vector<float> values(const PluginInstance& instance)
{
    std::vector<float> v;
    for (uint32_t i = 0; i < kParameterCount; ++i)
        v.push_back(instance.getParameterValue(i));
    return v;
}
} // namespace

TEST(Programs, ProgramZeroIsTheDefaults)
{
    PluginInstance instance;
    const std::vector<float> before = values(instance);
    instance.loadProgram(0);
    EXPECT_EQ(values(instance), before);
}

// The six programs as the design states them, one row per program in parameter order, written
// out here so that a typo in the plug-in's own table cannot confirm itself.
constexpr float kDesignedPrograms[kProgramCount][kInputParameterCount] = {
    // freq   width thr     ratio depth att    hold   rel     kfreq   kwidth src kf mode mon mix  out byp kgain link
    {80.0f, 2.5f, -28.0f, 4.0f, 6.0f, 2.0f, 25.0f, 140.0f, 80.0f, 2.5f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {2400.0f, 2.5f, -28.0f, 3.0f, 4.0f, 12.0f, 45.0f, 230.0f, 2400.0f, 2.5f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {1800.0f, 1.6f, -26.0f, 4.0f, 5.0f, 2.0f, 25.0f, 130.0f, 1800.0f, 1.6f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {100.0f, 2.0f, -30.0f, 6.0f, 8.0f, 2.0f, 30.0f, 220.0f, 100.0f, 2.0f, 0, 0, 1, 0, 100.0f, 0, 0, 0, 1},
    {1200.0f, 3.0f, -30.0f, 2.0f, 3.0f, 18.0f, 50.0f, 280.0f, 1200.0f, 3.0f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
    {100.0f, 2.0f, -24.0f, 4.0f, 0.0f, 5.0f, 20.0f, 160.0f, 100.0f, 2.0f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1},
};

TEST(Programs, EveryProgramSetsItsWholeDesignedRow)
{
    for (uint32_t program = 0; program < kProgramCount; ++program) {
        PluginInstance instance;
        // Every control starts at a value this program does not hold, so a control the load
        // skips keeps a value that shows.
        for (uint32_t i = 0; i < kInputParameterCount; ++i) {
            const ParameterInfo& info = kParameterTable[i];
            instance.setParameterValue(i, kDesignedPrograms[program][i] == info.minimum ? info.maximum : info.minimum);
        }
        instance.loadProgram(program);
        for (uint32_t i = 0; i < kInputParameterCount; ++i)
            EXPECT_EQ(instance.getParameterValue(i), kDesignedPrograms[program][i])
                << "program " << program << ", " << kParameterTable[i].symbol;
    }
}

TEST(Programs, SpotValues)
{
    PluginInstance instance;
    instance.loadProgram(3);
    EXPECT_EQ(instance.getParameterValue(kMode), 1.0f);
    EXPECT_EQ(instance.getParameterValue(kKeyFilter), 0.0f);
    EXPECT_EQ(instance.getParameterValue(kDepth), 8.0f);
    instance.loadProgram(2);
    EXPECT_EQ(instance.getParameterValue(kWidth), 1.6f);
    EXPECT_EQ(instance.getParameterValue(kKeyWidth), 1.6f);
}

TEST(Programs, OutOfRangeIndexChangesNothingAndMetersAreNeverTouched)
{
    PluginInstance instance;
    instance.setParameterValue(kThreshold, -11.0f);
    // Give the meters values of their own so a stray write would show.
    std::vector<float> left(64, 0.5f), right(64, 0.5f), out0(64), out1(64);
    const float* inputs[4] = {left.data(), right.data(), nullptr, nullptr};
    float* outputs[2] = {out0.data(), out1.data()};
    instance.setSampleRate(48000.0);
    instance.activate();
    instance.run(inputs, outputs, 64);
    const std::vector<float> before = values(instance);
    instance.loadProgram(6);
    instance.loadProgram(100);
    EXPECT_EQ(values(instance), before);
    instance.loadProgram(4);
    for (uint32_t meter = kInPeak; meter < kParameterCount; ++meter)
        EXPECT_EQ(instance.getParameterValue(meter), before[meter]);
}
