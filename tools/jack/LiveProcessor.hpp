// The audio side of hollowave-jack without JACK: one cycle's buffers through the process frame
// (as every module runs the plug-in), the inputs and meters into the block ring, and the pause
// that lets another thread reconfigure the plug-in between cycles without the cycle waiting.
//
// Threads: process() on the audio thread: it allocates nothing, takes no lock, makes no system
// call and waits for nothing. startSession() while no cycle runs (before the server starts the
// client); reconfigure() from any other thread, at any time.
#pragma once

#include "AudioBlockRing.hpp"
#include "DiagnosticsLog.hpp"
#include "PluginInstance.hpp"
#include "ProcessFrame.hpp"

#include <atomic>
#include <cstdint>

namespace hollowave::live {

class LiveProcessor {
public:
    LiveProcessor(DISTRHO::PluginInstance& instance, AudioBlockRing& ring);

    // A new session with a server: the plug-in activated afresh at its rate and block size.
    void startSession(double sampleRate, uint32_t blockFrames);
    // A rate or block size the server changed to; a no-op when nothing changed.
    void reconfigure(double sampleRate, uint32_t blockFrames);

    // One cycle; `frameTime` is the server's frame time of its first frame.
    void process(const float* const inputs[4], float* const outputs[2], uint32_t frames, uint32_t frameTime) noexcept;

    // The frame time of the first cycle of the session, or -1 before it.
    int64_t firstProcessedFrame() const noexcept
    {
        return fProcessedOnce.load() ? int64_t(fFirstFrame.load()) : -1;
    }
    double sampleRate() const noexcept { return fInstance.getSampleRate(); }
    uint32_t blockFrames() const noexcept { return fInstance.getBufferSize(); }
    void flushDiagnostics() { fDiagnostics.flush(); }

private:
    void pauseProcessing() noexcept;

    DISTRHO::PluginInstance& fInstance;
    AudioBlockRing& fRing;
    DISTRHO::AudioThreadDiagnostics fDiagnostics;
    DISTRHO::ProcessFrame fFrame;
    std::atomic<bool> fProcessingAllowed{false};
    std::atomic<bool> fInsideProcess{false};
    std::atomic<bool> fProcessedOnce{false};
    std::atomic<uint32_t> fFirstFrame{0};
};

} // namespace hollowave::live
