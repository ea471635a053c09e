// Cost of the ducking engine and of the plug-in's whole audio block, in ns per stereo frame at
// 48 kHz, for four sidechain situations and two host block sizes, next to a floor kernel that
// does only the per-frame work nothing can avoid: four double-precision filter ticks, one
// single-precision log10, one single-precision power of ten (the C library's) and a few
// multiply-adds.
//
// The ratios to the floor at the end are measured apart from Google Benchmark's runs: the case
// and the floor run in alternating short batches on this thread's processor time, and the
// medians are compared. On a shared virtual machine the speed of the processor drifts over
// seconds, which would otherwise end up in the ratio.
#include "DemoSignals.hpp"
#include "DuckingEngine.hpp"
#include "MorvaneControls.hpp"
#include "PluginInstance.hpp"
#include "SvfSection.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr size_t kMaterialFrames = 48000 * 4;

// The kick drives the reduction in the default program (zone cut) and in the full-band
// program 3, where the full-band gain needs its power of ten on every sample.
enum Situation { kSilent, kBelowThreshold, kKickDriving, kKickFullBand, kSituationCount };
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

// Something that processes one host block of the material after another.
class Runner {
public:
    Runner(Situation situation, uint32_t block)
        : fMaterial(material(situation)), fBlock(block), fOutL(block), fOutR(block)
    {
    }
    virtual ~Runner() = default;

    void runBlock()
    {
        if (fPosition + fBlock > kMaterialFrames)
            fPosition = 0;
        const float* inputs[4] = {&fMaterial.mainL[fPosition], &fMaterial.mainR[fPosition],
                                  &fMaterial.keyL[fPosition], &fMaterial.keyR[fPosition]};
        float* outputs[2] = {fOutL.data(), fOutR.data()};
        process(inputs, outputs);
        benchmark::DoNotOptimize(fOutL.data());
        fPosition += fBlock;
    }

    uint32_t block() const { return fBlock; }

protected:
    virtual void process(const float** inputs, float** outputs) = 0;
    const Material& fMaterial;
    const uint32_t fBlock;

private:
    std::vector<float> fOutL, fOutR;
    size_t fPosition = 0;
};

class EngineRunner : public Runner {
public:
    EngineRunner(Situation situation, uint32_t block) : Runner(situation, block)
    {
        fEngine.controls = DISTRHO::programControls(situation == kKickFullBand ? 3 : 0);
        fEngine.reset(kRate);
    }

protected:
    void process(const float** inputs, float** outputs) override { fEngine.process(inputs, outputs, fBlock); }

private:
    hollowave::DuckingEngine fEngine;
};

class PluginRunner : public Runner {
public:
    PluginRunner(Situation situation, uint32_t block) : Runner(situation, block)
    {
        DISTRHO::setNextInstanceAudioSetup(block, kRate);
        fInstance = std::make_unique<DISTRHO::PluginInstance>();
        if (situation == kKickFullBand)
            fInstance->loadProgram(3);
        fInstance->activate();
    }

protected:
    void process(const float** inputs, float** outputs) override { fInstance->run(inputs, outputs, fBlock); }

private:
    std::unique_ptr<DISTRHO::PluginInstance> fInstance;
};

// The unavoidable per-frame work, on the kick material.
class FloorRunner : public Runner {
public:
    explicit FloorRunner(uint32_t block) : Runner(kKickDriving, block)
    {
        fSections[0].setBandPass(80.0, 2.5, kRate);
        fSections[1].setBandPass(80.0, 2.5, kRate);
        fSections[2].setBell(80.0, 2.5, 6.0, kRate);
        fSections[3].setBell(80.0, 2.5, 6.0, kRate);
    }

protected:
    void process(const float** inputs, float** outputs) override
    {
        for (uint32_t i = 0; i < fBlock; ++i) {
            const double keyL = fSections[0].tick(inputs[2][i]);
            const double keyR = fSections[1].tick(inputs[3][i]);
            fEnvelope = 0.999 * fEnvelope + 0.001 * std::fmax(std::fabs(keyL), std::fabs(keyR));
            const float levelDb = 20.0f * std::log10(std::fmax(float(fEnvelope), 3.16228e-5f));
            const float gain = std::pow(10.0f, -0.05f * std::fmax(0.0f, levelDb + 28.0f) * 0.01f);
            outputs[0][i] = float(fSections[2].tick(inputs[0][i]) * gain);
            outputs[1][i] = float(fSections[3].tick(inputs[1][i]) * gain);
        }
    }

private:
    hollowave::SvfSection fSections[4];
    double fEnvelope = 0.0;
};

template <typename R>
void runBenchmark(benchmark::State& state)
{
    std::unique_ptr<Runner> runner;
    if constexpr (std::is_same_v<R, FloorRunner>)
        runner = std::make_unique<FloorRunner>(uint32_t(state.range(1)));
    else
        runner = std::make_unique<R>(Situation(state.range(0)), uint32_t(state.range(1)));
    for (auto _ : state)
        runner->runBlock();
    state.SetItemsProcessed(int64_t(state.iterations()) * runner->block());
    state.counters["ns_per_frame"] = benchmark::Counter(
        double(runner->block()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void cases(benchmark::internal::Benchmark* b)
{
    for (int situation = 0; situation < kSituationCount; ++situation)
        for (int block : {64, 512})
            b->Args({situation, block});
}

BENCHMARK_TEMPLATE(runBenchmark, FloorRunner)->Name("floorKernel")->Args({kKickDriving, 64})->Args({kKickDriving, 512});
BENCHMARK_TEMPLATE(runBenchmark, EngineRunner)->Name("engineBlocks")->Apply(cases);
BENCHMARK_TEMPLATE(runBenchmark, PluginRunner)->Name("pluginBlocks")->Apply(cases);

double threadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// ns per frame of one batch of about 20 ms of audio.
double batch(Runner& runner)
{
    const int blocks = int(960 / runner.block()) + 1;
    const double start = threadSeconds();
    for (int i = 0; i < blocks; ++i)
        runner.runBlock();
    return (threadSeconds() - start) * 1e9 / double(blocks * runner.block());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median ns per frame of the runner and of the floor, measured in alternating batches.
void alternate(Runner& runner, FloorRunner& floor, double& runnerNs, double& floorNs)
{
    constexpr int kBatches = 401;
    std::vector<double> a, b;
    for (int i = 0; i < 20; ++i) { // warm up
        batch(runner);
        batch(floor);
    }
    for (int i = 0; i < kBatches; ++i) {
        a.push_back(batch(runner));
        b.push_back(batch(floor));
    }
    runnerNs = median(a);
    floorNs = median(b);
}

void printRatios()
{
    std::printf("\nratio to the floor kernel (medians of alternating batches, thread processor time):\n");
    for (uint32_t block : {64u, 512u}) {
        std::printf("  block %u\n", block);
        for (int situation = 0; situation < kSituationCount; ++situation) {
            FloorRunner floor(block);
            EngineRunner engine(Situation(situation), block);
            PluginRunner plugin(Situation(situation), block);
            double engineNs, floorNs, pluginNs, floorNs2;
            alternate(engine, floor, engineNs, floorNs);
            alternate(plugin, floor, pluginNs, floorNs2);
            std::printf("    %-16s engine %6.2f ns (%.2fx)   plug-in block %6.2f ns (%.2fx)   floor %.2f ns\n",
                        kSituationNames[situation], engineNs, engineNs / floorNs, pluginNs, pluginNs / floorNs2,
                        floorNs);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
