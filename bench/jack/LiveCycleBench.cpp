// hollowave-jack's work per JACK cycle at 48 kHz, next to the engine's own:
//  - PluginThroughFrame: the plug-in through the process frame alone, what every module costs;
//  - LiveProcessorCycle: the client's process callback (the same, plus the block ring's copies
//    of the inputs and meters);
//  - StripModelTick: what the window's thread does with one 16 ms tick of blocks (the detector's
//    filter over the key, the columns).
// The per-cycle times at a 128-frame period, times 375 cycles a second, are the shares of a core
// that bench/jack/client-cpu.sh sets beside the whole client's.
#include "LiveProcessor.hpp"
#include "MorvaneParameters.hpp"
#include "StripModel.hpp"
#include "StripView.hpp"
#include "UIInstance.hpp"
#include "TestMaterial.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace hollowave::live;

constexpr double kRate = 48000.0;

struct Material {
    hollowave::signals::DuckingMaterial material = hollowave::signals::kickOverBass(kRate, size_t(kRate) * 4);
    size_t at = 0;
    // The next `frames` of the four inputs, round the material.
    void next(uint32_t frames, const float* inputs[4])
    {
        if (at + frames > material.frames())
            at = 0;
        for (size_t c = 0; c < 4; ++c)
            inputs[c] = material.channel(c).data() + at;
        at += frames;
    }
};

void PluginThroughFrame(benchmark::State& state)
{
    const uint32_t frames = uint32_t(state.range(0));
    DISTRHO::PluginInstance instance;
    instance.setSampleRate(kRate);
    instance.setBufferSize(frames);
    instance.activate();
    DISTRHO::AudioThreadDiagnostics diagnostics;
    DISTRHO::ProcessFrame frame(instance, diagnostics);
    std::vector<float> left(frames), right(frames);
    Material material;
    for (auto _ : state) {
        const float* inputs[4];
        material.next(frames, inputs);
        frame.connectInputs(0, 4, inputs, 4);
        frame.connectOutput(0, left.data());
        frame.connectOutput(1, right.data());
        frame.run(frames);
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["core_percent_at_48k"] =
        benchmark::Counter(1.0 / (100.0 * kRate / frames), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void LiveProcessorCycle(benchmark::State& state)
{
    const uint32_t frames = uint32_t(state.range(0));
    DISTRHO::PluginInstance instance;
    AudioBlockRing ring;
    LiveProcessor processor(instance, ring);
    processor.startSession(kRate, frames);
    std::vector<float> left(frames), right(frames);
    float* outputs[2] = {left.data(), right.data()};
    Material material;
    uint32_t time = 0;
    for (auto _ : state) {
        const float* inputs[4];
        material.next(frames, inputs);
        processor.process(inputs, outputs, frames, time);
        time += frames;
        // The window's side takes the blocks (its cost is StripModelTick's).
        while (ring.front() != nullptr)
            ring.pop();
        benchmark::DoNotOptimize(left.data());
    }
    state.counters["core_percent_at_48k"] =
        benchmark::Counter(1.0 / (100.0 * kRate / frames), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}

void StripModelTick(benchmark::State& state)
{
    constexpr uint32_t kPeriod = 128, kCyclesPerTick = 6; // 16 ms at 48 kHz
    AudioBlockRing ring;
    StripModel model;
    const StripSettings settings =
        readStripSettings([](uint32_t i) { return DISTRHO::kParameterTable[i].defaultValue; }, kRate);
    Material material;
    const float meters[4] = {-12.0f, -14.0f, -10.0f, 3.0f};
    for (auto _ : state) {
        for (uint32_t c = 0; c < kCyclesPerTick; ++c) {
            const float* inputs[4];
            material.next(kPeriod, inputs);
            ring.push(inputs, kPeriod, meters, kRate);
        }
        model.consume(ring, settings);
        benchmark::DoNotOptimize(model.version());
    }
    // 62.5 ticks a second.
    state.counters["core_percent"] = benchmark::Counter(1.0 / (100.0 * 62.5), benchmark::Counter::kIsIterationInvariantRate |
                                                                              benchmark::Counter::kInvert);
}

// One frame of the strip, offscreen, with 10 s of a playing key behind it: the whole strip, or
// only the part that a tick changes (the history as a column scrolls in, or the cut as the
// reduction moves).
const StripModel* gBenchModel = nullptr;
DISTRHO::UI* createBenchStrip() { return new StripView(*gBenchModel, 900, StripView::kBaseHeight); }

void StripFrame(benchmark::State& state)
{
    AudioBlockRing ring(1024);
    StripModel model;
    const StripSettings settings =
        readStripSettings([](uint32_t i) { return DISTRHO::kParameterTable[i].defaultValue; }, kRate);
    Material material;
    for (uint32_t cycle = 0; cycle < 375 * 10; ++cycle) {
        const float* inputs[4];
        material.next(128, inputs);
        const float meters[4] = {-12.0f, -14.0f, -10.0f, float(cycle % 40) * 0.2f};
        ring.push(inputs, 128, meters, kRate);
        if (cycle % 6 == 5)
            model.consume(ring, settings);
    }
    model.consume(ring, settings);
    gBenchModel = &model;
    DISTRHO::UISetup setup;
    setup.scaleFactor = 1.0;
    DISTRHO::UIInstance strip(setup, createBenchStrip);
    strip.setSize(900, StripView::kBaseHeight);
    strip.render();
    StripView& view = static_cast<StripView&>(strip.ui());
    const StripView::Part part = StripView::Part(state.range(0));
    for (auto _ : state) {
        view.repaintPart(part);
        benchmark::DoNotOptimize(strip.renderChanges());
    }
}

} // namespace

BENCHMARK(StripFrame)->DenseRange(0, 2)->ArgNames({"part"});
BENCHMARK(PluginThroughFrame)->Arg(128);
BENCHMARK(LiveProcessorCycle)->Arg(128);
BENCHMARK(StripModelTick);
BENCHMARK_MAIN();
