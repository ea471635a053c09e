#include "ClapTestHost.hpp"

#include <algorithm>

namespace hollowave::testhost {

ClapModule::ClapModule(const std::string& path) : fFile(path)
{
    fEntry = static_cast<const clap_plugin_entry_t*>(fFile.symbol("clap_entry"));
}

EnteredClapModule::EnteredClapModule(const std::string& path) : fModule(path)
{
    fEntered = fModule.entry() != nullptr && fModule.entry()->init(path.c_str());
}

EnteredClapModule::~EnteredClapModule()
{
    if (fEntered)
        fModule.entry()->deinit();
}

// ---- event lists --------------------------------------------------------------------------

InputEvents::InputEvents()
{
    fEvents.reserve(64);
    fList.ctx = this;
    fList.size = [](const clap_input_events_t* list) {
        return uint32_t(static_cast<const InputEvents*>(list->ctx)->fEvents.size());
    };
    fList.get = [](const clap_input_events_t* list, uint32_t index) -> const clap_event_header_t* {
        const auto& events = static_cast<const InputEvents*>(list->ctx)->fEvents;
        return index < events.size() ? events[index].header() : nullptr;
    };
}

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
    std::memcpy(slot.bytes.data(), event, std::min(size, slot.bytes.size()));
    fEvents.push_back(slot);
}

OutputEvents::OutputEvents() : fEvents(kCapacity)
{
    fList.ctx = this;
    fList.try_push = [](const clap_output_events_t* list, const clap_event_header_t* event) {
        auto* self = static_cast<OutputEvents*>(list->ctx);
        if (event == nullptr || self->fCount >= kCapacity || event->size > sizeof(EventSlot::bytes))
            return false;
        std::memcpy(self->fEvents[self->fCount++].bytes.data(), event, event->size);
        return true;
    };
}

// ---- host ---------------------------------------------------------------------------------

RecordingHost::RecordingHost() : fHost(), fParams()
{
    fHost.clap_version = {1, 2, 0};
    fHost.host_data = this;
    fHost.name = "hollowave test host";
    fHost.vendor = "Morvane";
    fHost.url = "";
    fHost.version = "1";
    fHost.get_extension = [](const clap_host_t* host, const char* id) -> const void* {
        auto* self = static_cast<RecordingHost*>(host->host_data);
        if (self->offerParams && std::strcmp(id, "clap.params") == 0)
            return &self->fParams;
        return nullptr;
    };
    fHost.request_restart = [](const clap_host_t* host) { ++static_cast<RecordingHost*>(host->host_data)->restartRequests; };
    fHost.request_process = [](const clap_host_t*) {};
    fHost.request_callback = [](const clap_host_t* host) { ++static_cast<RecordingHost*>(host->host_data)->callbackRequests; };
    fParams.rescan = [](const clap_host_t* host, uint32_t flags) {
        static_cast<RecordingHost*>(host->host_data)->rescans.push_back(flags);
    };
    fParams.clear = [](const clap_host_t*, clap_id, uint32_t) {};
    fParams.request_flush = [](const clap_host_t*) {};
}

// ---- buffers ------------------------------------------------------------------------------

StereoBuffers::StereoBuffers(uint32_t frames) : fFrames(frames)
{
    for (uint32_t c = 0; c < 4; ++c) {
        fIn[c].assign(frames, 0.0f);
        fInPointers[c] = fIn[c].data();
    }
    for (uint32_t c = 0; c < 2; ++c) {
        fOut[c].assign(frames, 0.0f);
        fOutPointers[c] = fOut[c].data();
    }
    inputPorts[0].data32 = &fInPointers[0];
    inputPorts[0].channel_count = 2;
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
    fParams = static_cast<const clap_plugin_params_t*>(fPlugin->get_extension(fPlugin, "clap.params"));
    fPorts = static_cast<const clap_plugin_audio_ports_t*>(fPlugin->get_extension(fPlugin, "clap.audio-ports"));
    fState = static_cast<const clap_plugin_state_t*>(fPlugin->get_extension(fPlugin, "clap.state"));
}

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
    fPlugin->stop_processing(fPlugin);
    fPlugin->deactivate(fPlugin);
    fActive = false;
}

double PluginHandle::value(clap_id id) const
{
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
    ReadSource source{&bytes, 0, chunk};
    clap_istream_t stream{};
    stream.ctx = &source;
    stream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
        auto* src = static_cast<ReadSource*>(s->ctx);
        const uint64_t left = src->bytes->size() - src->position;
        const uint64_t given = std::min({size, left, src->chunk});
        if (given > 0)
            std::memcpy(buffer, src->bytes->data() + src->position, given);
        src->position += given;
        return int64_t(given);
    };
    return plugin.state()->load(plugin.plugin(), &stream);
}

} // namespace hollowave::testhost
