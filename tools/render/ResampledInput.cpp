/*
 * Converts a stereo source to another sample rate on demand, using libsoxr. readStereo pulls fixed
 * chunks from the source, interleaves them into fPending, and lets the resampler consume them at
 * its own pace; what it leaves over waits there for the next call. The filter state carries on
 * between calls too, so reads must follow one another in order.
 */
#include "ResampledInput.hpp"

#include <soxr.h>

namespace hollowave::render {

namespace {

// Source frames read from the file at a time.
constexpr uint32_t kSourceChunk = 4096;

} // namespace

std::unique_ptr<ResampledInput> ResampledInput::create(std::unique_ptr<StereoReader> source, double fromRate,
                                                       double toRate, std::string& error)
{
    std::unique_ptr<ResampledInput> input(new ResampledInput());
    // Both sides are interleaved 32-bit floats, which is why the buffers hold two values per
    // frame.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    soxr_error_t failure = nullptr;
    input->fResampler = soxr_create(fromRate, toRate, 2, &failure, &io, &quality, nullptr);
    if (input->fResampler == nullptr || failure != nullptr) {
        error = std::string("cannot resample from ") + std::to_string(int(fromRate)) + " to " +
                std::to_string(int(toRate)) + " Hz: " + (failure != nullptr ? failure : "no resampler");
        return nullptr;
    }
    input->fSource = std::move(source);
    input->fPending.resize(2 * size_t(kSourceChunk));
    input->fSourceLeft.resize(kSourceChunk);
    input->fSourceRight.resize(kSourceChunk);
    return input;
}

ResampledInput::~ResampledInput()
{
    // The pointer is null when soxr_create failed and create dropped the half-built object.
    if (fResampler != nullptr)
        soxr_delete(fResampler);
}

// The source is endless (silence past its end), so the resampler is fed until it has given
// `count` frames, and never needs to be told the input ended.
bool ResampledInput::readStereo(float* left, float* right, uint32_t count)
{
    if (fOutput.size() < 2 * size_t(count))
        fOutput.resize(2 * size_t(count));
    size_t produced = 0;
    while (produced < count) {
        // Refilled only once the last chunk is used up; doing it sooner would overwrite frames not
        // yet resampled.
        if (fPendingFrames == 0) {
            if (!fSource->readStereo(fSourceLeft.data(), fSourceRight.data(), kSourceChunk))
                return false;
            for (uint32_t i = 0; i < kSourceChunk; ++i) {
                fPending[2 * i] = fSourceLeft[i];
                fPending[2 * i + 1] = fSourceRight[i];
            }
            fPendingOffset = 0;
            fPendingFrames = kSourceChunk;
        }
        size_t taken = 0;
        size_t given = 0;
        // One call may take input and give nothing while the filter fills, or stop with input left
        // over, so both counts are tracked.
        if (soxr_process(fResampler, fPending.data() + 2 * fPendingOffset, fPendingFrames, &taken,
                         fOutput.data() + 2 * produced, count - produced, &given) != nullptr)
            return false;
        // Without progress on either side the loop would run forever, so this counts as a failure.
        if (taken == 0 && given == 0)
            return false;
        fPendingOffset += taken;
        fPendingFrames -= taken;
        produced += given;
    }
    for (uint32_t i = 0; i < count; ++i) {
        left[i] = fOutput[2 * size_t(i)];
        right[i] = fOutput[2 * size_t(i) + 1];
    }
    return true;
}

} // namespace hollowave::render
