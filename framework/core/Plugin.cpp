/*
 * Supplies the base part of a plug-in: fixed counts, the initial audio setup and default hooks.
 * The setup travels through thread-local variables, so setNextInstanceAudioSetup must run before
 * the constructor and on the same thread. The default hooks give generic texts and port names or
 * do nothing.
 */
#include "Plugin.hpp"

#include "PluginInfo.hpp"

namespace DISTRHO {

namespace {
// Construction reads these without resetting them, so a later instance on the same thread starts
// with the same setup unless it is set again.
thread_local uint32_t tNextBufferSize = 0;
thread_local double tNextSampleRate = 0.0;
} // namespace

void setNextInstanceAudioSetup(uint32_t bufferSize, double sampleRate) noexcept
{
    tNextBufferSize = bufferSize;
    tNextSampleRate = sampleRate;
}

// On false the group is left untouched, which tells readDescription to ask the plug-in's
// initPortGroup instead.
bool fillPredefinedPortGroup(uint32_t groupId, PortGroup& group)
{
    switch (groupId) {
    case kPortGroupMono:
        group.name = "Mono";
        group.symbol = "dpf_mono";
        return true;
    case kPortGroupStereo:
        group.name = "Stereo";
        group.symbol = "dpf_stereo";
        return true;
    default:
        return false;
    }
}

Plugin::Plugin(uint32_t parameterCount, uint32_t programCount, uint32_t stateCount)
    : fParameterCount(parameterCount),
      fProgramCount(programCount),
      fStateCount(stateCount),
      fSampleRate(tNextSampleRate),
      fBufferSize(tNextBufferSize)
{
}

Plugin::~Plugin() = default;

const char* Plugin::getName() const { return DISTRHO_PLUGIN_NAME; }
const char* Plugin::getDescription() const { return ""; }
const char* Plugin::getHomePage() const { return DISTRHO_PLUGIN_URI; }

void Plugin::initAudioPort(bool input, uint32_t index, AudioPort& port)
{
    // Indices start at 0 but names at 1: input 0 becomes "Audio Input 1" with the symbol
    // "audio_in_1".
    const std::string number = std::to_string(index + 1);
    port.hints = 0;
    port.groupId = kPortGroupNone;
    if (input) {
        port.name = "Audio Input " + number;
        port.symbol = "audio_in_" + number;
    } else {
        port.name = "Audio Output " + number;
        port.symbol = "audio_out_" + number;
    }
}

// The predefined groups are filled by the framework before any plug-in is asked.
void Plugin::initPortGroup(uint32_t, PortGroup&) {}
// Without an override, the program keeps the empty name readDescription gave it.
void Plugin::initProgramName(uint32_t, std::string&) {}
void Plugin::loadProgram(uint32_t) {}
void Plugin::activate() {}
void Plugin::deactivate() {}
void Plugin::bufferSizeChanged(uint32_t) {}
void Plugin::sampleRateChanged(double) {}

} // namespace DISTRHO
