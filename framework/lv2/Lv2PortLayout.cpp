#include "Lv2PortLayout.hpp"

namespace DISTRHO {

// The description holds exactly the configured audio ports, so its control ports start at
// kLv2FirstControlPort.
Lv2PortLayout::Lv2PortLayout(const PluginDescription& description)
{
    for (uint32_t i = 0; i < description.audioInputs.size(); ++i)
        fPorts.push_back({Lv2PortKind::kAudioInput, i});
    for (uint32_t i = 0; i < description.audioOutputs.size(); ++i)
        fPorts.push_back({Lv2PortKind::kAudioOutput, i});
    for (uint32_t i = 0; i < description.parameters.size(); ++i) {
        const bool output = (description.parameters[i].hints & kParameterIsOutput) != 0;
        fPorts.push_back({output ? Lv2PortKind::kControlOutput : Lv2PortKind::kControlInput, i});
    }
}

} // namespace DISTRHO
