// Reset values, the sample schedule across blocks, in-place processing, and the engine's
// shortcuts checked against a plain transcription of the recipe.
#include "DemoSignals.hpp"
#include "EngineHarness.hpp"
#include "ReferenceEngine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace hollowave;
using namespace hollowave::testing;

namespace {

constexpr double kRate = 48000.0;

struct Material {
    Stereo main, key;
};

// The main channels carry different signals, so a left and right mix-up in the main path would
// show. The key has the same kick on both sides.
Material kickAndBass(size_t frames, double rate = kRate)
{
    const std::vector<float> kick = signals::kickPattern(rate, frames, 128.0);
    return {Stereo(signals::bassLine(rate, frames), signals::noise(0.3, frames, 7)), Stereo(kick, kick)};
}

} // namespace

// 7999 and 8000 mark the edge: a rate below 8000 is replaced by 48000, not raised to the limit.
// Infinity and NaN need their own rows because a lower bound alone lets infinity through, and
// comparisons with NaN are false.
TEST(Reset, UnusableRatesBecome48k)
{
    struct Case {
        double rate, expected;
    };
    const Case cases[] = {{0, 48000}, {7999, 48000}, {std::numeric_limits<double>::infinity(), 48000},
                          {std::numeric_limits<double>::quiet_NaN(), 48000}, {-44100, 48000},
                          {8000, 8000}, {44100, 44100}, {192000, 192000}};
    for (const Case& c : cases) {
        DuckingEngine engine;
        engine.reset(c.rate);
        EXPECT_EQ(engine.sampleRate, c.expected) << c.rate;
    }
}

// The controls are set before reset because reset copies them into the smoothed values; set later,
// they would be approached gradually. The wet share is the exception and starts at 0 whatever its
// setting.
TEST(Reset, StartsBandsAtTheirSettingsAndFadesTheWetShareIn)
{
    DuckingEngine engine;
    engine.controls[Control::frequency] = 300.0f;
    engine.controls[Control::width] = 1.0f;
    engine.controls[Control::mode] = 1.0f;
    engine.controls[Control::link] = 0.0f;
    engine.controls[Control::keyFrequency] = 2000.0f;
    engine.reset(kRate);
    EXPECT_EQ(engine.smoothZoneFrequency, 300.0);
    EXPECT_EQ(engine.smoothZoneWidth, 1.0);
    EXPECT_EQ(engine.smoothKeyFrequency, 2000.0);
    EXPECT_EQ(engine.smoothKeyWidth, 2.5);
    EXPECT_EQ(engine.smoothMode, 1.0);
    EXPECT_EQ(engine.smoothMix, 0.0);
    EXPECT_EQ(engine.smoothOutputGain, 1.0);

    // One-pole smoothing with a time constant of 10 ms, which is 480 samples at 48 kHz. Heading
    // for 1 from 0, it stands at 1 - a^n after n samples: about 0.39 at 240, 0.63 at 480 and 0.86
    // at 960.
    const double a = std::exp(-1.0 / (0.01 * kRate));
    const Stereo silence(constant(0.0f, 1), constant(0.0f, 1));
    // One frame per call, so the fade has to advance by samples; a step taken per block would fit
    // the formula for one block size alone.
    for (int n = 1; n <= 960; ++n) {
        run(engine, silence, nullptr);
        if (n % 240 == 0) {
            EXPECT_NEAR(engine.smoothMix, 1.0 - std::pow(a, n), 1e-12) << n;
        }
    }
}

TEST(Schedule, ZeroFramesChangesNothingButTheMeters)
{
    DuckingEngine engine;
    engine.reset(kRate);
    Material m = kickAndBass(4800);
    // Moves the state away from its reset values first, so that an empty call which cleared it
    // would be noticed.
    run(engine, m.main, &m.key);
    const double envelope = engine.envelope, reduction = engine.reductionDb, mix = engine.smoothMix;
    const uint32_t counter = engine.sampleCounter;
    float l, r;
    float* outputs[2] = {&l, &r};
    // The input list is null, so with no frames the engine must not look into it. The outputs are
    // uninitialised and are not read afterwards.
    engine.process(nullptr, outputs, 0);
    EXPECT_EQ(engine.envelope, envelope);
    EXPECT_EQ(engine.reductionDb, reduction);
    EXPECT_EQ(engine.smoothMix, mix);
    EXPECT_EQ(engine.sampleCounter, counter);
    // The meters describe the block just processed: an empty one reads the -90 dB floor and no
    // reduction, while the running reductionDb above keeps its value.
    EXPECT_NEAR(engine.meterInPeak, -90.0f, 1e-5f);
    EXPECT_EQ(engine.meterReduction, 0.0f);
}

// Whatever the engine does at intervals has to be counted across calls. A count restarted with
// each block would move those points and change the samples.
TEST(Schedule, OutputDoesNotDependOnTheHostsBlockPartition)
{
    const size_t frames = 48000;
    Material m = kickAndBass(frames);
    DuckingEngine whole;
    whole.reset(kRate);
    const Stereo reference = run(whole, m.main, &m.key, frames);

    // The fixed seed repeats the same block sizes in each run, so a failing partition can be
    // reproduced.
    std::mt19937 random(42);
    for (int partition = 0; partition < 4; ++partition) {
        DuckingEngine engine;
        engine.reset(kRate);
        Stereo out(frames);
        size_t start = 0;
        // The first partition is 1 + 15 + 16 + ..., the others random sizes from 1 to 700.
        const size_t fixed[3] = {1, 15, 16};
        for (int block = 0; start < frames; ++block) {
            // The fixed sizes add up to 32, so blocks begin at 0, 1, 16, 32, 33, 48 and so on: on
            // multiples of 16 and one sample past them.
            size_t n = partition == 0 ? fixed[block % 3] : 1 + random() % 700;
            n = std::min(n, frames - start);
            const float* inputs[4] = {m.main.left.data() + start, m.main.right.data() + start,
                                      m.key.left.data() + start, m.key.right.data() + start};
            float* outputs[2] = {out.left.data() + start, out.right.data() + start};
            engine.process(inputs, outputs, uint32_t(n));
            start += n;
        }
        // Exact equality, without a tolerance: all state carried from one call to the next must
        // survive unrounded.
        EXPECT_EQ(out.left, reference.left) << "partition " << partition;
        EXPECT_EQ(out.right, reference.right) << "partition " << partition;
    }
}

// A host may pass the same memory as input and output. Everything that reads the main pair, the
// detector included, must have taken a sample before the output overwrites it.
TEST(Schedule, InPlaceEqualsSeparateBuffers)
{
    const size_t frames = 24000;
    Material m = kickAndBass(frames);
    DuckingEngine separate, inPlace;
    separate.controls[Control::source] = inPlace.controls[Control::source] = 1.0f; // the detector reads the main pair too
    separate.reset(kRate);
    inPlace.reset(kRate);
    const Stereo expected = run(separate, m.main, &m.key, 256);
    Stereo buffers = m.main;
    for (size_t start = 0; start < frames; start += 256) {
        // 24000 frames make 93 blocks of 256 and a last one of 192.
        const uint32_t n = uint32_t(std::min<size_t>(256, frames - start));
        const float* inputs[4] = {buffers.left.data() + start, buffers.right.data() + start,
                                  m.key.left.data() + start, m.key.right.data() + start};
        // These are the same pointers as the main inputs; the key keeps buffers of its own.
        float* outputs[2] = {buffers.left.data() + start, buffers.right.data() + start};
        inPlace.process(inputs, outputs, n);
    }
    EXPECT_EQ(buffers.left, expected.left);
    EXPECT_EQ(buffers.right, expected.right);
}

// State left over from the first run, in filters, envelope, hold or counters, would make the two
// outputs differ. Both engines get the new frequency before their reset, so they also start from
// equal smoothed values.
TEST(Schedule, ResetMidStreamBehavesLikeAFreshEngine)
{
    const size_t frames = 9600;
    Material m = kickAndBass(frames);
    DuckingEngine used, fresh;
    used.reset(kRate);
    run(used, m.main, &m.key);
    used.controls[Control::frequency] = fresh.controls[Control::frequency] = 150.0f;
    used.reset(kRate);
    fresh.reset(kRate);
    const Stereo a = run(used, m.main, &m.key);
    const Stereo b = run(fresh, m.main, &m.key);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

// The engine skips designs whose inputs did not change, logarithms of levels certainly below
// the knee, powers of ten of a zero reduction and silent detector ticks, and flushes smoothed
// values below 1e-300 between blocks. None of it may change an output sample or a meter.
TEST(Shortcuts, MatchThePlainRecipeSampleForSample)
{
    using C = Control;
    struct Scenario {
        const char* name;
        double rate;
        EngineControls controls;
        int keyKind; // 0 kick, 1 noise below threshold, 2 silence, 3 no sidechain, 4 gated kick
    };
    // Rows with a silent or quiet key let the engine skip the most; the kick rows make it enter
    // and leave those states repeatedly. The rates run from 8000 to 96000, and the 8000 row sets a
    // zone frequency of 12000, above half its rate.
    const Scenario scenarios[] = {
        {"defaults, kick", 48000, programControls(0), 0},
        {"voice program", 44100, programControls(1), 0},
        {"full band pumping", 96000, programControls(3), 0},
        {"noise below threshold", 48000, programControls(0, {{C::threshold, -20}}), 1},
        {"silent sidechain", 48000,
         programControls(0, {{C::threshold, -60}, {C::ratio, 12}, {C::depth, 18}, {C::attack, 0.3f}, {C::hold, 0},
                             {C::release, 10}}),
         2},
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
    };
    // One generator serves all scenarios in turn, so adding or moving a row changes the block
    // sizes and control moves of the rows after it.
    std::mt19937 random(7);
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        const size_t frames = size_t(s.rate * 4);
        Material m = kickAndBass(frames, s.rate);
        if (s.keyKind == 1)
            m.key = Stereo(signals::noise(0.02, frames, 3), signals::noise(0.02, frames, 4));
        if (s.keyKind == 2)
            m.key = Stereo(frames);
        if (s.keyKind == 4) { // 50 ms bursts, long enough silences for a full release, faint tails
            for (size_t i = 0; i < frames; ++i) {
                // At 48 kHz the cycle is 72000 frames: open for the first 2400, exactly zero up to
                // 69600, then about -54 dB (a factor of 0.002) until the next burst.
                const size_t phase = i % size_t(s.rate * 1.5);
                const float gate = phase < size_t(s.rate / 20) ? 1.0f : (phase > size_t(s.rate * 1.45) ? 0.002f : 0.0f);
                m.key.left[i] *= gate;
                m.key.right[i] *= gate;
            }
        }

        DuckingEngine engine;
        reference::ReferenceEngine plain;
        // Both engines need the same settings before their resets, which start the smoothed values
        // from them.
        engine.controls = plain.controls = s.controls;
        engine.reset(s.rate);
        plain.reset(s.rate);

        Stereo a(frames), b(frames);
        size_t start = 0;
        while (start < frames) {
            const size_t n = std::min<size_t>(1 + random() % 1024, frames - start);
            // Now and then a control moves between blocks, as automation does.
            if (random() % 8 == 0) {
                // Continuous controls halve; switches go off, and monitor, bypass and mode
                // take a random state.
                const Control c = Control(random() % kControlCount);
                // This relies on the order of the enum: whatever stands before source counts as
                // continuous. A control inserted there, or a new continuous one placed after it,
                // has to be considered here.
                const bool continuous = c < C::source || c == C::mix || c == C::output || c == C::keyGain;
                const bool toggle = c == C::monitor || c == C::bypass || c == C::mode;
                // Half of the scenario's own setting, not of the current value, so repeated picks
                // do not add up: a threshold of -36 goes to -18 and stays there.
                const float value = continuous ? s.controls[c] * 0.5f : 0.0f;
                const float next = toggle ? float(random() % (c == C::monitor ? 3 : 2)) : value;
                engine.controls[c] = plain.controls[c] = next;
            }
            // Scenario kind 3 passes null key channels, which is a different case from kind 2,
            // where the key buffers exist and hold zeros.
            const float* inputs[4] = {m.main.left.data() + start, m.main.right.data() + start,
                                      s.keyKind == 3 ? nullptr : m.key.left.data() + start,
                                      s.keyKind == 3 ? nullptr : m.key.right.data() + start};
            float* outA[2] = {a.left.data() + start, a.right.data() + start};
            float* outB[2] = {b.left.data() + start, b.right.data() + start};
            engine.process(inputs, outA, uint32_t(n));
            plain.process(inputs, outB, uint32_t(n));
            // A failed assertion leaves the whole test, so the first differing block is reported
            // without a flood of later ones, and the remaining scenarios do not run.
            ASSERT_EQ(engine.meterInPeak, plain.meterInPeak);
            ASSERT_EQ(engine.meterOutPeak, plain.meterOutPeak);
            ASSERT_EQ(engine.meterKeyPeak, plain.meterKeyPeak);
            ASSERT_EQ(engine.meterReduction, plain.meterReduction);
            // The running state agrees as well (the engine sets values under 1e-300 to zero).
            ASSERT_EQ(engine.reductionDb, plain.reductionDb);
            // A wrong hold state may reach the output much later, or not at all in this material;
            // compared here, it shows after the block where it arises.
            ASSERT_EQ(engine.heldReductionDb, plain.heldReductionDb);
            ASSERT_EQ(engine.holdSamples, plain.holdSamples);
            // Below this limit the engine may already hold zero while the plain recipe is still
            // decaying, so the two are not expected to agree.
            if (plain.envelope >= 1e-300) {
                ASSERT_EQ(engine.envelope, plain.envelope);
            }
            start += n;
        }
        // Compared by value and without a tolerance: 0 and -0 count as equal, and a NaN on either
        // side would fail.
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
    }
}
