// Detector and gain computer: the static curve with its soft knee, depth, hold, attack and
// release, the 15 ms envelope and the detector gain.
#include "DemoSignals.hpp"
#include "EngineHarness.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace hollowave;
using namespace hollowave::testing;

namespace {

constexpr double kRate = 48000.0;

// Settled reduction for a constant detector level fed through the sidechain, detector filter
// off so the level reaches the curve unchanged.
double settledReduction(float threshold, float ratio, float depth, float level)
{
    DuckingEngine engine;
    engine.controls[Control::threshold] = threshold;
    engine.controls[Control::ratio] = ratio;
    engine.controls[Control::depth] = depth;
    engine.controls[Control::keyFilter] = 0.0f;
    engine.reset(kRate);
    const size_t frames = size_t(kRate / 2);
    const Stereo main(constant(0.1f, frames), constant(0.1f, frames));
    const Stereo key(constant(level, frames), constant(-level, frames));
    run(engine, main, &key, 512);
    return engine.reductionDb;
}

} // namespace

TEST(GainComputer, StaticCurveKneeAndDepth)
{
    struct Case {
        float threshold, ratio, depth, level;
        double expected;
        const char* why;
    };
    const double s4 = 0.75; // slope at ratio 4
    const Case cases[] = {
        {0, 4, 18, 1.0f, s4 * 9.0 / 12.0, "overshoot 0: middle of the knee"},
        {-3, 4, 18, 1.0f, s4 * 3.0, "overshoot exactly 3: both sides of the knee's edge agree"},
        {-1, 4, 18, 1.0f, s4 * 16.0 / 12.0, "overshoot 1: inside the knee"},
        {-20, 4, 18, 1.0f, 15.0, "overshoot 20 at ratio 4: 15 dB"},
        {-20, 4, 6, 1.0f, 6.0, "limited to the depth"},
        {-40, 1, 18, 1.0f, 0.0, "ratio 1: no reduction at any level"},
        {-40, 12, 0, 1.0f, 0.0, "depth 0: no reduction at any level"},
        {-20, 4, 18, 0.05f, 0.0, "level of -26 dB: below the knee"},
        {-60, 12, 18, 0.0f, 0.0, "silence: nothing is reduced even at the lowest threshold"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(settledReduction(c.threshold, c.ratio, c.depth, c.level), c.expected, 1e-6) << c.why;
}

TEST(GainComputer, HoldIsCountedInSamplesAtTheEnginesRate)
{
    // Sidechain on for 100 ms, then silent. The release starts when the target falls below the
    // held value; the hold delays it by hold x rate samples, a fraction counting as a whole
    // one (25 ms at 44.1 kHz is 1102.5 samples: the countdown still holds on the 1103rd).
    struct Case {
        double rate;
        float holdMs;
        size_t expectedDelay;
    };
    const Case cases[] = {{48000, 25, 1200}, {44100, 25, 1103}, {96000, 10, 960}, {8000, 250, 2000}};
    auto releaseOnset = [](double rate, float holdMs) {
        DuckingEngine engine;
        engine.controls[Control::hold] = holdMs;
        engine.controls[Control::keyFilter] = 0.0f;
        engine.controls[Control::depth] = 18.0f;
        engine.controls[Control::threshold] = -40.0f;
        engine.reset(rate);
        std::vector<float> key(size_t(rate / 2), 0.0f);
        std::fill(key.begin(), key.begin() + size_t(rate / 10), 0.5f);
        double previous = 0.0;
        for (size_t i = 0; i < key.size(); ++i) {
            const float* inputs[4] = {nullptr, nullptr, &key[i], &key[i]};
            float l, r;
            float* outputs[2] = {&l, &r};
            engine.process(inputs, outputs, 1);
            if (i > size_t(rate / 10) && engine.reductionDb < previous)
                return i;
            previous = engine.reductionDb;
        }
        return size_t(0);
    };
    for (const Case& c : cases) {
        const size_t withoutHold = releaseOnset(c.rate, 0.0f);
        const size_t withHold = releaseOnset(c.rate, c.holdMs);
        ASSERT_GT(withoutHold, size_t(c.rate / 10)) << c.rate;
        EXPECT_EQ(withHold - withoutHold, c.expectedDelay) << c.rate << " Hz, " << c.holdMs << " ms";
    }
}

// A host may connect one sidechain channel only: the missing one reads as silence and the
// present one drives the reduction, on either side, exactly as if the other carried zeros.
TEST(GainComputer, ASidechainOnOneSideOnlyStillDrives)
{
    const size_t frames = size_t(kRate / 2);
    const std::vector<float> kick = signals::kickPattern(kRate, frames, 240.0);
    const std::vector<float> zeros(frames, 0.0f);
    const Stereo main(signals::bassLine(kRate, frames), signals::bassLine(kRate, frames));
    for (int present = 0; present < 2; ++present) {
        auto render = [&](bool otherAsZeros, double& maxReduction) {
            DuckingEngine engine;
            engine.reset(kRate);
            Stereo out(frames);
            maxReduction = 0.0;
            for (size_t start = 0; start < frames; start += 256) {
                const uint32_t n = uint32_t(std::min<size_t>(256, frames - start));
                const float* other = otherAsZeros ? zeros.data() + start : nullptr;
                const float* inputs[4] = {main.left.data() + start, main.right.data() + start,
                                          present == 0 ? kick.data() + start : other,
                                          present == 1 ? kick.data() + start : other};
                float* outputs[2] = {out.left.data() + start, out.right.data() + start};
                engine.process(inputs, outputs, n);
                maxReduction = std::max(maxReduction, double(engine.meterReduction));
            }
            return out;
        };
        double oneSided = 0.0, withZeros = 0.0;
        const Stereo a = render(false, oneSided);
        const Stereo b = render(true, withZeros);
        EXPECT_GT(oneSided, 3.0) << "sidechain on channel " << present << " only";
        EXPECT_EQ(oneSided, withZeros);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.right, b.right);
    }
}

TEST(GainComputer, AttackAndReleaseTimeConstants)
{
    // A level far above the threshold, limited by the depth: the target is a step from 0 to
    // `depth`, so the reduction follows a plain one-pole with the attack time.
    DuckingEngine engine;
    engine.controls[Control::attack] = 10.0f;
    engine.controls[Control::release] = 1000.0f;
    engine.controls[Control::hold] = 0.0f;
    engine.controls[Control::keyFilter] = 0.0f;
    engine.controls[Control::threshold] = -20.0f;
    engine.controls[Control::depth] = 12.0f;
    engine.reset(kRate);
    const Stereo loud(constant(1.0f, 480), constant(1.0f, 480));
    run(engine, Stereo(constant(0.0f, 480), constant(0.0f, 480)), &loud); // 10 ms of attack
    EXPECT_NEAR(engine.reductionDb / 12.0, 1.0 - std::exp(-1.0), 0.01);
    const Stereo settle(constant(1.0f, 48000), constant(1.0f, 48000));
    run(engine, Stereo(constant(0.0f, 48000), constant(0.0f, 48000)), &settle);
    EXPECT_NEAR(engine.reductionDb, 12.0, 1e-6);

    // Release: once the sidechain stops, the envelope falls through the knee within about
    // 40 ms, and the reduction falls with the 1000 ms release (the short fall-through costs
    // at most a couple of percent).
    const Stereo second(constant(0.0f, 48000), constant(0.0f, 48000));
    run(engine, second, &second);
    EXPECT_NEAR(engine.reductionDb / 12.0, std::exp(-1.0), 0.02);
}

TEST(GainComputer, EnvelopeTakesAnImpulseAtOnceAndFallsWith15Milliseconds)
{
    DuckingEngine engine;
    engine.controls[Control::keyFilter] = 0.0f;
    engine.reset(kRate);
    std::vector<float> key(721, 0.0f);
    key[0] = 0.8f;
    const Stereo main(constant(0.0f, 721), constant(0.0f, 721));
    const Stereo impulse(key, key);
    run(engine, Stereo(constant(0.0f, 1), constant(0.0f, 1)), &impulse, 1); // first sample only
    EXPECT_EQ(engine.envelope, double(0.8f));
    const Stereo rest(std::vector<float>(key.begin() + 1, key.end()), std::vector<float>(key.begin() + 1, key.end()));
    run(engine, Stereo(constant(0.0f, 720), constant(0.0f, 720)), &rest);
    EXPECT_NEAR(engine.envelope / double(0.8f), std::exp(-1.0), 0.001); // 720 samples = 15 ms
}

TEST(GainComputer, KeyGainActsLikeALowerThreshold)
{
    const size_t frames = 48000;
    const Stereo main(signals::bassLine(kRate, frames), signals::bassLine(kRate, frames));
    const std::vector<float> kick = signals::kickPattern(kRate, frames, 240.0, 0.3);
    const Stereo key(kick, kick);
    DuckingEngine boosted, lowered;
    boosted.controls[Control::keyGain] = 6.0f;
    boosted.controls[Control::threshold] = -28.0f;
    lowered.controls[Control::threshold] = -34.0f;
    boosted.reset(kRate);
    lowered.reset(kRate);
    double largest = 0.0, largestDifference = 0.0;
    for (size_t start = 0; start < frames; start += 64) {
        const Stereo mainBlock(std::vector<float>(main.left.begin() + start, main.left.begin() + start + 64),
                               std::vector<float>(main.right.begin() + start, main.right.begin() + start + 64));
        const Stereo keyBlock(std::vector<float>(key.left.begin() + start, key.left.begin() + start + 64),
                              std::vector<float>(key.right.begin() + start, key.right.begin() + start + 64));
        run(boosted, mainBlock, &keyBlock);
        run(lowered, mainBlock, &keyBlock);
        largest = std::fmax(largest, lowered.reductionDb);
        largestDifference = std::fmax(largestDifference, std::fabs(boosted.reductionDb - lowered.reductionDb));
    }
    EXPECT_GT(largest, 3.0);             // the material does drive the reduction
    EXPECT_LT(largestDifference, 0.01);  // 10^(0.3) is 6 dB to within float rounding
}

TEST(GainComputer, InternalSourceDucksOnTheMainInputWithoutASidechain)
{
    DuckingEngine engine;
    engine.controls[Control::source] = 1.0f;
    engine.reset(kRate);
    const Stereo main(signals::sine(80.0, 0.5, kRate, 24000), signals::sine(80.0, 0.5, kRate, 24000));
    run(engine, main, nullptr);
    EXPECT_NEAR(engine.reductionDb, 6.0, 0.01); // 80 Hz at -6 dB against -28 dB: the depth
}

TEST(GainComputer, WithTheDetectorFilterOffItsBandHasNoEffect)
{
    const size_t frames = 24000;
    const Stereo main(signals::bassLine(kRate, frames), signals::bassLine(kRate, frames));
    const std::vector<float> kick = signals::kickPattern(kRate, frames);
    const Stereo key(kick, kick);
    DuckingEngine a, b;
    a.controls[Control::keyFilter] = b.controls[Control::keyFilter] = 0.0f;
    b.controls[Control::link] = 0.0f;
    b.controls[Control::keyFrequency] = 5000.0f;
    b.controls[Control::keyWidth] = 0.3f;
    a.reset(kRate);
    b.reset(kRate);
    const Stereo outA = run(a, main, &key);
    const Stereo outB = run(b, main, &key);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_EQ(outA.right, outB.right);
}
