// The renderer's inputs, opened as one: the main file and, when given, the sidechain, brought
// to the main's sample rate when it runs at another. Rendering and Learn open them alike.
#pragma once

#include "AudioFiles.hpp"
#include "RenderOptions.hpp"

#include <memory>
#include <string>

namespace hollowave::render {

struct RenderInputs {
    std::unique_ptr<InputFile> main;
    std::unique_ptr<StereoReader> sidechain; // empty without a sidechain file
    std::string sidechainNote;               // one line when the sidechain was resampled, else empty
};

// False with a one-line reason when a file is missing or unreadable, or the resampler refuses.
bool openRenderInputs(const RenderOptions& options, RenderInputs& inputs, std::string& error);

} // namespace hollowave::render
