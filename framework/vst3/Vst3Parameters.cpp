/*
 * Maps between a plug-in's description and the two things a VST3 host is shown: buses of
 * neighbouring audio ports, and parameters on a 0..1 scale. The conversions switch on the
 * identifier: 0 to 2 are handled here with their own scales, and from 3 up the identifier less 3
 * is the plug-in's parameter index. Host values enter the cache through applyNormalized, which
 * tells the caller whether the value changed. Identifiers are checked against the count only in
 * the text conversions; elsewhere the caller has to keep them in range.
 */
#include "Vst3Parameters.hpp"

#include "Vst3Strings.hpp"

#include "NumberText.hpp"
#include "ParameterMapping.hpp"

#include <cmath>
#include <cstdio>

namespace DISTRHO::vst3 {

namespace {

constexpr double kBufferSizeScale = 32768.0;
constexpr double kSampleRateScale = 384000.0;

// Written so that a value that is not a number becomes 0. That covers 0/0 too, as with a parameter
// whose minimum, maximum and default are equal, or program 0 in a list of one.
double clampUnit(double value) noexcept
{
    if (!(value > 0.0))
        return 0.0;
    return value >= 1.0 ? 1.0 : value;
}

} // namespace

BusLayout BusLayout::fromDescription(const PluginDescription& description)
{
    BusLayout layout;
    auto gather = [](const std::vector<AudioPort>& ports, const char* mainName, std::vector<Bus>& buses) {
        Bus main{mainName, kMain, 0, 0};
        Bus aux{"", kAux, 0, 0};
        for (uint32_t i = 0; i < ports.size() && i < kMaxPorts; ++i) {
            // Two main ports followed by one sidechain port give a main bus with firstPort 0 and 2
            // channels, and an auxiliary bus with firstPort 2 and 1 channel. Users of a bus reach
            // its ports as firstPort + c, so ports of one kind have to be neighbours.
            Bus& bus = (ports[i].hints & kAudioPortIsSidechain) != 0 ? aux : main;
            if (bus.channelCount++ == 0) {
                bus.firstPort = i;
                if (bus.busType == kAux)
                    bus.name = ports[i].name;
            }
        }
        // Main goes first, so it has index 0 whenever it exists; a direction without ports gets no
        // bus at all.
        if (main.channelCount > 0)
            buses.push_back(main);
        if (aux.channelCount > 0)
            buses.push_back(aux);
    };
    gather(description.audioInputs, "Audio Input", layout.inputs);
    gather(description.audioOutputs, "Audio Output", layout.outputs);
    return layout;
}

// Keeps a reference to the plug-in's description, so the instance must outlive this object. The
// cache is sized from fCount, which is declared, and so initialised, before it.
ParameterState::ParameterState(const PluginInstance& plugin)
    : fDescription(plugin.description()),
      fCount(kFirstPluginParameter + plugin.parameterCount()),
      fCache(fCount)
{
    fCache.setValue(kParameterBufferSize, float(plugin.getBufferSize()));
    fCache.setValue(kParameterSampleRate, float(plugin.getSampleRate()));
    fCache.setValue(kParameterProgram, 0.0f);
    for (uint32_t i = 0; i < pluginParameterCount(); ++i)
        fCache.setValue(kFirstPluginParameter + i, parameter(i).ranges.def);
}

bool ParameterState::isOutput(uint32_t index) const noexcept
{
    return (parameter(index).hints & kParameterIsOutput) != 0;
}

void ParameterState::fillInfo(ParamID id, ParameterInfo& info) const
{
    info = ParameterInfo{};
    info.id = id;
    switch (id) {
    case kParameterBufferSize:
    case kParameterSampleRate: {
        const char* title = id == kParameterBufferSize ? "Buffer Size" : "Sample Rate";
        copyUtf16(info.title, 128, title);
        copyUtf16(info.shortTitle, 128, title);
        copyUtf16(info.units, 128, "frames");
        info.flags = kIsReadOnly | kIsHidden;
        info.stepCount = id == kParameterBufferSize ? 32767 : 0;
        info.defaultNormalizedValue = toNormalized(id, cached(id));
        return;
    }
    case kParameterProgram:
        copyUtf16(info.title, 128, "Current Program");
        copyUtf16(info.shortTitle, 128, "Program");
        info.flags = kCanAutomate | kIsList | kIsHidden | kIsProgramChange;
        info.stepCount = int32_t(fDescription.programNames.size()) - 1;
        return;
    default:
        break;
    }
    const Parameter& p = parameter(id - kFirstPluginParameter);
    copyUtf16(info.title, 128, p.name.c_str());
    copyUtf16(info.shortTitle, 128, p.shortName.c_str());
    copyUtf16(info.units, 128, p.unit.c_str());
    // An output is shown as read-only and nothing else, even if it is also hinted automatable.
    if ((p.hints & kParameterIsOutput) != 0) {
        info.flags = kIsReadOnly;
    } else {
        if ((p.hints & kParameterIsAutomatable) != 0)
            info.flags |= kCanAutomate;
        if (p.designation == kParameterDesignationBypass)
            info.flags |= kIsBypass;
    }
    // Boolean wins over integer. A whole-number range of 0 to 10 gives 10 steps; everything else
    // stays at 0, which means continuous.
    if ((p.hints & kParameterIsBoolean) != 0)
        info.stepCount = 1;
    else if ((p.hints & kParameterIsInteger) != 0)
        info.stepCount = int32_t(p.ranges.max - p.ranges.min);
    // Computed in single precision, as hosts have always been given it.
    info.defaultNormalizedValue = clampUnit(double((p.ranges.def - p.ranges.min) / (p.ranges.max - p.ranges.min)));
}

double ParameterState::toPlain(ParamID id, double normalized) const noexcept
{
    switch (id) {
    case kParameterBufferSize:
        return roundHalfAway(normalized * kBufferSizeScale);
    case kParameterSampleRate:
        return normalized * kSampleRateScale;
    case kParameterProgram:
        // With five programs, 0.5 * 4 picks program 2.
        return roundHalfAway(normalized * double(fDescription.programNames.size() - 1));
    default:
        return plainFromNormalized(parameter(id - kFirstPluginParameter), normalized);
    }
}

double ParameterState::toNormalized(ParamID id, double plain) const noexcept
{
    switch (id) {
    case kParameterBufferSize:
        return clampUnit(plain / kBufferSizeScale);
    case kParameterSampleRate:
        return clampUnit(plain / kSampleRateScale);
    case kParameterProgram:
        return clampUnit(plain / double(fDescription.programNames.size() - 1));
    default:
        return normalizedFromPlain(parameter(id - kFirstPluginParameter), plain);
    }
}

bool ParameterState::applyNormalized(uint32_t index, double normalized, float& plain) noexcept
{
    if (std::isnan(normalized))
        return false;
    const ParamID id = kFirstPluginParameter + index;
    // The cached value goes in so that a write that changes nothing can be told apart and stops
    // here, leaving plain untouched.
    const NormalizedWrite write = applyNormalizedWrite(parameter(index), cached(id), normalized);
    if (!write.changes)
        return false;
    fCache.setValueChanged(id, write.plain);
    plain = write.plain;
    return true;
}

bool ParameterState::valueText(ParamID id, double normalized, char* text, size_t size) const noexcept
{
    // The negated range test also refuses a value that is not a number, and the upper limit of 1
    // keeps the program index at or below the last entry.
    if (!(normalized >= 0.0 && normalized <= 1.0) || id >= fCount)
        return false;
    switch (id) {
    case kParameterProgram:
        std::snprintf(text, size, "%s", fDescription.programNames[size_t(toPlain(id, normalized))].c_str());
        return true;
    case kParameterSampleRate:
        std::snprintf(text, size, "%d", int(roundHalfAway(normalized * kSampleRateScale)));
        return true;
    case kParameterBufferSize:
        std::snprintf(text, size, "%d", int(roundHalfAway(normalized * kBufferSizeScale)));
        return true;
    default:
        valueTextFromNormalized(parameter(id - kFirstPluginParameter), normalized, text, size);
        return true;
    }
}

bool ParameterState::parseText(ParamID id, const std::string& text, double& normalized) const noexcept
{
    switch (id) {
    case kParameterProgram:
        for (size_t i = 0; i < fDescription.programNames.size(); ++i) {
            // The match is exact, and the first of two equal names wins. The third of five
            // programs gives 2 / 4 = 0.5.
            if (fDescription.programNames[i] == text) {
                normalized = double(i) / double(fDescription.programNames.size() - 1);
                return true;
            }
        }
        return false;
    case kParameterSampleRate:
        normalized = parseDecimalReal(text.c_str()) / kSampleRateScale;
        return true;
    case kParameterBufferSize:
        normalized = double(parseDecimalInteger(text.c_str())) / kBufferSizeScale;
        return true;
    default:
        break;
    }
    if (id >= fCount)
        return false;
    const Parameter& p = parameter(id - kFirstPluginParameter);
    normalized = normalizedFromPlain(p, parseValueText(p, text.c_str()));
    return true;
}

} // namespace DISTRHO::vst3
