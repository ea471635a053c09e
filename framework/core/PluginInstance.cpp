/*
 * Owns one plug-in object and stands between it and its callers. Construction reads the whole
 * description through the hooks, and later calls are forwarded. The fActive flag filters repeated
 * activation and decides whether a rate or size change must be wrapped in a deactivate and
 * activate pair.
 */
#include "PluginInstance.hpp"

#include "PluginInfo.hpp"

#include <algorithm>

namespace DISTRHO {

PluginInstance::PluginInstance() : PluginInstance(createPlugin()) {}

// Ownership is taken before the description is read, so the plug-in is freed even if a hook throws
// during that reading.
PluginInstance::PluginInstance(Plugin* plugin) : fPlugin(plugin)
{
    readDescription();
}

PluginInstance::~PluginInstance()
{
    // Runs while fPlugin is still alive, since members are destroyed only after this body.
    if (fActive)
        fPlugin->deactivate();
}

// Identity first (constants), then audio inputs, audio outputs, parameters, the port groups
// that ports or parameters name, and program names: the order hosts' descriptions rely on.
void PluginInstance::readDescription()
{
    Plugin& p = *fPlugin;
    PluginDescription& d = fDescription;
    d.name = p.getName();
    d.label = p.getLabel();
    d.description = p.getDescription();
    d.maker = p.getMaker();
    d.homePage = p.getHomePage();
    d.license = p.getLicense();
    d.version = p.getVersion();
    d.uniqueId = p.getUniqueId();

    // Records are created with their defaults before the hook sees them, so a field the plug-in
    // leaves alone keeps its default, such as belonging to no group.
    d.audioInputs.resize(DISTRHO_PLUGIN_NUM_INPUTS);
    for (uint32_t i = 0; i < DISTRHO_PLUGIN_NUM_INPUTS; ++i)
        p.initAudioPort(true, i, d.audioInputs[i]);
    d.audioOutputs.resize(DISTRHO_PLUGIN_NUM_OUTPUTS);
    for (uint32_t i = 0; i < DISTRHO_PLUGIN_NUM_OUTPUTS; ++i)
        p.initAudioPort(false, i, d.audioOutputs[i]);

    d.parameters.resize(p.fParameterCount);
    for (uint32_t i = 0; i < p.fParameterCount; ++i)
        p.initParameter(i, d.parameters[i]);

    std::vector<uint32_t> groupIds;
    // Keeps each identifier once, in order of first appearance: two stereo inputs followed by a
    // parameter in group 5 give stereo, then 5. The linear search suits such short lists.
    auto noteGroup = [&groupIds](uint32_t id) {
        if (id != kPortGroupNone && std::find(groupIds.begin(), groupIds.end(), id) == groupIds.end())
            groupIds.push_back(id);
    };
    for (const AudioPort& port : d.audioInputs)
        noteGroup(port.groupId);
    for (const AudioPort& port : d.audioOutputs)
        noteGroup(port.groupId);
    for (const Parameter& parameter : d.parameters)
        noteGroup(parameter.groupId);
    for (uint32_t id : groupIds) {
        PortGroupWithId entry{id, {}};
        if (!fillPredefinedPortGroup(id, entry.group))
            p.initPortGroup(id, entry.group);
        d.portGroups.push_back(std::move(entry));
    }

    d.programNames.resize(p.fProgramCount);
    for (uint32_t i = 0; i < p.fProgramCount; ++i)
        p.initProgramName(i, d.programNames[i]);
}

// Indices are forwarded without a range check; callers keep them below the described counts.
float PluginInstance::getParameterValue(uint32_t index) const { return fPlugin->getParameterValue(index); }
void PluginInstance::setParameterValue(uint32_t index, float value) { fPlugin->setParameterValue(index, value); }
void PluginInstance::loadProgram(uint32_t index) { fPlugin->loadProgram(index); }

void PluginInstance::activate()
{
    // A repeated call ends here, so the plug-in does not see two activations without a
    // deactivation between them.
    if (fActive)
        return;
    fActive = true;
    fPlugin->activate();
}

void PluginInstance::deactivate()
{
    if (!fActive)
        return;
    fActive = false;
    fPlugin->deactivate();
}

void PluginInstance::setSampleRate(double sampleRate, bool notifyPlugin)
{
    if (fPlugin->fSampleRate == sampleRate)
        return;
    // Stored before any hook runs, so getSampleRate() already returns the new rate inside
    // deactivate, sampleRateChanged and activate.
    fPlugin->fSampleRate = sampleRate;
    // A silent change still counts as the held rate: a later call with the same rate returns early
    // and does not notify the plug-in either.
    if (!notifyPlugin)
        return;
    // The hooks are called directly, so fActive stays true throughout the restart.
    if (fActive) {
        fPlugin->deactivate();
        fPlugin->sampleRateChanged(sampleRate);
        fPlugin->activate();
    } else {
        fPlugin->sampleRateChanged(sampleRate);
    }
}

void PluginInstance::setBufferSize(uint32_t bufferSize, bool notifyPlugin)
{
    if (fPlugin->fBufferSize == bufferSize)
        return;
    fPlugin->fBufferSize = bufferSize;
    if (!notifyPlugin)
        return;
    // The same restart as for a rate change, letting the plug-in resize its buffers while it is
    // inactive.
    if (fActive) {
        fPlugin->deactivate();
        fPlugin->bufferSizeChanged(bufferSize);
        fPlugin->activate();
    } else {
        fPlugin->bufferSizeChanged(bufferSize);
    }
}

void PluginInstance::run(const float** inputs, float** outputs, uint32_t frames)
{
    // Neither activation nor null channels are checked at this level; ProcessFrame::run deals with
    // both before calling.
    fPlugin->run(inputs, outputs, frames);
}

} // namespace DISTRHO
