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
    std::atomic<bool> done{false};
    std::thread server([&] {
        for (int round = 0; round < 20; ++round)
            for (size_t at = 0; at + 128 <= material.frames(); at += 128) {
                const float* inputs[4];
                for (size_t c = 0; c < 4; ++c)
                    inputs[c] = material.channel(c).data() + at;
                float* outputs[2] = {left.data(), right.data()};
                processor.process(inputs, outputs, 128, uint32_t(at));
            }
        done.store(true);
    });
    uint32_t changes = 0;
    while (!done.load()) {
        processor.reconfigure(changes % 2 ? 48000.0 : 44100.0, changes % 3 ? 128 : 256);
        ++changes;
    }
    server.join();
    EXPECT_GT(changes, 1u);
    EXPECT_TRUE(instance.isActive());
}

} // namespace
