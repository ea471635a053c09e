// The strip's model: the detector's level and the reduction scroll in with the audio, and the
// version (what makes the strip draw) moves only when the picture changes: never for silence
// over an empty history, always while something is on it or the settings change.
#include "MorvaneParameters.hpp"
#include "StripModel.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace hollowave::live;

namespace {

constexpr double kRate = 48000.0;

StripSettings defaults()
{
    return readStripSettings([](uint32_t i) { return DISTRHO::kParameterTable[i].defaultValue; }, kRate);
}

// Pushes `seconds` of key (and the given reduction meter) into the ring in 128-frame cycles and
// lets the model take them, a few cycles at a time as the window's ticks do.
void play(StripModel& model, AudioBlockRing& ring, const std::vector<float>& key, float reductionDb)
{
    const std::vector<float> main(128, 0.0f);
    for (size_t at = 0; at + 128 <= key.size(); at += 128) {
        const float* inputs[4] = {main.data(), main.data(), key.data() + at, key.data() + at};
        const float meters[4] = {-90, -90, -90, reductionDb};
        ASSERT_TRUE(ring.push(inputs, 128, meters, kRate));
        if ((at / 128) % 8 == 7)
            model.consume(ring, defaults());
    }
    model.consume(ring, defaults());
}

TEST(StripModel, DrawsNothingNewForSilenceAndScrollsWhatWasPlayedOut)
{
    StripModel model;
    AudioBlockRing ring;
    model.setSettings(defaults());
    const uint64_t start = model.version();
    play(model, ring, std::vector<float>(size_t(kRate * 2), 0.0f), 0.0f);
    EXPECT_EQ(model.version(), start) << "silence over an empty history changes nothing";

    play(model, ring, hollowave::signals::kickPattern(kRate, size_t(kRate)), 4.0f);
    EXPECT_GT(model.version(), start);
    float loudest = StripModel::kFloorDb;
    for (uint32_t i = 0; i < StripModel::kColumns; ++i)
        loudest = std::max(loudest, model.column(i).detectorDb);
    EXPECT_GT(loudest, StripModel::kFloorDb + 40.0f) << "the kick passes the detector's 80 Hz band";
    EXPECT_EQ(model.column(StripModel::kColumns - 1).reductionDb, 4.0f);
    EXPECT_EQ(model.currentReductionDb(), 4.0f);

    // Silence scrolls the kick out: the picture moves until the last of it has left, then rests.
    uint64_t before = model.version();
    play(model, ring, std::vector<float>(size_t(kRate * 5), 0.0f), 0.0f);
    EXPECT_GT(model.version(), before);
    play(model, ring, std::vector<float>(size_t(kRate * 6), 0.0f), 0.0f);
    for (uint32_t i = 0; i < StripModel::kColumns; ++i)
        ASSERT_EQ(model.column(i), StripModel::Column{});
    before = model.version();
    play(model, ring, std::vector<float>(size_t(kRate * 2), 0.0f), 0.0f);
    EXPECT_EQ(model.version(), before);
}

TEST(StripModel, SettingsAndCountersMoveTheVersionOnlyWhenTheyChange)
{
    StripModel model;
    StripSettings settings = defaults();
    model.setSettings(settings);
    uint64_t version = model.version();
    model.setSettings(settings);
    model.setCounters(0, 0);
    EXPECT_EQ(model.version(), version);

    settings.depthDb = 9.0;
    model.setSettings(settings);
    EXPECT_GT(model.version(), version);
    version = model.version();
    model.setCounters(1, 0);
    EXPECT_GT(model.version(), version);
    EXPECT_EQ(model.xruns(), 1u);
}

TEST(StripModel, TheDetectorFollowsLinkSourceAndFilter)
{
    const float values[] = {1500, 1, -20, 4, 6, 2, 25, 140, 90, 2, /*source*/ 1, /*key_filter*/ 0, 1, 0, 100, 0, 0,
                            /*key_gain*/ 6, /*link*/ 0};
    const StripSettings s = readStripSettings([&](uint32_t i) { return values[i]; }, 44100.0);
    EXPECT_TRUE(s.detector.listensToMain);
    EXPECT_FALSE(s.detector.filtered);
    EXPECT_EQ(s.detector.frequencyHz, 90.0);
    EXPECT_EQ(s.detector.gainDb, 6.0);
    EXPECT_EQ(s.zone.frequencyHz, 1500.0);
    EXPECT_EQ(s.zone.modeShare, 1.0);
    EXPECT_EQ(s.zone.sampleRate, 44100.0);
}

} // namespace
