// A small CLAP host for tests: loads a built .clap as hosts do and drives it only through the
// binary interface, as a real host does. It records what the plug-in asks of it (restarts,
// callbacks, parameter rescans) and keeps the events the plug-in pushes, in storage sized up
// front so that the host itself allocates nothing while a block runs.
#pragma once

#include "ClapAbi.hpp"
#include "ModuleLoader.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hollowave::testhost {

// The module file, opened and closed with the platform's loader, and its clap_entry.
class ClapModule {
public:
    explicit ClapModule(const std::string& path);

    const clap_plugin_entry_t* entry() const noexcept { return fEntry; }
    const std::string& error() const noexcept { return fFile.error(); }
    const testsupport::LoadedModule& file() const noexcept { return fFile; }

private:
    testsupport::LoadedModule fFile;
    const clap_plugin_entry_t* fEntry = nullptr;
};

// The module entered as hosts do before anything else (clap_entry.init with its own path), and
// left (deinit) when it goes; entry() is null when loading or entering failed.
class EnteredClapModule {
public:
    explicit EnteredClapModule(const std::string& path);
    ~EnteredClapModule();
    EnteredClapModule(const EnteredClapModule&) = delete;
    EnteredClapModule& operator=(const EnteredClapModule&) = delete;

    const clap_plugin_entry_t* entry() const noexcept { return fEntered ? fModule.entry() : nullptr; }
    const std::string& error() const noexcept { return fModule.error(); }

private:
    ClapModule fModule;
    bool fEntered = false;
};

// One event of any kind, held in aligned storage of its own.
struct EventSlot {
    alignas(8) std::array<unsigned char, 128> bytes{};
    const clap_event_header_t* header() const noexcept
    {
        return reinterpret_cast<const clap_event_header_t*>(bytes.data());
    }
};

class InputEvents {
public:
    InputEvents();
    void addParamValue(uint32_t time, clap_id id, double value, uint32_t size = sizeof(clap_event_param_value_t),
                       uint16_t space = 0, uint16_t type = 5);
    void addRaw(const void* event, size_t size);
    void clear() noexcept { fEvents.clear(); }
    const clap_input_events_t* list() const noexcept { return &fList; }

private:
    std::vector<EventSlot> fEvents;
    clap_input_events_t fList;
};

class OutputEvents {
public:
    static constexpr uint32_t kCapacity = 256;
    OutputEvents();
    void clear() noexcept { fCount = 0; }
    uint32_t count() const noexcept { return fCount; }
    const clap_event_header_t& at(uint32_t index) const noexcept { return *fEvents[index].header(); }
    const clap_event_param_value_t& paramValueAt(uint32_t index) const noexcept
    {
        return *reinterpret_cast<const clap_event_param_value_t*>(fEvents[index].bytes.data());
    }
    const clap_output_events_t* list() const noexcept { return &fList; }

private:
    std::vector<EventSlot> fEvents;
    uint32_t fCount = 0;
    clap_output_events_t fList;
};

// The host object handed to the plug-in, with what the plug-in asked of it.
class RecordingHost {
public:
    RecordingHost();
    const clap_host_t* host() const noexcept { return &fHost; }

    bool offerParams = true;
    uint32_t restartRequests = 0;
    uint32_t callbackRequests = 0;
    std::vector<uint32_t> rescans;

private:
    clap_host_t fHost;
    clap_host_params_t fParams;
};

// Two stereo inputs (main and sidechain) and one stereo output, each channel its own buffer.
class StereoBuffers {
public:
    explicit StereoBuffers(uint32_t frames);
    uint32_t frames() const noexcept { return fFrames; }
    std::vector<float>& main(uint32_t channel) noexcept { return fIn[channel]; }
    std::vector<float>& sidechain(uint32_t channel) noexcept { return fIn[2 + channel]; }
    std::vector<float>& output(uint32_t channel) noexcept { return fOut[channel]; }
    // The four input channels in port order (main left, right, sidechain left, right).
    float* const* inputs() noexcept { return fInPointers; }
    void fillOutputs(float value);

    // The process record for these buffers, the host's ports as the module reports them.
    clap_process_t process(const clap_input_events_t* in, const clap_output_events_t* out);
    clap_audio_buffer_t inputPorts[2]{};
    clap_audio_buffer_t outputPorts[1]{};

private:
    uint32_t fFrames;
    std::vector<float> fIn[4];
    std::vector<float> fOut[2];
    float* fInPointers[4]{};
    float* fOutPointers[2]{};
};

// A plug-in created by the module's factory, with its extension tables.
// The product's plug-in made by factory (may be null) for host and initialised; null, with
// nothing left behind, when either step fails.
const clap_plugin_t* createInitializedPlugin(const clap_plugin_factory_t* factory, const clap_host_t* host);

class PluginHandle {
public:
    PluginHandle(const clap_plugin_factory_t* factory, RecordingHost& host);
    ~PluginHandle();
    PluginHandle(const PluginHandle&) = delete;
    PluginHandle& operator=(const PluginHandle&) = delete;

    const clap_plugin_t* plugin() const noexcept { return fPlugin; }
    const clap_plugin_params_t* params() const noexcept { return fParams; }
    const clap_plugin_audio_ports_t* ports() const noexcept { return fPorts; }
    const clap_plugin_state_t* state() const noexcept { return fState; }

    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    int32_t process(const clap_process_t& process) { return fPlugin->process(fPlugin, &process); }
    double value(clap_id id) const;
    std::string text(clap_id id, double value, uint32_t size = 64) const;

private:
    const clap_plugin_t* fPlugin = nullptr;
    const clap_plugin_params_t* fParams = nullptr;
    const clap_plugin_audio_ports_t* fPorts = nullptr;
    const clap_plugin_state_t* fState = nullptr;
    bool fActive = false;
};

// Saves into memory; `chunk` limits the bytes the stream takes per write call.
std::vector<unsigned char> saveState(const PluginHandle& plugin, bool& ok, uint64_t chunk = UINT64_MAX);
// Loads from memory; `chunk` limits the bytes delivered per read call.
bool loadState(const PluginHandle& plugin, const std::vector<unsigned char>& bytes, uint64_t chunk = UINT64_MAX);

} // namespace hollowave::testhost
