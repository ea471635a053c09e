// What the engine reads instead of the host's samples, a chunk at a time: every sample finite
// and within +-64, with the few facts about the chunk that let the later stages skip work.
//
// `wide` runs eight lanes at a time; it is for the AVX build of the loops, where eight floats
// are one register and the eight-lane code is encoded for AVX. Elsewhere four at a time. Both
// give the same bits.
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

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // see lanes::Octet
namespace conditioning {

// The largest magnitude a conditioned sample may have.
constexpr float kLimit = 64.0f;

// The loops below are written once for both widths. They are always folded into their caller,
// so that the eight-lane one only ever runs inside code encoded for AVX.
#if HOLLOWAVE_SSE2_LANES
#define HOLLOWAVE_CONDITIONING_LOOP __attribute__((always_inline)) inline
#else
#define HOLLOWAVE_CONDITIONING_LOOP inline
#endif

// True when every one of `count` samples is +0 by its bits. Stops at the first lanes with a
// bit set, so a playing signal costs one look.
template <typename Lanes>
HOLLOWAVE_CONDITIONING_LOOP bool allPositiveZero(const float* samples, uint32_t count) noexcept
{
    constexpr uint32_t width = sizeof(Lanes) / sizeof(float);
    uint32_t j = 0;
    for (; j + width <= count; j += width)
        if (lanes::anyBitSet(lanes::loadFloats<Lanes>(samples + j)))
            return false;
    for (; j < count; ++j) {
        uint32_t bits;
        std::memcpy(&bits, samples + j, sizeof bits);
        if (bits != 0)
            return false;
    }
    return true;
}

// The loop keeps only the largest and the smallest magnitude: the smallest is 0 exactly when
// some sample is a zero of either sign, and a chunk whose largest is 0 holds zeros only, so
// whether all of them are +0 is asked of the written samples then, not of every chunk.
template <typename Lanes>
HOLLOWAVE_CONDITIONING_LOOP ChunkSummary condition(const float* in, uint32_t count, float* out) noexcept
{
    constexpr uint32_t width = sizeof(Lanes) / sizeof(float);
    const Lanes high = lanes::filled<Lanes>(kLimit);
    const Lanes low = lanes::filled<Lanes>(-kLimit);
    Lanes largest = lanes::filled<Lanes>(0.0f);
    Lanes smallest = high;
    uint32_t j = 0;
#pragma GCC unroll 4
    for (; j + width <= count; j += width) {
        const Lanes v = lanes::finiteWithin(lanes::loadFloats<Lanes>(in + j), high, low);
        const Lanes magnitude = lanes::absolute(v);
        largest = lanes::larger(largest, magnitude);
        smallest = lanes::smaller(smallest, magnitude);
        lanes::storeFloats(out + j, v);
    }
    float peak = lanes::largestLane(largest);
    float lowest = lanes::smallestLane(smallest);
    for (; j < count; ++j) {
        float v = in[j];
        v = std::fabs(v) <= 3.40282347e38f ? v : 0.0f;
        v = v < kLimit ? v : kLimit;
        v = v > -kLimit ? v : -kLimit;
        out[j] = v;
        const float magnitude = std::fabs(v);
        peak = magnitude > peak ? magnitude : peak;
        lowest = magnitude < lowest ? magnitude : lowest;
    }
    return {peak, peak == 0.0f && allPositiveZero<Lanes>(out, count), lowest == 0.0f};
}

#undef HOLLOWAVE_CONDITIONING_LOOP

#if defined(__clang__)
// Clang refuses an Octet in any function not itself encoded for AVX, and so the loops above,
// written once for both widths, with it: there the wide build conditions four lanes at a time.
using WideLanes = lanes::Quad;
#else
using WideLanes = lanes::Octet;
#endif

HOLLOWAVE_OCTET_CODE inline ChunkSummary conditionWide(const float* in, uint32_t count, float* out) noexcept
{
    return condition<WideLanes>(in, count, out);
}

HOLLOWAVE_OCTET_CODE inline bool allPositiveZeroWide(const float* samples, uint32_t count) noexcept
{
    return allPositiveZero<WideLanes>(samples, count);
}

} // namespace conditioning
#pragma GCC diagnostic pop

// Missing channels, infinities and NaN read as silence; the rest is limited to +-64.
inline ChunkSummary conditionInput(const float* channel, uint32_t first, uint32_t count, float* out,
                                   bool wide) noexcept
{
    if (channel == nullptr) {
        std::memset(out, 0, count * sizeof(float));
        return {0.0f, true, true};
    }
    if (wide)
        return conditioning::conditionWide(channel + first, count, out);
    return conditioning::condition<lanes::Quad>(channel + first, count, out);
}

// conditionInput for a sidechain, which is often exactly silent for long stretches: when every
// sample is +0 already, a look that only reads is enough to know it. (A chunk with bits set
// may still read as silent: NaN does.)
inline ChunkSummary conditionKey(const float* channel, uint32_t first, uint32_t count, float* out, bool wide) noexcept
{
    if (channel != nullptr) {
        const bool zeros = wide ? conditioning::allPositiveZeroWide(channel + first, count)
                                : conditioning::allPositiveZero<lanes::Quad>(channel + first, count);
        if (!zeros)
            return conditionInput(channel, first, count, out, wide);
    }
    std::memset(out, 0, count * sizeof(float));
    return {0.0f, true, true};
}

} // namespace hollowave
