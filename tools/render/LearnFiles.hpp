// Learn on files: the main file and the sidechain (resampled as for rendering) listened to in
// blocks, then the detector's source read again from the start for the second listening.
#pragma once

#include "Learner.hpp"
#include "RenderOptions.hpp"

#include <functional>
#include <string>

namespace hollowave::render {

// The base Learn builds on: the defaults, then --program, then every --set, which is fixed.
analysis::LearnBase learnBase(const RenderOptions& options);

struct FileLearning {
    analysis::LearnProposal proposal;
    std::string sidechainNote; // one line when the sidechain was resampled, else empty
    double sampleRate = 0.0;   // the main's
    bool withKey = false;
};

// False with a one-line reason when a file cannot be opened or read; a proposal with a
// verdict otherwise (which may say the material gives nothing to learn from). `progress` (may be
// empty) gets the fraction done now and then.
bool learnFromFiles(const RenderOptions& options, FileLearning& learning, std::string& error,
                    const std::function<void(double)>& progress);

} // namespace hollowave::render
