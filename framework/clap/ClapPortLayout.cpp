/*
 * Folds the framework's port lists into CLAP ports in one pass per side, then compares the two
 * sides position by position to find in-place pairs. gather() drives this: gatherSide() cuts a
 * list into runs and derives an id, name and type for each, and fill() later copies one result
 * into the host's record. The runs cover the list in order without gaps, so a port's first channel
 * is the sum of the channel counts before it.
 */
#include "ClapPortLayout.hpp"

#include <cstring>

namespace DISTRHO {

namespace {

constexpr uint32_t kGroupedIdBase = 0x80000000u;
constexpr uint32_t kSidechainIdBase = 0x20000000u;
constexpr uint32_t kLoneIdBase = 0x40000000u;

// "Audio Input 1" names a channel; the CLAP port that gathers a group carries the name without
// its channel number.
std::string withoutChannelNumber(const std::string& name)
{
    // "Audio Input 1" becomes "Audio Input"; a name with no space, or whose last word is not all
    // digits, comes back whole.
    const size_t space = name.find_last_of(' ');
    if (space == std::string::npos || space + 1 == name.size())
        return name;
    for (size_t i = space + 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return name;
    return name.substr(0, space);
}

// The group id alone does not decide: a stereo group that gathered three channels gets null.
const char* portTypeFor(uint32_t groupId, uint32_t channelCount)
{
    if (groupId == kPortGroupStereo && channelCount == 2)
        return clapabi::kPortStereo;
    if (groupId == kPortGroupMono && channelCount == 1)
        return "mono";
    return nullptr;
}

std::vector<ClapPort> gatherSide(const std::vector<AudioPort>& ports)
{
    std::vector<ClapPort> result;
    // Both counters restart for each side, so the first lone input and the first lone output both
    // get 2^30 and can match in gather().
    uint32_t nextSidechainId = kSidechainIdBase;
    uint32_t nextLoneId = kLoneIdBase;
    for (size_t i = 0; i < ports.size();) {
        const AudioPort& first = ports[i];
        const bool grouped = first.groupId != kPortGroupNone;
        const bool sidechain = !grouped && (first.hints & kAudioPortIsSidechain) != 0;
        size_t end = i + 1;
        if (grouped || sidechain) {
            // A stereo pair followed by one ungrouped sidechain port gives a run from 0 to 2, then
            // a port with first channel 2 and channel count 1. A lone port skips this loop and
            // keeps its run of one.
            while (end < ports.size() && ports[end].groupId == first.groupId &&
                   ((ports[end].hints & kAudioPortIsSidechain) != 0) == sidechain)
                ++end;
        }
        ClapPort port;
        port.firstChannel = uint32_t(i);
        port.channelCount = uint32_t(end - i);
        if (grouped) {
            port.id = first.groupId + kGroupedIdBase;
            port.name = withoutChannelNumber(first.name);
            port.portType = portTypeFor(first.groupId, port.channelCount);
        } else {
            port.id = sidechain ? nextSidechainId++ : nextLoneId++;
            port.name = first.name;
        }
        if (result.empty())
            port.flags = clapabi::kAudioPortIsMain;
        result.push_back(std::move(port));
        i = end;
    }
    return result;
}

} // namespace

ClapPortLayout ClapPortLayout::gather(const std::vector<AudioPort>& inputs,
                                      const std::vector<AudioPort>& outputs)
{
    ClapPortLayout layout;
    layout.inputs = gatherSide(inputs);
    layout.outputs = gatherSide(outputs);
    for (size_t i = 0; i < layout.inputs.size() && i < layout.outputs.size(); ++i) {
        ClapPort& in = layout.inputs[i];
        ClapPort& out = layout.outputs[i];
        if (in.id == out.id && in.channelCount == out.channelCount && in.flags == out.flags) {
            in.inPlacePair = out.id;
            out.inPlacePair = in.id;
        }
    }
    return layout;
}

bool ClapPortLayout::fill(bool isInput, uint32_t index, clap_audio_port_info_t& info) const
{
    const std::vector<ClapPort>& side = isInput ? inputs : outputs;
    if (index >= side.size())
        return false;
    const ClapPort& port = side[index];
    std::memset(&info, 0, sizeof(info));
    info.id = port.id;
    // The record is already zeroed and the copy stops one byte short of the field, so a name that
    // is too long is cut and still ends in a null.
    std::strncpy(info.name, port.name.c_str(), sizeof(info.name) - 1);
    info.flags = port.flags;
    info.channel_count = port.channelCount;
    info.port_type = port.portType;
    info.in_place_pair = port.inPlacePair;
    return true;
}

} // namespace DISTRHO
