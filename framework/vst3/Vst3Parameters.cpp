#include "Vst3Parameters.hpp"

#include "Vst3Strings.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace DISTRHO::vst3 {

namespace {

constexpr double kBufferSizeScale = 32768.0;
constexpr double kSampleRateScale = 384000.0;

double clampUnit(double value) noexcept
{
    if (value <= 0.0)
        return 0.0;
    if (value >= 1.0)
        return 1.0;
    return value;
}

} // namespace

BusLayout BusLayout::fromDescription(const PluginDescription& description)
{
    BusLayout layout;
    auto gather = [](const std::vector<AudioPort>& ports, const char* mainName, std::vector<Bus>& buses) {
        Bus main{mainName, kMain, 0, 0};
        Bus aux{"", kAux, 0, 0};
        for (uint32_t i = 0; i < ports.size() && i < kMaxPorts; ++i) {
            Bus& bus = (ports[i].hints & kAudioPortIsSidechain) != 0 ? aux : main;
            if (bus.channelCount++ == 0) {
                bus.firstPort = i;
                if (bus.busType == kAux)
                    bus.name = ports[i].name;
            }
        }
        if (main.channelCount > 0)
            buses.push_back(main);
        if (aux.channelCount > 0)
            buses.push_back(aux);
    };
    gather(description.audioInputs, "Audio Input", layout.inputs);
    gather(description.audioOutputs, "Audio Output", layout.outputs);
    return layout;
}

ParameterState::ParameterState(const PluginInstance& plugin)
    : fDescription(plugin.description()),
      fCount(kFirstPluginParameter + plugin.parameterCount()),
      fCache(new std::atomic<float>[fCount]),
      fReport(new std::atomic<bool>[fCount])
{
    for (uint32_t id = 0; id < fCount; ++id) {
        fCache[id].store(0.0f);
        fReport[id].store(false);
    }
    fCache[kParameterBufferSize].store(float(plugin.getBufferSize()));
    fCache[kParameterSampleRate].store(float(plugin.getSampleRate()));
    for (uint32_t i = 0; i < pluginParameterCount(); ++i)
        fCache[kFirstPluginParameter + i].store(parameter(i).ranges.def);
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
    if ((p.hints & kParameterIsOutput) != 0) {
        info.flags = kIsReadOnly;
    } else {
        if ((p.hints & kParameterIsAutomatable) != 0)
            info.flags |= kCanAutomate;
        if (p.designation == kParameterDesignationBypass)
            info.flags |= kIsBypass;
    }
    if ((p.hints & kParameterIsBoolean) != 0)
        info.stepCount = 1;
    else if ((p.hints & kParameterIsInteger) != 0)
        info.stepCount = int32_t(p.ranges.max - p.ranges.min);
    const float range = p.ranges.max - p.ranges.min;
    info.defaultNormalizedValue = clampUnit(double((p.ranges.def - p.ranges.min) / range));
}

double ParameterState::toPlain(ParamID id, double normalized) const noexcept
{
    switch (id) {
    case kParameterBufferSize:
        return std::round(normalized * kBufferSizeScale);
    case kParameterSampleRate:
        return normalized * kSampleRateScale;
    case kParameterProgram:
        return std::round(normalized * double(fDescription.programNames.size() - 1));
    default:
        break;
    }
    const Parameter& p = parameter(id - kFirstPluginParameter);
    const double minimum = p.ranges.min;
    const double maximum = p.ranges.max;
    double plain;
    if (normalized <= 0.0)
        plain = minimum;
    else if (normalized >= 1.0)
        plain = maximum;
    else
        plain = minimum + (maximum - minimum) * normalized;
    if ((p.hints & kParameterIsBoolean) != 0)
        return plain > minimum + (maximum - minimum) * 0.5 ? maximum : minimum;
    if ((p.hints & kParameterIsInteger) != 0)
        return std::round(plain);
    return plain;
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
        break;
    }
    const Parameter& p = parameter(id - kFirstPluginParameter);
    return clampUnit((plain - p.ranges.min) / (double(p.ranges.max) - p.ranges.min));
}

bool ParameterState::applyNormalized(uint32_t index, double normalized, float& plain) noexcept
{
    const ParamID id = kFirstPluginParameter + index;
    const Parameter& p = parameter(index);
    const float value = float(toPlain(id, normalized));
    const float current = cached(id);
    if ((p.hints & kParameterIsBoolean) != 0) {
        const float mid = p.ranges.min + (p.ranges.max - p.ranges.min) * 0.5f;
        if ((current > mid ? p.ranges.max : p.ranges.min) == value)
            return false;
    } else if ((p.hints & kParameterIsInteger) != 0) {
        if (std::round(current) == value)
            return false;
    } else if (std::fabs(toNormalized(id, current) - normalized) < 1e-7) {
        return false;
    }
    setCached(id, value);
    plain = value;
    return true;
}

bool ParameterState::valueText(ParamID id, double normalized, std::string& text) const
{
    if (!(normalized >= 0.0 && normalized <= 1.0) || id >= fCount)
        return false;
    char buffer[128];
    switch (id) {
    case kParameterProgram:
        text = fDescription.programNames[size_t(toPlain(id, normalized))];
        return true;
    case kParameterSampleRate:
        std::snprintf(buffer, sizeof(buffer), "%d", int(std::round(normalized * kSampleRateScale)));
        break;
    case kParameterBufferSize:
        std::snprintf(buffer, sizeof(buffer), "%d", int(std::round(normalized * kBufferSizeScale)));
        break;
    default:
        if ((parameter(id - kFirstPluginParameter).hints & kParameterIsInteger) != 0)
            std::snprintf(buffer, sizeof(buffer), "%d", int(toPlain(id, normalized)));
        else
            std::snprintf(buffer, sizeof(buffer), "%f", toPlain(id, normalized));
        break;
    }
    text = buffer;
    return true;
}

bool ParameterState::parseText(ParamID id, const std::string& text, double& normalized) const
{
    switch (id) {
    case kParameterProgram:
        for (size_t i = 0; i < fDescription.programNames.size(); ++i) {
            if (fDescription.programNames[i] == text) {
                normalized = double(i) / double(fDescription.programNames.size() - 1);
                return true;
            }
        }
        return false;
    case kParameterSampleRate:
        normalized = std::strtod(text.c_str(), nullptr) / kSampleRateScale;
        return true;
    case kParameterBufferSize:
        normalized = double(std::strtol(text.c_str(), nullptr, 10)) / kBufferSizeScale;
        return true;
    default:
        break;
    }
    if (id >= fCount)
        return false;
    const bool integer = (parameter(id - kFirstPluginParameter).hints & kParameterIsInteger) != 0;
    const double plain = integer ? double(std::strtol(text.c_str(), nullptr, 10))
                                 : std::strtod(text.c_str(), nullptr);
    normalized = toNormalized(id, plain);
    return true;
}

} // namespace DISTRHO::vst3
