// The gain-reduction curve of a render as a PNG: reduction hanging down from 0 dB over time,
// with a dB grid and a time axis, drawn with the editor's canvas.
#pragma once

#include <string>
#include <vector>

namespace hollowave::render {

// reductionDb: the reduction meter of every block, in order; secondsPerBlock: block length.
bool writeReductionPlot(const std::string& path, const std::vector<float>& reductionDb, double secondsPerBlock,
                        std::string& error);

} // namespace hollowave::render
