/*
 * Joins a running JACK server, registers the ports and passes each cycle's buffers to the
 * LiveProcessor. open() works in a fixed order: client, ports, callbacks, processor session,
 * activation, connections. After activation the static callbacks run on JACK's threads and find
 * their object through the `self` pointer. They report back to the main thread through atomics,
 * the xrun count and the server-gone flag, which the destructor also consults.
 */
#include "LiveClient.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hollowave::live {

std::unique_ptr<LiveClient> LiveClient::open(const LiveOptions& options, DISTRHO::PluginInstance& instance,
                                             AudioBlockRing& ring, std::string& error)
{
    // Never start a server of our own: the user's server (or PipeWire) is the one to join.
    int openOptions = JackNoStartServer;
    // The flag makes JACK read the extra server name argument, so it is set exactly when the
    // longer call below is used.
    if (!options.serverName.empty())
        openOptions |= JackServerName;
    jack_status_t status{};
    jack_client_t* client = options.serverName.empty()
                                ? jack_client_open(options.clientName.c_str(), jack_options_t(openOptions), &status)
                                : jack_client_open(options.clientName.c_str(), jack_options_t(openOptions), &status,
                                                   options.serverName.c_str());
    if (client == nullptr) {
        error = (status & JackServerFailed) != 0 ? "no JACK server to join" : "the JACK server refused the client";
        return nullptr;
    }
    // From here the object owns the client, and an early return closes it through the destructor.
    std::unique_ptr<LiveClient> live(new LiveClient(client, instance, ring));
    // JACK may have altered the requested name to keep it unique, and connectRequested() needs the
    // real one to build full port names.
    live->fClientName = jack_get_client_name(client);
    if (!live->registerPorts(error))
        return nullptr;
    // JACK wants callbacks set before activation. The raw pointer stays valid after the return
    // because only ownership moves, not the object.
    jack_set_process_callback(client, onProcess, live.get());
    jack_set_sample_rate_callback(client, onSampleRate, live.get());
    jack_set_buffer_size_callback(client, onBufferSize, live.get());
    jack_set_xrun_callback(client, onXrun, live.get());
    jack_on_info_shutdown(client, onShutdown, live.get());

    // Must come before jack_activate(): startSession() needs that no cycle is running, and
    // onProcess() may be called as soon as the client is active.
    live->fProcessor.startSession(double(jack_get_sample_rate(client)), jack_get_buffer_size(client));

    if (jack_activate(client) != 0) {
        error = "the JACK server did not start the client";
        return nullptr;
    }
    // JACK connects only ports of active clients, so this has to follow activation.
    live->connectRequested(options);
    return live;
}

LiveClient::LiveClient(jack_client_t* client, DISTRHO::PluginInstance& instance, AudioBlockRing& ring)
    : fClient(client), fProcessor(instance, ring)
{
}

LiveClient::~LiveClient()
{
    // Once the server is gone there is nothing to deactivate from; the client handle still has to
    // be closed.
    if (!fServerGone.load())
        jack_deactivate(fClient);
    jack_client_close(fClient);
}

bool LiveClient::registerPorts(std::string& error)
{
    for (uint32_t i = 0; i < 4; ++i)
        fInputs[i] = jack_port_register(fClient, kInputPortNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    for (uint32_t i = 0; i < 2; ++i)
        fOutputs[i] = jack_port_register(fClient, kOutputPortNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    for (jack_port_t* port : fInputs)
        if (port == nullptr) {
            error = "the JACK server refused our ports";
            return false;
        }
    for (jack_port_t* port : fOutputs)
        if (port == nullptr) {
            error = "the JACK server refused our ports";
            return false;
        }
    return true;
}

void LiveClient::connectRequested(const LiveOptions& options)
{
    for (const PortConnection& connection : options.connections) {
        const std::string ours = fClientName + ":" + connection.ourPort;
        // jack_connect() takes the source first. "out_l" starts with "out_" and is the source;
        // "main_l" does not, so the other client's port is the source and ours the destination.
        const bool ourInput = connection.ourPort.rfind("out_", 0) != 0;
        const std::string& source = ourInput ? connection.otherPort : ours;
        const std::string& destination = ourInput ? ours : connection.otherPort;
        const int result = jack_connect(fClient, source.c_str(), destination.c_str());
        // EEXIST means the two ports are already joined, which is the wanted result.
        if (result != 0 && result != EEXIST)
            std::fprintf(stderr, "hollowave-jack: cannot connect %s to %s\n", source.c_str(), destination.c_str());
    }
}

// The port buffers are fetched anew in every cycle, as JACK does not let their addresses be kept.
// A nonzero return would make JACK drop the client.
int LiveClient::onProcess(jack_nframes_t frames, void* self)
{
    LiveClient& live = *static_cast<LiveClient*>(self);
    const float* inputs[4];
    float* outputs[2];
    for (uint32_t i = 0; i < 4; ++i)
        inputs[i] = static_cast<const float*>(jack_port_get_buffer(live.fInputs[i], frames));
    for (uint32_t i = 0; i < 2; ++i)
        outputs[i] = static_cast<float*>(jack_port_get_buffer(live.fOutputs[i], frames));
    live.fProcessor.process(inputs, outputs, frames, jack_last_frame_time(live.fClient));
    return 0;
}

int LiveClient::onSampleRate(jack_nframes_t rate, void* self)
{
    LiveClient& live = *static_cast<LiveClient*>(self);
    live.fProcessor.reconfigure(double(rate), jack_get_buffer_size(live.fClient));
    return 0;
}

int LiveClient::onBufferSize(jack_nframes_t frames, void* self)
{
    LiveClient& live = *static_cast<LiveClient*>(self);
    live.fProcessor.reconfigure(double(jack_get_sample_rate(live.fClient)), frames);
    return 0;
}

int LiveClient::onXrun(void* self)
{
    static_cast<LiveClient*>(self)->fXruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// Only raises the flag; closing the client is left to the owner, which reads it through
// serverWentAway().
void LiveClient::onShutdown(jack_status_t, const char*, void* self)
{
    static_cast<LiveClient*>(self)->fServerGone.store(true);
}

} // namespace hollowave::live
