// How the framework's description becomes LV2 ports, numbered the one way both the Turtle
// generator and the wrapper use: audio inputs, then audio outputs, then one control port per
// parameter in parameter order (inputs as input control ports, output parameters as output
// control ports). Built once from the instance description; the run call only reads it.
//
// Left to the caller: what a port's buffer is, and the Turtle words for each port.
#pragma once

#include "PluginInfo.hpp"
#include "PluginInstance.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace DISTRHO {

// The first control port follows every audio port: the one rule the editor module, which has no
// description, numbers ports by.
constexpr uint32_t kLv2FirstControlPort = DISTRHO_PLUGIN_NUM_INPUTS + DISTRHO_PLUGIN_NUM_OUTPUTS;

enum class Lv2PortKind : uint8_t {
    kAudioInput,
    kAudioOutput,
    kControlInput,
    kControlOutput,
};

struct Lv2Port {
    Lv2PortKind kind;
    // The audio channel (input or output) or the parameter index the port stands for.
    uint32_t source;
};

class Lv2PortLayout {
public:
    explicit Lv2PortLayout(const PluginDescription& description);

    uint32_t count() const noexcept { return uint32_t(fPorts.size()); }
    const Lv2Port& port(uint32_t index) const noexcept { return fPorts[index]; }

private:
    std::vector<Lv2Port> fPorts;
};

} // namespace DISTRHO
