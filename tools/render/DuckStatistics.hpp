// What a user asks first of a render: how deep the ducking goes, how often it ducks, and that
// the level comes back. Fed the reduction meter of one block after another.
//
// A duck starts when the reduction reaches kDuckingDb from below and ends when it is back
// under it; its depth is its largest reduction and its recovery the time from that largest
// reduction until it is back. A duck still under way at the end has not recovered.
#pragma once

#include <cstdint>
#include <vector>

namespace hollowave::render {

constexpr float kDuckingDb = 0.1f;

struct DuckSummary {
    uint32_t ducks = 0;
    uint32_t recovered = 0;
    double averageDepthDb = 0.0;   // of the ducks' largest reductions
    double medianRecoverySeconds = 0.0; // of the recovered ducks
    double reducingShare = 0.0;    // of the time with kDuckingDb or more
};

class DuckStatistics {
public:
    void addBlock(float reductionDb, uint32_t frames, double sampleRate);
    DuckSummary summary() const;

private:
    bool fInDuck = false;
    float fDuckDepth = 0.0f;
    double fPeakTime = 0.0;
    double fTime = 0.0;
    double fReducingTime = 0.0;
    std::vector<float> fDepths;
    std::vector<double> fRecoveries;
};

} // namespace hollowave::render
