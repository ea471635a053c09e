// One CLAP plug-in object: the clap_plugin a host holds, the framework instance behind it, and
// everything the wrapper keeps per instance (port layout, parameter cache, editor queue, current
// program number). The C entry points in ClapCallbacks.cpp find this object through plugin_data,
// call the member of the same name and catch what main-thread members may throw (allocation
// failures); the audio-thread members throw nothing.
//
// Threads, as the standard assigns them: process() and flush() while active on the audio thread,
// never together; everything else on the main thread. Failed checks on the audio thread are only
// counted there and written to the diagnostics log from the main thread.
#pragma once

#include "ClapAbi.hpp"
#include "ClapEditorLink.hpp"
#include "ClapEventQueue.hpp"
#include "ClapPortLayout.hpp"
#include "DiagnosticsLog.hpp"
#include "ParameterCache.hpp"
#include "PluginInstance.hpp"
#include "ProcessFrame.hpp"

#include <cstdint>
#include <memory>
#include <string>

namespace DISTRHO {

class ClapPluginInstance {
public:
    ClapPluginInstance(const clap_host_t* host, const clap_plugin_descriptor_t* descriptor);
    ~ClapPluginInstance();

    ClapPluginInstance(const ClapPluginInstance&) = delete;
    ClapPluginInstance& operator=(const ClapPluginInstance&) = delete;

    const clap_plugin_t* clapPlugin() const noexcept { return &fClapPlugin; }
    static ClapPluginInstance* from(const clap_plugin_t* plugin) noexcept;

    // Plug-in calls.
    bool init();
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void reset();
    int32_t process(const clap_process_t& process) noexcept;
    void onMainThread();

    // Params extension.
    uint32_t parameterCount() const noexcept { return fPlugin.parameterCount(); }
    bool parameterInfo(uint32_t index, clap_param_info_t& info) const;
    bool parameterValue(clap_id id, double& value) const;
    bool valueToText(clap_id id, double value, char* display, uint32_t size) const;
    bool textToValue(clap_id id, const char* display, double& value) const;
    void flush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // Audio-ports extension.
    const ClapPortLayout& ports() const noexcept { return fPorts; }

    // State extension.
    bool saveState(const clap_ostream_t& stream);
    bool loadState(const clap_istream_t& stream);

    // The editor's side of the queue (the editor itself comes with the editor host).
    ClapEventQueue& editorQueue() noexcept { return fEditorQueue; }
    // The editor, null in builds without one.
    ClapEditor* editor() noexcept { return fEditor.get(); }

private:
    class StateListener;

    void sendEditorEvents(const clap_output_events_t& out) noexcept;
    void applyHostEvents(const clap_input_events_t& in) noexcept;
    void sendChangedMeters(const clap_output_events_t* out, uint32_t time) noexcept;
    bool connectHostPorts(const clap_process_t& process) noexcept;
    void noteAudioThreadFailure(const char* condition) noexcept;

    clap_plugin_t fClapPlugin;
    const clap_host_t* const fHost;
    const clap_host_params_t* fHostParams = nullptr;

    PluginInstance fPlugin;
    const ClapPortLayout fPorts;
    // The failed-check text for host ports that are not the layout's, made from the layout.
    const std::string fPortShapeCondition;
    ParameterCache fCache;
    ClapEventQueue fEditorQueue;
    AudioThreadDiagnostics fAudioDiagnostics;
    ProcessFrame fFrame;
    uint32_t fCurrentProgram = 0;
    std::unique_ptr<ClapEditor> fEditor;  // last: it refers to the members above
};

} // namespace DISTRHO
