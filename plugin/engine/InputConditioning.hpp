// What the engine reads instead of the host's samples, a chunk at a time: every sample finite
// and within +-64, with the few facts about the chunk that let the later stages skip work.
#pragma once

#include "LaneVectors.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace hollowave {

struct ChunkSummary {
    float peak;   // largest magnitude
    bool silent;  // every sample reads as +0 (the sign of a zero can matter further on)
    bool hasZero; // some sample reads as +0 or -0
};

// Missing channels, infinities and NaN read as silence; the rest is limited to +-64.
inline ChunkSummary conditionInput(const float* channel, uint32_t first, uint32_t count, float* out) noexcept
{
    if (channel == nullptr) {
        std::memset(out, 0, count * sizeof(float));
        return {0.0f, true, true};
    }
    lanes::QuadMask anything = {0, 0, 0, 0};
    lanes::QuadMask zeros = {0, 0, 0, 0};
    lanes::Quad peaks = lanes::broadcast(0.0f);
    uint32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        const lanes::Quad v = lanes::finiteWithin(lanes::loadQuad(channel + first + j), 64.0f);
        anything |= lanes::bitsOf(v);
        zeros |= lanes::isZero(v);
        peaks = lanes::raisePeak(peaks, lanes::absolute(v));
        lanes::storeQuad(out + j, v);
    }
    const float lowPeak = peaks[0] > peaks[1] ? peaks[0] : peaks[1];
    const float highPeak = peaks[2] > peaks[3] ? peaks[2] : peaks[3];
    ChunkSummary summary = {lowPeak > highPeak ? lowPeak : highPeak,
                            (anything[0] | anything[1] | anything[2] | anything[3]) == 0,
                            (zeros[0] | zeros[1] | zeros[2] | zeros[3]) != 0};
    for (; j < count; ++j) {
        float v = channel[first + j];
        v = std::fabs(v) <= 3.40282347e38f ? v : 0.0f;
        v = v > 64.0f ? 64.0f : v;
        v = v < -64.0f ? -64.0f : v;
        out[j] = v;
        summary.peak = summary.peak > std::fabs(v) ? summary.peak : std::fabs(v);
        summary.silent = summary.silent && v == 0.0f && !std::signbit(v);
        summary.hasZero = summary.hasZero || v == 0.0f;
    }
    return summary;
}

// conditionInput for a sidechain, which is often exactly silent for long stretches: when every
// sample is +0 already, one pass that only reads is enough to know it.
inline ChunkSummary conditionKey(const float* channel, uint32_t first, uint32_t count, float* out) noexcept
{
    if (channel != nullptr) {
        lanes::QuadMask quadBits = {0, 0, 0, 0};
        uint32_t j = 0;
        for (; j + 4 <= count; j += 4)
            quadBits |= lanes::bitsOf(lanes::loadQuad(channel + first + j));
        uint32_t bits = quadBits[0] | quadBits[1] | quadBits[2] | quadBits[3];
        for (; j < count; ++j) {
            uint32_t sample;
            std::memcpy(&sample, channel + first + j, sizeof sample);
            bits |= sample;
        }
        if (bits != 0)
            return conditionInput(channel, first, count, out);
    }
    std::memset(out, 0, count * sizeof(float));
    return {0.0f, true, true};
}

} // namespace hollowave
