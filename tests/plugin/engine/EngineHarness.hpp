// Small helpers for driving the engine with generated material in tests.
#pragma once

#include "DuckingEngine.hpp"
#include "MorvaneControls.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace hollowave::testing {

using DISTRHO::programControls; // "program N plus these changes"

struct Stereo {
    std::vector<float> left, right;
    explicit Stereo(size_t frames = 0) : left(frames), right(frames) {}
    Stereo(std::vector<float> l, std::vector<float> r) : left(std::move(l)), right(std::move(r)) {}
    size_t size() const { return left.size(); }
};

inline std::vector<float> constant(float value, size_t frames) { return std::vector<float>(frames, value); }

// Runs main and sidechain material through the engine in blocks of `block` samples.
inline Stereo run(DuckingEngine& engine, const Stereo& main, const Stereo* key, size_t block = 64)
{
    Stereo out(main.size());
    for (size_t start = 0; start < main.size(); start += block) {
        const size_t n = std::min(block, main.size() - start);
        const float* inputs[4] = {main.left.data() + start, main.right.data() + start,
                                  key ? key->left.data() + start : nullptr,
                                  key ? key->right.data() + start : nullptr};
        float* outputs[2] = {out.left.data() + start, out.right.data() + start};
        engine.process(inputs, outputs, uint32_t(n));
    }
    return out;
}

// Peak amplitude over the last `tail` samples.
inline double tailPeak(const std::vector<float>& signal, size_t tail)
{
    double peak = 0.0;
    for (size_t i = signal.size() - tail; i < signal.size(); ++i)
        peak = std::fmax(peak, std::fabs(double(signal[i])));
    return peak;
}

inline double toDb(double ratio) { return 20.0 * std::log10(ratio); }

} // namespace hollowave::testing
