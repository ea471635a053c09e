/*
 * Opens the main file first, because its sample rate decides whether the sidechain is used
 * directly or wrapped in a resampler. Either way the caller reads the sidechain through the same
 * StereoReader interface, at the main's rate. On failure, whatever was already opened stays in
 * inputs.
 */
#include "RenderInputs.hpp"

#include "ResampledInput.hpp"

namespace hollowave::render {

bool openRenderInputs(const RenderOptions& options, RenderInputs& inputs, std::string& error)
{
    inputs.main = InputFile::open(options.mainPath, error);
    if (!inputs.main)
        return false;
    if (options.sidechainPath.empty())
        return true;
    std::unique_ptr<InputFile> key = InputFile::open(options.sidechainPath, error);
    if (!key)
        return false;
    // The rate is copied out now because key is given away below, either to inputs or to the
    // resampler, which then owns the file.
    const double keyRate = key->sampleRate();
    const double mainRate = inputs.main->sampleRate();
    if (keyRate == mainRate) {
        inputs.sidechain = std::move(key);
        return true;
    }
    inputs.sidechain = ResampledInput::create(std::move(key), keyRate, mainRate, error);
    if (!inputs.sidechain)
        return false;
    inputs.sidechainNote = "the sidechain runs at " + std::to_string(int(keyRate)) + " Hz: resampled to the main input's " +
                           std::to_string(int(mainRate)) + " Hz (libsoxr, very high quality)";
    return true;
}

} // namespace hollowave::render
