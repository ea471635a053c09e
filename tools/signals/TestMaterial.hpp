// Named stereo material for the tests and benchmarks: a main input and a key in the plug-in's
// port order, built from the demo's instruments (DemoSignals.hpp), plus silence and the hostile
// samples a careless host may pass. Every builder is plain arithmetic on fixed seeds, so the
// same call gives the same bits on every run and machine; tests that compare formats or files
// rely on that. What a test does with the material (block sizes, offsets, which channels it
// connects) is left to the test. Builders allocate: call them outside the audio path.
#pragma once

#include "DemoSignals.hpp"

#include <cstddef>
#include <limits>
#include <vector>

namespace hollowave::signals {

struct Stereo {
    std::vector<float> left, right;

    std::vector<float>& channel(size_t index) { return index == 0 ? left : right; }
    const std::vector<float>& channel(size_t index) const { return index == 0 ? left : right; }

    // Adds `side` to the left and takes it from the right: an image around the centre.
    Stereo& spread(const std::vector<float>& side)
    {
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] += side[i];
            right[i] -= side[i];
        }
        return *this;
    }

    Stereo& scaleRight(float gain)
    {
        for (float& sample : right)
            sample *= gain;
        return *this;
    }
};

// What one ducking case feeds the plug-in: the main input and the key, of equal length.
struct DuckingMaterial {
    Stereo main, key;

    size_t frames() const { return main.left.size(); }

    // The four input channels in port order: main left, main right, key left, key right.
    std::vector<float>& channel(size_t index) { return index < 2 ? main.channel(index) : key.channel(index - 2); }
    const std::vector<float>& channel(size_t index) const
    {
        return index < 2 ? main.channel(index) : key.channel(index - 2);
    }

    // Copies `count` frames from `frame` on into four host buffers, given in port order.
    void copyTo(size_t frame, size_t count, float* const* destinations) const
    {
        for (size_t c = 0; c < 4; ++c)
            for (size_t i = 0; i < count; ++i)
                destinations[c][i] = channel(c)[frame + i];
    }
};

inline std::vector<float> silence(size_t frames) { return std::vector<float>(frames, 0.0f); }

// The bass line (at its own 120 bpm) on both main channels, the kick pattern at `kickBpm` on both
// key channels: the material that makes the plug-in duck.
inline DuckingMaterial kickOverBass(double sampleRate, size_t frames, double kickBpm = 120.0)
{
    const std::vector<float> bass = bassLine(sampleRate, frames);
    const std::vector<float> kick = kickPattern(sampleRate, frames, kickBpm);
    return {{bass, bass}, {kick, kick}};
}

// The bass line again, and a lone kick every `secondsApart` on the key, so the reduction
// recovers fully between hits.
inline DuckingMaterial keyBursts(double sampleRate, size_t frames, double secondsApart = 1.5)
{
    return kickOverBass(sampleRate, frames, 60.0 / secondsApart);
}

// Pink noise (3 dB less power per octave, equal power per third-octave band): white noise
// through Paul Kellet's three-pole "economy" filter, within 0.5 dB of -3 dB an octave above
// 40 Hz, scaled to about `amplitude` peak.
inline std::vector<float> pinkNoise(double amplitude, size_t frames, uint32_t seed = 777)
{
    std::vector<float> out = noise(1.0, frames, seed);
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (float& sample : out) {
        const double white = sample;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        sample = float(amplitude * 0.11 * (b0 + b1 + b2 + white * 0.1848));
    }
    return out;
}

// Bursts of noise a third of an octave wide around `centre` Hz (white noise through two band-pass
// biquads, RBJ constant-peak form), `burstSeconds` long every `periodSeconds`, with 5 ms fades,
// silent between them: a key whose band and timing a test knows.
inline std::vector<float> bandNoiseBursts(double centre, double amplitude, double sampleRate, size_t frames,
                                          double burstSeconds = 0.3, double periodSeconds = 1.0, uint32_t seed = 99)
{
    const std::vector<float> white = noise(1.0, frames, seed);
    const double w0 = kTwoPi * centre / sampleRate;
    const double q = 4.32; // a third of an octave
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, a1 = -2.0 * std::cos(w0) / a0, a2 = (1.0 - alpha) / a0;
    std::vector<float> out(frames);
    double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
    const size_t period = size_t(periodSeconds * sampleRate), burst = size_t(burstSeconds * sampleRate);
    const double fade = 0.005 * sampleRate;
    for (size_t i = 0; i < frames; ++i) {
        double x = white[i];
        for (int s = 0; s < 2; ++s) {
            const double y = b0 * x - b0 * x2[s] - a1 * y1[s] - a2 * y2[s];
            x2[s] = x1[s];
            x1[s] = x;
            y2[s] = y1[s];
            y1[s] = y;
            x = y;
        }
        const size_t inPeriod = i % period;
        const double edge = inPeriod < burst ? std::fmin(1.0, std::fmin(double(inPeriod), double(burst - inPeriod)) / fade) : 0.0;
        out[i] = float(amplitude * 4.0 * edge * x);
    }
    return out;
}

// The samples no host should pass and some do: not-a-number, both infinities, values near the
// float's limits, a denormal and a negative zero, with one ordinary sample among them.
constexpr float kHostileValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    3e38f,
                                    -3e38f,
                                    1e-40f,
                                    -0.0f,
                                    0.5f};
constexpr size_t kHostileValueCount = sizeof(kHostileValues) / sizeof(kHostileValues[0]);

// Every channel walks the hostile values in its own order (the main a step of one, the key a
// step of three, the right channel one value ahead), so the channels never move in step.
inline DuckingMaterial hostileSamples(size_t frames)
{
    DuckingMaterial material;
    for (size_t c = 0; c < 4; ++c) {
        const size_t step = c < 2 ? 1 : 3;
        std::vector<float>& channel = material.channel(c);
        channel.resize(frames);
        for (size_t i = 0; i < frames; ++i)
            channel[i] = kHostileValues[(i * step + c % 2) % kHostileValueCount];
    }
    return material;
}

} // namespace hollowave::signals
