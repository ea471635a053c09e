/*
 * Learns from a fixed length of live audio: feed() passes blocks to the learner and keeps a copy
 * of the detector's source until full, then finish() replays that copy for the second listening.
 */
#include "TimedLearn.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hollowave::analysis {

TimedLearn::TimedLearn(double sampleRate, bool withKey, const LearnBase& base, double seconds)
    : fLearner(sampleRate, withKey, base), fWithKey(withKey), fWanted(size_t(std::lround(seconds * sampleRate))),
      fSourceL(fWanted), fSourceR(fWanted)
{
}

bool TimedLearn::feed(const float* mainL, const float* mainR, const float* keyL, const float* keyR, size_t frames)
{
    // Frames past the wanted length are dropped: with 100 left, a 512-frame block contributes its
    // first 100.
    const size_t count = std::min(frames, fWanted - fHeard);
    if (count > 0) {
        fLearner.listen(mainL, mainR, keyL, keyR, uint32_t(count));
        std::memcpy(fSourceL.data() + fHeard, fWithKey ? keyL : mainL, count * sizeof(float));
        std::memcpy(fSourceR.data() + fHeard, fWithKey ? keyR : mainR, count * sizeof(float));
        fHeard += count;
    }
    return full();
}

LearnProposal TimedLearn::finish()
{
    // Only the filled part is replayed, so stopping early adds no trailing silence.
    if (fLearner.wantsReplay())
        fLearner.replay(fSourceL.data(), fSourceR.data(), uint32_t(fHeard));
    return fLearner.finish();
}

} // namespace hollowave::analysis
