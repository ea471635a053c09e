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

TEST(Programs, EveryProgramLoadsItsRowExactly)
{
    for (uint32_t program = 0; program < kProgramCount; ++program) {
        PluginInstance instance;
        instance.loadProgram((program + 3) % kProgramCount); // start from another program
        instance.loadProgram(program);
        for (uint32_t i = 0; i < kInputParameterCount; ++i)
            EXPECT_EQ(instance.getParameterValue(i), kFactoryPrograms[program][i]) << program << "/" << i;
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
