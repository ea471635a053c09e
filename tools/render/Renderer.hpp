// Offline rendering: the plug-in driven as a host drives it (settings through
// setParameterValue before activation, then one block after another), from files to a file.
#pragma once

#include "DuckStatistics.hpp"
#include "RenderOptions.hpp"

#include <functional>
#include <string>

namespace hollowave::render {

// Exit statuses of the tool.
constexpr int kRenderOk = 0;
constexpr int kRenderWriteFailed = 1;
constexpr int kRenderBadInput = 2;

struct RenderSummary {
    double seconds = 0.0;
    float peakInputDb = -90.0f;
    float peakOutputDb = -90.0f;
    float peakDetectorDb = -90.0f;
    float peakReductionDb = 0.0f;
    double averageReductionDb = 0.0; // over all frames, from the per-block reduction meter
    double reducingShare = 0.0;      // share of frames in blocks reducing by 0.1 dB or more
    DuckSummary ducks;               // how deep, how often, how fast it recovers
    std::string sidechainNote;       // one line when the sidechain was resampled, else empty
};

// Renders options.mainPath (and sidechainPath) into options.outputPath. On failure returns
// kRenderBadInput or kRenderWriteFailed with a one-line reason, and leaves no output behind.
// `progress` (may be empty) gets the fraction done now and then.
int renderFiles(const RenderOptions& options, RenderSummary& summary, std::string& error,
                const std::function<void(double)>& progress);

// Writes the demo material into `folder`: bass.wav (a stereo bass line) and kick.wav (a mono
// kick with room between its hits for the default release), 20 seconds at 48 kHz, generated,
// the same on every run.
bool writeDemoMaterial(const std::string& folder, std::string& error);

} // namespace hollowave::render
