// The wrapper's shared pieces under contention: the editor queue between the main thread
// (appending, growing) and the audio thread (trying the lock, draining), and the module entry
// called from several threads at once, as newer hosts may.
#include "ClapEventQueue.hpp"
#include "LinkedClapPlugin.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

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

TEST(ClapEntryConcurrency, InitAndDeinitPairUpAcrossThreads)
{
    std::atomic<uint32_t> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&failures] {
            for (int i = 0; i < 50; ++i) {
                if (!clap_entry.init("concurrency")) {
                    ++failures;
                    continue;
                }
                const auto* factory =
                    static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory("clap.plugin-factory"));
                const clap_plugin_descriptor_t* descriptor =
                    factory != nullptr ? factory->get_plugin_descriptor(factory, 0) : nullptr;
                if (descriptor == nullptr || std::strcmp(descriptor->name, "Morvane Hollowave") != 0)
                    ++failures;
                clap_entry.deinit();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0u);
    // Every init was paired with its deinit: the module is closed again.
    EXPECT_EQ(clap_entry.get_factory("clap.plugin-factory"), nullptr);
}

} // namespace
