// A small CLAP host for tests on every platform: loads a built .clap as hosts do and drives it
// only through the binary interface, as a real host does. It records what the plug-in asks of it
// (restarts, callbacks, parameter rescans and flushes) and keeps the events the plug-in pushes, in
// storage sized up front so that the host itself allocates nothing while a block runs.
//
// A host that embeds editors also offers the gui, timer-support and posix-fd-support extensions
// (each may be withheld), records what the editor asked of them, and runs the registered timers
// and watched descriptors as its main loop would (descriptors on POSIX systems only); the editor
// opens embedded in the platform's window ("x11" on Linux, "win32" on Windows).
//
// Left to the tests: which thread calls what (a host's main thread is whichever thread runs the
// test, its audio thread whichever calls process).
#pragma once

#include "ClapAbi.hpp"
#include "ModuleLoader.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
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
    // The extensions the host answers, read on each query. The default is a host that shows no
    // editor: parameters only.
    struct Offer {
        bool gui = false;
        bool timer = false;
        bool fd = false;
        bool params = true;
    };

    explicit RecordingHost(Offer offer);
    RecordingHost() : RecordingHost(Offer()) {}
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;
    const clap_host_t* host() const noexcept { return &fHost; }

    Offer offer;

    // What the plug-in asked for.
    uint32_t restartRequests = 0;
    // Like Qtractor, a callback request is counted but never answered.
    uint32_t callbackRequests = 0;
    std::vector<uint32_t> rescans;
    uint32_t flushRequests = 0;

    // What its editor asked for.
    std::map<clap_id, uint32_t> timers;  // id -> period in ms, while registered
    std::map<int, uint32_t> fds;         // descriptor -> interest, while registered
    uint32_t timerRegistrations = 0;
    uint32_t hintChanges = 0;
    uint32_t closedDestroyed = 0;
    // Runs inside the host's closed() callback (a host that destroys the gui when told).
    std::function<void()> whenClosed;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

    // One pass of the host's main loop: every watched descriptor that is readable, then every
    // registered timer.
    void runMainLoopOnce(const clap_plugin_t* plugin);

private:
    clap_host_t fHost;
    clap_host_params_t fParams;
    clap_host_gui_t fGui;
    clap_host_timer_support_t fTimer;
    clap_host_posix_fd_support_t fFd;
    clap_id fNextTimer = 7;
};

// A host that embeds editors: every extension offered.
constexpr RecordingHost::Offer kEditorHost{true, true, true, true};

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

// A plug-in created by the module's factory, with its extension tables (any may be null).
// The product's plug-in made by factory (may be null) for host and initialised; null, with
// nothing left behind, when either step fails.
const clap_plugin_t* createInitializedPlugin(const clap_plugin_factory_t* factory, const clap_host_t* host);

class PluginHandle {
public:
    PluginHandle(const clap_plugin_factory_t* factory, RecordingHost& host);
    // From the module's own factory.
    PluginHandle(const clap_plugin_entry_t& entry, RecordingHost& host);
    ~PluginHandle();
    PluginHandle(const PluginHandle&) = delete;
    PluginHandle& operator=(const PluginHandle&) = delete;

    const clap_plugin_t* plugin() const noexcept { return fPlugin; }
    const clap_plugin_params_t* params() const noexcept { return fParams; }
    const clap_plugin_audio_ports_t* ports() const noexcept { return fPorts; }
    const clap_plugin_state_t* state() const noexcept { return fState; }
    const clap_plugin_gui_t* gui() const noexcept { return fGui; }
    const clap_plugin_timer_support_t* timer() const noexcept { return fTimer; }
    const clap_plugin_posix_fd_support_t* fd() const noexcept { return fFd; }

    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    int32_t process(const clap_process_t& process) { return fPlugin->process(fPlugin, &process); }
    double value(clap_id id) const;
    std::string text(clap_id id, double value, uint32_t size = 64) const;

    // The embedded editor as hosts open it: create for the platform's API, set the parent (an X
    // window id or an HWND), show.
    bool open(uintptr_t parent);
    void close();
    // The API get_preferred_api names, or "" when it fails or prefers a floating window.
    std::string preferredEmbeddedApi() const;

private:
    const clap_plugin_t* fPlugin = nullptr;
    const clap_plugin_params_t* fParams = nullptr;
    const clap_plugin_audio_ports_t* fPorts = nullptr;
    const clap_plugin_state_t* fState = nullptr;
    const clap_plugin_gui_t* fGui = nullptr;
    const clap_plugin_timer_support_t* fTimer = nullptr;
    const clap_plugin_posix_fd_support_t* fFd = nullptr;
    bool fActive = false;
};

// Saves into memory; `chunk` limits the bytes the stream takes per write call.
std::vector<unsigned char> saveState(const PluginHandle& plugin, bool& ok, uint64_t chunk = UINT64_MAX);
// Loads from memory; `chunk` limits the bytes delivered per read call.
bool loadState(const PluginHandle& plugin, const std::vector<unsigned char>& bytes, uint64_t chunk = UINT64_MAX);

// The platform's window API and a window of it.
extern const char* const kPlatformWindowApi;
clap_window_t platformWindow(uintptr_t handle);


} // namespace hollowave::testhost
