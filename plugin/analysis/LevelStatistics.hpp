// Small statistics Learn reads its material with: percentiles, Otsu's two-class split of a set
// of levels, and the runs of a level trace above a line.
#pragma once

#include <cstddef>
#include <vector>

namespace hollowave::analysis {

// The value below which `fraction` (0 to 1) of `values` lie, by nearest rank; 0 for none.
double percentile(std::vector<double> values, double fraction);

// The level that splits `levelsDb` into a quiet and a loud class with the largest variance
// between them: N. Otsu, "A threshold selection method from gray-level histograms", IEEE Trans.
// SMC-9 (1979), on a 0.5 dB histogram. The split is the upper edge of the quiet class.
double otsuSplitDb(const std::vector<float>& levelsDb);

struct Run {
    size_t start; // first step at or above the line
    size_t end;   // first step after it that is below again (or the trace's end)
};

// The stretches of `levelsDb` at or above `lineDb`; two stretches apart by fewer than
// `bridgeSteps` steps below the line count as one (a level that ripples around the line, as a
// peak envelope on a low tone does, is one event, not many).
std::vector<Run> runsAbove(const std::vector<float>& levelsDb, double lineDb, size_t bridgeSteps = 0);

} // namespace hollowave::analysis
