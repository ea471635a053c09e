// Learn in the live window, without the window: the ring's blocks of the demo for 8 seconds
// give the proposal the whole-material form gives for the same 8 seconds; a second click
// applies it, one edit per changed control; "drop" forgets it; nothing is learned from material
// at another rate than listening began at.
#include "LiveLearn.hpp"
#include "MorvaneParameters.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace hollowave::live;
namespace analysis = hollowave::analysis;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kPeriod = 128;

struct Demo {
    std::vector<float> bassL, bassR, kick;
    Demo()
        : bassL(hollowave::signals::bassLine(kRate, size_t(kRate * 10))),
          bassR(hollowave::signals::bassLine(kRate, size_t(kRate * 10), 120.0, 0.45)),
          kick(hollowave::signals::demoKick(kRate, size_t(kRate * 10)))
    {
    }
};

// Plays the demo through the ring in JACK periods, the window's tick taking what waits.
void play(LiveLearn& learn, const Demo& demo, size_t firstPeriod, size_t periods, double rate = kRate)
{
    AudioBlockRing ring;
    const float meters[4] = {};
    for (size_t p = firstPeriod; p < firstPeriod + periods; ++p) {
        const size_t at = p * kPeriod;
        const float* inputs[4] = {demo.bassL.data() + at, demo.bassR.data() + at, demo.kick.data() + at,
                                  demo.kick.data() + at};
        ASSERT_TRUE(ring.push(inputs, kPeriod, meters, rate));
        for (const AudioBlock* block = ring.front(); block != nullptr; block = ring.front()) {
            learn.feed(*block);
            ring.pop();
        }
    }
}

} // namespace

TEST(LiveLearn, EightSecondsOfTheDemoProposeWhatLearnProposesForThem)
{
    const Demo demo;
    std::map<uint32_t, float> values;
    for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i)
        values[i] = DISTRHO::kParameterTable[i].defaultValue;
    auto current = [&](uint32_t i) { return values[i]; };
    std::vector<std::pair<uint32_t, float>> edits;
    LiveLearn learn;
    learn.setApply([&](uint32_t index, float value) {
        edits.emplace_back(index, value);
        values[index] = value;
    });

    learn.click(current, kRate);
    ASSERT_EQ(learn.state(), LiveLearn::State::kListening);
    const size_t eightSeconds = size_t(kRate * LiveLearn::kListenSeconds) / kPeriod;
    play(learn, demo, 0, eightSeconds / 2);
    EXPECT_NEAR(learn.progress(), 0.5, 0.01);
    learn.click(current, kRate); // a click while listening changes nothing
    EXPECT_EQ(learn.state(), LiveLearn::State::kListening);
    play(learn, demo, eightSeconds / 2, eightSeconds / 2 + 10); // the rest, and a little more
    ASSERT_EQ(learn.state(), LiveLearn::State::kProposed);

    const analysis::LearnProposal expected = analysis::learnFromMemory(
        kRate, demo.bassL.data(), demo.bassR.data(), demo.kick.data(), demo.kick.data(), size_t(kRate * 8), {});
    EXPECT_EQ(analysis::proposalLines(learn.proposal()), analysis::proposalLines(expected));
    ASSERT_FALSE(learn.changes().empty());
    EXPECT_TRUE(learn.problem().empty()) << learn.problem();

    // The second click applies: each changed control once, to its proposed value.
    const std::vector<LiveLearn::Change> changes = learn.changes();
    learn.click(current, kRate);
    EXPECT_EQ(learn.state(), LiveLearn::State::kIdle);
    ASSERT_EQ(edits.size(), changes.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(edits[i].first, changes[i].index);
        EXPECT_EQ(edits[i].second, changes[i].proposed);
        EXPECT_NE(changes[i].current, changes[i].proposed);
    }
    for (const analysis::ProposedSetting& setting : expected.settings)
        EXPECT_EQ(values[setting.index], setting.value) << DISTRHO::kParameterTable[setting.index].symbol;
}

TEST(LiveLearn, DropForgetsAndARateChangeStopsListening)
{
    const Demo demo;
    auto defaults = [](uint32_t i) { return DISTRHO::kParameterTable[i].defaultValue; };
    int edits = 0;
    LiveLearn learn;
    learn.setApply([&](uint32_t, float) { ++edits; });

    learn.click(defaults, kRate);
    play(learn, demo, 0, size_t(kRate * 8) / kPeriod + 1);
    ASSERT_EQ(learn.state(), LiveLearn::State::kProposed);
    learn.drop();
    EXPECT_EQ(learn.state(), LiveLearn::State::kIdle);
    EXPECT_TRUE(learn.changes().empty());
    EXPECT_EQ(edits, 0);

    learn.click(defaults, kRate);
    play(learn, demo, 0, 100, 44100.0);
    EXPECT_EQ(learn.state(), LiveLearn::State::kIdle);
    EXPECT_EQ(edits, 0);
}
