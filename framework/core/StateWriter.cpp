/*
 * Builds the whole state in memory, then hands it to the host's stream. stateBytes appends the
 * strings in the order the reader demands, and writeState sends that finished copy, so parameter
 * values are read once however many calls the writer needs.
 */
#include "SavedState.hpp"

#include "NumberText.hpp"

#include <cstdio>
#include <cstring>

namespace DISTRHO {

namespace {

void appendString(std::vector<uint8_t>& bytes, const char* text)
{
    bytes.insert(bytes.end(), text, text + std::strlen(text));
    bytes.push_back(0);
}

void appendValue(std::vector<uint8_t>& bytes, const Parameter& parameter, float value)
{
    char text[64];
    if ((parameter.hints & kParameterIsInteger) != 0) {
        // A value of 2.5 is written as "3", and -2.5 as "-3".
        std::snprintf(text, sizeof text, "%d", int(roundHalfAway(value)));
    } else {
        printCReal(double(value), text, sizeof text);
    }
    appendString(bytes, text);
}

} // namespace

std::vector<uint8_t> stateBytes(const PluginInstance& instance, uint32_t programNumber)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(512);
    char number[16];
    std::snprintf(number, sizeof number, "%u", unsigned(programNumber));
    // The program pair must come first: the reader refuses it once a section has opened.
    appendString(bytes, "__dpf_program__");
    appendString(bytes, number);
    appendString(bytes, "__dpf_parameters_begin__");

    const std::vector<Parameter>& parameters = instance.description().parameters;
    for (uint32_t index = 0; index < parameters.size(); ++index) {
        const Parameter& parameter = parameters[index];
        if ((parameter.hints & kParameterIsOutput) != 0)
            continue;
        appendString(bytes, parameter.symbol.c_str());
        appendValue(bytes, parameter, instance.getParameterValue(index));
    }

    appendString(bytes, "__dpf_parameters_end__");
    // The string before this ended in a NUL, so the reader meets the byte where a string would
    // start and takes it as the terminator.
    bytes.push_back(0xFE);
    bytes.push_back(0);
    return bytes;
}

bool writeState(const PluginInstance& instance, uint32_t programNumber, ByteWriter& writer)
{
    const std::vector<uint8_t> bytes = stateBytes(instance, programNumber);
    size_t written = 0;
    while (written < bytes.size()) {
        // After a short write the next call offers the rest: with 200 of 300 bytes taken, 100 from
        // offset 200.
        const size_t remaining = bytes.size() - written;
        const int64_t taken = writer.write(bytes.data() + written, uint32_t(remaining));
        if (taken <= 0)
            return false;
        // A stream claiming more than it was offered has taken everything offered.
        written += std::min(size_t(taken), remaining);
    }
    return true;
}

} // namespace DISTRHO
