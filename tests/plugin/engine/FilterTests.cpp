// The filter section's two designs measured the way a listener hears them: level of a settled
// sine at and away from the centre.
#include "DemoSignals.hpp"
#include "EngineHarness.hpp"
#include "SvfSection.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace hollowave;
using namespace hollowave::testing;

namespace {

constexpr double kRate = 48000.0;

// Level in dB that the section applies to a settled sine of the given frequency.
double gainDb(SvfSection section, double frequency)
{
    const size_t frames = size_t(kRate); // one second: long enough to settle at any Q used
    const std::vector<float> in = signals::sine(frequency, 0.5, kRate, frames);
    double peak = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double y = section.tick(in[i]);
        if (i >= frames / 2)
            peak = std::fmax(peak, std::fabs(y));
    }
    return toDb(peak / 0.5);
}

} // namespace

TEST(SvfSection, WidthToQ)
{
    struct Case {
        double width, q;
    };
    for (Case c : {Case{0.3, 4.80}, Case{1.0, 1.414}, Case{2.5, 0.511}, Case{4.0, 0.267}})
        EXPECT_NEAR(widthToQ(c.width), c.q, 0.005) << c.width;
    EXPECT_EQ(widthToQ(0.01), 5.0);  // limited above
    EXPECT_EQ(widthToQ(10.0), 0.15); // and below
}

TEST(SvfSection, BellCutsItsReductionAtTheCentreAndNothingFarAway)
{
    struct Case {
        double frequency, width, reductionDb;
    };
    const Case cases[] = {{80, 2.5, 6}, {1000, 1.0, 12}, {2400, 0.3, 18}, {40, 4.0, 3}, {5000, 1.6, 0.5}};
    for (const Case& c : cases) {
        SvfSection bell;
        bell.setBell(c.frequency, c.width, c.reductionDb, kRate);
        SCOPED_TRACE(::testing::Message() << c.frequency << " Hz, " << c.width << " oct, " << c.reductionDb << " dB");
        EXPECT_NEAR(gainDb(bell, c.frequency), -c.reductionDb, 0.05);
        // Six octaves beyond a band of at most 4 octaves the bell has let go.
        const double far = c.frequency < 1000 ? c.frequency * 64 : c.frequency / 64;
        EXPECT_NEAR(gainDb(bell, far), 0.0, 0.1);
    }
}

TEST(SvfSection, BellAtZeroReductionIsBitTransparent)
{
    SvfSection bell;
    bell.setBell(80.0, 2.5, 0.0, kRate);
    const std::vector<float> in = signals::noise(0.8, 4096);
    for (float x : in)
        ASSERT_EQ(bell.tick(x), double(x));
}

TEST(SvfSection, BandPassPassesItsCentreAtUnity)
{
    for (double frequency : {40.0, 80.0, 1000.0, 12000.0}) {
        for (double width : {0.3, 2.5, 4.0}) {
            SvfSection bandPass;
            bandPass.setBandPass(frequency, width, kRate);
            EXPECT_NEAR(gainDb(bandPass, frequency), 0.0, 0.02) << frequency << " Hz, " << width << " oct";
        }
    }
}

TEST(SvfSection, DesignFrequencyIsLimitedBelowNyquist)
{
    SvfSection limited, reference;
    limited.setBandPass(12000.0, 1.0, 8000.0);
    reference.setBandPass(3360.0, 1.0, 8000.0);
    EXPECT_EQ(limited.a1, reference.a1);
    EXPECT_EQ(limited.a2, reference.a2);
    SvfSection low, floor;
    low.setBell(1.0, 1.0, 6.0, kRate);
    floor.setBell(15.0, 1.0, 6.0, kRate);
    EXPECT_EQ(low.a2, floor.a2);
}

TEST(SvfSection, TinyStatesAreFlushed)
{
    SvfSection bandPass;
    bandPass.setBandPass(1000.0, 1.0, kRate);
    bandPass.tick(1.0);
    for (int i = 0; i < 200000 && (bandPass.ic1eq != 0.0 || bandPass.ic2eq != 0.0); ++i)
        bandPass.tick(0.0);
    EXPECT_EQ(bandPass.ic1eq, 0.0);
    EXPECT_EQ(bandPass.ic2eq, 0.0);
}

TEST(DetectorBand, LinkChoosesWhichControlsDesignTheDetectorBand)
{
    // With link on, the detector follows frequency/width; with link off, key_frequency/key_width.
    struct Case {
        float link;
        Control changed;
        bool affectsDetector;
    };
    using C = Control;
    const Case cases[] = {{1, C::keyFrequency, false}, {1, C::keyWidth, false}, {1, C::frequency, true},
                          {0, C::frequency, false},    {0, C::width, false},     {0, C::keyFrequency, true}};
    const Stereo main(constant(0.0f, 4800), constant(0.0f, 4800));
    for (const Case& c : cases) {
        DuckingEngine a, b;
        for (DuckingEngine* e : {&a, &b}) {
            e->controls[Control::link] = c.link;
            e->reset(kRate);
        }
        b.controls[c.changed] = c.changed == C::keyWidth || c.changed == C::width ? 1.0f : 1000.0f;
        run(a, main, nullptr);
        run(b, main, nullptr);
        const bool same = a.keyFilter[0].a1 == b.keyFilter[0].a1 && a.keyFilter[0].k == b.keyFilter[0].k;
        EXPECT_EQ(!same, c.affectsDetector) << "link " << c.link << ", control " << kEngineControls[uint32_t(c.changed)].symbol;
    }
}

TEST(ZoneBand, FrequencyStepGlidesWithTenMillisecondsAndRedesignsEvery16Samples)
{
    DuckingEngine engine;
    engine.reset(kRate);
    engine.controls[Control::frequency] = 1080.0f; // from 80 Hz, a step of 1000 Hz
    const Stereo main(constant(0.0f, 1), constant(0.0f, 1));
    double designed = engine.zoneFilter[0].a2;
    int changes = 0;
    for (int n = 1; n <= 480; ++n) {
        run(engine, main, nullptr);
        if (engine.zoneFilter[0].a2 != designed) {
            designed = engine.zoneFilter[0].a2;
            ++changes;
            // Sample n is the (n-1)-th since the reset: designs happen when that count is a
            // multiple of 16.
            EXPECT_EQ((n - 1) % 16, 0) << n;
        }
    }
    EXPECT_EQ(changes, 480 / 16);
    // 480 samples are 10 ms: about 63 % of the way.
    EXPECT_NEAR((engine.smoothZoneFrequency - 80.0) / 1000.0, 1.0 - std::exp(-1.0), 0.002);
}
