// The zone's response as drawn, against the engine's own filter: a sine through an SvfSection bell
// designed as the engine designs it comes out at the level zoneGainDb predicts, at the centre,
// on the slopes and far away, at the edges of the design's range, and in full-band mode.
#include "SvfSection.hpp"
#include "ZoneResponse.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace hollowave;
using namespace hollowave::analysis;

namespace {

// The steady-state gain in dB of a bell for a sine at `hz`, measured after the filter settles.
double measuredBellDb(const ZoneShape& shape, double reductionDb, double hz)
{
    SvfSection bell;
    bell.setBell(shape.frequencyHz, shape.widthOctaves, reductionDb, shape.sampleRate);
    const size_t settle = size_t(shape.sampleRate), measure = size_t(shape.sampleRate);
    double peakIn = 0.0, peakOut = 0.0;
    for (size_t i = 0; i < settle + measure; ++i) {
        const double x = std::sin(2.0 * kPi * hz * double(i) / shape.sampleRate);
        const double y = bell.tick(x);
        if (i >= settle) {
            peakIn = std::max(peakIn, std::fabs(x));
            peakOut = std::max(peakOut, std::fabs(y));
        }
    }
    return 20.0 * std::log10(peakOut / peakIn);
}

TEST(ZoneResponse, MatchesTheEngineBellMeasuredWithSines)
{
    struct Case {
        double centreHz, widthOctaves, reductionDb, sampleRate, atHz;
    };
    const Case cases[] = {
        {80, 2.5, 6, 48000, 80},       {80, 2.5, 6, 48000, 40},     {80, 2.5, 6, 48000, 2000},
        {2400, 0.3, 18, 48000, 2400},  {2400, 0.3, 18, 48000, 2600}, {12000, 4.0, 12, 44100, 9000},
        {30, 1.0, 9, 96000, 25},       {1000, 2.0, 0, 48000, 1000},
    };
    for (const Case& c : cases) {
        const ZoneShape shape{c.centreHz, c.widthOctaves, 0.0, c.sampleRate};
        // Peak picking of a sampled sine reads a little low; 0.05 dB holds for these.
        EXPECT_NEAR(zoneGainDb(shape, c.reductionDb, c.atHz), measuredBellDb(shape, c.reductionDb, c.atHz), 0.05)
            << c.centreHz << " Hz, " << c.widthOctaves << " oct, -" << c.reductionDb << " dB at " << c.atHz << " Hz";
    }
}

TEST(ZoneResponse, FullBandIsTheFlatReductionAndTheBandSitsAroundTheCentre)
{
    const ZoneShape fullBand{100.0, 2.0, 1.0, 48000.0};
    // The engine's full-band gain is a float: its decibels are exact to the float's resolution.
    for (double hz : {20.0, 100.0, 1000.0, 20000.0})
        EXPECT_NEAR(zoneGainDb(fullBand, 8.0, hz), -8.0, 1e-5);

    const ZoneShape bell{1000.0, 2.0, 0.0, 48000.0};
    EXPECT_NEAR(zoneGainDb(bell, 8.0, 1000.0), -8.0, 1e-6);
    const ZoneBand band = zoneBand(bell);
    EXPECT_NEAR(band.lowHz, 500.0, 1e-9);
    EXPECT_NEAR(band.highHz, 2000.0, 1e-9);
    // The engine cannot design above 0.42 of the rate: neither the cut nor the band goes there.
    const ZoneBand high = zoneBand({12000.0, 4.0, 0.0, 22050.0});
    EXPECT_NEAR(high.centreHz, 0.42 * 22050.0, 1e-9);
    EXPECT_LE(high.highHz, 0.42 * 22050.0);

    const std::vector<double> axis = logFrequencies(20.0, 20000.0, 4);
    ASSERT_EQ(axis.size(), 4u);
    EXPECT_NEAR(axis[1], 200.0, 1e-9);
    EXPECT_NEAR(axis[3], 20000.0, 1e-9);
}

} // namespace
