// The command line of hollowave-jack.
#pragma once

#include "SettingOptions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hollowave::live {

// One of our ports and another client's port to join it to, as "main_l" and "player:out_1".
struct PortConnection {
    std::string ourPort;
    std::string otherPort;
};

struct LiveOptions {
    std::string clientName = "hollowave";
    std::string serverName; // empty: the default server
    std::vector<PortConnection> connections;
    std::optional<uint32_t> program;
    std::vector<render::ParameterSetting> settings; // in the order given
    std::string statePath; // empty: nothing is loaded or saved
    bool window = true;
};

struct LiveParseResult {
    std::optional<LiveOptions> options;
    std::string error; // one line, when options is empty and help is false
    bool help = false;
};

// Our ports, inputs first, in the order of the plug-in's ports.
constexpr const char* kInputPortNames[4] = {"main_l", "main_r", "key_l", "key_r"};
constexpr const char* kOutputPortNames[2] = {"out_l", "out_r"};
bool isOurPortName(const std::string& name);

LiveParseResult parseLiveOptions(const std::vector<std::string>& arguments);
const char* liveUsage();

} // namespace hollowave::live
