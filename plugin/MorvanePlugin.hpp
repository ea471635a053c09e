// The product's plug-in: identity and ports, the 23-slot parameter store, the factory programs
// and the processing frame around the ducking engine.
//
// Threads: setParameterValue and getParameterValue may run on any thread at once (one atomic
// operation per slot, no lock); activate, sampleRateChanged and loadProgram run on the main
// thread, run() on the audio thread, and the framework keeps activation and run() apart.
#pragma once

#include "MorvaneControls.hpp"
#include "MorvaneParameters.hpp"
#include "Plugin.hpp"
#include "engine/DuckingEngine.hpp"

#include <atomic>

namespace DISTRHO {

class MorvanePlugin : public Plugin {
public:
    MorvanePlugin();

protected:
    const char* getName() const override;
    const char* getLabel() const override;
    const char* getDescription() const override;
    const char* getMaker() const override;
    const char* getHomePage() const override;
    const char* getLicense() const override;
    uint32_t getVersion() const override;
    int64_t getUniqueId() const override;

    void initAudioPort(bool input, uint32_t index, AudioPort& port) override;
    void initParameter(uint32_t index, Parameter& parameter) override;
    void initProgramName(uint32_t index, std::string& programName) override;

    float getParameterValue(uint32_t index) const override;
    void setParameterValue(uint32_t index, float value) override;
    void loadProgram(uint32_t index) override;

    void activate() override;
    void run(const float** inputs, float** outputs, uint32_t frames) override;
    void sampleRateChanged(double newSampleRate) override;

private:
    void takeControlSnapshot() noexcept;

    hollowave::DuckingEngine fEngine;
    std::atomic<float> fParameterStore[kParameterCount];
};

} // namespace DISTRHO
