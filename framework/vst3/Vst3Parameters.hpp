// The host's view of one plug-in instance, shared by the processor and the controller: the
// buses built from the audio ports, and the exported parameters (three of the module's own,
// then the plug-in's in index order) with their cache of current values and report marks. The
// module's own three are mapped here; the plug-in's go to the shared parameter mapping.
//
// Threads: the cache entries and report marks are single atomics, read and written from the
// audio and main threads without a lock and without ordering between entries.
#pragma once

#include "Vst3Abi.hpp"

#include "ParameterCache.hpp"
#include "PluginInstance.hpp"

#include <string>
#include <vector>
#include <vector>

namespace DISTRHO::vst3 {

constexpr ParamID kParameterBufferSize = 0;
constexpr ParamID kParameterSampleRate = 1;
constexpr ParamID kParameterProgram = 2;
constexpr ParamID kFirstPluginParameter = 3;

constexpr uint32_t kMaxPorts = 8;

struct Bus {
    std::string name;
    int32_t busType;
    uint32_t firstPort;
    uint32_t channelCount;
};

// Main ports make the main bus, sidechain ports one auxiliary bus after it.
struct BusLayout {
    std::vector<Bus> inputs;
    std::vector<Bus> outputs;

    static BusLayout fromDescription(const PluginDescription& description);
    const std::vector<Bus>& direction(int32_t dir) const { return dir == kInput ? inputs : outputs; }
};

class ParameterState {
public:
    explicit ParameterState(const PluginInstance& plugin);

    uint32_t count() const noexcept { return fCount; }
    uint32_t pluginParameterCount() const noexcept { return fCount - kFirstPluginParameter; }
    const Parameter& parameter(uint32_t index) const { return fDescription.parameters[index]; }
    bool isOutput(uint32_t index) const noexcept;

    ParameterCache& cache() noexcept { return fCache; }
    float cached(ParamID id) const noexcept { return fCache.value(id); }

    void fillInfo(ParamID id, ParameterInfo& info) const;

    // Normalised to plain with the boolean and integer snapping; plain to normalised clamped to
    // 0..1. Both expect an identifier below count().
    double toPlain(ParamID id, double normalized) const noexcept;
    double toNormalized(ParamID id, double plain) const noexcept;

    // Applies a normalised host value to plug-in parameter `index` in the cache, unless it is
    // the value the cache already holds; true when it changed, with the new plain value. A value
    // that is not a number changes nothing.
    bool applyNormalized(uint32_t index, double normalized, float& plain) noexcept;

    // The text for a normalised value in 0..1 (false outside it), and the normalised value a
    // text stands for (false for a program name that matches none).
    bool valueText(ParamID id, double normalized, char* text, size_t size) const noexcept;
    bool parseText(ParamID id, const std::string& text, double& normalized) const noexcept;

private:
    const PluginDescription& fDescription;
    const uint32_t fCount;
    ParameterCache fCache;
};

} // namespace DISTRHO::vst3
