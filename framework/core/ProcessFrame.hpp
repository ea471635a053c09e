// What every host of the plug-in does around one audio block, the same for CLAP, VST3, LV2 and
// the JACK application, so that the plug-in sounds and reports alike in all of them:
//  - one channel slot per audio port of the instance description (inputs and outputs, each in
//    port order), which a host fills bus by bus or channel by channel;
//  - a missing buffer reads as silence: an input without a buffer reads the frame's zero
//    buffer, an output without one writes into its scratch buffer, and a block longer than
//    those buffers then runs in pieces of their length, so nothing is written past them and the
//    plug-in never sees a null channel;
//  - a host that processes without activating gets the plug-in activated on demand and one
//    diagnostics line, "activate() before run()";
//  - after the block, the meters (the output parameters) as the plug-in holds them, and the one
//    rule for when a meter counts as changed: it moved by at least the single-precision epsilon.
//
// Left to the caller: which host buffer belongs to which port (each format's own layout names
// the first port and the channel count of each host bus), whether a missing buffer is a host
// fault worth its own line or an answer other than silence, applying parameter changes, and
// how a changed meter travels to its host (an event, a normalised point, a port write).
//
// Threads: construction and prepare() on the main thread, never during run(). The connect
// calls, run() and the meter calls on the audio thread: they allocate nothing, take no lock,
// make no system call and write no line (failures are counted in the caller's
// AudioThreadDiagnostics, which its owner flushes on the main thread).
#pragma once

#include "DiagnosticsLog.hpp"
#include "ParameterCache.hpp"
#include "PluginInfo.hpp"
#include "PluginInstance.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

namespace DISTRHO {

class ProcessFrame {
public:
    // The zero and scratch length when the host names no maximum block size (LV2 does not).
    static constexpr uint32_t kFallbackFrames = 4096;
    // The condition a lazy activation is counted under, as LV2 hosts' users have long known it.
    static constexpr const char* kNotActivatedCondition = "activate() before run()";

    // Reads the ports and meters from the description and sizes the buffers for the plug-in's
    // block size (or kFallbackFrames while it has none); may throw std::bad_alloc. Both objects
    // must outlive the frame.
    ProcessFrame(PluginInstance& plugin, AudioThreadDiagnostics& diagnostics);

    ProcessFrame(const ProcessFrame&) = delete;
    ProcessFrame& operator=(const ProcessFrame&) = delete;

    // Main thread: sizes the zero and scratch buffers for blocks of up to `maxFrames`
    // (kFallbackFrames for 0). False when that much memory is not to be had; the buffers held
    // so far stay, and longer blocks run in more pieces.
    bool prepare(uint32_t maxFrames) noexcept;
    uint32_t bufferFrames() const noexcept { return uint32_t(fZero.size()); }

    uint32_t inputCount() const noexcept { return fInputCount; }
    uint32_t outputCount() const noexcept { return fOutputCount; }

    // Audio thread. Every slot empty again.
    void disconnectAll() noexcept;
    // Ports firstPort .. firstPort + portCount - 1 take channels[0 ..]: a port past
    // `channelCount`, or every port when `channels` is null, is left without a buffer. Ports
    // past the description's are ignored.
    void connectInputs(uint32_t firstPort, uint32_t portCount, const float* const* channels,
                       uint32_t channelCount) noexcept;
    void connectOutputs(uint32_t firstPort, uint32_t portCount, float* const* channels,
                        uint32_t channelCount) noexcept;
    void connectInput(uint32_t port, const float* channel) noexcept { connectInputs(port, 1, &channel, 1); }
    void connectOutput(uint32_t port, float* channel) noexcept { connectOutputs(port, 1, &channel, 1); }

    bool inputsComplete() const noexcept;
    bool outputsComplete() const noexcept;
    // The host's buffer of an output port, null when it gave none.
    float* output(uint32_t port) const noexcept { return port < fOutputCount ? fOutputs[port] : nullptr; }

    // Audio thread. Activates a plug-in the host left inactive, counting the line; true if it
    // had to. A format whose host may hand over parameter changes before the first block calls
    // this before applying them, as an activation resets the plug-in's state.
    bool activateIfNeeded() noexcept;
    // One block through the plug-in with the slots as connected (activating it first if need
    // be); zero frames run nothing.
    void run(uint32_t frames) noexcept;

    // Audio thread. Hands fn(index, value) every meter, in parameter order, with the value the
    // plug-in holds now.
    template <typename Fn>
    void forEachMeter(Fn&& fn) const
    {
        for (const uint32_t index : fMeters)
            fn(index, fPlugin.getParameterValue(index));
    }

    // Audio thread. Every meter whose value moved from the one `cache` holds at entry
    // firstEntry + index is stored there with its changed flag set, then handed to
    // publish(index, value); unchanged meters cost the host nothing.
    template <typename Fn>
    void publishChangedMeters(ParameterCache& cache, uint32_t firstEntry, Fn&& publish)
    {
        forEachMeter([&](uint32_t index, float value) {
            if (!meterChanged(value, cache.value(firstEntry + index)))
                return;
            cache.setValueChanged(firstEntry + index, value);
            publish(index, value);
        });
    }

    // Differences below single-precision resolution are not worth telling anyone; neither is a
    // value that is not a number.
    static bool meterChanged(float value, float published) noexcept
    {
        return std::fabs(value - published) >= FLT_EPSILON;
    }

private:
    static constexpr uint32_t kInputSlots = DISTRHO_PLUGIN_NUM_INPUTS > 0 ? DISTRHO_PLUGIN_NUM_INPUTS : 1;
    static constexpr uint32_t kOutputSlots = DISTRHO_PLUGIN_NUM_OUTPUTS > 0 ? DISTRHO_PLUGIN_NUM_OUTPUTS : 1;

    PluginInstance& fPlugin;
    AudioThreadDiagnostics& fDiagnostics;
    const uint32_t fInputCount;
    const uint32_t fOutputCount;
    std::vector<uint32_t> fMeters;
    const float* fInputs[kInputSlots] = {};
    float* fOutputs[kOutputSlots] = {};
    // Read by inputs without a buffer, never written: zeros for good.
    std::vector<float> fZero;
    // Written by outputs without a buffer, never read.
    std::vector<float> fScratch;
};

} // namespace DISTRHO
