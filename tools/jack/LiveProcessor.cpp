#include "LiveProcessor.hpp"

#include <chrono>
#include <cstring>
#include <thread>

namespace hollowave::live {

LiveProcessor::LiveProcessor(DISTRHO::PluginInstance& instance, AudioBlockRing& ring)
    : fInstance(instance), fRing(ring), fFrame(instance, fDiagnostics)
{
}

void LiveProcessor::startSession(double sampleRate, uint32_t blockFrames)
{
    // What played on the last server has no bearing on this one: a fresh start, as a host's
    // activation gives.
    pauseProcessing();
    if (fInstance.isActive())
        fInstance.deactivate();
    fInstance.setSampleRate(sampleRate);
    fInstance.setBufferSize(blockFrames);
    fFrame.prepare(blockFrames);
    fInstance.activate();
    fProcessedOnce.store(false);
    fProcessingAllowed.store(true);
}

void LiveProcessor::reconfigure(double sampleRate, uint32_t blockFrames)
{
    if (sampleRate == fInstance.getSampleRate() && blockFrames == fInstance.getBufferSize())
        return;
    pauseProcessing();
    fInstance.setSampleRate(sampleRate);
    fInstance.setBufferSize(blockFrames);
    fFrame.prepare(blockFrames);
    fProcessingAllowed.store(true);
}

void LiveProcessor::pauseProcessing() noexcept
{
    fProcessingAllowed.store(false);
    // A cycle under way sees the flag at its next start at the latest; only this thread waits.
    while (fInsideProcess.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void LiveProcessor::process(const float* const inputs[4], float* const outputs[2], uint32_t frames,
                            uint32_t frameTime) noexcept
{
    // Sequentially consistent on both sides: either this cycle sees the pause, or the pausing
    // thread sees this cycle and waits for its end.
    fInsideProcess.store(true);
    if (!fProcessingAllowed.load()) {
        for (uint32_t i = 0; i < 2; ++i)
            std::memset(outputs[i], 0, frames * sizeof(float));
        fInsideProcess.store(false);
        return;
    }
    if (!fProcessedOnce.load(std::memory_order_relaxed)) {
        fFirstFrame.store(frameTime);
        fProcessedOnce.store(true);
    }
    fFrame.connectInputs(0, 4, inputs, 4);
    fFrame.connectOutputs(0, 2, outputs, 2);
    fFrame.run(frames);

    float meters[4] = {};
    uint32_t meter = 0;
    fFrame.forEachMeter([&](uint32_t, float value) {
        if (meter < 4)
            meters[meter++] = value;
    });
    fRing.push(inputs, frames, meters, fInstance.getSampleRate());
    fInsideProcess.store(false);
}

} // namespace hollowave::live
