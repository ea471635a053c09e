// How the framework's mono audio ports become CLAP ports: consecutive ports of one port group form
// one CLAP port with the group's id plus 2^31; consecutive sidechain ports without a group form
// one CLAP port named after the first of them, numbered upward from 2^29; any other ungrouped port
// stands alone, numbered upward from 2^30. The first CLAP port of each side is the main one, and
// an input and an output at the same position that agree in id, channel count and main flag are
// each other's in-place pair. Built once from the instance description on the main thread; the
// process call only reads each port's first channel and channel count, which place the host's
// buffers on the framework's ports.
#pragma once

#include "ClapAbi.hpp"
#include "PluginRecords.hpp"

#include <string>
#include <vector>

namespace DISTRHO {

struct ClapPort {
    clap_id id = 0;
    std::string name;
    uint32_t flags = 0;
    // The framework ports this port gathers: channelCount of them from firstChannel on.
    uint32_t firstChannel = 0;
    uint32_t channelCount = 0;
    const char* portType = nullptr;  // static text or null
    clap_id inPlacePair = clapabi::kInvalidId;
};

struct ClapPortLayout {
    std::vector<ClapPort> inputs;
    std::vector<ClapPort> outputs;

    static ClapPortLayout gather(const std::vector<AudioPort>& inputs,
                                 const std::vector<AudioPort>& outputs);

    // Copies one port into the host's record; false for an index past the end.
    bool fill(bool isInput, uint32_t index, clap_audio_port_info_t& info) const;
};

} // namespace DISTRHO
