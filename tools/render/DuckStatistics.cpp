/*
 * Turns a run of per-block reduction readings into duck counts, depths and recovery times.
 * addBlock() needs the blocks in order, since their summed lengths are its clock; summary()
 * changes nothing and can be called midway.
 */
#include "DuckStatistics.hpp"

#include <algorithm>

namespace hollowave::render {

void DuckStatistics::addBlock(float reductionDb, uint32_t frames, double sampleRate)
{
    const double seconds = double(frames) / sampleRate;
    if (reductionDb >= kDuckingDb) {
        if (!fInDuck) {
            fInDuck = true;
            fDuckDepth = 0.0f;
        }
        if (reductionDb > fDuckDepth) {
            fDuckDepth = reductionDb;
            // The clock still stands at this block's start. Blocks of 0.1 s reading 0, 3, 5, 2, 0
            // dB put the peak at 0.2 s and the end at 0.4 s: a recovery of 0.2 s.
            fPeakTime = fTime;
        }
        fReducingTime += seconds;
    } else if (fInDuck) {
        fInDuck = false;
        fDepths.push_back(fDuckDepth);
        fRecoveries.push_back(fTime - fPeakTime);
    }
    fTime += seconds;
}

DuckSummary DuckStatistics::summary() const
{
    DuckSummary s;
    s.recovered = uint32_t(fRecoveries.size());
    s.ducks = s.recovered + (fInDuck ? 1u : 0u);
    double depthSum = 0.0;
    for (float depth : fDepths)
        depthSum += depth;
    if (fInDuck)
        depthSum += fDuckDepth;
    s.averageDepthDb = s.ducks > 0 ? depthSum / s.ducks : 0.0;
    if (!fRecoveries.empty()) {
        std::vector<double> sorted = fRecoveries;
        std::sort(sorted.begin(), sorted.end());
        const size_t middle = sorted.size() / 2;
        s.medianRecoverySeconds = sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2.0;
    }
    s.reducingShare = fTime > 0.0 ? fReducingTime / fTime : 0.0;
    return s;
}

} // namespace hollowave::render
