/*
 * Implements an in-process CLAP host for tests: the module is loaded and entered, a plug-in is
 * created against a host that records its requests, and audio blocks, events, state and the editor
 * are passed through CLAP's C tables. Those tables hold plain function pointers, so each object
 * stores its own address in ctx or host_data and the captureless lambdas cast it back. The usual
 * order is module, host, plug-in, then activation or editor. Buffers and event lists are joined
 * into one process record per block, and runMainLoopOnce stands in for the host's event loop.
 */
#include "ClapTestHost.hpp"

#ifndef _WIN32
#include <poll.h>
#endif

#include <algorithm>

namespace hollowave::testhost {

ClapModule::ClapModule(const std::string& path) : fFile(path)
{
    fEntry = static_cast<const clap_plugin_entry_t*>(fFile.symbol("clap_entry"));
}

EnteredClapModule::EnteredClapModule(const std::string& path) : fModule(path)
{
    // The null test comes first, so init is not called on a module without an entry. A false from
    // init leaves fEntered false, which makes entry() null and skips deinit.
    fEntered = fModule.entry() != nullptr && fModule.entry()->init(path.c_str());
}

EnteredClapModule::~EnteredClapModule()
{
    // This body runs before the member fModule is destroyed, so deinit is called while the library
    // is still loaded.
    if (fEntered)
        fModule.entry()->deinit();
}

// ---- event lists --------------------------------------------------------------------------

InputEvents::InputEvents()
{
    fEvents.reserve(64);
    // The list points back at this object, so the object must stay at its address while a plug-in
    // can use the list.
    fList.ctx = this;
    fList.size = [](const clap_input_events_t* list) {
        return uint32_t(static_cast<const InputEvents*>(list->ctx)->fEvents.size());
    };
    fList.get = [](const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t* {
        const auto& events = static_cast<const InputEvents*>(list->ctx)->fEvents;
        return index < events.size() ? events[index].header() : nullptr;
    };
}

// The size, space and type parameters only fill the header, so a test can send an event whose
// header disagrees with its contents; the bytes stored are those of a full parameter event either
// way. The -1 fields are CLAP's wildcards: the value applies to the parameter as a whole, not to
// one note or channel.
void InputEvents::addParamValue(uint32_t time, clap_id id, double value, uint32_t size, uint16_t space, uint16_t type)
{
    clap_event_param_value_t event{};
    event.header = {size, time, space, type, 0};
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    addRaw(&event, sizeof(event));
}

void InputEvents::addRaw(const void* event, size_t size)
{
    EventSlot slot;
    // Anything past the slot's 128 bytes is cut off, while the header keeps the size it was given.
    // A shorter event leaves zeros behind it.
    std::memcpy(slot.bytes.data(), event, std::min(size, slot.bytes.size()));
    fEvents.push_back(slot);
}

OutputEvents::OutputEvents() : fEvents(kCapacity)
{
    fList.ctx = this;
    fList.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
        auto* self = static_cast<OutputEvents*>(list->ctx);
        // A full list or an event larger than a slot is refused before anything is written, so
        // fCount stays within kCapacity. Clearing resets only the count: a short event may be
        // followed in its slot by bytes of an earlier one.
        if (event == nullptr || self->fCount >= kCapacity || event->size > sizeof(EventSlot::bytes))
            return false;
        std::memcpy(self->fEvents[self->fCount++].bytes.data(), event, event->size);
        return true;
    };
}

// ---- host ---------------------------------------------------------------------------------

namespace {

// Valid only for the clap_host_t inside a RecordingHost, whose constructor put the object's
// address in host_data.
RecordingHost& self(const clap_host_t* host)
{
    return *static_cast<RecordingHost*>(host->host_data);
}

} // namespace

RecordingHost::RecordingHost(Offer offered) : offer(offered), fHost(), fParams(), fGui(), fTimer(), fFd()
{
    fHost.clap_version = {1, 2, 0};
    fHost.host_data = this;
    fHost.name = "hollowave test host";
    fHost.vendor = "Morvane";
    fHost.url = "";
    fHost.version = "1";
    // The offer is consulted at query time, so changing it affects later queries but not a table
    // the plug-in has already fetched.
    fHost.get_extension = [](const clap_host_t* host, const char* id) -> const void* {
        RecordingHost& h = self(host);
        if (h.offer.params && std::strcmp(id, "clap.params") == 0)
            return &h.fParams;
        if (h.offer.gui && std::strcmp(id, "clap.gui") == 0)
            return &h.fGui;
        if (h.offer.timer && std::strcmp(id, "clap.timer-support") == 0)
            return &h.fTimer;
        if (h.offer.fd && std::strcmp(id, "clap.posix-fd-support") == 0)
            return &h.fFd;
        return nullptr;
    };
    fHost.request_restart = [](const clap_host_t* host) { ++self(host).restartRequests; };
    fHost.request_process = [](const clap_host_t*) {};
    fHost.request_callback = [](const clap_host_t* host) { ++self(host).callbackRequests; };

    fParams.rescan = [](const clap_host_t* host, uint32_t flags) { self(host).rescans.push_back(flags); };
    fParams.clear = [](const clap_host_t*, clap_id, uint32_t) {};
    fParams.request_flush = [](const clap_host_t* host) { ++self(host).flushRequests; };

    fGui.resize_hints_changed = [](const clap_host_t* host) { ++self(host).hintChanges; };
    // The request is accepted and noted, but nothing is resized here; a test that wants the new
    // size must call set_size itself.
    fGui.request_resize = [](const clap_host_t* host, uint32_t w, uint32_t h) {
        self(host).resizeRequests.emplace_back(w, h);
        return true;
    };
    fGui.request_show = [](const clap_host_t*) { return false; };
    fGui.request_hide = [](const clap_host_t*) { return false; };
    // The count goes up before whenClosed runs, so the hook already sees it. The hook runs for
    // both values of destroyed, the count moves only for true.
    fGui.closed = [](const clap_host_t* host, bool destroyed) {
        if (destroyed)
            ++self(host).closedDestroyed;
        if (self(host).whenClosed)
            self(host).whenClosed();
    };

    // Ids rise from fNextTimer and are not reused: the first timer gets 7, the next 8, even if 7
    // was unregistered in between. timerRegistrations keeps the running total, while timers holds
    // the current ones.
    fTimer.register_timer = [](const clap_host_t* host, uint32_t period, clap_id* id) {
        RecordingHost& h = self(host);
        if (period == 0 || id == nullptr)
            return false;
        *id = h.fNextTimer++;
        h.timers[*id] = period;
        ++h.timerRegistrations;
        return true;
    };
    fTimer.unregister_timer = [](const clap_host_t* host, clap_id id) { return self(host).timers.erase(id) == 1; };

    // A descriptor already present is refused and keeps its earlier interest; changing it takes
    // modify_fd.
    fFd.register_fd = [](const clap_host_t* host, int fd, uint32_t flags) {
        return self(host).fds.emplace(fd, flags).second;
    };
    fFd.modify_fd = [](const clap_host_t* host, int fd, uint32_t flags) {
        auto it = self(host).fds.find(fd);
        if (it == self(host).fds.end())
            return false;
        it->second = flags;
        return true;
    };
    fFd.unregister_fd = [](const clap_host_t* host, int fd) { return self(host).fds.erase(fd) == 1; };
}

void RecordingHost::runMainLoopOnce(const clap_plugin_t* plugin)
{
    const auto* fdSupport =
        static_cast<const clap_plugin_posix_fd_support_t*>(plugin->get_extension(plugin, "clap.posix-fd-support"));
    const auto* timerSupport =
        static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, "clap.timer-support"));
    // Copies: the plug-in may (un)register from inside a callback.
#ifndef _WIN32
    const std::map<int, uint32_t> watched = fds;
    for (const auto& [fd, interest] : watched) {
        // The zero timeout keeps the pass from blocking. Only read interest (0x1) is served: a
        // descriptor registered without it is polled for nothing and its on_fd is not called.
        pollfd p{fd, short((interest & 0x1) ? POLLIN : 0), 0};
        if (fdSupport != nullptr && poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0)
            fdSupport->on_fd(plugin, fd, 0x1);
    }
#else
    (void)fdSupport;
#endif
    // Copied after the descriptors are served, so a timer registered in on_fd fires in this same
    // pass. One unregistered by an earlier on_timer still gets its call. Periods are ignored: each
    // pass fires every copied timer once.
    const std::map<clap_id, uint32_t> running = timers;
    for (const auto& entry : running)
        if (timerSupport != nullptr)
            timerSupport->on_timer(plugin, entry.first);
}

// ---- buffers ------------------------------------------------------------------------------

StereoBuffers::StereoBuffers(uint32_t frames) : fFrames(frames)
{
    for (uint32_t c = 0; c < 4; ++c) {
        fIn[c].assign(frames, 0.0f);
        // Taken after assign has sized the vector. Tests may rewrite the samples, but resizing a
        // channel could leave this pointer dangling.
        fInPointers[c] = fIn[c].data();
    }
    for (uint32_t c = 0; c < 2; ++c) {
        fOut[c].assign(frames, 0.0f);
        fOutPointers[c] = fOut[c].data();
    }
    inputPorts[0].data32 = &fInPointers[0];
    inputPorts[0].channel_count = 2;
    // Both input ports share one row of four pointers, so the sidechain starts at index 2 and its
    // right channel is fIn[3].
    inputPorts[1].data32 = &fInPointers[2];
    inputPorts[1].channel_count = 2;
    outputPorts[0].data32 = fOutPointers;
    outputPorts[0].channel_count = 2;
}

void StereoBuffers::fillOutputs(float value)
{
    for (auto& channel : fOut)
        std::fill(channel.begin(), channel.end(), value);
}

// The record points into this object and at the two lists, so all of them must outlive the process
// call. A steady_time of -1 means no steady clock is available, and the zeroed transport pointer
// means a free-running host.
clap_process_t StereoBuffers::process(const clap_input_events_t* in, const clap_output_events_t* out)
{
    clap_process_t p{};
    p.steady_time = -1;
    p.frames_count = fFrames;
    p.audio_inputs = inputPorts;
    p.audio_inputs_count = 2;
    p.audio_outputs = outputPorts;
    p.audio_outputs_count = 1;
    p.in_events = in;
    p.out_events = out;
    return p;
}

// ---- plug-in ------------------------------------------------------------------------------

const clap_plugin_t* createInitializedPlugin(const clap_plugin_factory_t* factory, const clap_host_t* host)
{
    if (factory == nullptr)
        return nullptr;
    const clap_plugin_t* plugin = factory->create_plugin(factory, host, "audio.morvane.hollowave");
    // CLAP still requires destroy after a failed init, so the instance is released before null is
    // returned.
    if (plugin != nullptr && !plugin->init(plugin)) {
        plugin->destroy(plugin);
        plugin = nullptr;
    }
    return plugin;
}

PluginHandle::PluginHandle(const clap_plugin_factory_t* factory, RecordingHost& host)
{
    fPlugin = createInitializedPlugin(factory, host.host());
    if (fPlugin == nullptr)
        return;
    // Extensions may be queried only after init has succeeded, which the early return above
    // ensures.
    fParams = static_cast<const clap_plugin_params_t*>(fPlugin->get_extension(fPlugin, "clap.params"));
    fPorts = static_cast<const clap_plugin_audio_ports_t*>(fPlugin->get_extension(fPlugin, "clap.audio-ports"));
    fState = static_cast<const clap_plugin_state_t*>(fPlugin->get_extension(fPlugin, "clap.state"));
    fGui = static_cast<const clap_plugin_gui_t*>(fPlugin->get_extension(fPlugin, "clap.gui"));
    fTimer = static_cast<const clap_plugin_timer_support_t*>(fPlugin->get_extension(fPlugin, "clap.timer-support"));
    fFd = static_cast<const clap_plugin_posix_fd_support_t*>(fPlugin->get_extension(fPlugin, "clap.posix-fd-support"));
}

PluginHandle::PluginHandle(const clap_plugin_entry_t& entry, RecordingHost& host)
    : PluginHandle(static_cast<const clap_plugin_factory_t*>(entry.get_factory("clap.plugin-factory")), host)
{
}

// CLAP wants a plug-in deactivated before it is destroyed. fActive knows only of activations made
// through this class, so a test that calls the plug-in's own activate must also call its
// deactivate.
PluginHandle::~PluginHandle()
{
    if (fPlugin == nullptr)
        return;
    deactivate();
    fPlugin->destroy(fPlugin);
}

bool PluginHandle::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    fActive = fPlugin->activate(fPlugin, sampleRate, minFrames, maxFrames);
    if (fActive)
        fPlugin->start_processing(fPlugin);
    return fActive;
}

void PluginHandle::deactivate()
{
    if (!fActive)
        return;
    // Undoes activate in reverse: processing has to stop before deactivation.
    fPlugin->stop_processing(fPlugin);
    fPlugin->deactivate(fPlugin);
    fActive = false;
}

double PluginHandle::value(clap_id id) const
{
    // An unlikely starting value, returned as it is if the plug-in writes nothing.
    double v = -12345.0;
    fParams->get_value(fPlugin, id, &v);
    return v;
}

std::string PluginHandle::text(clap_id id, double value, uint32_t size) const
{
    std::vector<char> buffer(size + 1, '\x7f');
    if (!fParams->value_to_text(fPlugin, id, value, buffer.data(), size))
        return "<refused>";
    return std::string(buffer.data());
}

// ---- state streams ------------------------------------------------------------------------

namespace {

struct WriteTarget {
    std::vector<unsigned char> bytes;
    uint64_t chunk;
};

struct ReadSource {
    const std::vector<unsigned char>* bytes;
    size_t position;
    uint64_t chunk;
};

} // namespace

std::vector<unsigned char> saveState(const PluginHandle& plugin, bool& ok, uint64_t chunk)
{
    WriteTarget target{{}, chunk};
    clap_ostream_t stream{};
    stream.ctx = &target;
    stream.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
        auto* t = static_cast<WriteTarget*>(s->ctx);
        // Taking less than offered makes the plug-in continue from where the stream stopped: with
        // a chunk of 3, a write of 8 bytes returns 3 and leaves 5 to offer again.
        const uint64_t taken = std::min(size, t->chunk);
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        t->bytes.insert(t->bytes.end(), bytes, bytes + taken);
        return int64_t(taken);
    };
    ok = plugin.state()->save(plugin.plugin(), &stream);
    return target.bytes;
}

bool loadState(const PluginHandle& plugin, const std::vector<unsigned char>& bytes, uint64_t chunk)
{
    // Refers to the caller's bytes without copying them; the source is needed only until load
    // returns.
    ReadSource source{&bytes, 0, chunk};
    clap_istream_t stream{};
    stream.ctx = &source;
    stream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
        auto* src = static_cast<ReadSource*>(s->ctx);
        const uint64_t left = src->bytes->size() - src->position;
        // With 10 bytes, a chunk of 4 and reads of 8, the calls deliver 4, 4 and 2, then 0, which
        // is CLAP's end of stream.
        const uint64_t given = std::min({size, left, src->chunk});
        if (given > 0)
            std::memcpy(buffer, src->bytes->data() + src->position, given);
        src->position += given;
        return int64_t(given);
    };
    return plugin.state()->load(plugin.plugin(), &stream);
}

// ---- editor ------------------------------------------------------------------------------

#ifdef _WIN32
const char* const kPlatformWindowApi = "win32";
#else
const char* const kPlatformWindowApi = "x11";
#endif

clap_window_t platformWindow(uintptr_t handle)
{
    clap_window_t window{};
    window.api = kPlatformWindowApi;
#ifdef _WIN32
    window.win32 = reinterpret_cast<void*>(handle);
#else
    window.x11 = handle;
#endif
    return window;
}

bool PluginHandle::open(uintptr_t parent)
{
    // The false arguments ask for an embedded window, not a floating one. The steps run in CLAP's
    // order and stop at the first failure; if set_parent or show fails, the created editor still
    // exists and has to be destroyed.
    if (fGui == nullptr || !fGui->is_api_supported(fPlugin, kPlatformWindowApi, false) ||
        !fGui->create(fPlugin, kPlatformWindowApi, false))
        return false;
    const clap_window_t window = platformWindow(parent);
    return fGui->set_parent(fPlugin, &window) && fGui->show(fPlugin);
}

std::string PluginHandle::preferredEmbeddedApi() const
{
    const char* api = nullptr;
    // Starting from null and true means that a plug-in which reports success but fills in nothing
    // yields the empty string.
    bool floating = true;
    if (fGui == nullptr || !fGui->get_preferred_api(fPlugin, &api, &floating) || api == nullptr || floating)
        return "";
    return api;
}

// Needs an editor created earlier, since fGui is used without a null test.
void PluginHandle::close()
{
    fGui->hide(fPlugin);
    fGui->destroy(fPlugin);
}

} // namespace hollowave::testhost
