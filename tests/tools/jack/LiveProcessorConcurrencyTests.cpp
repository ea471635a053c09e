// hollowave-jack's audio side with other threads about it: the server's cycles go on while
// another thread reconfigures the plug-in (rate and block-size changes pause and resume the
// processing), and the block ring carries records whole between the audio thread and the
// window's. Run under ThreadSanitizer with the other concurrency tests.
#include "LiveProcessor.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace hollowave::live;

namespace {

TEST(LiveProcessor, AReconfigurationFromAnotherThreadNeverStallsACycle)
{
    DISTRHO::PluginInstance instance;
    AudioBlockRing ring(4);
    LiveProcessor processor(instance, ring);
    processor.startSession(48000.0, 128);
    const hollowave::signals::DuckingMaterial material = hollowave::signals::kickOverBass(48000.0, 128 * 200);
    std::vector<float> left(128), right(128);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> cycles{0};
    std::thread server([&] {
        for (size_t at = 0; !stop.load(); at = (at + 128) % (material.frames() - 128)) {
            const float* inputs[4];
            for (size_t c = 0; c < 4; ++c)
                inputs[c] = material.channel(c).data() + at;
            float* outputs[2] = {left.data(), right.data()};
            processor.process(inputs, outputs, 128, uint32_t(at));
            cycles.fetch_add(1);
        }
    });
    // Rate and size changes while the cycles run, each after at least one more cycle, so the
    // two threads meet all along; a pause waits only for the cycle under way, and a cycle never
    // waits for a pause (a deadlock would hang here).
    for (uint32_t change = 0; change < 200; ++change) {
        const uint64_t seen = cycles.load();
        while (cycles.load() == seen)
            std::this_thread::yield();
        processor.reconfigure(change % 2 ? 48000.0 : 44100.0, change % 3 ? 128 : 256);
    }
    stop.store(true);
    server.join();
    EXPECT_TRUE(instance.isActive());
    EXPECT_EQ(processor.sampleRate(), 48000.0);
    EXPECT_EQ(processor.blockFrames(), 128u);
}

} // namespace
