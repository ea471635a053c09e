// The audio side of hollowave-jack: its cycles sound exactly as the plug-in run directly through
// the process frame, allocate nothing and never wait (the real-time probe), put their inputs
// and meters into the ring, and drop and count blocks when the ring is full.
#include "LiveProcessor.hpp"
#include "MorvaneParameters.hpp"
#include "RealTimeProbe.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace hollowave::live;
using hollowave::testsupport::RealTimeProbe;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kPeriod = 128;

struct Cycles {
    hollowave::signals::DuckingMaterial material = hollowave::signals::kickOverBass(kRate, kPeriod * 200);
    std::vector<float> left = std::vector<float>(material.frames());
    std::vector<float> right = std::vector<float>(material.frames());

    // Every period of the material through `processor`, as the server would hand it over.
    void run(LiveProcessor& processor, uint32_t period = kPeriod)
    {
        for (size_t at = 0; at + period <= material.frames(); at += period) {
            const float* inputs[4];
            for (size_t c = 0; c < 4; ++c)
                inputs[c] = material.channel(c).data() + at;
            float* outputs[2] = {left.data() + at, right.data() + at};
            processor.process(inputs, outputs, period, uint32_t(at));
        }
    }
};

void settle(DISTRHO::PluginInstance& instance)
{
    instance.setParameterValue(DISTRHO::kThreshold, -40.0f);
    instance.setParameterValue(DISTRHO::kDepth, 12.0f);
}

TEST(LiveProcessor, SoundsAsThePluginThroughTheProcessFrameAndFillsTheRing)
{
    DISTRHO::PluginInstance live;
    settle(live);
    AudioBlockRing ring(512);
    LiveProcessor processor(live, ring);
    processor.startSession(kRate, kPeriod);
    Cycles cycles;
    cycles.run(processor);
    EXPECT_EQ(processor.firstProcessedFrame(), 0);

    DISTRHO::PluginInstance direct;
    settle(direct);
    direct.setSampleRate(kRate);
    direct.setBufferSize(kPeriod);
    direct.activate();
    DISTRHO::AudioThreadDiagnostics diagnostics;
    DISTRHO::ProcessFrame frame(direct, diagnostics);
    std::vector<float> left(cycles.material.frames()), right(cycles.material.frames());
    for (size_t at = 0; at < cycles.material.frames(); at += kPeriod) {
        for (uint32_t c = 0; c < 4; ++c)
            frame.connectInput(c, cycles.material.channel(c).data() + at);
        frame.connectOutput(0, left.data() + at);
        frame.connectOutput(1, right.data() + at);
        frame.run(kPeriod);
    }
    EXPECT_EQ(cycles.left, left);
    EXPECT_EQ(cycles.right, right);

    // The ring holds every cycle's inputs in order, with the meters after it.
    size_t at = 0;
    float largestReduction = 0.0f;
    while (const AudioBlock* block = ring.front()) {
        ASSERT_EQ(block->frames, kPeriod);
        EXPECT_EQ(block->sampleRate, kRate);
        EXPECT_EQ(std::vector<float>(block->keyRight, block->keyRight + kPeriod),
                  std::vector<float>(cycles.material.key.right.begin() + long(at),
                                     cycles.material.key.right.begin() + long(at + kPeriod)));
        largestReduction = std::max(largestReduction, block->meters[3]);
        at += kPeriod;
        ring.pop();
    }
    EXPECT_EQ(at, cycles.material.frames());
    EXPECT_GT(largestReduction, 1.0f) << "the material ducks";
    EXPECT_EQ(ring.dropped(), 0u);
}

TEST(LiveProcessor, CyclesAllocateNothingAndNeverWaitEvenWithTheRingFull)
{
    if (!RealTimeProbe::available())
        GTEST_SKIP() << "the sanitizers own the allocator in this build";
    DISTRHO::PluginInstance instance;
    AudioBlockRing ring(16);
    LiveProcessor processor(instance, ring);
    // Periods longer than a ring record and than the frame's buffers: both split the cycle.
    processor.startSession(kRate, 64);
    Cycles cycles;
    RealTimeProbe::begin();
    cycles.run(processor, 1024);
    const auto counts = RealTimeProbe::end();
    EXPECT_EQ(counts.heapCalls, 0u);
    EXPECT_EQ(counts.waitingLocks, 0u);
    // 25 cycles of four records each into 16 records: the rest dropped and counted.
    EXPECT_EQ(ring.dropped(), 25u * 4u - 16u);
}

} // namespace
