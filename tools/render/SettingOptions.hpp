// The two settings every tool that hosts the plug-in takes on its command line, parsed alike:
// `--program N` (a factory program) and `--set symbol=value` (one input parameter), checked
// against the plug-in's own tables.
#pragma once

#include <cstdint>
#include <string>

namespace hollowave::render {

struct ParameterSetting {
    uint32_t index;
    float value;
};

// A whole decimal number, nothing after it.
bool parseUnsigned(const std::string& text, uint32_t& value);

// The value of --program: false and a one-line reason unless it names a factory program.
bool parseProgramOption(const std::string& text, uint32_t& program, std::string& error);

// The value of --set: false and a one-line reason unless it is symbol=value with the symbol of
// an input parameter and a finite number (a dot as the decimal separator).
bool parseSettingOption(const std::string& text, ParameterSetting& setting, std::string& error);

} // namespace hollowave::render
