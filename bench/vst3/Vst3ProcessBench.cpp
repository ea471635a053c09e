// What the VST3 process call adds to the plug-in's own audio block: the same material in 64-frame
// blocks, once through PluginInstance::run alone and once through the processor's process call
// (buffers gathered, parameter changes walked, meters reported), with and without one
// automation point per block. The summary gives each wrapper case as overhead over the plain
// block, measured in the same run; the goal is at most 5 %.
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"
#include "TestMaterial.hpp"
#include "Vst3HostObjects.hpp"
#include "Vst3LinkedProcessor.hpp"
#include "Vst3ParameterIds.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace DISTRHO::vst3;
using vst3host::FixedChanges;
using hollowave::testsupport::vst3Id;

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 64;
constexpr size_t kMaterialFrames = 48000 * 2;

const hollowave::signals::DuckingMaterial& material()
{
    static const hollowave::signals::DuckingMaterial m = hollowave::signals::kickOverBass(kRate, kMaterialFrames);
    return m;
}

void pluginBlockAlone(benchmark::State& state)
{
    DISTRHO::setNextInstanceAudioSetup(kBlock, kRate);
    DISTRHO::PluginInstance plugin;
    plugin.activate();
    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    size_t position = 0;
    for (auto _ : state) {
        const float* inputs[4];
        for (int c = 0; c < 4; ++c)
            inputs[c] = material().channel(c).data() + position;
        float* outputs[2] = {out[0].data(), out[1].data()};
        plugin.run(inputs, outputs, kBlock);
        benchmark::DoNotOptimize(out[0][0]);
        position = (position + kBlock) % (kMaterialFrames - kBlock);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void vst3Process(benchmark::State& state, bool automation)
{
    vst3host::LinkedProcessor plugin;
    IComponent* component = plugin.component;
    IAudioProcessor* processor = plugin.processor;
    ProcessSetup setup{kRealtimeMode, kSample32, kBlock, kRate};
    processor->setupProcessing(&setup);
    component->activateBus(kAudio, kInput, 1, 1);
    component->setActive(1);
    processor->setProcessing(1);

    std::vector<float> out[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
    float* pointers[6] = {nullptr, nullptr, nullptr, nullptr, out[0].data(), out[1].data()};
    AudioBusBuffers inputs[2], outputs[1];
    FixedChanges inChanges, outChanges;
    ProcessData data;
    vst3host::wireProcessData(data, inputs, outputs, pointers, kBlock, &inChanges, &outChanges);

    // The host's own work stays out of the loop: its queue is built once, and only the value of
    // its one point (the threshold creeping, as a host's ramp would send it) changes per block.
    vst3host::FixedQueue* automationQueue = nullptr;
    if (automation) {
        const ParamID threshold = vst3Id(DISTRHO::kThreshold);
        int32_t index = 0;
        automationQueue = static_cast<vst3host::FixedQueue*>(inChanges.addParameterData(&threshold, &index));
        automationQueue->addPoint(0, 0.0, &index);
    }
    size_t position = 0;
    double value = 0.0;
    for (auto _ : state) {
        for (int c = 0; c < 4; ++c)
            pointers[c] = const_cast<float*>(material().channel(c).data() + position);
        if (automationQueue != nullptr) {
            automationQueue->fValues[0] = value;
            value = value < 0.99 ? value + 0.001 : 0.0;
        }
        outChanges.clear();
        processor->process(&data);
        benchmark::DoNotOptimize(out[0][0]);
        position = (position + kBlock) % (kMaterialFrames - kBlock);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    processor->setProcessing(0);
    component->setActive(0);
}

// Keeps each case's time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + run.run_name.args;
            if (run.run_type == Run::RT_Iteration && fTimes.count(name) == 0)
                fTimes[name] = run.GetAdjustedCPUTime();
            // With repetitions, the median stands for the case.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                fTimes[name] = run.GetAdjustedCPUTime();
        }
    }
    std::map<std::string, double> fTimes;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("plugin_block_alone/64", pluginBlockAlone);
    benchmark::RegisterBenchmark("vst3_process/64", [](benchmark::State& s) { vst3Process(s, false); });
    benchmark::RegisterBenchmark("vst3_process_automated/64", [](benchmark::State& s) { vst3Process(s, true); });
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto alone = reporter.fTimes.find("plugin_block_alone/64");
    if (alone == reporter.fTimes.end())
        return 0;
    std::printf("\nprocess overhead over the plug-in's own 64-frame block (goal: at most 5 %%)\n");
    for (const auto& [name, time] : reporter.fTimes)
        if (name != alone->first)
            std::printf("  %-28s %+6.2f %% (CPU time)\n", name.c_str(), 100.0 * (time / alone->second - 1.0));
    return 0;
}
