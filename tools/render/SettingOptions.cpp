/*
 * Turns the text of one option into a checked program number, or into a parameter index with its
 * value, using the plug-in's own table and counts as limits. A setting is split and its symbol
 * looked up before its number is read, so an unknown symbol is reported ahead of a bad value. A
 * setting is written only on success, while a rejected program number may already have been
 * stored.
 */
#include "SettingOptions.hpp"

#include "MorvaneParameters.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace hollowave::render {

namespace {

// A finite decimal number, nothing after it (the "C" form: a dot as the decimal separator).
bool parseNumber(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it, so a stale ERANGE would reject a
    // good number.
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = float(parsed);
    return true;
}

std::string validSymbols()
{
    std::string list;
    for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i) {
        list += i ? ", " : "";
        list += DISTRHO::kParameterTable[i].symbol;
    }
    return list;
}

} // namespace

bool parseUnsigned(const std::string& text, uint32_t& value)
{
    // Nine digits at most keep the largest value, 999999999, within 32 bits. The digit test also
    // refuses signs and spaces, which strtoul would accept.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    value = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

bool parseProgramOption(const std::string& text, uint32_t& program, std::string& error)
{
    if (parseUnsigned(text, program) && program < DISTRHO::kProgramCount)
        return true;
    error = "--program takes a number from 0 to " + std::to_string(DISTRHO::kProgramCount - 1) + ", not '" + text + "'";
    return false;
}

bool parseSettingOption(const std::string& text, ParameterSetting& setting, std::string& error)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        error = "--set needs symbol=value, not '" + text + "'";
        return false;
    }
    const std::string symbol = text.substr(0, equals);
    const std::string number = text.substr(equals + 1);
    uint32_t index = 0;
    while (index < DISTRHO::kParameterCount && symbol != DISTRHO::kParameterTable[index].symbol)
        ++index;
    // The search covers meters too, so the index tells the cases apart: below kInputParameterCount
    // it can be set, from there up to kParameterCount it is a meter, and at kParameterCount
    // nothing matched.
    if (index >= DISTRHO::kInputParameterCount) {
        const char* why = index < DISTRHO::kParameterCount ? "is a meter and cannot be set" : "is not a parameter";
        error = "'" + symbol + "' " + why + "; the parameters are: " + validSymbols();
        return false;
    }
    float parsed = 0.0f;
    if (!parseNumber(number, parsed)) {
        error = "the value of " + symbol + " must be a number, not '" + number + "'";
        return false;
    }
    setting = {index, parsed};
    return true;
}

} // namespace hollowave::render
