/*
 * Turns the host's C calls into calls on the C++ instance. Most functions here check their
 * pointers, find the instance behind the plug-in and run one of its methods through guarded or
 * guardedVoid, which supply the answer for a null plug-in or an exception. The host reaches the
 * functions in two ways: through the members that fillPluginCallbacks sets, and through the
 * constant extension tables that pluginGetExtension hands out by id. No state is kept here, so all
 * instances share the same functions and tables.
 */
#include "ClapCallbacks.hpp"

#include "ClapPluginInstance.hpp"

#include <cstring>

namespace DISTRHO {

namespace {

// ---- params -------------------------------------------------------------------------------

uint32_t paramsCount(const clap_plugin_t* plugin)
{
    return guarded(plugin, 0u, [](ClapPluginInstance& self) { return self.parameterCount(); });
}

bool paramsGetInfo(const clap_plugin_t* plugin, uint32_t index, clap_param_info_t* info)
{
    // The null test has to come first: && stops there, so *info is not formed from a null pointer.
    return info != nullptr &&
           guarded(plugin, false, [&](ClapPluginInstance& self) { return self.parameterInfo(index, *info); });
}

bool paramsGetValue(const clap_plugin_t* plugin, clap_id id, double* value)
{
    return value != nullptr &&
           guarded(plugin, false, [&](ClapPluginInstance& self) { return self.parameterValue(id, *value); });
}

bool paramsValueToText(const clap_plugin_t* plugin, clap_id id, double value, char* display, uint32_t size)
{
    return guarded(plugin, false, [&](ClapPluginInstance& self) { return self.valueToText(id, value, display, size); });
}

bool paramsTextToValue(const clap_plugin_t* plugin, clap_id id, const char* display, double* value)
{
    return value != nullptr &&
           guarded(plugin, false, [&](ClapPluginInstance& self) { return self.textToValue(id, display, *value); });
}

void paramsFlush(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
    guardedVoid(plugin, [&](ClapPluginInstance& self) { self.flush(in, out); });
}

// Filled by position, so the order must follow clap_plugin_params.
constexpr clap_plugin_params_t kParams = {paramsCount,       paramsGetInfo,     paramsGetValue,
                                          paramsValueToText, paramsTextToValue, paramsFlush};

// ---- audio ports --------------------------------------------------------------------------

uint32_t portsCount(const clap_plugin_t* plugin, bool isInput)
{
    // The type of the fallback fixes the result type of guarded, hence 0u and the narrowing of
    // size() to 32 bits.
    return guarded(plugin, 0u, [&](ClapPluginInstance& self) {
        return uint32_t(isInput ? self.ports().inputs.size() : self.ports().outputs.size());
    });
}

bool portsGet(const clap_plugin_t* plugin, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    return info != nullptr &&
           guarded(plugin, false, [&](ClapPluginInstance& self) { return self.ports().fill(isInput, index, *info); });
}

constexpr clap_plugin_audio_ports_t kAudioPorts = {portsCount, portsGet};

// ---- state --------------------------------------------------------------------------------

bool stateSave(const clap_plugin_t* plugin, const clap_ostream_t* stream)
{
    return stream != nullptr &&
           guarded(plugin, false, [&](ClapPluginInstance& self) { return self.saveState(*stream); });
}

bool stateLoad(const clap_plugin_t* plugin, const clap_istream_t* stream)
{
    return stream != nullptr &&
           guarded(plugin, false, [&](ClapPluginInstance& self) { return self.loadState(*stream); });
}

constexpr clap_plugin_state_t kState = {stateSave, stateLoad};

// ---- the plug-in object -------------------------------------------------------------------

bool pluginInit(const clap_plugin_t* plugin)
{
    return guarded(plugin, false, [](ClapPluginInstance& self) { return self.init(); });
}

void pluginDestroy(const clap_plugin_t* plugin)
{
    // The counterpart of the new in the factory's create function. delete accepts null, so no
    // check is needed; the instance must not be used after this.
    delete ClapPluginInstance::from(plugin);
}

bool pluginActivate(const clap_plugin_t* plugin, double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    return guarded(plugin, false,
                   [&](ClapPluginInstance& self) { return self.activate(sampleRate, minFrames, maxFrames); });
}

void pluginDeactivate(const clap_plugin_t* plugin)
{
    guardedVoid(plugin, [](ClapPluginInstance& self) { self.deactivate(); });
}

bool pluginStartProcessing(const clap_plugin_t*)
{
    // Preparation happens in activate, so there is nothing to do or to refuse here.
    return true;
}

void pluginStopProcessing(const clap_plugin_t*) {}

void pluginReset(const clap_plugin_t* plugin)
{
    guardedVoid(plugin, [](ClapPluginInstance& self) { self.reset(); });
}

int32_t pluginProcess(const clap_plugin_t* plugin, const clap_process_t* process)
{
    // The audio path makes its own null checks and calls the instance directly. There is no catch
    // around it, so process() must deal with its exceptions itself.
    ClapPluginInstance* self = ClapPluginInstance::from(plugin);
    if (self == nullptr || process == nullptr)
        return clapabi::kProcessError;
    return self->process(*process);
}

const void* pluginGetExtension(const clap_plugin_t* plugin, const char* id)
{
    // strcmp on a null pointer is undefined, so null is answered before the comparisons.
    if (id == nullptr)
        return nullptr;
    if (std::strcmp(id, clapabi::kExtParams) == 0)
        return &kParams;
    if (std::strcmp(id, clapabi::kExtAudioPorts) == 0)
        return &kAudioPorts;
    if (std::strcmp(id, clapabi::kExtState) == 0)
        return &kState;
    // Ids not matched above go to the editor, which answers null for those it does not know; a
    // build without an editor links another version of this function.
    return editorExtension(id);
}

void pluginOnMainThread(const clap_plugin_t* plugin)
{
    guardedVoid(plugin, [](ClapPluginInstance& self) { self.onMainThread(); });
}

} // namespace

// Sets the function members only; desc and plugin_data are left to the caller, and the callbacks
// find no instance until plugin_data is set. Assigning by name matters, since destroy, deactivate,
// stop_processing, reset and on_main_thread share one signature and a mix-up would compile.
void fillPluginCallbacks(clap_plugin_t& plugin) noexcept
{
    plugin.init = pluginInit;
    plugin.destroy = pluginDestroy;
    plugin.activate = pluginActivate;
    plugin.deactivate = pluginDeactivate;
    plugin.start_processing = pluginStartProcessing;
    plugin.stop_processing = pluginStopProcessing;
    plugin.reset = pluginReset;
    plugin.process = pluginProcess;
    plugin.get_extension = pluginGetExtension;
    plugin.on_main_thread = pluginOnMainThread;
}

} // namespace DISTRHO
