// The block ring between the audio thread and the window: while both threads run, every record
// arrives whole and in order or is dropped and counted, never overwritten under the reader.
#include "AudioBlockRing.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using hollowave::live::AudioBlock;
using hollowave::live::AudioBlockRing;

namespace {

TEST(AudioBlockRing, RecordsArriveWholeAndInOrderOrAreCountedAsDropped)
{
    AudioBlockRing ring(8);
    constexpr uint32_t kBlocks = 50000;
    std::atomic<bool> finished{false};
    std::thread producer([&] {
        std::vector<float> samples(AudioBlock::kMaxFrames);
        for (uint32_t n = 1; n <= kBlocks; ++n) {
            std::fill(samples.begin(), samples.end(), float(n));
            const float* inputs[4] = {samples.data(), samples.data(), samples.data(), samples.data()};
            const float meters[4] = {float(n), 0, 0, 0};
            ring.push(inputs, AudioBlock::kMaxFrames, meters, 48000.0);
            // An audio thread comes back once a cycle: give the reader its turns.
            if (n % 4 == 0)
                std::this_thread::yield();
        }
        finished.store(true);
    });

    uint64_t received = 0;
    float last = 0.0f;
    bool whole = true, ordered = true;
    for (;;) {
        const bool producerDone = finished.load();
        while (const AudioBlock* block = ring.front()) {
            const float n = block->meters[0];
            for (uint32_t i = 0; i < block->frames; ++i)
                whole &= block->mainLeft[i] == n && block->keyRight[i] == n;
            ordered &= n > last;
            last = n;
            ++received;
            ring.pop();
        }
        if (producerDone)
            break;
    }
    producer.join();
    EXPECT_TRUE(whole) << "a record was written while it was read";
    EXPECT_TRUE(ordered);
    EXPECT_EQ(received + ring.dropped(), kBlocks);
    EXPECT_GT(received, 8u);
}

TEST(AudioBlockRing, AFullRingDropsTheNewestAndKeepsWhatItHolds)
{
    AudioBlockRing ring(4);
    std::vector<float> samples(600, 1.0f);
    const float* inputs[4] = {samples.data(), samples.data(), samples.data(), samples.data()};
    const float meters[4] = {};
    // 600 frames: records of 256, 256 and 88; the second push finds room for one of three.
    EXPECT_TRUE(ring.push(inputs, 600, meters, 48000.0));
    EXPECT_FALSE(ring.push(inputs, 600, meters, 48000.0));
    EXPECT_EQ(ring.dropped(), 2u);
    const uint32_t expected[4] = {256, 256, 88, 256};
    for (uint32_t frames : expected) {
        ASSERT_NE(ring.front(), nullptr);
        EXPECT_EQ(ring.front()->frames, frames);
        ring.pop();
    }
    EXPECT_EQ(ring.front(), nullptr);
}

} // namespace
