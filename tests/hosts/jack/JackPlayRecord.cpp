// jack_play_record: plays main and key material into a client's four inputs and records its two
// outputs in the same cycles, through a real JACK server (or PipeWire's JACK layer).
//   jack_play_record TARGET MAIN.wav KEY.wav OUT.wav
// Two clients of our own: a player (four outputs) and a recorder (two inputs), joined as
// player -> TARGET -> recorder, so the server runs all three in that order in every cycle. The
// player starts the material at the first frame of a cycle and the recorder starts in that same
// cycle; both then go on cycle by cycle, so a frame recorded is the target's output for the
// material's frame at the same position even if the server's clock skips (PipeWire's dummy
// driver moves its clock on when it falls behind). It prints "start_frame N", the server's
// frame time of the material's first frame. The server comes from the environment (as for
// every JACK client). Waits up to 20 s for TARGET's ports.
#include <jack/jack.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Stereo {
    std::vector<float> left, right;
};

bool readStereo(const char* path, Stereo& out)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr || info.channels < 1 || info.channels > 2)
        return false;
    std::vector<float> interleaved(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    out.left.resize(size_t(info.frames));
    out.right.resize(size_t(info.frames));
    for (size_t i = 0; i < size_t(info.frames); ++i) {
        out.left[i] = interleaved[i * size_t(info.channels)];
        out.right[i] = interleaved[i * size_t(info.channels) + size_t(info.channels - 1)];
    }
    return true;
}

bool writeStereo(const char* path, const Stereo& data, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    std::vector<float> interleaved(data.left.size() * 2);
    for (size_t i = 0; i < data.left.size(); ++i) {
        interleaved[2 * i] = data.left[i];
        interleaved[2 * i + 1] = data.right[i];
    }
    const bool ok = sf_writef_float(file, interleaved.data(), sf_count_t(data.left.size())) ==
                    sf_count_t(data.left.size());
    sf_close(file);
    return ok;
}

struct Session {
    Stereo main, key, recorded;
    size_t frames = 0;
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* outs[4] = {};
    jack_port_t* ins[2] = {};
    std::atomic<bool> armed{false};
    std::atomic<bool> started{false};
    std::atomic<jack_nframes_t> startTime{0};
    size_t played = 0; // the player's thread only
    std::atomic<size_t> recordedFrames{0};
};

int playerProcess(jack_nframes_t n, void* arg)
{
    Session& s = *static_cast<Session*>(arg);
    float* out[4];
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<float*>(jack_port_get_buffer(s.outs[i], n));
        for (jack_nframes_t f = 0; f < n; ++f)
            out[i][f] = 0.0f;
    }
    const jack_nframes_t now = jack_last_frame_time(s.player);
    if (!s.started.load() && s.armed.load()) {
        s.startTime.store(now);
        s.started.store(true);
    }
    if (!s.started.load())
        return 0;
    const size_t offset = s.played;
    const std::vector<float>* sources[4] = {&s.main.left, &s.main.right, &s.key.left, &s.key.right};
    for (int i = 0; i < 4; ++i)
        for (jack_nframes_t f = 0; f < n && offset + f < s.frames; ++f)
            out[i][f] = (*sources[i])[offset + f];
    s.played += n;
    return 0;
}

int recorderProcess(jack_nframes_t n, void* arg)
{
    Session& s = *static_cast<Session*>(arg);
    if (!s.started.load())
        return 0;
    const size_t offset = s.recordedFrames.load();
    if (offset >= s.frames)
        return 0;
    const float* in[2] = {static_cast<const float*>(jack_port_get_buffer(s.ins[0], n)),
                          static_cast<const float*>(jack_port_get_buffer(s.ins[1], n))};
    for (jack_nframes_t f = 0; f < n && offset + f < s.frames; ++f) {
        s.recorded.left[offset + f] = in[0][f];
        s.recorded.right[offset + f] = in[1][f];
    }
    s.recordedFrames.store(std::min(s.frames, offset + n));
    return 0;
}

bool waitForPort(jack_client_t* client, const std::string& name)
{
    for (int i = 0; i < 200; ++i) {
        if (jack_port_by_name(client, name.c_str()) != nullptr)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: jack_play_record TARGET MAIN.wav KEY.wav OUT.wav\n");
        return 2;
    }
    const std::string target = argv[1];
    Session s;
    if (!readStereo(argv[2], s.main) || !readStereo(argv[3], s.key)) {
        std::fprintf(stderr, "jack_play_record: cannot read the material\n");
        return 2;
    }
    s.frames = std::min(s.main.left.size(), s.key.left.size());
    s.recorded.left.assign(s.frames, 0.0f);
    s.recorded.right.assign(s.frames, 0.0f);

    const jack_options_t options = JackNoStartServer;
    s.player = jack_client_open("hw_player", options, nullptr);
    s.recorder = jack_client_open("hw_recorder", options, nullptr);
    if (s.player == nullptr || s.recorder == nullptr) {
        std::fprintf(stderr, "jack_play_record: no JACK server\n");
        return 1;
    }
    const char* outNames[4] = {"main_l", "main_r", "key_l", "key_r"};
    for (int i = 0; i < 4; ++i)
        s.outs[i] = jack_port_register(s.player, outNames[i], JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    s.ins[0] = jack_port_register(s.recorder, "in_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    s.ins[1] = jack_port_register(s.recorder, "in_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(s.player, playerProcess, &s);
    jack_set_process_callback(s.recorder, recorderProcess, &s);
    if (jack_activate(s.player) != 0 || jack_activate(s.recorder) != 0) {
        std::fprintf(stderr, "jack_play_record: cannot activate\n");
        return 1;
    }
    if (!waitForPort(s.player, target + ":out_r")) {
        std::fprintf(stderr, "jack_play_record: %s has no ports\n", target.c_str());
        return 1;
    }
    bool connected = true;
    for (int i = 0; i < 4; ++i)
        connected &= jack_connect(s.player, jack_port_name(s.outs[i]), (target + ":" + outNames[i]).c_str()) == 0;
    connected &= jack_connect(s.recorder, (target + ":out_l").c_str(), jack_port_name(s.ins[0])) == 0;
    connected &= jack_connect(s.recorder, (target + ":out_r").c_str(), jack_port_name(s.ins[1])) == 0;
    if (!connected) {
        std::fprintf(stderr, "jack_play_record: cannot connect to %s\n", target.c_str());
        return 1;
    }
    // A few cycles for the connections to take effect in the graph before the material starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.armed.store(true);
    const double seconds = double(s.frames) / jack_get_sample_rate(s.player);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds * 3 + 10);
    while (s.recordedFrames.load() < s.frames && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const int rate = int(jack_get_sample_rate(s.player));
    jack_client_close(s.recorder);
    jack_client_close(s.player);
    if (s.recordedFrames.load() < s.frames) {
        std::fprintf(stderr, "jack_play_record: the recording did not finish\n");
        return 1;
    }
    std::printf("start_frame %u\n", unsigned(s.startTime.load()));
    return writeStereo(argv[4], s.recorded, rate) ? 0 : 1;
}
