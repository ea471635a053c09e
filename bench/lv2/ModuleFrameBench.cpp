// Nanoseconds per frame of the LV2 module beside the CLAP module, each loaded from its built file
// and driven through its own binary interface as a host does, in the same run. Two setups:
//  - Lv2benchSetup: what lilv's lv2bench does (48 kHz, 512-frame blocks, default controls, every
//    input on one silent buffer, both outputs on one buffer, no events), so the LV2 figure can
//    be set beside lv2bench's own (bench/lv2/lv2bench-vs-clap.sh prints the three together);
//  - DuckingMaterial: the demo's bass and kick on separate buffers, the plug-in reducing.
// The goal: the LV2 module within 3 % of the CLAP module.
#include "ClapTestHost.hpp"
#include "Lv2TestHost.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace hollowave::testhost;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;
constexpr uint32_t kBlocks = 94;  // about a second of material, looped

enum Setup : int64_t { kLv2benchSetup = 0, kDuckingMaterial = 1 };

const DuckingMaterial& material()
{
    static const DuckingMaterial m = lv2DuckingMaterial(kRate, size_t(kBlock) * kBlocks);
    return m;
}

void countFrames(benchmark::State& state)
{
    // Seconds per frame of CPU time, printed with its SI prefix (12.3n is 12.3 ns).
    state.counters["per_frame"] = benchmark::Counter(double(state.iterations()) * kBlock,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
}

void BM_Lv2Module(benchmark::State& state)
{
    static const Lv2ModuleFile module(HOLLOWAVE_LV2_MODULE);
    if (module.descriptor() == nullptr) {
        state.SkipWithError("the LV2 module did not load");
        return;
    }
    Lv2TestInstance instance(module.descriptor(), kRate, kBlock);
    const bool lv2bench = state.range(0) == kLv2benchSetup;
    if (lv2bench) {
        for (uint32_t c = 0; c < kLv2AudioInputs; ++c)
            instance.connect(c, instance.input(0).data());
        for (uint32_t c = 0; c < kLv2AudioOutputs; ++c)
            instance.connect(kLv2AudioInputs + c, instance.output(0).data());
    }
    instance.activate();
    uint32_t block = 0;
    for (auto _ : state) {
        if (!lv2bench) {
            state.PauseTiming();
            instance.fill(material(), size_t(block) * kBlock, kBlock);
            block = (block + 1) % kBlocks;
            state.ResumeTiming();
        }
        instance.run(kBlock);
        benchmark::DoNotOptimize(instance.output(0).data());
    }
    countFrames(state);
}

void BM_ClapModule(benchmark::State& state)
{
    static const ClapModule module(HOLLOWAVE_CLAP_MODULE);
    static const bool initialised = module.entry() != nullptr && module.entry()->init(HOLLOWAVE_CLAP_MODULE);
    if (!initialised) {
        state.SkipWithError("the CLAP module did not load");
        return;
    }
    const auto* factory = static_cast<const clap_plugin_factory_t*>(module.entry()->get_factory("clap.plugin-factory"));
    RecordingHost host;
    PluginHandle plugin(factory, host);
    StereoBuffers buffers(kBlock);
    InputEvents in;
    OutputEvents out;
    clap_process_t process = buffers.process(in.list(), out.list());
    const bool lv2bench = state.range(0) == kLv2benchSetup;
    float* sharedIn[4] = {buffers.main(0).data(), buffers.main(0).data(), buffers.main(0).data(), buffers.main(0).data()};
    float* sharedOut[2] = {buffers.output(0).data(), buffers.output(0).data()};
    if (lv2bench) {
        buffers.inputPorts[0].data32 = &sharedIn[0];
        buffers.inputPorts[1].data32 = &sharedIn[2];
        buffers.outputPorts[0].data32 = sharedOut;
    }
    plugin.activate(kRate, 1, kBlock);
    uint32_t block = 0;
    for (auto _ : state) {
        if (!lv2bench) {
            state.PauseTiming();
            material().copyTo(size_t(block) * kBlock, kBlock, buffers.inputs());
            block = (block + 1) % kBlocks;
            state.ResumeTiming();
        }
        out.clear();
        plugin.process(process);
        benchmark::DoNotOptimize(buffers.output(0).data());
    }
    plugin.deactivate();
    countFrames(state);
}

} // namespace

BENCHMARK(BM_Lv2Module)->ArgName("setup")->Arg(kLv2benchSetup)->Arg(kDuckingMaterial);
BENCHMARK(BM_ClapModule)->ArgName("setup")->Arg(kLv2benchSetup)->Arg(kDuckingMaterial);

BENCHMARK_MAIN();
