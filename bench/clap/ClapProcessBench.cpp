// What the CLAP process call costs on top of the plug-in's own audio block: 64-frame blocks of
// ducking material with three parameter changes per block, once through the module's process
// call (events, buffers, meters) and once straight into the plug-in (the same three writes and
// run()). The goal: the module at most 5 % above the plug-in alone.
#include "ClapAbi.hpp"
#include "LinkedClapPlugin.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"
#include "TestMaterial.hpp"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t kFrames = 64;
constexpr double kRate = 48000.0;
constexpr uint32_t kBlocks = 750;  // one second of material, looped

const hollowave::signals::DuckingMaterial& material()
{
    static const hollowave::signals::DuckingMaterial m = hollowave::signals::kickOverBass(kRate, kFrames * kBlocks);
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
    changes[0] = {DISTRHO::kThreshold, -30.0f + wobble};
    changes[1] = {DISTRHO::kRatio, 4.0f + 0.25f * wobble};
    changes[2] = {DISTRHO::kMix, 90.0f + wobble};
}

// The plug-in driven directly: the three writes, then run().
class DirectPath {
public:
    DirectPath()
    {
        fPlugin.setSampleRate(kRate);
        fPlugin.setBufferSize(kFrames);
        fPlugin.activate();
    }

    void block(uint32_t index)
    {
        const hollowave::signals::DuckingMaterial& m = material();
        const size_t at = size_t(index % kBlocks) * kFrames;
        Change changes[3];
        changesFor(index, changes);
        for (const Change& c : changes)
            fPlugin.setParameterValue(c.id, c.value);
        const float* inputs[4] = {&m.channel(0)[at], &m.channel(1)[at], &m.channel(2)[at], &m.channel(3)[at]};
        float* outputs[2] = {fLeft, fRight};
        fPlugin.run(inputs, outputs, kFrames);
        benchmark::DoNotOptimize(fLeft[0]);
    }

private:
    DISTRHO::PluginInstance fPlugin;
    float fLeft[kFrames];
    float fRight[kFrames];
};

struct Events {
    clap_event_param_value_t values[3];
};

uint32_t eventCount(const clap_input_events_t*) { return 3; }
const clap_event_header_t* eventAt(const clap_input_events_t* list, uint32_t i)
{
    return &static_cast<const Events*>(list->ctx)->values[i].header;
}
bool keep(const clap_output_events_t*, const clap_event_header_t*) { return true; }

// The same blocks as a host sends them: three parameter events spread over the block.
class ModulePath {
public:
    ModulePath()
    {
        clap_entry.init("bench");
        fPlugin = hollowave::testhost::createLinkedPlugin(fHost);
        fPlugin->activate(fPlugin, kRate, 1, kFrames);
        fPlugin->start_processing(fPlugin);

        fInputs[0].data32 = const_cast<float**>(&fInputPointers[0]);
        fInputs[0].channel_count = 2;
        fInputs[1].data32 = const_cast<float**>(&fInputPointers[2]);
        fInputs[1].channel_count = 2;
        fOutputs[0].data32 = fOutputPointers;
        fOutputs[0].channel_count = 2;
        for (uint32_t i = 0; i < 3; ++i)
            fEvents.values[i].header = {sizeof(clap_event_param_value_t), 20 * i, 0, 5, 0};
        fProcess.steady_time = -1;
        fProcess.frames_count = kFrames;
        fProcess.audio_inputs = fInputs;
        fProcess.audio_inputs_count = 2;
        fProcess.audio_outputs = fOutputs;
        fProcess.audio_outputs_count = 1;
        fProcess.in_events = &fIn;
        fProcess.out_events = &fOut;
    }

    ~ModulePath()
    {
        fPlugin->stop_processing(fPlugin);
        fPlugin->deactivate(fPlugin);
        fPlugin->destroy(fPlugin);
        clap_entry.deinit();
    }

    void block(uint32_t index)
    {
        const hollowave::signals::DuckingMaterial& m = material();
        const size_t at = size_t(index % kBlocks) * kFrames;
        Change changes[3];
        changesFor(index, changes);
        for (uint32_t i = 0; i < 3; ++i) {
            fEvents.values[i].param_id = changes[i].id;
            fEvents.values[i].value = changes[i].value;
        }
        for (size_t c = 0; c < 4; ++c)
            fInputPointers[c] = &m.channel(c)[at];
        fPlugin->process(fPlugin, &fProcess);
        benchmark::DoNotOptimize(fLeft[0]);
    }

private:
    const clap_host_t fHost = hollowave::testhost::quietHost("bench");
    const clap_plugin_t* fPlugin = nullptr;
    float fLeft[kFrames];
    float fRight[kFrames];
    float* fOutputPointers[2] = {fLeft, fRight};
    const float* fInputPointers[4] = {};
    clap_audio_buffer_t fInputs[2]{};
    clap_audio_buffer_t fOutputs[1]{};
    Events fEvents{};
    clap_input_events_t fIn{&fEvents, eventCount, eventAt};
    clap_output_events_t fOut{nullptr, keep};
    clap_process_t fProcess{};
};

template <class Path>
void oneBlock(benchmark::State& state)
{
    Path path;
    uint32_t index = 0;
    for (auto _ : state)
        path.block(index++);
}

// This thread's processor time: time the scheduler gives to other work is not counted.
double threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// Both paths in alternating batches of blocks, so that whatever else the machine does falls on
// both alike; reports the module's overhead in percent of the plug-in's own time.
void overhead(benchmark::State& state)
{
    constexpr uint32_t kBatch = 64;
    DirectPath direct;
    ModulePath module;
    double directNs = 0, moduleNs = 0;
    uint32_t index = 0;
    for (auto _ : state) {
        const double t0 = threadCpuNs();
        for (uint32_t i = 0; i < kBatch; ++i)
            direct.block(index + i);
        const double t1 = threadCpuNs();
        for (uint32_t i = 0; i < kBatch; ++i)
            module.block(index + i);
        const double t2 = threadCpuNs();
        directNs += t1 - t0;
        moduleNs += t2 - t1;
        index += kBatch;
    }
    state.counters["plugin_ns"] = directNs / index;
    state.counters["module_ns"] = moduleNs / index;
    state.counters["overhead_pct"] = 100.0 * (moduleNs - directNs) / directNs;
}

} // namespace

BENCHMARK(oneBlock<DirectPath>)->Name("PluginRunAlone/64frames_3changes");
BENCHMARK(oneBlock<ModulePath>)->Name("ClapProcess/64frames_3events");
BENCHMARK(overhead)->Name("ClapOverhead/64frames_3events")->MinTime(2.0)->Repetitions(5);

BENCHMARK_MAIN();
