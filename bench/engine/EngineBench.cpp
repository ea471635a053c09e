// Cost of the ducking engine and of the plug-in's whole audio block, in ns per stereo frame at
// 48 kHz, for three sidechain situations and two host block sizes, next to a floor kernel that
// does only the per-frame work nothing can avoid: four double-precision filter ticks, one
// single-precision log10, one single-precision power of ten (the C library's) and a few
// multiply-adds. The summary at the end gives each case as a ratio to that floor, measured in
// the same run.
#include "DemoSignals.hpp"
#include "DuckingEngine.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"
#include "SvfSection.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr size_t kMaterialFrames = 48000 * 4;

// The kick drives the reduction in the default program (zone cut) and in the full-band
// program 3, where the full-band gain needs its power of ten on every sample.
enum Situation { kSilent, kBelowThreshold, kKickDriving, kKickFullBand };
const char* const kSituationNames[] = {"silent", "below", "kick", "kick, full band"};

struct Material {
    std::vector<float> mainL, mainR, keyL, keyR;
    explicit Material(Situation situation)
        : mainL(hollowave::signals::bassLine(kRate, kMaterialFrames)),
          mainR(hollowave::signals::bassLine(kRate, kMaterialFrames)),
          keyL(kMaterialFrames, 0.0f),
          keyR(kMaterialFrames, 0.0f)
    {
        if (situation == kBelowThreshold) { // about -50 dB against the -28 dB threshold
            keyL = hollowave::signals::noise(0.003, kMaterialFrames, 1);
            keyR = hollowave::signals::noise(0.003, kMaterialFrames, 2);
        } else if (situation == kKickDriving || situation == kKickFullBand) {
            keyL = keyR = hollowave::signals::kickPattern(kRate, kMaterialFrames, 120.0);
        }
    }
};

const Material& material(Situation situation)
{
    static const Material materials[] = {Material(kSilent), Material(kBelowThreshold), Material(kKickDriving),
                                         Material(kKickFullBand)};
    return materials[situation];
}

void reportFrames(benchmark::State& state, size_t framesPerIteration)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(framesPerIteration));
    state.counters["ns_per_frame"] = benchmark::Counter(double(framesPerIteration),
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

void engineBlocks(benchmark::State& state)
{
    const Situation situation = Situation(state.range(0));
    const uint32_t block = uint32_t(state.range(1));
    const Material& m = material(situation);
    std::vector<float> outL(block), outR(block);
    float* outputs[2] = {outL.data(), outR.data()};
    hollowave::DuckingEngine engine;
    if (situation == kKickFullBand)
        for (uint32_t i = 0; i < hollowave::kControlCount; ++i)
            engine.controls[i] = DISTRHO::kFactoryPrograms[3][i];
    engine.reset(kRate);
    size_t position = 0;
    for (auto _ : state) {
        if (position + block > kMaterialFrames)
            position = 0;
        const float* inputs[4] = {&m.mainL[position], &m.mainR[position], &m.keyL[position], &m.keyR[position]};
        engine.process(inputs, outputs, block);
        benchmark::DoNotOptimize(outL.data());
        position += block;
    }
    reportFrames(state, block);
}

void pluginBlocks(benchmark::State& state)
{
    const Situation situation = Situation(state.range(0));
    const uint32_t block = uint32_t(state.range(1));
    const Material& m = material(situation);
    std::vector<float> outL(block), outR(block);
    float* outputs[2] = {outL.data(), outR.data()};
    DISTRHO::setNextInstanceAudioSetup(block, kRate);
    DISTRHO::PluginInstance instance;
    if (situation == kKickFullBand)
        instance.loadProgram(3);
    instance.activate();
    size_t position = 0;
    for (auto _ : state) {
        if (position + block > kMaterialFrames)
            position = 0;
        const float* inputs[4] = {&m.mainL[position], &m.mainR[position], &m.keyL[position], &m.keyR[position]};
        instance.run(inputs, outputs, block);
        benchmark::DoNotOptimize(outL.data());
        position += block;
    }
    reportFrames(state, block);
}

// The unavoidable per-frame work, on the same material as the kick case.
void floorKernel(benchmark::State& state)
{
    const uint32_t block = uint32_t(state.range(1));
    const Material& m = material(kKickDriving);
    std::vector<float> outL(block), outR(block);
    hollowave::SvfSection sections[4];
    sections[0].setBandPass(80.0, 2.5, kRate);
    sections[1].setBandPass(80.0, 2.5, kRate);
    sections[2].setBell(80.0, 2.5, 6.0, kRate);
    sections[3].setBell(80.0, 2.5, 6.0, kRate);
    double envelope = 0.0;
    size_t position = 0;
    for (auto _ : state) {
        if (position + block > kMaterialFrames)
            position = 0;
        for (uint32_t i = 0; i < block; ++i) {
            const size_t p = position + i;
            const double keyL = sections[0].tick(m.keyL[p]);
            const double keyR = sections[1].tick(m.keyR[p]);
            envelope = 0.999 * envelope + 0.001 * std::fmax(std::fabs(keyL), std::fabs(keyR));
            const float levelDb = 20.0f * std::log10(std::fmax(float(envelope), 3.16228e-5f));
            const float gain = std::pow(10.0f, -0.05f * std::fmax(0.0f, levelDb + 28.0f) * 0.01f);
            outL[i] = float(sections[2].tick(m.mainL[p]) * gain);
            outR[i] = float(sections[3].tick(m.mainR[p]) * gain);
        }
        benchmark::DoNotOptimize(outL.data());
        position += block;
    }
    reportFrames(state, block);
}

void cases(benchmark::internal::Benchmark* b)
{
    for (int situation : {kSilent, kBelowThreshold, kKickDriving, kKickFullBand})
        for (int block : {64, 512})
            b->Args({situation, block});
}

BENCHMARK(floorKernel)->Args({kKickDriving, 64})->Args({kKickDriving, 512});
BENCHMARK(engineBlocks)->Apply(cases);
BENCHMARK(pluginBlocks)->Apply(cases);

// Collects ns per frame of every run, then prints the ratios to the floor of the same block size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto counter = run.counters.find("ns_per_frame");
            if (counter != run.counters.end())
                fNsPerFrame[run.benchmark_name()] = counter->second.value * 1e9; // seconds per frame
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nratio to the floor kernel (ns per frame / floor ns per frame):\n");
        for (int block : {64, 512}) {
            const std::string suffix = "/" + std::to_string(block);
            const double floorNs = fNsPerFrame["floorKernel/2" + suffix];
            std::printf("  block %3d: floor %.2f ns/frame\n", block, floorNs);
            for (int situation : {kSilent, kBelowThreshold, kKickDriving, kKickFullBand}) {
                const std::string args = "/" + std::to_string(situation) + suffix;
                std::printf("    %-15s engine %.2f ns (%.2fx)   plug-in block %.2f ns (%.2fx)\n",
                            kSituationNames[situation], fNsPerFrame["engineBlocks" + args],
                            fNsPerFrame["engineBlocks" + args] / floorNs, fNsPerFrame["pluginBlocks" + args],
                            fNsPerFrame["pluginBlocks" + args] / floorNs);
            }
        }
    }

private:
    std::map<std::string, double> fNsPerFrame;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
