#include "ProcessFrame.hpp"

#include <algorithm>
#include <new>

namespace DISTRHO {

// Port counts are capped at the slot arrays' sizes, which keeps the loops over ports within those
// arrays.
ProcessFrame::ProcessFrame(PluginInstance& plugin, AudioThreadDiagnostics& diagnostics)
    : fPlugin(plugin), fDiagnostics(diagnostics),
      fInputCount(std::min<uint32_t>(uint32_t(plugin.description().audioInputs.size()), kInputSlots)),
      fOutputCount(std::min<uint32_t>(uint32_t(plugin.description().audioOutputs.size()), kOutputSlots))
{
    const std::vector<Parameter>& parameters = plugin.description().parameters;
    for (uint32_t i = 0; i < parameters.size(); ++i)
        if ((parameters[i].hints & kParameterIsOutput) != 0)
            fMeters.push_back(i);
    // The instance reports 0 until a host has set a size, hence the fallback.
    const uint32_t frames = plugin.getBufferSize() > 0 ? plugin.getBufferSize() : kFallbackFrames;
    fZero.assign(frames, 0.0f);
    fScratch.assign(frames, 0.0f);
}

bool ProcessFrame::prepare(uint32_t maxFrames) noexcept
{
    const uint32_t frames = maxFrames > 0 ? maxFrames : kFallbackFrames;
    // An unchanged size keeps the present buffers and allocates nothing.
    if (frames == fZero.size())
        return true;
    try {
        // Both new buffers exist before either is swapped in, so a failed allocation leaves the
        // old pair in place with matching lengths.
        std::vector<float> zero(frames, 0.0f);
        std::vector<float> scratch(frames, 0.0f);
        fZero.swap(zero);
        fScratch.swap(scratch);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ProcessFrame::disconnectAll() noexcept
{
    // A slot left null afterwards marks a channel the host did not supply.
    std::fill(fInputs, fInputs + kInputSlots, nullptr);
    std::fill(fOutputs, fOutputs + kOutputSlots, nullptr);
}

namespace {

template <typename Sample>
void connectChannels(Sample** slots, uint32_t slotCount, uint32_t firstPort, uint32_t portCount,
                     Sample* const* channels, uint32_t channelCount) noexcept
{
    // Ports beyond the supplied channels are set to null: two ports from port 2 with one channel
    // fill slot 2 and clear slot 3. Testing firstPort first keeps the subtraction from wrapping
    // below zero.
    for (uint32_t c = 0; c < portCount && firstPort < slotCount && c < slotCount - firstPort; ++c)
        slots[firstPort + c] = channels != nullptr && c < channelCount ? channels[c] : nullptr;
}

template <typename Sample>
bool allConnected(Sample* const* slots, uint32_t count) noexcept
{
    return std::find(slots, slots + count, nullptr) == slots + count;
}

} // namespace

void ProcessFrame::connectInputs(uint32_t firstPort, uint32_t portCount, const float* const* channels,
                                 uint32_t channelCount) noexcept
{
    connectChannels(fInputs, fInputCount, firstPort, portCount, channels, channelCount);
}

void ProcessFrame::connectOutputs(uint32_t firstPort, uint32_t portCount, float* const* channels,
                                  uint32_t channelCount) noexcept
{
    connectChannels(fOutputs, fOutputCount, firstPort, portCount, channels, channelCount);
}

bool ProcessFrame::inputsComplete() const noexcept
{
    return allConnected(fInputs, fInputCount);
}

bool ProcessFrame::outputsComplete() const noexcept
{
    return allConnected(fOutputs, fOutputCount);
}

bool ProcessFrame::activateIfNeeded() noexcept
{
    if (fPlugin.isActive())
        return false;
    // Noted only when processing starts on an inactive plug-in; the true result tells the caller
    // that activation happened here.
    fDiagnostics.noteFailedCheck(kNotActivatedCondition);
    fPlugin.activate();
    return true;
}

void ProcessFrame::run(uint32_t frames) noexcept
{
    if (frames == 0)
        return;
    activateIfNeeded();
    if (inputsComplete() && outputsComplete()) {
        fPlugin.run(fInputs, fOutputs, frames);
        return;
    }
    // The host's buffers move on with each piece; the stand-ins start over.
    const uint32_t piece = bufferFrames();
    // Offset pointers go into local arrays, so the connected slots keep pointing at the start of
    // the host's buffers.
    const float* inputs[kInputSlots];
    float* outputs[kOutputSlots];
    for (uint32_t done = 0; done < frames;) {
        // With pieces of 512, a block of 1200 frames runs as 512, 512 and 176.
        const uint32_t count = std::min(piece, frames - done);
        // All missing inputs can share one silent buffer because the plug-in receives inputs as
        // const.
        for (uint32_t p = 0; p < fInputCount; ++p)
            inputs[p] = fInputs[p] != nullptr ? fInputs[p] + done : fZero.data();
        // Missing outputs share one scratch buffer and overwrite each other there, which does no
        // harm as its content is not read back here.
        for (uint32_t p = 0; p < fOutputCount; ++p)
            outputs[p] = fOutputs[p] != nullptr ? fOutputs[p] + done : fScratch.data();
        fPlugin.run(inputs, outputs, count);
        done += count;
    }
}

} // namespace DISTRHO
