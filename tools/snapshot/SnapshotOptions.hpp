// Command line of hollowave-snapshot:
//   -o OUT.png [--size WxH] [--set symbol=value]... [--program N] [--hover INDEX]
// Parsing only; the tool applies the result to an editor in this order: program, values, hover.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hollowave {

struct ParameterSetting {
    uint32_t index;
    float value;
};

struct SnapshotOptions {
    std::string output;
    uint32_t width = 900;
    uint32_t height = 650;
    std::vector<ParameterSetting> settings;
    int32_t program = -1; // -1: the editor's own start
    int32_t hover = -1;   // parameter index of the knob under the pointer; -1: none
};

// False with a one-line reason in error when the command line cannot be used.
bool parseSnapshotOptions(int argc, const char* const* argv, SnapshotOptions& options, std::string& error);

} // namespace hollowave
