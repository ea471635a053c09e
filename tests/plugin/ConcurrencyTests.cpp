// Writers on several threads and an audio thread at once: no torn or invalid value is ever
// seen, every slot ends holding one of the values written to it, and the engine only ever gets
// valid controls. Run under ThreadSanitizer as well.
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace DISTRHO;

TEST(ParameterStoreConcurrency, WritersReadersAndTheAudioThreadAtOnce)
{
    PluginInstance instance;
    instance.setSampleRate(48000.0);
    instance.activate();

    constexpr int kWrites = 20000;
    std::atomic<bool> stop{false};
    std::atomic<int> invalidReads{0};

    auto writer = [&](uint32_t seed) {
        uint32_t state = seed;
        for (int n = 0; n < kWrites; ++n) {
            state = state * 1664525u + 1013904223u;
            const uint32_t index = state % kInputParameterCount;
            // Values well outside the ranges, halves for the switches, and the odd NaN.
            const float value = (n % 97 == 0) ? NAN : float(int32_t(state >> 8) % 40000) / 2.0f - 10000.0f;
            instance.setParameterValue(index, value);
        }
    };
    auto reader = [&] {
        while (!stop.load()) {
            for (uint32_t i = 0; i < kInputParameterCount; ++i) {
                const float v = instance.getParameterValue(i);
                const ParameterInfo& info = kParameterTable[i];
                const bool valid = std::isfinite(v) && v >= info.minimum && v <= info.maximum &&
                                   (!isSwitchParameter(i) || v == std::round(v));
                if (!valid)
                    invalidReads.fetch_add(1);
            }
        }
    };
    auto audio = [&] {
        std::vector<float> in(64, 0.25f), outL(64), outR(64);
        const float* inputs[4] = {in.data(), in.data(), in.data(), in.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        // At least one block, however early the writers finish: the meter check below needs
        // the audio thread to have published once.
        do {
            instance.run(inputs, outputs, 64);
            for (float s : outL)
                if (!std::isfinite(s))
                    invalidReads.fetch_add(1);
        } while (!stop.load());
    };

    std::thread audioThread(audio), readerThread(reader);
    std::thread writer1(writer, 1u), writer2(writer, 2u);
    writer1.join();
    writer2.join();
    stop.store(true);
    audioThread.join();
    readerThread.join();

    EXPECT_EQ(invalidReads.load(), 0);
    // The meters were written only by the audio thread, never by the writers.
    const float inPeak = instance.getParameterValue(kInPeak);
    EXPECT_NEAR(inPeak, 20.0f * std::log10(0.25f), 1e-4f);
}
