// Output stage: mode, mix, monitors, output gain, bypass crossfade, the output guard, meters.
#include "DemoSignals.hpp"
#include "EngineHarness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace hollowave;
using namespace hollowave::testing;

namespace {

// Plays synthetic signals through complete DuckingEngine objects and checks the samples that come
// out, plus the meters and filter states left behind. A test writes its controls first and then
// calls reset, so the engine starts from those settings; the crossfade test changes a control
// mid-stream instead, because the glide is what it measures. Ducked supplies an engine with a
// steady, known reduction, so expected levels can be worked out by hand. Since the engine glides
// to its targets with a 10 ms time constant, settled values are judged late in the signal.
constexpr double kRate = 48000.0;
constexpr size_t kSecond = 48000;

// An engine whose reduction is pinned at `depth` by a loud, unfiltered sidechain.
struct Ducked {
    DuckingEngine engine;
    Stereo key;
    // A key of 1.0 is 0 dB, 40 dB above the threshold set below, so the computed reduction runs
    // into the depth limit and stays there. The key needs to be as long as the main signal it is
    // played with.
    explicit Ducked(float depth, size_t frames) : key(constant(1.0f, frames), constant(1.0f, frames))
    {
        // The key is a constant, and a band-pass filter blocks a constant; with the key filter on,
        // the detector would fall silent and nothing would duck.
        engine.controls[Control::keyFilter] = 0.0f;
        engine.controls[Control::threshold] = -40.0f;
        engine.controls[Control::depth] = depth;
        engine.reset(kRate);
    }
};

// Returns the largest absolute difference between neighbouring samples, computed in double so that
// the subtraction adds no float rounding. A signal of fewer than two samples gives 0.
double largestStep(const std::vector<float>& signal)
{
    double step = 0.0;
    for (size_t i = 1; i < signal.size(); ++i)
        step = std::fmax(step, std::fabs(double(signal[i]) - double(signal[i - 1])));
    return step;
}

} // namespace

TEST(OutputStage, DryMixPassesTheInputWhateverTheReduction)
{
    Ducked d(12.0f, kSecond / 2);
    d.engine.controls[Control::mix] = 0.0f;
    d.engine.reset(kRate);
    const Stereo main(signals::bassLine(kRate, kSecond / 2), signals::noise(0.5, kSecond / 2));
    const Stereo out = run(d.engine, main, &d.key);
    // Shows that the engine really was reducing by close to 12 dB; without this, the equalities
    // below would also hold for an engine that did nothing.
    EXPECT_GT(d.engine.reductionDb, 11.0);
    // Exact equality is reasonable because the mix adds a share of the wet-minus-dry difference to
    // the input, and that share starts at 0 on reset and stays there.
    EXPECT_EQ(out.left, main.left);
    EXPECT_EQ(out.right, main.right);
}

TEST(OutputStage, HalfMixAtFullBandMode)
{
    Ducked d(6.0f, kSecond);
    d.engine.controls[Control::mix] = 50.0f;
    d.engine.controls[Control::mode] = 1.0f;
    // This second reset puts the smoothed mode straight on full band instead of letting it glide
    // there from the zone setting.
    d.engine.reset(kRate);
    const Stereo main(constant(0.5f, kSecond), constant(-0.25f, kSecond));
    const Stereo out = run(d.engine, main, &d.key);
    // The linear gain for 6 dB of reduction, about 0.5012. Half dry and half wet then gives 0.5 *
    // 1.5012 / 2 = 0.3753 on the left and -0.1877 on the right. The two inputs differ in size and
    // sign, so swapped channels would fail.
    const double F = std::pow(10.0, -0.3);
    EXPECT_NEAR(out.left.back(), 0.5 * (1.0 + F) / 2.0, 1e-5);
    EXPECT_NEAR(out.right.back(), -0.25 * (1.0 + F) / 2.0, 1e-5);
}

TEST(OutputStage, ZoneModeCutsTheZoneOnly)
{
    // 80 Hz (the zone) comes out `depth` lower; 5 kHz passes.
    for (double frequency : {80.0, 5000.0}) {
        Ducked d(6.0f, kSecond);
        const Stereo main(signals::sine(frequency, 0.5, kRate, kSecond), signals::sine(frequency, 0.5, kRate, kSecond));
        const Stereo out = run(d.engine, main, &d.key);
        // Dividing by the input amplitude turns the peak into a gain: a peak of 0.2506 gives
        // 0.501, which is -6 dB.
        const double gain = toDb(tailPeak(out.left, kSecond / 4) / 0.5);
        EXPECT_NEAR(gain, frequency == 80.0 ? -6.0 : 0.0, 0.1) << frequency;
    }
}

TEST(OutputStage, RemovedDifferenceIsSilentWithoutReduction)
{
    DuckingEngine engine;
    engine.controls[Control::monitor] = 2.0f;
    engine.reset(kRate);
    const Stereo main(signals::bassLine(kRate, kSecond), signals::bassLine(kRate, kSecond));
    const Stereo out = run(engine, main, nullptr); // no sidechain: no reduction
    // The weight of the normal output starts at 1 after a reset, so the input is still heard
    // briefly. Half a second is 50 time constants, which brings that weight down to about 2e-22,
    // far below the limit.
    EXPECT_LT(tailPeak(out.left, kSecond / 2), 1e-9);
}

TEST(OutputStage, DetectorListenPlaysTheDetectorWhateverTheMix)
{
    for (float mix : {0.0f, 37.0f, 100.0f}) {
        DuckingEngine engine;
        engine.controls[Control::monitor] = 1.0f;
        // The detector listens to the main input, and with its filter off the monitored signal
        // should equal that input, so the two can be compared sample by sample.
        engine.controls[Control::source] = 1.0f;
        engine.controls[Control::keyFilter] = 0.0f;
        engine.controls[Control::mix] = mix;
        engine.reset(kRate);
        const Stereo main(signals::noise(0.5, kSecond, 1), signals::noise(0.5, kSecond, 2));
        const Stereo out = run(engine, main, nullptr);
        // The first half second is skipped because the output is still fading from the normal
        // signal to the detector there.
        for (size_t i = kSecond / 2; i < kSecond; ++i)
            ASSERT_NEAR(out.left[i], main.left[i], 1e-6) << mix;
    }
}

TEST(OutputStage, SwitchesCrossfadeWithoutJumps)
{
    // A slow sine with the reduction active; each switch changes what is heard a lot, but no
    // sample may jump: a hard switch would step by up to the signal's amplitude.
    struct Case {
        Control control;
        float to;
    };
    using C = Control;
    const Case cases[] = {{C::monitor, 2}, {C::monitor, 1}, {C::mode, 1}, {C::bypass, 1}, {C::mix, 0}, {C::output, -18}};
    for (const Case& c : cases) {
        Ducked d(12.0f, kSecond);
        const Stereo main(signals::sine(100.0, 0.5, kRate, kSecond), signals::sine(100.0, 0.5, kRate, kSecond));
        const Stereo out1 = run(d.engine, Stereo(std::vector<float>(main.left.begin(), main.left.begin() + kSecond / 2),
                                                 std::vector<float>(main.right.begin(), main.right.begin() + kSecond / 2)),
                                &d.key);
        // No reset here: the change has to reach a running engine, as it would when a user turns a
        // control during playback.
        d.engine.controls[c.control] = c.to;
        const Stereo out2 = run(d.engine, Stereo(std::vector<float>(main.left.begin() + kSecond / 2, main.left.end()),
                                                 std::vector<float>(main.right.begin() + kSecond / 2, main.right.end())),
                                &d.key);
        // The halves are joined so that the step from the last sample before the switch to the
        // first one after it is measured too.
        std::vector<float> joined = out1.left;
        joined.insert(joined.end(), out2.left.begin(), out2.left.end());
        // The steepest step of the sine itself, about 0.0065. The limit of twice that leaves room
        // for the fade: a 10 ms glide covers at most about 1/480 of its way per sample, so fading
        // to the detector's constant 1.0 adds roughly 0.002.
        const double sineStep = 2.0 * 3.14159265 * 100.0 / kRate * 0.5;
        EXPECT_LT(largestStep(joined), 2.0 * sineStep) << "control " << kEngineControls[uint32_t(c.control)].symbol;
    }
}

TEST(OutputStage, BypassSettlesOnTheInputAndShowsNoReduction)
{
    Ducked d(12.0f, kSecond);
    d.engine.controls[Control::bypass] = 1.0f;
    // Output gain and detector listen are set on purpose: bypass has to override both, or the
    // output would be quieter or carry the key.
    d.engine.controls[Control::output] = -6.0f;
    d.engine.controls[Control::monitor] = 1.0f;
    d.engine.reset(kRate);
    const Stereo main(signals::bassLine(kRate, kSecond), signals::noise(0.3, kSecond));
    const Stereo out = run(d.engine, main, &d.key);
    for (size_t i = kSecond / 2; i < kSecond; ++i)
        ASSERT_NEAR(out.left[i], main.left[i], 1e-6);
    EXPECT_GT(d.engine.reductionDb, 11.0); // the detector keeps running...
    EXPECT_EQ(d.engine.meterReduction, 0.0f); // ...but the meter shows none
    // The key meter still reads the constant 1.0 key, which is 0 dB, so bypass blanks the
    // reduction meter but not this one.
    EXPECT_NEAR(d.engine.meterKeyPeak, 0.0f, 1e-5f);
    EXPECT_GT(d.engine.meterInPeak, -40.0f); // the last block of the material
    EXPECT_EQ(d.engine.meterOutPeak, d.engine.meterInPeak);
}

TEST(OutputStage, InputConditioning)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    DuckingEngine engine;
    engine.controls[Control::mix] = 0.0f; // dry: the output is the conditioned input
    engine.reset(kRate);
    std::vector<float> left = {0.5f, kNaN, kInf, -kInf, 100.0f, -100.0f, 64.0f, -0.25f};
    std::vector<float> right(left.size(), 0.0f);
    const Stereo main(left, right);
    const Stereo out = run(engine, main, nullptr);
    // Non-finite samples become 0 and finite ones are clamped to plus or minus 64, so 100 comes
    // out as 64 while 64 itself passes unchanged.
    const std::vector<float> expected = {0.5f, 0.0f, 0.0f, 0.0f, 64.0f, -64.0f, 64.0f, -0.25f};
    EXPECT_EQ(out.left, expected);
    // The meter sees the conditioned samples: a peak of 64 reads about 36.1 dB, where the raw 100
    // would read 40 dB.
    EXPECT_NEAR(engine.meterInPeak, 20.0f * std::log10(64.0f), 1e-4f);

    // No input array at all: silence out, floors on the meters.
    DuckingEngine empty;
    empty.reset(kRate);
    // The buffers start at 1 so that the zeros expected below prove that process wrote every
    // sample.
    std::vector<float> l(64, 1.0f), r(64, 1.0f);
    float* outputs[2] = {l.data(), r.data()};
    empty.process(nullptr, outputs, 64);
    EXPECT_EQ(l, std::vector<float>(64, 0.0f));
    EXPECT_NEAR(empty.meterInPeak, -90.0f, 1e-5f);
    EXPECT_NEAR(empty.meterOutPeak, -90.0f, 1e-5f);
    EXPECT_NEAR(empty.meterKeyPeak, -90.0f, 1e-5f);
}

// With the detector resting, and with it working beside the bell (where the two filters may
// share their vectors): the bad sample plays dry, its channel's bell starts again from zero
// and plays on, the other channel is untouched.
TEST(OutputStage, GuardReplacesANonFiniteSampleAndClearsOnlyThatChannel)
{
    for (const bool keyPlays : {false, true}) {
        SCOPED_TRACE(keyPlays ? "sidechain playing" : "no sidechain");
        DuckingEngine engine;
        engine.reset(kRate);
        // Eight periods of the zone frequency charge both bell filters, so the right channel has a
        // non-zero state whose survival can be checked.
        const Stereo warmup(signals::sine(80.0, 0.5, kRate, 4800), signals::sine(80.0, 0.5, kRate, 4800));
        const Stereo loudKey(constant(0.5f, 4800), constant(0.5f, 4800));
        run(engine, warmup, keyPlays ? &loudKey : nullptr);
        engine.zoneFilter[0].ic1eq = std::numeric_limits<double>::infinity(); // a filter gone bad
        const double rightState = engine.zoneFilter[1].ic1eq;
        std::vector<float> l = {0.125f, 0.125f}, r = {0.25f, 0.25f}, k = {0.5f, 0.5f};
        const float* inputs[4] = {l.data(), r.data(), keyPlays ? k.data() : nullptr, keyPlays ? k.data() : nullptr};
        float outL[2], outR[2];
        float* outputs[2] = {outL, outR};
        // A single frame, so the states can be inspected right after the guard cleared them; a
        // second frame would already have ticked the left filter away from zero.
        engine.process(inputs, outputs, 1);
        EXPECT_EQ(outL[0], 0.125f); // the dry input
        EXPECT_EQ(engine.zoneFilter[0].ic1eq, 0.0);
        EXPECT_EQ(engine.zoneFilter[0].ic2eq, 0.0);
        EXPECT_NE(engine.zoneFilter[1].ic1eq, 0.0);
        EXPECT_NE(engine.zoneFilter[1].ic1eq, rightState); // ticked on as usual
        EXPECT_TRUE(std::isfinite(outR[0]));

        // Again, with the bad sample followed by another in the same block.
        engine.zoneFilter[0].ic1eq = std::numeric_limits<double>::infinity();
        // Two frames this time: the first trips the guard and the second runs through the cleared
        // filter, which shows that recovery happens within the block.
        engine.process(inputs, outputs, 2);
        EXPECT_EQ(outL[0], 0.125f);
        EXPECT_TRUE(std::isfinite(outL[1]));
        EXPECT_TRUE(std::isfinite(engine.zoneFilter[0].ic1eq));
        EXPECT_NE(engine.zoneFilter[0].ic1eq, 0.0); // restarted from zero, then ticked
        EXPECT_TRUE(std::isfinite(outR[0]) && std::isfinite(outR[1]));
    }
}

TEST(OutputStage, MetersAreBlockPeaks)
{
    struct Case {
        float amplitude;
        float expectedDb;
    };
    for (Case c : {Case{1.0f, 0.0f}, Case{0.5f, -6.0206f}, Case{0.0f, -90.0f}}) {
        DuckingEngine engine;
        engine.controls[Control::mix] = 0.0f;
        engine.reset(kRate);
        std::vector<float> in(256, 0.0f);
        // One negative sample makes the peak, so the meter has to take absolute values and has to
        // look at more than the ends of the block.
        in[100] = -c.amplitude;
        const Stereo main(in, constant(0.0f, 256));
        const Stereo key(in, in);
        // The block size equals the signal length. With blocks of 64, sample 100 would fall in the
        // second block and the meters would end on the silent last one.
        run(engine, main, &key, 256);
        EXPECT_NEAR(engine.meterInPeak, c.expectedDb, 1e-4f);
        EXPECT_NEAR(engine.meterOutPeak, c.expectedDb, 1e-4f);
        EXPECT_NEAR(engine.meterKeyPeak, c.expectedDb, 1e-4f);
    }
}
