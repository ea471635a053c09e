// Learn's proposal as a PNG: the key's and the main's band energies while the key plays (or,
// for a main alone, its peaks and its body), the zone and the detector's band marked, and the
// main as the proposed cut at full depth leaves it, drawn with the editor's canvas.
#pragma once

#include "Learner.hpp"

#include <string>

namespace hollowave::render {

// `values`: every input parameter as the render will run it (base, proposal, explicit sets).
bool writeLearnPlot(const std::string& path, const analysis::LearnProposal& proposal, const float* values,
                    double sampleRate, bool withKey, std::string& error);

// Where the Learn picture goes beside the reduction plot: "cut.png" gives "cut-learn.png".
std::string learnPlotPath(const std::string& plotPath);

} // namespace hollowave::render
