/*
 * Connects the framework's plug-in calls to the ducking engine through one array of atomic floats.
 * Control values reach the store by way of setParameterValue, called directly or from loadProgram,
 * and are clamped on entry. Before each block run() copies them into the engine, and after it
 * writes the four meters into the slots behind the controls. A control changed while a block is
 * being processed therefore takes effect with the next one.
 */
#include "MorvanePlugin.hpp"

#include "PluginInfo.hpp"

#include <cmath>

namespace DISTRHO {

static_assert(std::atomic<float>::is_always_lock_free, "the parameter store must be lock-free");

MorvanePlugin::MorvanePlugin() : Plugin(kParameterCount, kProgramCount, 0)
{
    // Meter slots are filled as well, so a read before the first block gives -90 dB for the peaks
    // and 0 dB for the reduction.
    for (uint32_t i = 0; i < kParameterCount; ++i)
        fParameterStore[i].store(kParameterTable[i].defaultValue);
}

const char* MorvanePlugin::getName() const { return DISTRHO_PLUGIN_NAME; }
const char* MorvanePlugin::getLabel() const { return "MorvaneHollowave"; }

const char* MorvanePlugin::getDescription() const
{
    return "Morvane Hollowave: frequency-selective sidechain ducking, stereo-linked detection and "
           "difference monitoring. 0.1.0 beta.";
}

const char* MorvanePlugin::getMaker() const { return DISTRHO_PLUGIN_BRAND; }
const char* MorvanePlugin::getHomePage() const { return ""; }

const char* MorvanePlugin::getLicense() const
{
    return "Copyright Morvane; all rights reserved, licensed for use in music production.";
}

uint32_t MorvanePlugin::getVersion() const { return kPluginVersion; }
int64_t MorvanePlugin::getUniqueId() const { return int64_t(kPluginUniqueId); }

void MorvanePlugin::initAudioPort(bool input, uint32_t index, AudioPort& port)
{
    Plugin::initAudioPort(input, index, port);
    // The base call comes first so that the fields set here have the last word. Inputs 0 and 1 and
    // the outputs share the stereo group; inputs from 2 up are the sidechain and stay ungrouped.
    if (input && index >= 2) {
        port.hints = kAudioPortIsSidechain;
        port.groupId = kPortGroupNone;
        port.name = index == 2 ? "Sidechain L" : "Sidechain R";
    } else {
        port.groupId = kPortGroupStereo;
    }
}

void MorvanePlugin::initParameter(uint32_t index, Parameter& parameter)
{
    const ParameterInfo& info = kParameterTable[index];
    parameter.name = info.name;
    parameter.symbol = info.symbol;
    parameter.unit = info.unit;
    parameter.ranges.min = info.minimum;
    parameter.ranges.max = info.maximum;
    parameter.ranges.def = info.defaultValue;

    // Bypass must be tested before the other switches: isSwitchParameter is true for it too, and
    // would mark it as an integer.
    if (isMeterParameter(index))
        parameter.hints = kParameterIsOutput;
    else if (index == kBypass)
        parameter.hints = kParameterIsAutomatable | kParameterIsBoolean;
    else if (isSwitchParameter(index))
        parameter.hints = kParameterIsAutomatable | kParameterIsInteger;
    else
        parameter.hints = kParameterIsAutomatable;

    if (index == kBypass)
        parameter.designation = kParameterDesignationBypass;
}

void MorvanePlugin::initProgramName(uint32_t index, std::string& programName)
{
    programName = kProgramNames[index];
}

float MorvanePlugin::getParameterValue(uint32_t index) const
{
    if (index >= kParameterCount)
        return 0.0f;
    return fParameterStore[index].load();
}

void MorvanePlugin::setParameterValue(uint32_t index, float value)
{
    // Besides indices past the table, this refuses the meter slots 19 to 22, which run() fills.
    if (index >= kInputParameterCount)
        return;
    // A NaN would pass both range comparisons in clampParameter and end up in the store.
    if (!std::isfinite(value))
        return;
    fParameterStore[index].exchange(clampParameter(index, value));
}

void MorvanePlugin::loadProgram(uint32_t index)
{
    if (index >= kProgramCount)
        return;
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        setParameterValue(i, kFactoryPrograms[index][i]);
}

// One atomic load per control; a non-finite value keeps the previous control.
void MorvanePlugin::takeControlSnapshot() noexcept
{
    for (uint32_t i = 0; i < kInputParameterCount; ++i) {
        const float value = fParameterStore[i].load();
        if (std::isfinite(value))
            fEngine.controls[i] = clampParameter(i, value);
    }
}

void MorvanePlugin::activate()
{
    // Copied before the reset, so the engine restarts with the stored controls already in place.
    takeControlSnapshot();
    fEngine.reset(getSampleRate());
}

void MorvanePlugin::sampleRateChanged(double newSampleRate)
{
    fEngine.reset(newSampleRate);
}

void MorvanePlugin::run(const float** inputs, float** outputs, uint32_t frames)
{
    takeControlSnapshot();
    fEngine.process(inputs, outputs, frames);
    // Meters are published once the block is done, for getParameterValue to read from the same
    // store.
    fParameterStore[kInPeak].exchange(fEngine.meterInPeak);
    fParameterStore[kOutPeak].exchange(fEngine.meterOutPeak);
    fParameterStore[kKeyPeak].exchange(fEngine.meterKeyPeak);
    fParameterStore[kReduction].exchange(fEngine.meterReduction);
}

Plugin* createPlugin()
{
    return new MorvanePlugin();
}

} // namespace DISTRHO
