// Learn fed live: blocks as they come (copied out of the audio thread by the caller) until a
// fixed stretch is full, then the proposal. It keeps the detector's source (the key, or the
// main without one) for the second listening, in buffers sized once at construction, so
// feeding allocates nothing. Not for the audio thread itself: feed() runs the first listening.
#pragma once

#include "Learner.hpp"

#include <cstddef>
#include <vector>

namespace hollowave::analysis {

class TimedLearn {
public:
    TimedLearn(double sampleRate, bool withKey, const LearnBase& base, double seconds = 8.0);

    // Takes up to the frames still missing; true once the stretch is full. Key pointers may be
    // null without a key.
    bool feed(const float* mainL, const float* mainR, const float* keyL, const float* keyR, size_t frames);

    double progress() const { return double(fHeard) / double(fWanted); }
    bool full() const { return fHeard == fWanted; }

    // The second listening and the proposal, over what was heard.
    LearnProposal finish();

private:
    Learner fLearner;
    bool fWithKey;
    size_t fWanted;
    size_t fHeard = 0;
    std::vector<float> fSourceL, fSourceR;
};

} // namespace hollowave::analysis
