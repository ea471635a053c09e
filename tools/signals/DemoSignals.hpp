// Deterministic test and demo material: a kick pattern, a bass line, noise, sines. Generated
// from plain arithmetic and a fixed-seed generator, so every run and every machine gets the same
// samples; nothing is downloaded or read.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace hollowave::signals {

constexpr double kTwoPi = 6.283185307179586476925;

inline std::vector<float> sine(double frequency, double amplitude, double sampleRate, size_t frames)
{
    std::vector<float> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(kTwoPi * frequency * double(i) / sampleRate));
    return out;
}

// Uniform white noise in [-amplitude, amplitude] from a 32-bit linear congruential generator.
inline std::vector<float> noise(double amplitude, size_t frames, uint32_t seed = 12345)
{
    std::vector<float> out(frames);
    uint32_t state = seed;
    for (size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = float(amplitude * (double(state >> 8) / double(1u << 23) - 1.0));
    }
    return out;
}

// A kick drum on every beat: a sine swept from 150 Hz down to 50 Hz with an 80 ms decay.
inline std::vector<float> kickPattern(double sampleRate, size_t frames, double bpm = 120.0, double amplitude = 0.9)
{
    std::vector<float> out(frames);
    const size_t beat = size_t(sampleRate * 60.0 / bpm);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i % beat) / sampleRate;
        if (i % beat == 0)
            phase = 0.0;
        const double frequency = 50.0 + 100.0 * std::exp(-t / 0.03);
        phase += kTwoPi * frequency / sampleRate;
        out[i] = float(amplitude * std::exp(-t / 0.08) * std::sin(phase));
    }
    return out;
}

// The built-in demo's kick at 120 bpm: on the first and third beat of three bars, and on the
// first beat only of every fourth, so the ducking has room to recover between hits (a second,
// then two and a half) instead of holding on from one beat to the next. Same drum sound as
// kickPattern.
inline std::vector<float> demoKick(double sampleRate, size_t frames, double amplitude = 0.9)
{
    const size_t beat = size_t(sampleRate * 0.5);
    const size_t phrase = 16 * beat;
    std::vector<float> out(frames, 0.0f);
    for (size_t hitBeat : {0, 2, 4, 6, 8, 10, 12}) {
        for (size_t hit = hitBeat * beat; hit < frames; hit += phrase) {
            double phase = 0.0;
            for (size_t i = hit; i < frames && i < hit + 2 * beat; ++i) {
                const double t = double(i - hit) / sampleRate;
                phase += kTwoPi * (50.0 + 100.0 * std::exp(-t / 0.03)) / sampleRate;
                out[i] = float(amplitude * std::exp(-t / 0.08) * std::sin(phase));
            }
        }
    }
    return out;
}

// A bass line in eighth notes (A1, A1, C2, G1...), a sine with a touch of second harmonic and a
// short fade at each note edge so the material itself has no clicks.
inline std::vector<float> bassLine(double sampleRate, size_t frames, double bpm = 120.0, double amplitude = 0.5)
{
    static constexpr double kNotes[8] = {55.0, 55.0, 65.41, 49.0, 55.0, 73.42, 65.41, 49.0};
    std::vector<float> out(frames);
    const size_t eighth = size_t(sampleRate * 30.0 / bpm);
    const double fade = 0.004 * sampleRate;
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const size_t note = (i / eighth) % 8;
        const double inNote = double(i % eighth);
        const double edge = std::fmin(1.0, std::fmin(inNote, double(eighth) - inNote) / fade);
        phase += kTwoPi * kNotes[note] / sampleRate;
        out[i] = float(amplitude * edge * (0.85 * std::sin(phase) + 0.15 * std::sin(2.0 * phase)));
    }
    return out;
}

} // namespace hollowave::signals
