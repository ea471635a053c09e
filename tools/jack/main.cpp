// hollowave-jack: Morvane Hollowave as a live JACK client (and a PipeWire one through pw-jack),
// with the editor and a strip of live analysis in a window. Its life:
//  - waits for a server when there is none, and again whenever the server goes away, trying
//    once a second, with one line on stderr each time; when the server is back the ports and
//    the --connect connections are made again;
//  - SIGINT or SIGTERM: leaves the server, saves the settings and ends with status 0.
#include "AudioBlockRing.hpp"
#include "LiveOptions.hpp"
#include "LiveClient.hpp"
#include "LiveWindow.hpp"
#include "PluginInstance.hpp"
#include "StateFile.hpp"
#include "StateKeeper.hpp"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

using namespace hollowave::live;

namespace {

volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gStatusAsked = 0;
void onStopSignal(int) { gStop = 1; }
void onStatusSignal(int) { gStatusAsked = 1; }

// JACK's own messages repeat ours ("cannot connect to server socket" every second while
// waiting); the line we write says what matters.
void quietJackMessage(const char*) {}

using Clock = std::chrono::steady_clock;
constexpr auto kRetryEvery = std::chrono::seconds(1);

} // namespace

int main(int argc, char** argv)
{
    // First of all, so a stop asked for during the start still saves the settings.
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    // SIGUSR1: one line on stdout with the counters, for people and for the tests.
    std::signal(SIGUSR1, onStatusSignal);
    const LiveParseResult parsed = parseLiveOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(liveUsage(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "hollowave-jack: %s\n%s", parsed.error.c_str(), liveUsage());
        return 2;
    }
    const LiveOptions& options = *parsed.options;

    DISTRHO::PluginInstance instance;
    uint32_t program = 0;
    std::vector<uint8_t> savedBytes;
    if (!options.statePath.empty()) {
        std::string error;
        if (loadStateFile(options.statePath, instance, program, savedBytes, error) == StateLoad::kFailed)
            std::fprintf(stderr, "hollowave-jack: %s\n", error.c_str());
    }
    // The command line speaks last: over the state file, as a change that is then saved.
    if (options.program) {
        program = *options.program;
        instance.loadProgram(program);
    }
    for (const hollowave::render::ParameterSetting& setting : options.settings)
        instance.setParameterValue(setting.index, setting.value);

    std::unique_ptr<StateKeeper> keeper;
    if (!options.statePath.empty()) {
        keeper = std::make_unique<StateKeeper>(options.statePath, instance, program, savedBytes);
        keeper->start();
    }

    jack_set_error_function(quietJackMessage);
    jack_set_info_function(quietJackMessage);

    AudioBlockRing ring;
    std::unique_ptr<LiveWindow> window;
    if (options.window) {
        window = LiveWindow::open(instance, program, ring);
        if (!window) {
            std::fprintf(stderr, "hollowave-jack: cannot open a window (is DISPLAY set?); --no-gui runs without\n");
            if (keeper)
                keeper->stop();
            return 1;
        }
    }

    std::unique_ptr<LiveClient> client;
    uint64_t earlierXruns = 0;
    bool waitingSaid = false;
    Clock::time_point nextTry = Clock::now();
    while (!gStop) {
        if (client && client->serverWentAway()) {
            std::fprintf(stderr, "hollowave-jack: the JACK server went away; waiting for it to come back\n");
            earlierXruns += client->xruns();
            client.reset();
            waitingSaid = true;
            nextTry = Clock::now() + kRetryEvery;
        }
        if (!client && Clock::now() >= nextTry) {
            std::string error;
            client = LiveClient::open(options, instance, ring, error);
            if (client) {
                std::fprintf(stderr, "hollowave-jack: running as '%s' at %.0f Hz\n", client->clientName().c_str(),
                             client->sampleRate());
                waitingSaid = false;
            } else {
                if (!waitingSaid)
                    std::fprintf(stderr, "hollowave-jack: %s; trying again every second\n", error.c_str());
                waitingSaid = true;
                nextTry = Clock::now() + kRetryEvery;
            }
        }
        if (client)
            client->flushDiagnostics();
        const uint64_t xruns = earlierXruns + (client ? client->xruns() : 0);
        if (gStatusAsked) {
            gStatusAsked = 0;
            std::printf("status connected=%d rate=%.0f period=%u first_frame=%lld xruns=%llu dropped=%llu "
                        "strip_frames=%llu\n",
                        client ? 1 : 0, client ? client->sampleRate() : 0.0, client ? client->blockFrames() : 0u,
                        (long long)(client ? client->firstProcessedFrame() : -1),
                        (unsigned long long)xruns, (unsigned long long)ring.dropped(),
                        (unsigned long long)(window ? window->stripFramesDrawn() : 0));
            std::fflush(stdout);
        }
        if (window) {
            window->setXruns(xruns);
            window->tick();
            if (window->isClosed())
                break;
            window->waitForEvents(LiveWindow::kTickMs);
        } else {
            // Without a window nobody reads the blocks yet: they are let go, not counted as dropped.
            while (ring.front() != nullptr)
                ring.pop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    client.reset();
    window.reset();
    if (keeper && !keeper->stop())
        return 1;
    return 0;
}
