// What the CLAP process call costs on top of the plug-in's own audio block: 64-frame blocks of
// ducking material with three parameter changes per block, once through the module's process
// call (events, buffers, meters) and once straight into the plug-in (the same three writes and
// run()). The goal: the module at most 5 % above the plug-in alone.
#include "ClapAbi.hpp"
#include "DemoSignals.hpp"
#include "PluginInstance.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

extern "C" const clap_plugin_entry_t clap_entry;

namespace {

constexpr uint32_t kFrames = 64;
constexpr double kRate = 48000.0;
constexpr uint32_t kBlocks = 750;  // one second of material, looped

struct Material {
    std::vector<float> main = hollowave::signals::bassLine(kRate, kFrames * kBlocks);
    std::vector<float> sidechain = hollowave::signals::kickPattern(kRate, kFrames * kBlocks);
};

const Material& material()
{
    static const Material m;
    return m;
}

// Threshold, ratio and mix, moving a little every block.
struct Change {
    uint32_t id;
    float value;
};
void changesFor(uint32_t block, Change (&changes)[3])
{
    const float wobble = float(block % 8);
    changes[0] = {2, -30.0f + wobble};
    changes[1] = {3, 4.0f + 0.25f * wobble};
    changes[2] = {14, 90.0f + wobble};
}

void pluginAlone(benchmark::State& state)
{
    DISTRHO::PluginInstance plugin;
    plugin.setSampleRate(kRate);
    plugin.setBufferSize(kFrames);
    plugin.activate();
    const Material& m = material();
    float left[kFrames], right[kFrames];
    float* outputs[2] = {left, right};
    uint32_t block = 0;
    for (auto _ : state) {
        const size_t at = size_t(block % kBlocks) * kFrames;
        Change changes[3];
        changesFor(block, changes);
        for (const Change& c : changes)
            plugin.setParameterValue(c.id, c.value);
        const float* inputs[4] = {&m.main[at], &m.main[at], &m.sidechain[at], &m.sidechain[at]};
        plugin.run(inputs, outputs, kFrames);
        benchmark::DoNotOptimize(left[0]);
        ++block;
    }
}

struct Events {
    clap_event_param_value_t values[3];
};

uint32_t eventCount(const clap_input_events_t*) { return 3; }
const clap_event_header_t* eventAt(const clap_input_events_t* list, uint32_t i)
{
    return &static_cast<const Events*>(list->ctx)->values[i].header;
}
bool keep(const clap_output_events_t*, const clap_event_header_t*) { return true; }
const void* noExtension(const clap_host_t*, const char*) { return nullptr; }
void nothing(const clap_host_t*) {}

void throughModule(benchmark::State& state)
{
    clap_entry.init("bench");
    const auto* factory = static_cast<const clap_plugin_factory_t*>(clap_entry.get_factory("clap.plugin-factory"));
    clap_host_t host{};
    host.clap_version = {1, 1, 1};
    host.name = "bench";
    host.version = "1";
    host.get_extension = noExtension;
    host.request_restart = nothing;
    host.request_process = nothing;
    host.request_callback = nothing;
    const clap_plugin_t* plugin = factory->create_plugin(factory, &host, "audio.morvane.hollowave");
    plugin->init(plugin);
    plugin->activate(plugin, kRate, 1, kFrames);
    plugin->start_processing(plugin);

    const Material& m = material();
    float left[kFrames], right[kFrames];
    float* outputPointers[2] = {left, right};
    const float* inputPointers[4] = {};
    clap_audio_buffer_t inputs[2]{};
    inputs[0].data32 = const_cast<float**>(&inputPointers[0]);
    inputs[0].channel_count = 2;
    inputs[1].data32 = const_cast<float**>(&inputPointers[2]);
    inputs[1].channel_count = 2;
    clap_audio_buffer_t outputs[1]{};
    outputs[0].data32 = outputPointers;
    outputs[0].channel_count = 2;
    Events events{};
    for (auto& e : events.values)
        e.header = {sizeof(e), 0, 0, 5, 0};
    clap_input_events_t in{&events, eventCount, eventAt};
    clap_output_events_t out{nullptr, keep};
    clap_process_t process{};
    process.steady_time = -1;
    process.frames_count = kFrames;
    process.audio_inputs = inputs;
    process.audio_inputs_count = 2;
    process.audio_outputs = outputs;
    process.audio_outputs_count = 1;
    process.in_events = &in;
    process.out_events = &out;

    uint32_t block = 0;
    for (auto _ : state) {
        const size_t at = size_t(block % kBlocks) * kFrames;
        Change changes[3];
        changesFor(block, changes);
        for (uint32_t i = 0; i < 3; ++i) {
            events.values[i].header.time = 20 * i;
            events.values[i].param_id = changes[i].id;
            events.values[i].value = changes[i].value;
        }
        inputPointers[0] = inputPointers[1] = &m.main[at];
        inputPointers[2] = inputPointers[3] = &m.sidechain[at];
        plugin->process(plugin, &process);
        benchmark::DoNotOptimize(left[0]);
        ++block;
    }

    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
    clap_entry.deinit();
}

} // namespace

BENCHMARK(pluginAlone)->Name("PluginRunAlone/64frames_3changes")->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(throughModule)->Name("ClapProcess/64frames_3events")->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
