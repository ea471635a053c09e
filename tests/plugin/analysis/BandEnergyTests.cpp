// The band energies Learn reads: each tone in the band named after it, at its true level, both
// channels counted, and the statistics the proposal rests on.
#include "BandEnergies.hpp"
#include "LevelStatistics.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace hollowave::analysis;
namespace signals = hollowave::signals;

namespace {

// Mean band powers over the frames of a steady stereo signal on the main input.
BandPowers meanPowers(double rate, const std::vector<float>& left, const std::vector<float>& right)
{
    BandEnergyAnalyzer analyzer(rate);
    analyzer.addBlock(left.data(), right.data(), nullptr, nullptr, uint32_t(left.size()));
    BandPowers mean{};
    const auto& frames = analyzer.frames();
    for (size_t f = 2; f + 2 < frames.size(); ++f) // leave out the frames at the edges
        for (size_t b = 0; b < mean.size(); ++b)
            mean[b] += frames[f].main[b] / float(frames.size() - 4);
    return mean;
}

} // namespace

// The nominal names of the series and the tones a user would name a band by.
TEST(BandEnergies, ATonePutsItsPowerInTheBandNamedAfterIt)
{
    struct Case {
        double toneHz;
        double nominalCentreHz; // the band's name in the series
    };
    const Case cases[] = {{31.5, 31.5}, {50.0, 50.0}, {63.0, 63.0}, {100.0, 100.0}, {250.0, 250.0},
                          {1000.0, 1000.0}, {2000.0, 2000.0}, {5000.0, 5000.0}, {12500.0, 12500.0}};
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (const Case& c : cases) {
            const std::vector<float> tone = signals::sine(c.toneHz, 0.5, rate, size_t(rate));
            const BandPowers powers = meanPowers(rate, tone, tone);
            const int band = int(std::max_element(powers.begin(), powers.end()) - powers.begin());
            EXPECT_NEAR(bandCentre(band), c.nominalCentreHz, c.nominalCentreHz * 0.03)
                << c.toneHz << " Hz at " << rate << " Hz landed in band " << band;
            EXPECT_EQ(bandOf(c.toneHz), band) << c.toneHz << " Hz at " << rate << " Hz";
        }
    }
}

// A sine of amplitude a has the mean square a^2 / 2 per channel; the two channels add.
TEST(BandEnergies, BandPowersSumToTheMeanSquareOfBothChannels)
{
    const double rate = 48000.0;
    const std::vector<float> tone = signals::sine(1000.0, 0.5, rate, size_t(rate));
    const std::vector<float> silent(tone.size(), 0.0f);
    struct Case {
        const std::vector<float>& left;
        const std::vector<float>& right;
        double expected;
    };
    for (const Case& c : {Case{tone, silent, 0.125}, Case{silent, tone, 0.125}, Case{tone, tone, 0.25}}) {
        const BandPowers powers = meanPowers(rate, c.left, c.right);
        double total = 0.0;
        for (float p : powers)
            total += p;
        EXPECT_NEAR(10.0 * std::log10(total / c.expected), 0.0, 0.1);
    }
}

TEST(BandEnergies, BlocksOfAnyLengthGiveTheSameFrames)
{
    const double rate = 44100.0;
    const std::vector<float> noise = signals::pinkNoise(0.5, 30000);
    BandEnergyAnalyzer whole(rate), pieces(rate);
    whole.addBlock(noise.data(), noise.data(), noise.data(), nullptr, uint32_t(noise.size()));
    for (size_t done = 0, step = 1; done < noise.size(); done += step, step = step * 3 % 1031 + 1) {
        const uint32_t count = uint32_t(std::min(step, noise.size() - done));
        pieces.addBlock(noise.data() + done, noise.data() + done, noise.data() + done, nullptr, count);
    }
    ASSERT_EQ(whole.frames().size(), pieces.frames().size());
    ASSERT_GT(whole.frames().size(), 5u);
    for (size_t f = 0; f < whole.frames().size(); ++f) {
        EXPECT_EQ(whole.frames()[f].main, pieces.frames()[f].main);
        EXPECT_EQ(whole.frames()[f].key, pieces.frames()[f].key);
    }
}

TEST(LevelStatistics, OtsuSplitsTwoClustersBetweenThem)
{
    std::vector<float> levels;
    for (int i = 0; i < 300; ++i)
        levels.push_back(-70.0f + float(i % 7));
    for (int i = 0; i < 100; ++i)
        levels.push_back(-12.0f + float(i % 5));
    const double split = otsuSplitDb(levels);
    EXPECT_GT(split, -64.0);
    EXPECT_LE(split, -12.0);
    EXPECT_EQ(percentile({5, 1, 4, 2, 3}, 0.5), 3.0);
    EXPECT_EQ(percentile({5, 1, 4, 2, 3}, 1.0), 5.0);
    EXPECT_EQ(percentile({5, 1, 4, 2, 3}, 0.0), 1.0);
    const auto runs = runsAbove(std::vector<float>{-90, -10, -5, -90, -90, -3}, -20.0);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].start, 1u);
    EXPECT_EQ(runs[0].end, 3u);
    EXPECT_EQ(runs[1].start, 5u);
    EXPECT_EQ(runs[1].end, 6u);
    const auto bridged = runsAbove(std::vector<float>{-90, -10, -5, -90, -90, -3}, -20.0, 3);
    ASSERT_EQ(bridged.size(), 1u);
    EXPECT_EQ(bridged[0].end, 6u);
}
