// The plug-in as a JACK client: our six ports, the process callback that hands their buffers to
// the LiveProcessor, and the server's rate and block-size changes. One
// LiveClient is one session with one server; when the server goes away the owner closes it and
// opens a new one later (the plug-in instance and the block ring outlive it).
//
// Threads:
// - open(), close(), connect calls and the counters: the main thread.
// - the process callback: JACK's process thread; it only fetches the port buffers (JACK's
//   real-time safe call) and runs the LiveProcessor.
// - the rate and block-size callbacks: JACK's notification thread (LiveProcessor::reconfigure).
#pragma once

#include "AudioBlockRing.hpp"
#include "LiveOptions.hpp"
#include "LiveProcessor.hpp"
#include "PluginInstance.hpp"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace hollowave::live {

class LiveClient {
public:
    // Null and a one-line reason when no server answers (or refuses the client). On success the
    // plug-in was (re)activated at the server's rate and block size, the client runs and the
    // --connect connections were made (a failed one is a line on stderr, not a failure).
    static std::unique_ptr<LiveClient> open(const LiveOptions& options, DISTRHO::PluginInstance& instance,
                                            AudioBlockRing& ring, std::string& error);
    ~LiveClient(); // leaves the server if it is still there

    LiveClient(const LiveClient&) = delete;
    LiveClient& operator=(const LiveClient&) = delete;

    // The server shut down or threw us out; the client only waits to be closed.
    bool serverWentAway() const noexcept { return fServerGone.load(); }
    const std::string& clientName() const noexcept { return fClientName; }
    double sampleRate() const noexcept { return fProcessor.sampleRate(); }
    uint32_t blockFrames() const noexcept { return fProcessor.blockFrames(); }
    uint64_t xruns() const noexcept { return fXruns.load(std::memory_order_relaxed); }
    // The server's frame time of the first cycle the plug-in processed in this session (from its
    // activation on), or -1 before that: where a recording finds the plug-in's time zero.
    int64_t firstProcessedFrame() const noexcept { return fProcessor.firstProcessedFrame(); }

    // Main thread: writes the audio thread's failed checks as diagnostics lines.
    void flushDiagnostics() { fProcessor.flushDiagnostics(); }

private:
    LiveClient(jack_client_t* client, DISTRHO::PluginInstance& instance, AudioBlockRing& ring);

    bool registerPorts(std::string& error);
    void connectRequested(const LiveOptions& options);

    static int onProcess(jack_nframes_t frames, void* self);
    static int onSampleRate(jack_nframes_t rate, void* self);
    static int onBufferSize(jack_nframes_t frames, void* self);
    static int onXrun(void* self);
    static void onShutdown(jack_status_t code, const char* reason, void* self);

    jack_client_t* fClient;
    LiveProcessor fProcessor;
    std::string fClientName;
    jack_port_t* fInputs[4] = {};
    jack_port_t* fOutputs[2] = {};
    std::atomic<bool> fServerGone{false};
    std::atomic<uint64_t> fXruns{0};
};

} // namespace hollowave::live
