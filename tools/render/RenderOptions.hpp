// The command line of hollowave-render, parsed and checked against the plug-in's parameters.
#pragma once

#include "SettingOptions.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hollowave::render {

struct RenderOptions {
    std::string mainPath;
    std::string sidechainPath; // empty: no sidechain
    std::string outputPath;
    std::optional<uint32_t> program;
    std::vector<ParameterSetting> settings; // in the order given
    uint32_t blockSize = 512;
    std::string reportPath; // empty: no report
    std::string plotPath;   // empty: no plot
    std::string demoFolder; // --make-demo: write the demo material there and stop
    bool learn = false;     // --learn: propose settings from the material (OUT then optional)
};

struct ParseResult {
    std::optional<RenderOptions> options;
    std::string error;   // one line, when options is empty and help is false
    bool help = false;
    bool list = false; // --list: print the parameters and programs and stop
};

ParseResult parseRenderOptions(const std::vector<std::string>& arguments);

const char* renderUsage();

// The settable parameters (symbol, range, unit, default, name) and the factory programs, from
// the plug-in's own tables.
std::string parameterListing();

} // namespace hollowave::render
