// The material the engine's shortcuts are held to the plain recipe with: each builder makes one
// scenario's main and sidechain input, `frames` long at `rate`, from the deterministic signals of
// DemoSignals.hpp, so every run gets the same samples. A sidechain left empty stands for an
// unconnected one (null inputs). Tests only; single-threaded.
#pragma once

#include "DemoSignals.hpp"
#include "EngineHarness.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hollowave::testing::material {

struct Material {
    Stereo main, key;
};

// Both channels of sample i scaled by gainDb(i) decibels.
template <typename GainDb>
inline void shapeLevel(Stereo& signal, GainDb gainDb)
{
    for (size_t i = 0; i < signal.size(); ++i) {
        const float gain = float(std::pow(10.0, gainDb(i) / 20.0));
        signal.left[i] *= gain;
        signal.right[i] *= gain;
    }
}

// Both channels exactly silent from frame `from` on.
inline void silenceFrom(Stereo& signal, size_t from)
{
    std::fill(signal.left.begin() + from, signal.left.end(), 0.0f);
    std::fill(signal.right.begin() + from, signal.right.end(), 0.0f);
}

// A bass line with noise on the main input, 128 bpm kicks on the sidechain.
inline Material kickOverBass(size_t frames, double rate)
{
    const std::vector<float> kick = signals::kickPattern(rate, frames, 128.0);
    return {Stereo(signals::bassLine(rate, frames), signals::noise(0.3, frames, 7)), Stereo(kick, kick)};
}

// Faint noise on the sidechain, about -34 dB.
inline Material noiseBelowThreshold(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    m.key = Stereo(signals::noise(0.02, frames, 3), signals::noise(0.02, frames, 4));
    return m;
}

// An exactly silent sidechain.
inline Material silentKey(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    m.key = Stereo(frames);
    return m;
}

// No sidechain connected.
inline Material noSidechain(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    m.key = Stereo();
    return m;
}

// 50 ms kick bursts every 1.5 s, long enough silences between them for a full release, and a
// faint tail just before each burst.
inline Material gatedKicks(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    for (size_t i = 0; i < frames; ++i) {
        const size_t phase = i % size_t(rate * 1.5);
        const float gate = phase < size_t(rate / 20) ? 1.0f : (phase > size_t(rate * 1.45) ? 0.002f : 0.0f);
        m.key.left[i] *= gate;
        m.key.right[i] *= gate;
    }
    return m;
}

// Kicks and bass for a second, then both stop: the main input is exactly silent for the whole
// release tail.
inline Material kicksThenSilence(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    silenceFrom(m.main, size_t(rate));
    silenceFrom(m.key, size_t(rate));
    return m;
}

// Sidechain noise swelling from -50 dB to +6 dB over half the material, then back down.
inline Material noiseSwellingAndFalling(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    m.key = Stereo(signals::noise(1.0, frames, 5), signals::noise(1.0, frames, 6));
    shapeLevel(m.key, [frames](size_t i) {
        const double phase = double(i) / double(frames);
        return -50.0 + 56.0 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
    });
    return m;
}

// A sidechain silent for a third, then noise below the threshold for a third, then kicks, under
// a main input with zeros of both signs now and then.
inline Material signedZerosInMain(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    const Stereo noise(signals::noise(0.003, frames, 8), signals::noise(0.003, frames, 9));
    for (size_t i = 0; i < frames; ++i) {
        const size_t third = i * 3 / frames;
        m.key.left[i] = third == 0 ? 0.0f : third == 1 ? noise.left[i] : m.key.left[i];
        m.key.right[i] = third == 0 ? 0.0f : third == 1 ? noise.right[i] : m.key.right[i];
        if (i % 97 == 0)
            m.main.left[i] = -0.0f;
        if (i % 89 == 0)
            m.main.right[i] = i % 2 ? -0.0f : 0.0f;
    }
    return m;
}

// Kicks for a second, then a silent sidechain while the main input plays on.
inline Material kicksStopMainPlaysOn(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    silenceFrom(m.key, size_t(rate));
    return m;
}

// Sidechain noise wobbling 5 dB either side of -30 dB three times a second.
inline Material noiseWobblingAroundMinus30Db(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    m.key = Stereo(signals::noise(1.0, frames, 8), signals::noise(1.0, frames, 9));
    shapeLevel(m.key, [rate](size_t i) { return -30.0 + 5.0 * std::sin(2.0 * 3.14159265358979 * 3.0 * double(i) / rate); });
    return m;
}

// Kicks whose 64-frame stretches start with exact silence (up to a point late in each), under
// main and sidechain input with a non-finite, out-of-range or negative-zero sample now and then
// in all four channels.
inline Material hostileSamplesLateKicks(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(), 100.0f, -65.0f, -0.0f};
    for (size_t i = 0; i < frames; ++i) {
        if (i % 64 < 40 + i / 64 % 23) {
            m.key.left[i] = 0.0f;
            m.key.right[i] = 0.0f;
        }
        if (i % 331 == 0) {
            const float special = specials[i / 331 % 8];
            m.main.left[i] = m.key.right[i] = special;
            m.main.right[i + 7] = m.key.left[i + 7] = special; // i + 7 < frames: 331 does not divide it
        }
    }
    return m;
}

// A silent sidechain for half the material, then kicks.
inline Material silenceThenKicks(size_t frames, double rate)
{
    Material m = kickOverBass(frames, rate);
    std::fill(m.key.left.begin(), m.key.left.begin() + frames / 2, 0.0f);
    std::fill(m.key.right.begin(), m.key.right.begin() + frames / 2, 0.0f);
    return m;
}

} // namespace hollowave::testing::material
