// A stereo input brought to another sample rate as it is read, so a sidechain recorded at
// 44.1 kHz can key a main input at 48 kHz. The resampler is libsoxr at its very-high-quality
// setting: Debian keeps it, it is what SoX and FFmpeg resample with, its passband is flat to
// 95 % of the lower Nyquist frequency with more than 170 dB of rejection, and its output is
// aligned in time with its input, so a key event stays where it was.
//
// Left to the caller: deciding that the rates differ, and telling the user it resamples.
#pragma once

#include "AudioFiles.hpp"

#include <memory>
#include <string>
#include <vector>

struct soxr;

namespace hollowave::render {

class ResampledInput final : public StereoReader {
public:
    // Null and a one-line reason when no resampler can be made for the two rates.
    static std::unique_ptr<ResampledInput> create(std::unique_ptr<StereoReader> source, double fromRate,
                                                  double toRate, std::string& error);
    ~ResampledInput() override;

    bool readStereo(float* left, float* right, uint32_t count) override;

private:
    ResampledInput() = default;

    std::unique_ptr<StereoReader> fSource;
    soxr* fResampler = nullptr;
    // Source frames read but not yet taken by the resampler, interleaved.
    std::vector<float> fPending;
    size_t fPendingOffset = 0;
    size_t fPendingFrames = 0;
    std::vector<float> fSourceLeft, fSourceRight, fOutput;
};

} // namespace hollowave::render
