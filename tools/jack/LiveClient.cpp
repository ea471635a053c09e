#include "LiveClient.hpp"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace hollowave::live {

std::unique_ptr<LiveClient> LiveClient::open(const LiveOptions& options, DISTRHO::PluginInstance& instance,
                                             AudioBlockRing& ring, std::string& error)
{
    // Never start a server of our own: the user's server (or PipeWire) is the one to join.
    int openOptions = JackNoStartServer;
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
    std::unique_ptr<LiveClient> live(new LiveClient(client, instance, ring));
    live->fClientName = jack_get_client_name(client);
    if (!live->registerPorts(error))
        return nullptr;
    jack_set_process_callback(client, onProcess, live.get());
    jack_set_sample_rate_callback(client, onSampleRate, live.get());
    jack_set_buffer_size_callback(client, onBufferSize, live.get());
    jack_set_xrun_callback(client, onXrun, live.get());
    jack_on_info_shutdown(client, onShutdown, live.get());

    // Each session with a server starts the plug-in afresh at that server's rate and size, as
    // a host's activation does: what played on the last server has no bearing on this one.
    const uint32_t blockFrames = jack_get_buffer_size(client);
    if (instance.isActive())
        instance.deactivate();
    instance.setSampleRate(double(jack_get_sample_rate(client)));
    instance.setBufferSize(blockFrames);
    live->fFrame.prepare(blockFrames);
    instance.activate();
    live->fProcessingAllowed.store(true);

    if (jack_activate(client) != 0) {
        error = "the JACK server did not start the client";
        return nullptr;
    }
    live->connectRequested(options);
    return live;
}

LiveClient::LiveClient(jack_client_t* client, DISTRHO::PluginInstance& instance, AudioBlockRing& ring)
    : fClient(client), fInstance(instance), fRing(ring), fFrame(instance, fDiagnostics)
{
}

LiveClient::~LiveClient()
{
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
        const bool ourInput = connection.ourPort.rfind("out_", 0) != 0;
        const std::string& source = ourInput ? connection.otherPort : ours;
        const std::string& destination = ourInput ? ours : connection.otherPort;
        const int result = jack_connect(fClient, source.c_str(), destination.c_str());
        if (result != 0 && result != EEXIST)
            std::fprintf(stderr, "hollowave-jack: cannot connect %s to %s\n", source.c_str(), destination.c_str());
    }
}

int LiveClient::process(jack_nframes_t frames) noexcept
{
    fInsideProcess.store(true);
    float* outputs[2];
    for (uint32_t i = 0; i < 2; ++i)
        outputs[i] = static_cast<float*>(jack_port_get_buffer(fOutputs[i], frames));
    if (!fProcessingAllowed.load()) {
        // Being reconfigured on the notification thread: silence for this cycle, no waiting.
        for (float* output : outputs)
            std::memset(output, 0, frames * sizeof(float));
        fInsideProcess.store(false);
        return 0;
    }
    const float* inputs[4];
    for (uint32_t i = 0; i < 4; ++i)
        inputs[i] = static_cast<const float*>(jack_port_get_buffer(fInputs[i], frames));
    if (!fProcessedOnce.load(std::memory_order_relaxed)) {
        fFirstFrame.store(jack_last_frame_time(fClient));
        fProcessedOnce.store(true);
    }
    fFrame.connectInputs(0, 4, inputs, 4);
    fFrame.connectOutputs(0, 2, outputs, 2);
    fFrame.run(frames);

    float meters[4] = {};
    uint32_t meter = 0;
    fFrame.forEachMeter([&](uint32_t, float value) {
        if (meter < 4)
            meters[meter++] = value;
    });
    fRing.push(inputs, frames, meters, fInstance.getSampleRate());
    fInsideProcess.store(false);
    return 0;
}

void LiveClient::pauseProcessing() noexcept
{
    fProcessingAllowed.store(false);
    // The process callback sees the flag on its next cycle at the latest; only this thread waits.
    while (fInsideProcess.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void LiveClient::resumeProcessing() noexcept { fProcessingAllowed.store(true); }

void LiveClient::reconfigure(double sampleRate, uint32_t blockFrames)
{
    if (sampleRate == fInstance.getSampleRate() && blockFrames == fInstance.getBufferSize())
        return;
    pauseProcessing();
    fInstance.setSampleRate(sampleRate);
    fInstance.setBufferSize(blockFrames);
    fFrame.prepare(blockFrames);
    resumeProcessing();
}

int LiveClient::onProcess(jack_nframes_t frames, void* self)
{
    return static_cast<LiveClient*>(self)->process(frames);
}

int LiveClient::onSampleRate(jack_nframes_t rate, void* self)
{
    LiveClient& live = *static_cast<LiveClient*>(self);
    live.reconfigure(double(rate), live.fInstance.getBufferSize());
    return 0;
}

int LiveClient::onBufferSize(jack_nframes_t frames, void* self)
{
    LiveClient& live = *static_cast<LiveClient*>(self);
    live.reconfigure(live.fInstance.getSampleRate(), frames);
    return 0;
}

int LiveClient::onXrun(void* self)
{
    static_cast<LiveClient*>(self)->fXruns.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

void LiveClient::onShutdown(jack_status_t, const char*, void* self)
{
    static_cast<LiveClient*>(self)->fServerGone.store(true);
}

} // namespace hollowave::live
