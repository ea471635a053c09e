// The processing frame between the store and the engine: snapshot per block, reset on
// activation and on rate changes, meters published after every block, nothing allocated.
#include "AllocationCounter.hpp"
#include "DuckingEngine.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace DISTRHO;
using hollowave::DuckingEngine;

namespace {

constexpr uint32_t kBlock = 256;

// Main input and sidechain material that drives the reduction, a sine on the right so the
// two main channels differ.
struct Material {
    hollowave::signals::DuckingMaterial material;
    // Both channels must have the same number of frames, because at() applies one offset to all
    // four channels.
    explicit Material(double rate, size_t frames) : material(hollowave::signals::kickOverBass(rate, frames, 480.0))
    {
        material.main.right = hollowave::signals::sine(220.0, 0.3, rate, frames);
    }
    // Kept as a member so the array at() returns outlives the call. The next at() overwrites it,
    // and nothing checks that offset plus block length stays within the material.
    const float* inputs[4];
    const float* const* at(size_t offset)
    {
        for (size_t c = 0; c < 4; ++c)
            inputs[c] = material.channel(c).data() + offset;
        return inputs;
    }
};

struct Output {
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    // Declared after the vectors because members initialise in that order and these addresses come
    // from their buffers. A copied Output would still point into the original's buffers.
    float* pointers[2] = {left.data(), right.data()};
};

// Gives the bare engine the values a new instance starts with. The tests call it before reset(),
// so the reset already sees these controls.
void loadDefaults(DuckingEngine& engine)
{
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        engine.controls[i] = kParameterTable[i].defaultValue;
}

// Runs the instance and a bare engine side by side, block by block.
void expectSameBlock(PluginInstance& instance, DuckingEngine& engine, Material& material, size_t offset)
{
    Output a, b;
    // run() wants a non-const pointer array, hence the cast. Both sides carry state from block to
    // block, so callers must pass offsets in playing order.
    instance.run(const_cast<const float**>(material.at(offset)), a.pointers, kBlock);
    engine.process(material.at(offset), b.pointers, kBlock);
    // The samples must match exactly, with no tolerance. A failed ASSERT leaves only this helper;
    // the caller's loop goes on to the next block.
    ASSERT_EQ(a.left, b.left);
    ASSERT_EQ(a.right, b.right);
}

} // namespace

TEST(ProcessingFrame, ActivationUsesTheHostRateOrFallsBackTo48k)
{
    struct Case {
        double hostRate;
        double engineRate;
    };
    const Case cases[] = {{44100.0, 44100.0}, {96000.0, 96000.0}, {0.0, 48000.0},
                          {std::numeric_limits<double>::quiet_NaN(), 48000.0}};
    for (const Case& c : cases) {
        // The setup has to be in place when the instance is constructed. It is cleared right
        // afterwards so that instances made later do not inherit this rate.
        setNextInstanceAudioSetup(kBlock, c.hostRate);
        PluginInstance instance;
        setNextInstanceAudioSetup(0, 0.0);
        instance.activate();
        DuckingEngine engine;
        loadDefaults(engine);
        engine.reset(c.engineRate);
        // Built at the engine's rate, since a host rate of 0 or NaN cannot generate a signal.
        Material material(c.engineRate, kBlock * 8);
        for (size_t block = 0; block < 8; ++block)
            expectSameBlock(instance, engine, material, block * kBlock);
    }
}

TEST(ProcessingFrame, ValuesWrittenDuringABlockApplyFromTheNextBlock)
{
    PluginInstance instance;
    instance.setSampleRate(48000.0);
    instance.activate();
    DuckingEngine engine;
    loadDefaults(engine);
    engine.reset(48000.0);
    Material material(48000.0, kBlock * 6);

    expectSameBlock(instance, engine, material, 0);
    instance.setParameterValue(kFrequency, 500.0f);
    instance.setParameterValue(kMonitor, 1.6f); // stored as 2
    instance.setParameterValue(kThreshold, std::numeric_limits<float>::quiet_NaN());
    // The engine gets the values the store should hold, not those written: 2 for the 1.6, and no
    // threshold change because the NaN is refused. It is not reset, so its state runs on from
    // block 0.
    engine.controls[kFrequency] = 500.0f;
    engine.controls[kMonitor] = 2.0f;
    for (size_t block = 1; block < 6; ++block)
        expectSameBlock(instance, engine, material, block * kBlock);
}

TEST(ProcessingFrame, RateChangeWhileActiveResetsWithAFreshSnapshot)
{
    PluginInstance instance;
    instance.setSampleRate(48000.0);
    instance.activate();
    Material material(44100.0, kBlock * 4);
    Output scratch;
    // This block leaves signal history and 48 kHz settings in the instance. If the rate change
    // kept any of it, the comparison with a new engine would fail.
    instance.run(const_cast<const float**>(material.at(0)), scratch.pointers, kBlock);
    // Written before the rate change without a block in between, so only a snapshot taken on
    // reactivation can carry it into the next block.
    instance.setParameterValue(kWidth, 1.0f);
    instance.setSampleRate(44100.0); // deactivate, rate change, activate

    DuckingEngine engine;
    loadDefaults(engine);
    engine.controls[kWidth] = 1.0f;
    engine.reset(44100.0);
    // Starts at block 1 because the instance has already consumed block 0, which the engine never
    // sees.
    for (size_t block = 1; block < 4; ++block)
        expectSameBlock(instance, engine, material, block * kBlock);
}

TEST(ProcessingFrame, MetersArePublishedAfterEveryBlock)
{
    PluginInstance instance;
    instance.setSampleRate(48000.0);
    instance.activate();
    Material material(48000.0, kBlock * 40);
    Output out;
    // 40 blocks of 256 frames are 10240 samples, about 213 ms at 48 kHz, which gives the reduction
    // time to build up.
    for (size_t block = 0; block < 40; ++block)
        instance.run(const_cast<const float**>(material.at(block * kBlock)), out.pointers, kBlock);
    const float inPeak = instance.getParameterValue(kInPeak);
    EXPECT_GT(inPeak, -20.0f);
    EXPECT_LT(inPeak, 0.0f);
    EXPECT_GT(instance.getParameterValue(kKeyPeak), -60.0f);
    EXPECT_GT(instance.getParameterValue(kReduction), 0.0f);

    // Deactivation and activation leave the published meters alone until the next block...
    instance.deactivate();
    instance.activate();
    EXPECT_EQ(instance.getParameterValue(kInPeak), inPeak);

    // ...and a block of no samples publishes the floors (the floor is -90 dB within 1e-5 dB).
    instance.run(const_cast<const float**>(material.at(0)), out.pointers, 0);
    EXPECT_NEAR(instance.getParameterValue(kInPeak), -90.0f, 1e-5f);
    EXPECT_NEAR(instance.getParameterValue(kOutPeak), -90.0f, 1e-5f);
    EXPECT_NEAR(instance.getParameterValue(kKeyPeak), -90.0f, 1e-5f);
    EXPECT_EQ(instance.getParameterValue(kReduction), 0.0f);
}

TEST(ProcessingFrame, AudioBlockAllocatesNothing)
{
    PluginInstance instance;
    instance.setSampleRate(48000.0);
    instance.activate();
    Material material(48000.0, kBlock * 16);
    Output out;
    // Opened after the instance, material and output buffers exist, so their own allocations are
    // not counted.
    hollowave::testing::AllocationScope scope;
    for (size_t block = 0; block < 16; ++block) {
        // The threshold moves from -30 to -45 over the 16 blocks, so the path that takes in a
        // changed control is measured as well as the steady one.
        instance.setParameterValue(kThreshold, -30.0f - float(block));
        instance.run(const_cast<const float**>(material.at(block * kBlock)), out.pointers, kBlock);
        (void)instance.getParameterValue(kReduction);
    }
    EXPECT_EQ(scope.count(), 0u);
}
