#include "Lv2PortLayout.hpp"

namespace DISTRHO {

Lv2PortLayout::Lv2PortLayout(const PluginDescription& description)
    : fAudioInputs(uint32_t(description.audioInputs.size())),
      fAudioOutputs(uint32_t(description.audioOutputs.size()))
{
    for (uint32_t i = 0; i < fAudioInputs; ++i)
        fPorts.push_back({Lv2PortKind::kAudioInput, i});
    for (uint32_t i = 0; i < fAudioOutputs; ++i)
        fPorts.push_back({Lv2PortKind::kAudioOutput, i});
    for (uint32_t i = 0; i < description.parameters.size(); ++i) {
        const bool output = (description.parameters[i].hints & kParameterIsOutput) != 0;
        fPorts.push_back({output ? Lv2PortKind::kControlOutput : Lv2PortKind::kControlInput, i});
    }
}

} // namespace DISTRHO
