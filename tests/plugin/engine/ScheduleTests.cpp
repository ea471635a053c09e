// Reset values, the sample schedule across blocks and in-place processing.
#include "DemoSignals.hpp"
#include "EngineHarness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace hollowave;
using namespace hollowave::testing;

namespace {

// Checks what reset leaves behind and that results depend on the sample position alone, not on how
// the stream is cut into process calls or where the output is written. The start values and glides
// are compared with closed formulas. The schedule tests play the same kick and bass material
// through two engines and demand bit-equal output, so a glide or filter redesign tied to block
// edges would show up.
constexpr double kRate = 48000.0;

struct Material {
    Stereo main, key;
};

// The left and right main channels carry different signals, so an exchange of channels would break
// the comparisons; the key is the same kick on both sides.
Material kickAndBass(size_t frames, double rate = kRate)
{
    const std::vector<float> kick = signals::kickPattern(rate, frames, 128.0);
    return {Stereo(signals::bassLine(rate, frames), signals::noise(0.3, frames, 7)), Stereo(kick, kick)};
}

} // namespace

TEST(Reset, UnusableRatesBecome48k)
{
    struct Case {
        double rate, expected;
    };
    // 7999 and 8000 sit on either side of the lowest accepted rate.
    const Case cases[] = {{0, 48000}, {7999, 48000}, {std::numeric_limits<double>::infinity(), 48000},
                          {std::numeric_limits<double>::quiet_NaN(), 48000}, {-44100, 48000},
                          {8000, 8000}, {44100, 44100}, {192000, 192000}};
    for (const Case& c : cases) {
        DuckingEngine engine;
        engine.reset(c.rate);
        EXPECT_EQ(engine.sampleRate, c.expected) << c.rate;
    }
}

TEST(Reset, StartsBandsAtTheirSettingsAndFadesTheWetShareIn)
{
    DuckingEngine engine;
    engine.controls[Control::frequency] = 300.0f;
    engine.controls[Control::width] = 1.0f;
    engine.controls[Control::mode] = 1.0f;
    // Unlinked, so the key band has to take its own frequency; linked, it would start at the
    // zone's 300 Hz.
    engine.controls[Control::link] = 0.0f;
    engine.controls[Control::keyFrequency] = 2000.0f;
    engine.reset(kRate);
    EXPECT_EQ(engine.smoothZoneFrequency, 300.0);
    EXPECT_EQ(engine.smoothZoneWidth, 1.0);
    EXPECT_EQ(engine.smoothKeyFrequency, 2000.0);
    // The test does not set the key width, so this is the control's default.
    EXPECT_EQ(engine.smoothKeyWidth, 2.5);
    EXPECT_EQ(engine.smoothMode, 1.0);
    EXPECT_EQ(engine.smoothMix, 0.0);
    EXPECT_EQ(engine.smoothOutputGain, 1.0);

    const double a = std::exp(-1.0 / (0.01 * kRate));
    const Stereo silence(constant(0.0f, 1), constant(0.0f, 1));
    // Each pass is a one-frame block, so n counts samples as well as process calls. The expected
    // share is 1 - e^-0.5, about 0.39, at n = 240 and 1 - e^-2, about 0.86, at n = 960.
    for (int n = 1; n <= 960; ++n) {
        run(engine, silence, nullptr);
        if (n % 240 == 0) {
            EXPECT_NEAR(engine.smoothMix, 1.0 - std::pow(a, n), 1e-12) << n;
        }
    }
}

// Every glide has a 10 ms time constant at whatever rate the engine runs: 10 ms after a reset
// the wet share has covered 1 - 1/e of its way, and a step of the zone frequency likewise.
TEST(Reset, GlidesTakeTenMillisecondsAtEveryRate)
{
    const double oneMinusInverseE = 0.63212055882855767;
    for (double rate : {8000.0, 44100.0, 96000.0, 192000.0}) {
        DuckingEngine engine;
        engine.reset(rate);
        // Written after reset on purpose: before it, the band would start at 1080 Hz and there
        // would be no glide to time. The way is 1000 Hz long, so the frequency should stand near
        // 712 Hz after 10 ms.
        engine.controls[Control::frequency] = 1080.0f; // from 80 Hz
        // All four rates are multiples of 100, so this is a whole number of samples, such as 441
        // at 44.1 kHz, and the tight tolerance can hold.
        const size_t tenMs = size_t(rate / 100);
        const Stereo silence(constant(0.0f, tenMs), constant(0.0f, tenMs));
        run(engine, silence, nullptr, tenMs);
        EXPECT_NEAR(engine.smoothMix, oneMinusInverseE, 1e-9) << rate;
        EXPECT_NEAR((engine.smoothZoneFrequency - 80.0) / 1000.0, oneMinusInverseE, 1e-9) << rate;
    }
}

TEST(Schedule, ZeroFramesChangesNothingButTheMeters)
{
    DuckingEngine engine;
    engine.reset(kRate);
    Material m = kickAndBass(4800);
    // Playing material first gives the envelope, reduction and mix values of their own; on a fresh
    // engine, unchanged would prove little.
    run(engine, m.main, &m.key);
    const double envelope = engine.envelope, reduction = engine.reductionDb, mix = engine.smoothMix;
    const uint32_t counter = engine.sampleCounter;
    float l, r;
    float* outputs[2] = {&l, &r};
    engine.process(nullptr, outputs, 0);
    EXPECT_EQ(engine.envelope, envelope);
    EXPECT_EQ(engine.reductionDb, reduction);
    EXPECT_EQ(engine.smoothMix, mix);
    EXPECT_EQ(engine.sampleCounter, counter);
    EXPECT_NEAR(engine.meterInPeak, -90.0f, 1e-5f);
    EXPECT_EQ(engine.meterReduction, 0.0f);
}

TEST(Schedule, OutputDoesNotDependOnTheHostsBlockPartition)
{
    const size_t frames = 48000;
    Material m = kickAndBass(frames);
    DuckingEngine whole;
    whole.reset(kRate);
    const Stereo reference = run(whole, m.main, &m.key, frames);

    // The fixed seed gives the same partitions on every run, so a failure can be repeated.
    std::mt19937 random(42);
    for (int partition = 0; partition < 4; ++partition) {
        DuckingEngine engine;
        engine.reset(kRate);
        Stereo out(frames);
        size_t start = 0;
        // The first partition is 1 + 15 + 16 + ..., the others random sizes from 1 to 700.
        const size_t fixed[3] = {1, 15, 16};
        for (int block = 0; start < frames; ++block) {
            size_t n = partition == 0 ? fixed[block % 3] : 1 + random() % 700;
            // The last block is cut to what remains, so the partition ends exactly at the end of
            // the buffers.
            n = std::min(n, frames - start);
            const float* inputs[4] = {m.main.left.data() + start, m.main.right.data() + start,
                                      m.key.left.data() + start, m.key.right.data() + start};
            float* outputs[2] = {out.left.data() + start, out.right.data() + start};
            engine.process(inputs, outputs, uint32_t(n));
            start += n;
        }
        EXPECT_EQ(out.left, reference.left) << "partition " << partition;
        EXPECT_EQ(out.right, reference.right) << "partition " << partition;
    }
}

TEST(Schedule, InPlaceEqualsSeparateBuffers)
{
    const size_t frames = 24000;
    Material m = kickAndBass(frames);
    DuckingEngine separate, inPlace;
    // This is the harder case for in-place work: a detector that read its input after the output
    // was written would hear the processed signal.
    separate.controls[Control::source] = inPlace.controls[Control::source] = 1.0f; // the detector reads the main pair too
    separate.reset(kRate);
    inPlace.reset(kRate);
    const Stereo expected = run(separate, m.main, &m.key, 256);
    Stereo buffers = m.main;
    for (size_t start = 0; start < frames; start += 256) {
        // The last block has 192 frames, as 24000 is 93 * 256 + 192.
        const uint32_t n = uint32_t(std::min<size_t>(256, frames - start));
        const float* inputs[4] = {buffers.left.data() + start, buffers.right.data() + start,
                                  m.key.left.data() + start, m.key.right.data() + start};
        float* outputs[2] = {buffers.left.data() + start, buffers.right.data() + start};
        inPlace.process(inputs, outputs, n);
    }
    EXPECT_EQ(buffers.left, expected.left);
    EXPECT_EQ(buffers.right, expected.right);
}

TEST(Schedule, ResetMidStreamBehavesLikeAFreshEngine)
{
    const size_t frames = 9600;
    Material m = kickAndBass(frames);
    DuckingEngine used, fresh;
    used.reset(kRate);
    // Leaves an envelope, a held reduction, filter states and a counter behind, which the reset
    // below has to clear completely for the outputs to match.
    run(used, m.main, &m.key);
    used.controls[Control::frequency] = fresh.controls[Control::frequency] = 150.0f;
    used.reset(kRate);
    fresh.reset(kRate);
    const Stereo a = run(used, m.main, &m.key);
    const Stereo b = run(fresh, m.main, &m.key);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}
