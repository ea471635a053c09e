// The gain-reduction curve of a render as a PNG: reduction hanging down from 0 dB over time,
// with a dB grid, a time axis, the average depth of the ducks as a line and a title that says
// how deep, how often and how fast the level comes back, drawn with the editor's canvas.
#pragma once

#include "DuckStatistics.hpp"

#include <string>
#include <vector>

namespace hollowave::render {

// reductionDb: the reduction meter of every block, in order; secondsPerBlock: block length;
// ducks: their summary, for the title (how deep, how often, how fast it recovers).
bool writeReductionPlot(const std::string& path, const std::vector<float>& reductionDb, double secondsPerBlock,
                        const DuckSummary& ducks, std::string& error);

} // namespace hollowave::render
