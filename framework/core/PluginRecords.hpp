// The records a plug-in fills when the framework describes it: audio ports, parameters, port
// groups. Hint and group values are the ones hosts and saved descriptions depend on; do not
// renumber them.
#pragma once

#include <cstdint>
#include <string>

namespace DISTRHO {

// Audio port hints.
constexpr uint32_t kAudioPortIsCV = 0x1;
constexpr uint32_t kAudioPortIsSidechain = 0x2;

// Parameter hints.
constexpr uint32_t kParameterIsAutomatable = 0x01;
constexpr uint32_t kParameterIsBoolean = 0x02;
constexpr uint32_t kParameterIsInteger = 0x04;
constexpr uint32_t kParameterIsLogarithmic = 0x08;
constexpr uint32_t kParameterIsOutput = 0x10;

// Port group identifiers: -1, -2 and -3 taken as unsigned 32-bit values.
constexpr uint32_t kPortGroupNone = uint32_t(-1);
constexpr uint32_t kPortGroupMono = uint32_t(-2);
constexpr uint32_t kPortGroupStereo = uint32_t(-3);

enum ParameterDesignation : uint32_t {
    kParameterDesignationNull = 0,
    kParameterDesignationBypass = 1,
};

struct AudioPort {
    uint32_t hints = 0;
    std::string name;
    std::string symbol;
    uint32_t groupId = kPortGroupNone;
};

struct ParameterRanges {
    float def = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
};

struct Parameter {
    uint32_t hints = 0;
    std::string name;
    std::string shortName;
    std::string symbol;
    std::string unit;
    std::string description;
    ParameterRanges ranges;
    ParameterDesignation designation = kParameterDesignationNull;
    uint8_t midiCC = 0;
    uint32_t groupId = kPortGroupNone;
};

struct PortGroup {
    std::string name;
    std::string symbol;
};

// The framework's predefined groups fill themselves; true when groupId is one of them.
bool fillPredefinedPortGroup(uint32_t groupId, PortGroup& group);

} // namespace DISTRHO
