// Learn on material whose answer is known: where the key covers the main, a threshold the key
// crosses on its events and not between them, and a render with the proposal that ducks on
// every event and lets go in every gap. Plus the material that gives nothing to learn from.
#include "Learner.hpp"
#include "TimedLearn.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace hollowave::analysis;
using namespace DISTRHO;
namespace signals = hollowave::signals;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 64; // about 1.3 ms: the reduction meter read at a fine grain

LearnProposal learn(const signals::DuckingMaterial& m, const LearnBase& base = {}, bool withKey = true)
{
    return learnFromMemory(kRate, m.main.left.data(), m.main.right.data(), withKey ? m.key.left.data() : nullptr,
                           withKey ? m.key.right.data() : nullptr, m.frames(), base);
}

std::string describe(const LearnProposal& proposal)
{
    std::string text = proposalLines(proposal);
    for (const ProposedSetting& setting : proposal.settings)
        text += std::string(kParameterTable[setting.index].symbol) + ": " + setting.reason + "\n";
    return text;
}

float proposed(const LearnProposal& proposal, uint32_t index)
{
    const ProposedSetting* setting = proposal.find(index);
    EXPECT_NE(setting, nullptr) << kParameterTable[index].symbol << " was not proposed";
    return setting != nullptr ? setting->value : NAN;
}

// The plug-in's reduction meter after every block, rendered with the proposal on the defaults.
std::vector<float> reductionWith(const LearnProposal& proposal, const signals::DuckingMaterial& m, bool withKey = true)
{
    setNextInstanceAudioSetup(kBlock, kRate);
    PluginInstance instance;
    setNextInstanceAudioSetup(0, 0.0);
    for (const ProposedSetting& setting : proposal.settings)
        instance.setParameterValue(setting.index, setting.value);
    instance.activate();
    std::vector<float> out(kBlock * 2), reduction;
    float* outputs[2] = {out.data(), out.data() + kBlock};
    const std::vector<float> silent(m.frames(), 0.0f);
    for (size_t done = 0; done + kBlock <= m.frames(); done += kBlock) {
        const float* inputs[4] = {m.main.left.data() + done, m.main.right.data() + done,
                                  (withKey ? m.key.left : silent).data() + done, (withKey ? m.key.right : silent).data() + done};
        instance.run(inputs, outputs, kBlock);
        reduction.push_back(instance.getParameterValue(kReduction));
    }
    return reduction;
}

// Known events: [start, end) in seconds, repeating every period from `first`.
struct Events {
    double first, length, period;
};

// Each event's deepest reduction, and the deepest reduction over the second half of each gap.
void expectDucksOnEventsOnly(const std::vector<float>& reduction, const Events& events, double seconds,
                             const LearnProposal& proposal)
{
    SCOPED_TRACE(describe(proposal));
    const double blockSeconds = kBlock / kRate;
    int checked = 0;
    for (double start = events.first; start + events.period <= seconds; start += events.period, ++checked) {
        float inEvent = 0.0f, inGap = 0.0f;
        const double gapEnd = start + events.period;
        const double gapMiddle = start + events.length + 0.5 * (events.period - events.length);
        for (size_t b = 0; b < reduction.size(); ++b) {
            const double t = double(b) * blockSeconds;
            if (t >= start && t < start + events.length)
                inEvent = std::max(inEvent, reduction[b]);
            if (t >= gapMiddle && t < gapEnd - blockSeconds)
                inGap = std::max(inGap, reduction[b]);
        }
        EXPECT_GE(inEvent, 3.0f) << "the event at " << start << " s";
        EXPECT_LT(inGap, 0.5f) << "the gap after the event at " << start << " s";
    }
    EXPECT_GE(checked, 5);
}

void expectEverySettingAsItsKnobShowsIt(const LearnProposal& proposal)
{
    for (const ProposedSetting& setting : proposal.settings) {
        const ParameterInfo& info = kParameterTable[setting.index];
        EXPECT_GE(setting.value, info.minimum) << info.symbol;
        EXPECT_LE(setting.value, info.maximum) << info.symbol;
        EXPECT_EQ(setting.value, roundAsShown(setting.index, setting.value)) << info.symbol;
        EXPECT_FALSE(setting.reason.empty()) << info.symbol;
    }
    for (size_t i = 1; i < proposal.settings.size(); ++i)
        EXPECT_LT(proposal.settings[i - 1].index, proposal.settings[i].index);
}

signals::DuckingMaterial noiseBurstsOverPink(size_t frames)
{
    const std::vector<float> pink = signals::pinkNoise(0.4, frames);
    const std::vector<float> bursts = signals::bandNoiseBursts(2000.0, 0.5, kRate, frames);
    return {{pink, pink}, {bursts, bursts}};
}

} // namespace

TEST(Learn, NoiseBurstsAt2kHzOverPinkNoiseGetAZoneAround2kHzThatDucksEachBurst)
{
    const signals::DuckingMaterial m = noiseBurstsOverPink(size_t(kRate * 8));
    const LearnProposal proposal = learn(m);
    ASSERT_EQ(proposal.verdict, LearnVerdict::kProposed) << proposal.problem;
    expectEverySettingAsItsKnobShowsIt(proposal);
    EXPECT_LE(std::fabs(std::log2(proposed(proposal, kFrequency) / 2000.0)), 1.0 / 3.0);
    EXPECT_LE(std::fabs(std::log2(proposed(proposal, kKeyFrequency) / 2000.0)), 1.0 / 3.0);
    expectDucksOnEventsOnly(reductionWith(proposal, m), {0.0, 0.3, 1.0}, 8.0, proposal);
}

TEST(Learn, AKickOverABassLineGetsALowZoneThatDucksEachKick)
{
    const signals::DuckingMaterial m = signals::keyBursts(kRate, size_t(kRate * 8), 1.0);
    const LearnProposal proposal = learn(m);
    ASSERT_EQ(proposal.verdict, LearnVerdict::kProposed) << proposal.problem;
    expectEverySettingAsItsKnobShowsIt(proposal);
    EXPECT_LE(proposed(proposal, kFrequency), 120.0f);
    EXPECT_LE(proposed(proposal, kKeyFrequency), 120.0f);
    // The kick's body lasts about 150 ms above the knee.
    expectDucksOnEventsOnly(reductionWith(proposal, m), {0.0, 0.15, 1.0}, 8.0, proposal);
}

// The threshold comes from the key's detector, not from the main: a quiet kick (-30 dBFS) under
// a loud bass gets a threshold under the kick's peak, a deep cut, and still ducks each kick.
TEST(Learn, AQuietKeyUnderALoudMainIsReadFromTheKey)
{
    signals::DuckingMaterial m = signals::keyBursts(kRate, size_t(kRate * 8), 1.0);
    for (float& s : m.key.left)
        s *= 0.035f;
    m.key.right = m.key.left;
    for (float& s : m.main.left)
        s *= 1.8f;
    m.main.right = m.main.left;
    const LearnProposal proposal = learn(m);
    ASSERT_EQ(proposal.verdict, LearnVerdict::kProposed) << proposal.problem;
    expectEverySettingAsItsKnobShowsIt(proposal);
    EXPECT_LE(proposed(proposal, kThreshold), -36.0f);
    EXPECT_EQ(proposed(proposal, kDepth), 18.0f) << "the main stands far over the key: the deepest cut";
    expectDucksOnEventsOnly(reductionWith(proposal, m), {0.0, 0.15, 1.0}, 8.0, proposal);
}

// A key near the floor needs the detector gain; the threshold is placed for the gain proposed,
// and a gain the user fixed is kept and the threshold placed around it instead.
TEST(Learn, AFaintKeyIsLiftedByTheDetectorGainUnlessTheUserFixedIt)
{
    signals::DuckingMaterial m = signals::keyBursts(kRate, size_t(kRate * 8), 1.0);
    for (float& s : m.key.left)
        s *= 0.004f; // -49 dBFS peaks
    m.key.right = m.key.left;
    const LearnProposal lifted = learn(m);
    ASSERT_EQ(lifted.verdict, LearnVerdict::kProposed) << lifted.problem;
    expectEverySettingAsItsKnobShowsIt(lifted);
    EXPECT_GT(proposed(lifted, kKeyGain), 0.0f);
    expectDucksOnEventsOnly(reductionWith(lifted, m), {0.0, 0.15, 1.0}, 8.0, lifted);

    LearnBase base;
    base.values[kKeyGain] = 24.0f;
    base.fixed[kKeyGain] = true;
    const LearnProposal fixedGain = learn(m, base);
    EXPECT_EQ(fixedGain.find(kKeyGain), nullptr);
    EXPECT_NEAR(proposed(fixedGain, kThreshold) - proposed(lifted, kThreshold), 24.0f - proposed(lifted, kKeyGain), 1.0f);
}

TEST(Learn, WithoutAKeyTheMainsOwnPeakingBandIsProposed)
{
    const size_t frames = size_t(kRate * 8);
    signals::DuckingMaterial m = noiseBurstsOverPink(frames);
    for (size_t i = 0; i < frames; ++i) {
        m.main.left[i] = 0.3f * m.main.left[i] + m.key.left[i];
        m.main.right[i] = m.main.left[i];
    }
    const LearnProposal proposal = learn(m, {}, false);
    ASSERT_EQ(proposal.verdict, LearnVerdict::kProposed) << proposal.problem;
    expectEverySettingAsItsKnobShowsIt(proposal);
    EXPECT_EQ(proposed(proposal, kSource), 1.0f);
    EXPECT_LE(std::fabs(std::log2(proposed(proposal, kFrequency) / 2000.0)), 1.0 / 3.0);
    expectDucksOnEventsOnly(reductionWith(proposal, m, false), {0.0, 0.3, 1.0}, 8.0, proposal);
}

TEST(Learn, MaterialWithNothingToLearnFromSaysWhy)
{
    const size_t frames = size_t(kRate * 4);
    signals::DuckingMaterial quietKey = signals::keyBursts(kRate, frames, 1.0);
    for (float& s : quietKey.key.left)
        s *= 0.0009f; // under -60 dBFS
    quietKey.key.right = quietKey.key.left;
    const signals::DuckingMaterial tooShort = signals::keyBursts(kRate, size_t(kRate * 0.9), 0.3);
    signals::DuckingMaterial endless = signals::keyBursts(kRate, frames, 1.0);
    endless.key.left = endless.key.right = signals::pinkNoise(0.5, frames, 4242);

    struct Case {
        const signals::DuckingMaterial& material;
        LearnVerdict verdict;
        const char* problemStart;
    };
    const Case cases[] = {
        {quietKey, LearnVerdict::kKeyTooQuiet, "nothing to learn from: the sidechain stays below -60 dBFS"},
        {tooShort, LearnVerdict::kTooShort, "the material lasts 0.90 s: Learn needs at least one second"},
        {endless, LearnVerdict::kKeyNeverPauses, "the sidechain never pauses"},
    };
    for (const Case& c : cases) {
        const LearnProposal proposal = learn(c.material);
        EXPECT_EQ(proposal.verdict, c.verdict) << c.problemStart;
        EXPECT_EQ(proposal.problem.rfind(c.problemStart, 0), 0u) << proposal.problem;
        if (c.verdict == LearnVerdict::kKeyNeverPauses) {
            // The rest is still proposed; only what needs gaps is left out.
            EXPECT_NE(proposal.find(kFrequency), nullptr);
            EXPECT_NE(proposal.find(kDepth), nullptr);
            EXPECT_EQ(proposal.find(kThreshold), nullptr);
            EXPECT_EQ(proposal.find(kRelease), nullptr);
        } else {
            EXPECT_TRUE(proposal.settings.empty());
        }
    }
}

TEST(Learn, FixedSettingsAreKeptAndTheLinesFollowTheTable)
{
    const signals::DuckingMaterial m = signals::keyBursts(kRate, size_t(kRate * 4), 1.0);
    LearnBase base;
    base.values[kFrequency] = 440.0f;
    base.fixed[kFrequency] = true;
    const LearnProposal proposal = learn(m, base);
    EXPECT_EQ(proposal.find(kFrequency), nullptr);
    const std::string lines = proposalLines(proposal);
    EXPECT_EQ(lines.rfind("width=", 0), 0u) << lines;
    EXPECT_NE(lines.find("\nthreshold="), std::string::npos) << lines;
    EXPECT_LT(lines.find("threshold="), lines.find("key_frequency=")) << lines;
    EXPECT_EQ(lines.find("frequency=4"), std::string::npos) << lines;
}

// The live form, fed a JACK period at a time, proposes what the whole-material form proposes
// for the same stretch, and stops taking frames once its stretch is full.
TEST(Learn, FedLiveItProposesWhatItProposesForTheSameStretchAtOnce)
{
    const signals::DuckingMaterial m = signals::keyBursts(kRate, size_t(kRate * 5), 1.0);
    const size_t stretch = size_t(kRate * 4);
    TimedLearn live(kRate, true, {}, 4.0);
    size_t fed = 0;
    while (!live.full()) {
        const double before = live.progress();
        live.feed(m.main.left.data() + fed, m.main.right.data() + fed, m.key.left.data() + fed, m.key.right.data() + fed,
                  128);
        fed += 128;
        ASSERT_GT(live.progress(), before);
    }
    EXPECT_EQ(live.progress(), 1.0);
    EXPECT_TRUE(live.feed(m.main.left.data(), m.main.right.data(), m.key.left.data(), m.key.right.data(), 128));
    const LearnProposal fromLive = live.finish();
    const LearnProposal atOnce = learnFromMemory(kRate, m.main.left.data(), m.main.right.data(), m.key.left.data(),
                                                 m.key.right.data(), stretch, {});
    ASSERT_EQ(fromLive.verdict, LearnVerdict::kProposed) << fromLive.problem;
    EXPECT_EQ(proposalLines(fromLive), proposalLines(atOnce));
}
