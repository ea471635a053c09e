/*
 * Runs the Learn button as a small state machine: idle, listening, proposed. click() starts a
 * TimedLearn from a snapshot of the parameters, feed() hands it blocks until it has enough and
 * then builds the list of changes, and the next click() applies them. Each visible step raises the
 * version.
 */
#include "LiveLearn.hpp"

#include "MorvaneParameters.hpp"

#include <cmath>

namespace hollowave::live {

void LiveLearn::click(const std::function<float(uint32_t)>& values, double sampleRate)
{
    if (fState == State::kListening)
        return;
    if (fState == State::kProposed) {
        // Applied before drop(), which empties the list of changes.
        if (fApply)
            for (const Change& change : fChanges)
                fApply(change.index, change.proposed);
        drop();
        return;
    }
    analysis::LearnBase base;
    for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i)
        base.values[i] = values(i);
    const bool withKey = base.values[DISTRHO::kSource] < 0.5f;
    fValues = values;
    fSampleRate = sampleRate;
    fLearn = std::make_unique<analysis::TimedLearn>(sampleRate, withKey, base, kListenSeconds);
    fState = State::kListening;
    fShownPercent = 0;
    ++fVersion;
}

void LiveLearn::drop()
{
    fLearn.reset();
    fChanges.clear();
    fProblem.clear();
    fProposal = {};
    fState = State::kIdle;
    ++fVersion;
}

double LiveLearn::progress() const noexcept { return fLearn ? fLearn->progress() : 0.0; }

void LiveLearn::feed(const AudioBlock& block)
{
    if (fState != State::kListening)
        return;
    // Material at another rate than the one listening began at would mislead every time and
    // band: the server changed its rate, so listening stops.
    if (block.sampleRate != fSampleRate) {
        drop();
        return;
    }
    if (!fLearn->feed(block.mainLeft, block.mainRight, block.keyLeft, block.keyRight, block.frames)) {
        // Only a new whole percent counts as a visible change: 0.121 and 0.129 both show 12, so
        // the version stays put between them.
        const int percent = int(progress() * 100.0);
        if (percent != fShownPercent) {
            fShownPercent = percent;
            ++fVersion;
        }
        return;
    }
    fProposal = fLearn->finish();
    fLearn.reset();
    fProblem = fProposal.problem;
    fChanges.clear();
    for (const analysis::ProposedSetting& setting : fProposal.settings) {
        // Read now and not taken from the snapshot, so a control moved while listening is compared
        // at its present value.
        const float current = fValues(setting.index);
        if (setting.value != current)
            fChanges.push_back({setting.index, current, setting.value});
    }
    fState = State::kProposed;
    ++fVersion;
}

} // namespace hollowave::live
