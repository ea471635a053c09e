// Learn in the live window: a click listens to what arrives for 8 seconds (the ring's blocks,
// on the window's thread), shows the proposal beside the current values, and a second click
// applies it, one gesture per control that changes; a click on "drop" forgets it.
//
// Plain logic without a window, so it is tested on its own; the strip draws from it. Runs on
// the window's thread only.
#pragma once

#include "AudioBlockRing.hpp"
#include "TimedLearn.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hollowave::live {

class LiveLearn {
public:
    static constexpr double kListenSeconds = 8.0;

    enum class State { kIdle, kListening, kProposed };

    struct Change {
        uint32_t index;
        float current;
        float proposed;
    };

    // What a click on the Learn button does in each state: start listening with the current
    // values as the base (the key drives Learn unless `source` says the main does); in a
    // proposal, apply it. `values` reads a parameter's current value.
    void click(const std::function<float(uint32_t)>& values, double sampleRate);
    // Forgets a proposal (or stops listening).
    void drop();

    // The ring's blocks while listening; the proposal comes when 8 seconds are in.
    void feed(const AudioBlock& block);

    // Applying: for each change, `edit(index, value)` is called once (the caller wraps it in a
    // gesture). Set before the first click.
    void setApply(std::function<void(uint32_t, float)> edit) { fApply = std::move(edit); }

    State state() const noexcept { return fState; }
    double progress() const noexcept; // 0 to 1 while listening
    // While a proposal stands: the settings it changes, in table order, and its one-line
    // problem (empty when it is whole; "nothing to learn from..." when it proposes nothing).
    const std::vector<Change>& changes() const noexcept { return fChanges; }
    const std::string& problem() const noexcept { return fProblem; }
    const analysis::LearnProposal& proposal() const noexcept { return fProposal; }
    // Moves whenever anything shown changes.
    uint64_t version() const noexcept { return fVersion; }

private:
    State fState = State::kIdle;
    std::unique_ptr<analysis::TimedLearn> fLearn;
    double fSampleRate = 0.0;
    std::function<float(uint32_t)> fValues;
    std::function<void(uint32_t, float)> fApply;
    analysis::LearnProposal fProposal;
    std::vector<Change> fChanges;
    std::string fProblem;
    uint64_t fVersion = 0;
    int fShownPercent = -1;
};

} // namespace hollowave::live
