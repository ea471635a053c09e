// The editor queue shared by the main thread (appending, growing) and the audio thread (trying
// the lock, draining), under contention.
#include "ClapEventQueue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using DISTRHO::ClapEventQueue;

// An editor appending as fast as it can against an audio thread draining: every entry arrives
// exactly once and in order, and the audio thread never waits.
TEST(ClapEventQueueConcurrency, EveryEntryArrivesOnceInOrder)
{
    ClapEventQueue queue;
    constexpr uint32_t kEntries = 20000;
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (uint32_t i = 0; i < kEntries; ++i)
            queue.append(ClapEventQueue::kValue, i, float(i));
        done = true;
    });
    uint32_t next = 0;
    bool inOrder = true;
    auto take = [&](const ClapEventQueue::Entry& entry) {
        inOrder = inOrder && entry.index == next && entry.value == float(next);
        ++next;
    };
    while (!done)
        queue.tryDrain(take);
    editor.join();
    while (!queue.tryDrain(take)) {
    }
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, kEntries);
}

} // namespace
