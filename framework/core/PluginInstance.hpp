// One plug-in object as the framework drives it: created through createPlugin(), described once
// right after construction, then activated, fed audio, reconfigured and destroyed. The format
// wrappers and the tools hold a PluginInstance and never call the product's hooks themselves.
//
// Threads: description getters are safe anywhere (the description never changes); parameter
// reads and writes may come from any thread (the product makes them atomic); run() is the audio
// thread's; activation and rate or size changes must not overlap run(), as both formats promise.
#pragma once

#include "Plugin.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DISTRHO {

struct PortGroupWithId {
    uint32_t groupId;
    PortGroup group;
};

struct PluginDescription {
    std::string name;
    std::string label;
    std::string description;
    std::string maker;
    std::string homePage;
    std::string license;
    uint32_t version = 0;
    int64_t uniqueId = 0;

    std::vector<AudioPort> audioInputs;
    std::vector<AudioPort> audioOutputs;
    std::vector<Parameter> parameters;
    std::vector<PortGroupWithId> portGroups;
    std::vector<std::string> programNames;
};

class PluginInstance {
public:
    // Creates the product's plug-in with createPlugin().
    PluginInstance();
    // Adopts a plug-in made elsewhere (tests); it must not be null.
    explicit PluginInstance(Plugin* plugin);
    ~PluginInstance();

    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    const PluginDescription& description() const noexcept { return fDescription; }
    uint32_t parameterCount() const noexcept { return uint32_t(fDescription.parameters.size()); }
    uint32_t programCount() const noexcept { return uint32_t(fDescription.programNames.size()); }

    float getParameterValue(uint32_t index) const;
    void setParameterValue(uint32_t index, float value);
    void loadProgram(uint32_t index);

    void activate();
    void deactivate();
    bool isActive() const noexcept { return fActive; }

    // Only a rate or size that differs from the one held reaches the plug-in; while active, a
    // rate change arrives as deactivate, sampleRateChanged, activate.
    void setSampleRate(double sampleRate, bool notifyPlugin = true);
    void setBufferSize(uint32_t bufferSize, bool notifyPlugin = true);
    double getSampleRate() const noexcept { return fPlugin->fSampleRate; }
    uint32_t getBufferSize() const noexcept { return fPlugin->fBufferSize; }

    void run(const float** inputs, float** outputs, uint32_t frames);

private:
    void readDescription();

    std::unique_ptr<Plugin> fPlugin;
    PluginDescription fDescription;
    bool fActive = false;
};

} // namespace DISTRHO
