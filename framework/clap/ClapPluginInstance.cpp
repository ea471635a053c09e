#include "ClapPluginInstance.hpp"

#include "ClapCallbacks.hpp"
#include "NumberText.hpp"
#include "ParameterMapping.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace DISTRHO {

namespace {

std::string portShapeCondition(const PluginDescription& description)
{
    char text[96];
    std::snprintf(text, sizeof text, "channel counts == %u inputs and %u outputs",
                  unsigned(description.audioInputs.size()), unsigned(description.audioOutputs.size()));
    return text;
}

template <size_t N>
void copyText(char (&field)[N], const std::string& text) noexcept
{
    std::strncpy(field, text.c_str(), N - 1);
    field[N - 1] = '\0';
}

} // namespace

ClapPluginInstance::ClapPluginInstance(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor)
    : fClapPlugin(), fHost(host), fPlugin(),
      fPorts(ClapPortLayout::gather(fPlugin.description().audioInputs, fPlugin.description().audioOutputs)),
      fPortShapeCondition(portShapeCondition(fPlugin.description())), fCache(fPlugin.parameterCount()),
      fFrame(fPlugin, fAudioDiagnostics)
{
    fEditor = createClapEditor({fHost, fPlugin, fCache, fEditorQueue, fCurrentProgram});
    fillPluginCallbacks(fClapPlugin);
    fClapPlugin.desc = descriptor;
    fClapPlugin.plugin_data = this;
    for (uint32_t i = 0; i < fPlugin.parameterCount(); ++i)
        fCache.setValue(i, fPlugin.getParameterValue(i));
}

ClapPluginInstance::~ClapPluginInstance()
{
    fAudioDiagnostics.flush();
}

ClapPluginInstance* ClapPluginInstance::from(const clap_plugin_t* plugin) noexcept
{
    return plugin != nullptr ? static_cast<ClapPluginInstance*>(plugin->plugin_data) : nullptr;
}

bool ClapPluginInstance::init()
{
    if (!HOLLOWAVE_CHECK(fHost->clap_version.major != 0))
        return false;
    if (fHost->get_extension != nullptr)
        fHostParams = static_cast<const clap_host_params_t*>(fHost->get_extension(fHost, clapabi::kExtParams));
    if (fEditor != nullptr)
        fEditor->fetchHostExtensions();
    return true;
}

bool ClapPluginInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    if (std::fabs(sampleRate - fPlugin.getSampleRate()) >= DBL_EPSILON)
        fPlugin.setSampleRate(sampleRate);
    fPlugin.setBufferSize(maxFrames);
    if (!fFrame.prepare(maxFrames))
        return false;
    fPlugin.activate();
    fAudioDiagnostics.flush();
    return true;
}

void ClapPluginInstance::deactivate()
{
    fPlugin.deactivate();
    fAudioDiagnostics.flush();
}

// The plug-in has no reset of its own: a restart deactivates and activates it, and activation
// resets the engine.
void ClapPluginInstance::reset()
{
    if (fHost->request_restart != nullptr)
        fHost->request_restart(fHost);
}

void ClapPluginInstance::onMainThread()
{
    fAudioDiagnostics.flush();
}

void ClapPluginInstance::noteAudioThreadFailure(const char* condition) noexcept
{
    fAudioDiagnostics.noteFailedCheck(condition);
}

// Every editor edit becomes a host event stamped at the block's start; values reach the store
// first, so this block already runs with them.
void ClapPluginInstance::sendEditorEvents(const clap_output_events_t& out) noexcept
{
    if (out.try_push == nullptr)
        return;
    fEditorQueue.tryDrain([this, &out](const ClapEventQueue::Entry& entry) {
        if (entry.kind == ClapEventQueue::kValue) {
            fPlugin.setParameterValue(entry.index, entry.value);
            clap_event_param_value_t event{};
            event.header = {sizeof(event), 0, clapabi::kCoreEventSpaceId, clapabi::kEventParamValue,
                            clapabi::kEventIsLive};
            event.param_id = entry.index;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = entry.value;
            out.try_push(&out, &event.header);
        } else {
            clap_event_param_gesture_t event{};
            event.header = {sizeof(event), 0, clapabi::kCoreEventSpaceId,
                            entry.kind == ClapEventQueue::kGestureBegin ? clapabi::kEventParamGestureBegin
                                                                        : clapabi::kEventParamGestureEnd,
                            clapabi::kEventIsLive};
            event.param_id = entry.index;
            out.try_push(&out, &event.header);
        }
    });
}

// Parameter changes apply from the block's first sample whatever their time: the frame takes one
// control snapshot per block and the engine glides to it.
void ClapPluginInstance::applyHostEvents(const clap_input_events_t& in) noexcept
{
    if (in.size == nullptr || in.get == nullptr)
        return;
    const uint32_t count = in.size(&in);
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* header = in.get(&in, i);
        if (header == nullptr || header->space_id != clapabi::kCoreEventSpaceId ||
            header->type != clapabi::kEventParamValue)
            continue;
        if (header->size != sizeof(clap_event_param_value_t)) {
            noteAudioThreadFailure("event->header.size == sizeof(clap_event_param_value)");
            continue;
        }
        const auto* event = reinterpret_cast<const clap_event_param_value_t*>(header);
        if (event->param_id >= fPlugin.parameterCount())
            continue;
        const float value = narrowToFloat(event->value);
        if (!std::isfinite(value))
            continue;
        fCache.setValueChanged(event->param_id, value);
        fPlugin.setParameterValue(event->param_id, value);
    }
}

// The meters the frame finds changed go to the host at `time`; the frame has already cached them
// for the editor, whether or not the host keeps an output list.
void ClapPluginInstance::sendChangedMeters(const clap_output_events_t* out, uint32_t time) noexcept
{
    fFrame.publishChangedMeters(fCache, 0, [out, time](uint32_t index, float value) {
        if (out == nullptr || out->try_push == nullptr)
            return;
        clap_event_param_value_t event{};
        event.header = {sizeof(event), time, clapabi::kCoreEventSpaceId, clapabi::kEventParamValue,
                        clapabi::kEventIsLive};
        event.param_id = index;
        event.value = value;
        out->try_push(out, &event.header);
    });
}

// The host's ports must be the layout's, each with its channel count: all of them, or the main
// input port alone (hosts that never route a sidechain, as Qtractor, then give the plug-in a
// silent key through the frame, so the detector that listens to the main input still works
// there). False for any other shape.
bool ClapPluginInstance::connectHostPorts(const clap_process_t& process) noexcept
{
    const uint32_t inputPorts = process.audio_inputs != nullptr ? process.audio_inputs_count : 0;
    const uint32_t outputPorts = process.audio_outputs != nullptr ? process.audio_outputs_count : 0;
    bool matches = (inputPorts == fPorts.inputs.size() || (inputPorts == 1 && !fPorts.inputs.empty())) &&
                   outputPorts == fPorts.outputs.size();
    auto fits = [this, &matches](const clap_audio_buffer_t& buffer, const std::vector<ClapPort>& ports, uint32_t p) {
        if (buffer.channel_count == 0)
            noteAudioThreadFailure("buffer.channel_count != 0");
        matches = matches && p < ports.size() && buffer.channel_count == ports[p].channelCount;
        return matches;
    };
    fFrame.disconnectAll();
    for (uint32_t p = 0; p < inputPorts; ++p) {
        const clap_audio_buffer_t& buffer = process.audio_inputs[p];
        if (fits(buffer, fPorts.inputs, p))
            fFrame.connectInputs(fPorts.inputs[p].firstChannel, buffer.channel_count, buffer.data32,
                                 buffer.channel_count);
    }
    for (uint32_t p = 0; p < outputPorts; ++p) {
        const clap_audio_buffer_t& buffer = process.audio_outputs[p];
        if (fits(buffer, fPorts.outputs, p))
            fFrame.connectOutputs(fPorts.outputs[p].firstChannel, buffer.channel_count, buffer.data32,
                                  buffer.channel_count);
    }
    return matches;
}

int32_t ClapPluginInstance::process(const clap_process_t& process) noexcept
{
    if (process.out_events != nullptr)
        sendEditorEvents(*process.out_events);
    if (process.in_events != nullptr)
        applyHostEvents(*process.in_events);

    const uint32_t frames = process.frames_count;
    if (frames == 0)
        return clapabi::kProcessContinue;

    if (!connectHostPorts(process)) {
        noteAudioThreadFailure(fPortShapeCondition.c_str());
        return clapabi::kProcessError;
    }
    // A null input channel reads as silence through the frame; a missing output is the host's
    // error, answered as such (the outputs the host did give are left alone).
    if (!fFrame.outputsComplete()) {
        noteAudioThreadFailure("output channel buffers != nullptr");
        return clapabi::kProcessError;
    }
    fFrame.run(frames);

    sendChangedMeters(process.out_events, frames - 1);
    return clapabi::kProcessContinue;
}

// The host's parameter exchange without audio: the same event steps as a block, at time 0. The
// editor's edits travel here too, so they reach a host that is not processing.
void ClapPluginInstance::flush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (out != nullptr)
        sendEditorEvents(*out);
    if (in != nullptr)
        applyHostEvents(*in);
    sendChangedMeters(out, 0);
}

bool ClapPluginInstance::parameterInfo(uint32_t index, clap_param_info_t& info) const
{
    if (index >= fPlugin.parameterCount())
        return false;
    const Parameter& parameter = fPlugin.description().parameters[index];
    std::memset(&info, 0, sizeof(info));
    info.id = index;
    if ((parameter.hints & kParameterIsOutput) != 0) {
        info.flags = clapabi::kParamIsReadonly;
    } else {
        if ((parameter.hints & kParameterIsAutomatable) != 0)
            info.flags |= clapabi::kParamIsAutomatable;
        if ((parameter.hints & (kParameterIsInteger | kParameterIsBoolean)) != 0)
            info.flags |= clapabi::kParamIsStepped;
    }
    if (parameter.designation == kParameterDesignationBypass) {
        info.flags |= clapabi::kParamIsBypass | clapabi::kParamIsStepped;
        copyText(info.name, "Bypass");
        copyText(info.module, "dpf_bypass");
    } else {
        copyText(info.name, parameter.name);
        copyText(info.module, parameter.symbol);
    }
    info.min_value = parameter.ranges.min;
    info.max_value = parameter.ranges.max;
    info.default_value = parameter.ranges.def;
    return true;
}

bool ClapPluginInstance::parameterValue(clap_id id, double& value) const
{
    if (id >= fPlugin.parameterCount())
        return false;
    value = fPlugin.getParameterValue(id);
    return true;
}

bool ClapPluginInstance::valueToText(clap_id id, double value, char* display, uint32_t size) const
{
    if (id >= fPlugin.parameterCount() || display == nullptr || size == 0)
        return false;
    valueText(fPlugin.description().parameters[id], value, display, size);
    return true;
}

bool ClapPluginInstance::textToValue(clap_id id, const char* display, double& value) const
{
    if (id >= fPlugin.parameterCount() || display == nullptr)
        return false;
    value = parseValueText(fPlugin.description().parameters[id], display);
    return true;
}

} // namespace DISTRHO
