// The engine's shortcuts against a plain transcription of the recipe, sample for sample, with
// meters and running state. Built twice: over the lanes this machine's build uses, and over the
// portable lanes that other architectures get.
#include "DemoSignals.hpp"
#include "EngineHarness.hpp"
#include "LaneVectors.hpp"
#include "ReferenceEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace hollowave;
using namespace hollowave::testing;

namespace {

struct Material {
    Stereo main, key;
};

Material kickAndBass(size_t frames, double rate)
{
    const std::vector<float> kick = signals::kickPattern(rate, frames, 128.0);
    return {Stereo(signals::bassLine(rate, frames), signals::noise(0.3, frames, 7)), Stereo(kick, kick)};
}

// The first sample whose bits differ (a zero of the wrong sign counts), or -1.
long firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

} // namespace

TEST(Shortcuts, BuiltWithTheExpectedLanes)
{
#if defined(HOLLOWAVE_PORTABLE_LANES) || !defined(__SSE2__)
    EXPECT_EQ(std::string(lanes::kLaneKind), "portable");
    EXPECT_FALSE(DuckingEngine::selectVectorPath(DuckingEngine::VectorPath::avx));
#else
    EXPECT_EQ(std::string(lanes::kLaneKind), "sse2");
#endif
    // Where the processor has AVX the module runs that path unless told otherwise.
#if HOLLOWAVE_AVX_PATH
    if (__builtin_cpu_supports("avx")) {
        EXPECT_EQ(DuckingEngine::vectorPath(), DuckingEngine::VectorPath::avx);
    }
#endif
}

// The engine skips designs whose inputs did not change, logarithms of levels certainly below
// the knee, powers of ten it cannot need, silent detector ticks and the detector's curve while
// its target stays zero, and flushes smoothed values below 1e-300 between blocks. None of it
// may change an output sample, a meter or the running state.
namespace {

void matchThePlainRecipe()
{
    using C = Control;
    struct Scenario {
        const char* name;
        double rate;
        EngineControls controls;
        int keyKind; // 0 kick, 1 noise below threshold, 2 silence, 3 no sidechain, 4 gated kick, 5 kicks then
                     // silence, 6 noise swelling from -50 dB to +6 dB and back, 7 silence, then noise below
                     // the threshold, then kicks, under a main input with zeros of both signs, 8 kicks for a
                     // second, then silence while the main input plays on, 9 noise wobbling 5 dB either
                     // side of -30 dB three times a second, 10 kicks whose chunks start with
                     // exact silence, under main and key input with non-finite, huge and -0 samples
        bool automated = true; // controls move now and then between blocks
    };
    const Scenario scenarios[] = {
        {"defaults, kick", 48000, programControls(0), 0},
        {"voice program", 44100, programControls(1), 0},
        {"full band pumping", 96000, programControls(3), 0},
        {"noise below threshold", 48000, programControls(0, {{C::threshold, -20}}), 1},
        {"silent sidechain", 48000,
         programControls(0, {{C::threshold, -60}, {C::ratio, 12}, {C::depth, 18}, {C::attack, 0.3f}, {C::hold, 0},
                             {C::release, 10}}),
         2},
        {"silent sidechain, detector listened", 44100,
         programControls(0, {{C::threshold, -60}, {C::monitor, 1}, {C::mix, 50}, {C::output, -6}}), 2},
        {"no sidechain, internal", 8000,
         programControls(0, {{C::frequency, 12000}, {C::width, 0.3f}, {C::threshold, -40}, {C::ratio, 12},
                             {C::depth, 18}, {C::attack, 0.3f}, {C::hold, 250}, {C::release, 1500},
                             {C::keyFrequency, 30}, {C::keyWidth, 4}, {C::source, 1}, {C::mix, 50},
                             {C::output, 6}, {C::keyGain, 24}, {C::link, 0}}),
         3},
        {"monitors and bypass", 48000,
         programControls(0, {{C::frequency, 200}, {C::width, 1}, {C::threshold, -36}, {C::ratio, 2}, {C::depth, 9},
                             {C::attack, 5}, {C::hold, 10}, {C::release, 50}, {C::keyFrequency, 3000},
                             {C::keyWidth, 0.5f}, {C::mode, 1}, {C::monitor, 2}, {C::mix, 70}, {C::output, -3},
                             {C::bypass, 1}, {C::keyGain, -12}, {C::link, 0}}),
         0},
        {"gated kick, detector unfiltered", 48000,
         programControls(0, {{C::threshold, -50}, {C::hold, 0}, {C::release, 40}, {C::keyFilter, 0}}), 4},
        {"gated kick", 44100, programControls(0), 4},
        // Kicks and bass for a second, then both stop: the main input is exactly silent for the
        // whole release tail.
        {"release tail into silence", 48000, programControls(0, {{C::release, 400}}), 5},
        {"release tail into silence, full band", 44100, programControls(3), 5},
        // The envelope crosses the level where the curve reaches the depth again and again.
        {"level sweeping through the depth", 48000,
         programControls(0, {{C::threshold, -30}, {C::ratio, 4}, {C::depth, 12}, {C::hold, 0}, {C::keyFilter, 0}}),
         6},
        {"signed zeros under a transparent bell", 48000, programControls(0, {{C::output, -3}}), 7, false},
        {"signed zeros under a transparent bell, unity gain", 44100, programControls(0), 7, false},
        {"release tail under a playing main input", 48000, programControls(0, {{C::release, 40}}), 8, false},
        // The envelope moves about the knee under a hold: the held reductions, and the levels
        // at which the target could reach them again, lie in the knee and on the straight part.
        {"noise in the knee, held", 48000,
         programControls(0, {{C::threshold, -30}, {C::ratio, 3}, {C::depth, 12}, {C::hold, 40}, {C::keyFilter, 0}}),
         9},
        {"hostile samples, late kicks", 48000, programControls(0, {{C::hold, 0}, {C::release, 40}}), 10},
    };
    std::mt19937 random(7);
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const size_t frames = size_t(s.rate * 4);
        Material m = kickAndBass(frames, s.rate);
        if (s.keyKind == 1)
            m.key = Stereo(signals::noise(0.02, frames, 3), signals::noise(0.02, frames, 4));
        if (s.keyKind == 2)
            m.key = Stereo(frames);
        if (s.keyKind == 5) {
            for (Stereo* signal : {&m.main, &m.key})
                for (std::vector<float>* channel : {&signal->left, &signal->right})
                    std::fill(channel->begin() + size_t(s.rate), channel->end(), 0.0f);
        }
        if (s.keyKind == 6) {
            m.key = Stereo(signals::noise(1.0, frames, 5), signals::noise(1.0, frames, 6));
            for (size_t i = 0; i < frames; ++i) {
                const double phase = double(i) / double(frames); // up for half the material, then down
                const double db = -50.0 + 56.0 * (phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase);
                const float gain = float(std::pow(10.0, db / 20.0));
                m.key.left[i] *= gain;
                m.key.right[i] *= gain;
            }
        }
        if (s.keyKind == 8) {
            std::fill(m.key.left.begin() + size_t(s.rate), m.key.left.end(), 0.0f);
            std::fill(m.key.right.begin() + size_t(s.rate), m.key.right.end(), 0.0f);
        }
        if (s.keyKind == 7) {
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
        }
        if (s.keyKind == 9) {
            m.key = Stereo(signals::noise(1.0, frames, 8), signals::noise(1.0, frames, 9));
            for (size_t i = 0; i < frames; ++i) {
                const double db = -30.0 + 5.0 * std::sin(2.0 * 3.14159265358979 * 3.0 * double(i) / s.rate);
                const float gain = float(std::pow(10.0, db / 20.0));
                m.key.left[i] *= gain;
                m.key.right[i] *= gain;
            }
        }
        if (s.keyKind == 10) {
            // Each 64-frame stretch of the key is exactly silent up to a point late in it; a
            // non-finite, out-of-range or negative-zero sample now and then in all four channels.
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
        }
        if (s.keyKind == 4) { // 50 ms bursts, long enough silences for a full release, faint tails
            for (size_t i = 0; i < frames; ++i) {
                const size_t phase = i % size_t(s.rate * 1.5);
                const float gate = phase < size_t(s.rate / 20) ? 1.0f : (phase > size_t(s.rate * 1.45) ? 0.002f : 0.0f);
                m.key.left[i] *= gate;
                m.key.right[i] *= gate;
            }
        }

        DuckingEngine engine;
        reference::ReferenceEngine plain;
        engine.controls = plain.controls = s.controls;
        engine.reset(s.rate);
        plain.reset(s.rate);

        Stereo a(frames), b(frames);
        size_t start = 0;
        while (start < frames) {
            const size_t n = std::min<size_t>(1 + random() % 1024, frames - start);
            // Now and then a control moves between blocks, as automation does.
            if (s.automated && random() % 8 == 0) {
                // Continuous controls halve; switches go off, and monitor, bypass and mode
                // take a random state.
                const Control c = Control(random() % kControlCount);
                const bool continuous = c < C::source || c == C::mix || c == C::output || c == C::keyGain;
                const bool toggle = c == C::monitor || c == C::bypass || c == C::mode;
                const float value = continuous ? s.controls[c] * 0.5f : 0.0f;
                const float next = toggle ? float(random() % (c == C::monitor ? 3 : 2)) : value;
                engine.controls[c] = plain.controls[c] = next;
            }
            const float* inputs[4] = {m.main.left.data() + start, m.main.right.data() + start,
                                      s.keyKind == 3 ? nullptr : m.key.left.data() + start,
                                      s.keyKind == 3 ? nullptr : m.key.right.data() + start};
            float* outA[2] = {a.left.data() + start, a.right.data() + start};
            float* outB[2] = {b.left.data() + start, b.right.data() + start};
            engine.process(inputs, outA, uint32_t(n));
            plain.process(inputs, outB, uint32_t(n));
            ASSERT_EQ(engine.meterInPeak, plain.meterInPeak);
            ASSERT_EQ(engine.meterOutPeak, plain.meterOutPeak);
            ASSERT_EQ(engine.meterKeyPeak, plain.meterKeyPeak);
            ASSERT_EQ(engine.meterReduction, plain.meterReduction);
            // The running state agrees as well (the engine sets values under 1e-300 to zero).
            ASSERT_EQ(engine.reductionDb, plain.reductionDb);
            ASSERT_EQ(engine.heldReductionDb, plain.heldReductionDb);
            ASSERT_EQ(engine.holdSamples, plain.holdSamples);
            if (plain.envelope >= 1e-300) {
                ASSERT_EQ(engine.envelope, plain.envelope);
            }
            start += n;
        }
        // Bit patterns, so that a zero of the wrong sign shows.
        EXPECT_EQ(firstDifference(a.left, b.left), -1) << "left channel";
        EXPECT_EQ(firstDifference(a.right, b.right), -1) << "right channel";
    }
}

// Restores the vector path the module chose when the test is done.
struct VectorPathScope {
    const DuckingEngine::VectorPath chosen = DuckingEngine::vectorPath();
    ~VectorPathScope() { DuckingEngine::selectVectorPath(chosen); }
};

} // namespace

TEST(Shortcuts, MatchThePlainRecipeSampleForSample)
{
    VectorPathScope scope;
    ASSERT_TRUE(DuckingEngine::selectVectorPath(DuckingEngine::VectorPath::baseline));
    matchThePlainRecipe();
}

TEST(Shortcuts, MatchThePlainRecipeOverTheAvxPath)
{
    VectorPathScope scope;
    if (!DuckingEngine::selectVectorPath(DuckingEngine::VectorPath::avx))
        GTEST_SKIP() << "no AVX on this processor or in this build";
    matchThePlainRecipe();
}
