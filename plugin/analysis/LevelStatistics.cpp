/*
 * Sorts a level trace into events and gaps: a histogram split finds the level between them, runs
 * above a line mark the events, and percentiles summarise what was measured. The functions share
 * no state.
 */
#include "LevelStatistics.hpp"

#include <algorithm>
#include <cmath>

namespace hollowave::analysis {

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    // Nearest rank, zero-based: 0.5 of four values gives 2 - 1 = 1, the lower middle one. Fraction
    // 0 subtracts nothing, as the unsigned rank would wrap and min would then pick the largest.
    const size_t rank = std::min(values.size() - 1, size_t(std::ceil(fraction * double(values.size()))) - (fraction > 0.0));
    std::nth_element(values.begin(), values.begin() + ptrdiff_t(rank), values.end());
    return values[rank];
}

double otsuSplitDb(const std::vector<float>& levelsDb)
{
    if (levelsDb.empty())
        return 0.0;
    const auto [lowest, highest] = std::minmax_element(levelsDb.begin(), levelsDb.end());
    const double bottom = *lowest;
    // The extra bin holds the highest level itself: a 40 dB range gives 81 bins, the top level in
    // bin 80.
    const size_t bins = size_t((double(*highest) - bottom) / 0.5) + 1;
    std::vector<double> counts(bins, 0.0);
    for (float level : levelsDb)
        counts[size_t((double(level) - bottom) / 0.5)] += 1.0;

    double total = 0.0, weightedTotal = 0.0;
    for (size_t i = 0; i < bins; ++i) {
        total += counts[i];
        weightedTotal += counts[i] * double(i);
    }
    double quietCount = 0.0, quietWeighted = 0.0, bestVariance = -1.0;
    size_t bestBin = 0;
    for (size_t i = 0; i + 1 < bins; ++i) {
        quietCount += counts[i];
        quietWeighted += counts[i] * double(i);
        const double loudCount = total - quietCount;
        if (quietCount == 0.0 || loudCount == 0.0)
            continue;
        const double quietMean = quietWeighted / quietCount;
        const double loudMean = (weightedTotal - quietWeighted) / loudCount;
        const double variance = quietCount * loudCount * (quietMean - loudMean) * (quietMean - loudMean);
        // Strictly greater, so among the equal splits across an empty stretch the lowest wins,
        // just above the quiet class.
        if (variance > bestVariance) {
            bestVariance = variance;
            bestBin = i;
        }
    }
    return bottom + 0.5 * double(bestBin + 1);
}

std::vector<Run> runsAbove(const std::vector<float>& levelsDb, double lineDb, size_t bridgeSteps)
{
    std::vector<Run> runs;
    for (size_t i = 0; i < levelsDb.size(); ++i) {
        if (levelsDb[i] < lineDb)
            continue;
        const size_t start = i;
        while (i < levelsDb.size() && levelsDb[i] >= lineDb)
            ++i;
        // Runs are measured end to start: with 30 bridge steps, one ending at 40 absorbs one
        // starting at 65. Zero never joins.
        if (!runs.empty() && start - runs.back().end < bridgeSteps)
            runs.back().end = i;
        else
            runs.push_back({start, i});
    }
    return runs;
}

} // namespace hollowave::analysis
