// The plug-in base class. A product derives from Plugin, overrides the hooks below and provides
// createPlugin(). The framework (PluginInstance, the format wrappers) is the only caller of the
// hooks; a product never calls them on itself except where it chooses to.
#pragma once

#include "PluginRecords.hpp"

#include <cstdint>
#include <string>

namespace DISTRHO {

class PluginInstance;

class Plugin {
public:
    Plugin(uint32_t parameterCount, uint32_t programCount, uint32_t stateCount);
    virtual ~Plugin();

    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The rate and maximum block size the host set for this instance; 0 until a host sets them.
    double getSampleRate() const noexcept { return fSampleRate; }
    uint32_t getBufferSize() const noexcept { return fBufferSize; }

    uint32_t getParameterCount() const noexcept { return fParameterCount; }
    uint32_t getProgramCount() const noexcept { return fProgramCount; }
    uint32_t getStateCount() const noexcept { return fStateCount; }

protected:
    // Hooks, in the order of their slots.
    virtual const char* getName() const;
    virtual const char* getLabel() const = 0;
    virtual const char* getDescription() const;
    virtual const char* getMaker() const = 0;
    virtual const char* getHomePage() const;
    virtual const char* getLicense() const = 0;
    virtual uint32_t getVersion() const = 0;
    virtual int64_t getUniqueId() const = 0;

    virtual void initAudioPort(bool input, uint32_t index, AudioPort& port);
    virtual void initParameter(uint32_t index, Parameter& parameter) = 0;
    virtual void initPortGroup(uint32_t groupId, PortGroup& group);
    virtual void initProgramName(uint32_t index, std::string& programName);

    virtual float getParameterValue(uint32_t index) const = 0;
    virtual void setParameterValue(uint32_t index, float value) = 0;
    virtual void loadProgram(uint32_t index);

    virtual void activate();
    virtual void deactivate();
    virtual void run(const float** inputs, float** outputs, uint32_t frames) = 0;

    virtual void bufferSizeChanged(uint32_t newBufferSize);
    virtual void sampleRateChanged(double newSampleRate);

private:
    friend class PluginInstance;

    const uint32_t fParameterCount;
    const uint32_t fProgramCount;
    const uint32_t fStateCount;
    double fSampleRate;
    uint32_t fBufferSize;
};

// Provided by the product: one new plug-in object, owned by the caller.
Plugin* createPlugin();

// Wrappers set the host's audio setup before they create an instance; the plug-in constructor
// picks it up, so getSampleRate() is right from the first hook on. Per thread, since hosts may
// create instances on several threads at once.
void setNextInstanceAudioSetup(uint32_t bufferSize, double sampleRate) noexcept;

} // namespace DISTRHO
