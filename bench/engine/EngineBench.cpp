// Cost of the ducking engine and of the plug-in's whole audio block, in ns per stereo frame at
// 48 kHz in 256-frame host blocks, for the sidechain situations a session goes through (the
// key reducing, below the threshold, silent, and the release tail after it stops), next to a
// floor kernel that
// does only the per-frame work nothing can avoid: four double-precision filter ticks, one
// single-precision log10, one single-precision power of ten (the C library's) and a few
// multiply-adds.
//
// The ratios to the floor at the end are measured apart from Google Benchmark's runs: the case
// and the floor run in alternating short batches on this thread's processor time, and the
// medians are compared. On a shared virtual machine the speed of the processor drifts over
// seconds, which would otherwise end up in the ratio.
#include "DuckingEngine.hpp"
#include "MorvaneControls.hpp"
#include "PluginInstance.hpp"
#include "SvfSection.hpp"
#include "TestMaterial.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kRate = 48000.0;
constexpr size_t kMaterialFrames = 48000 * 4;

// The kick drives the reduction in the default program (zone cut) and in the full-band
// program 3, where the full-band gain needs its power of ten on every sample. Kick bursts
// leave room between hits for the release. The tails start when the key stops after a
// stretch of kicks, and are measured 1 and 3 release times later (the default 140 ms, the
// longest 1500 ms), the last one also with an exactly silent main input; 25 release times
// later the reduction is gone, and only the detector's envelope still decays.
enum Situation {
    kKickDriving,
    kKickFullBand,
    kKickBursts,
    kBelowThreshold,
    kSilent,
    kTailAfter1Release,
    kTailAfter3Releases,
    kTailAfter3ReleasesSilentMain,
    kTailAfter3LongReleases,
    kTailAfter25Releases,
    kSituationCount
};
const char* const kSituationNames[] = {"reducing (zone)",  "full band",          "kick bursts",
                                       "key below",        "key silent",         "tail 1x release",
                                       "tail 3x release",  "tail 3x, main 0",    "tail 3x 1500 ms",
                                       "tail 25x release"};

bool isTail(Situation situation) { return situation >= kTailAfter1Release; }

struct Material {
    std::vector<float> mainL, mainR, keyL, keyR;
    explicit Material(Situation situation)
    {
        using namespace hollowave::signals;
        DuckingMaterial m = situation == kKickBursts ? keyBursts(kRate, kMaterialFrames, 1.5)
                                                     : kickOverBass(kRate, kMaterialFrames);
        if (situation == kBelowThreshold) { // about -50 dB against the -28 dB threshold
            m.key = {noise(0.003, kMaterialFrames, 1), noise(0.003, kMaterialFrames, 2)};
        } else if (situation != kKickDriving && situation != kKickFullBand && situation != kKickBursts) {
            m.key = {silence(kMaterialFrames), silence(kMaterialFrames)};
        }
        if (situation == kTailAfter3ReleasesSilentMain)
            m.main = {silence(kMaterialFrames), silence(kMaterialFrames)};
        mainL = std::move(m.main.left), mainR = std::move(m.main.right);
        keyL = std::move(m.key.left), keyR = std::move(m.key.right);
    }
};

const Material& material(Situation situation)
{
    static const Material materials[] = {Material(kKickDriving),         Material(kKickFullBand),
                                         Material(kKickBursts),          Material(kBelowThreshold),
                                         Material(kSilent),              Material(kTailAfter1Release),
                                         Material(kTailAfter3Releases),  Material(kTailAfter3ReleasesSilentMain),
                                         Material(kTailAfter3LongReleases),  Material(kTailAfter25Releases)};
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
    EngineRunner(Situation situation, uint32_t block) : Runner(situation, block), fSituation(situation)
    {
        using hollowave::Control;
        if (situation == kKickFullBand)
            fEngine.controls = DISTRHO::programControls(3);
        else if (situation == kTailAfter3LongReleases)
            fEngine.controls = DISTRHO::programControls(0, {{Control::release, 1500.0f}});
        else
            fEngine.controls = DISTRHO::programControls(0);
        fEngine.reset(kRate);
        if (isTail(situation))
            enterTail();
    }

protected:
    void process(const float** inputs, float** outputs) override
    {
        fEngine.process(inputs, outputs, fBlock);
        // A tail is measured over its first 20 ms, again and again.
        if (isTail(fSituation) && ++fTailBlocks * fBlock >= 960) {
            fEngine = fTailStart;
            fTailBlocks = 0;
        }
    }

private:
    // Two seconds of kicks at full reduction, then the key stops; the engine is kept as it
    // stands the given number of release times later.
    void enterTail()
    {
        const double releases = fSituation == kTailAfter1Release    ? 1.0
                                : fSituation == kTailAfter25Releases ? 25.0
                                                                     : 3.0;
        const double releaseSeconds = 0.001 * double(fEngine.controls[hollowave::Control::release]);
        const std::vector<float> kick = hollowave::signals::kickPattern(kRate, 96000, 120.0);
        const std::vector<float> silence = hollowave::signals::silence(size_t(releases * releaseSeconds * kRate));
        std::vector<float> out(std::max(kick.size(), silence.size()));
        feed(kick, out);
        feed(silence, out);
        fTailStart = fEngine;
    }

    void feed(const std::vector<float>& key, std::vector<float>& out)
    {
        for (size_t start = 0; start < key.size(); start += fBlock) {
            const uint32_t n = uint32_t(std::min<size_t>(fBlock, key.size() - start));
            const size_t at = start % (kMaterialFrames / 2);
            const float* inputs[4] = {&fMaterial.mainL[at], &fMaterial.mainR[at], &key[start], &key[start]};
            float* outputs[2] = {out.data(), out.data()};
            fEngine.process(inputs, outputs, n);
        }
    }

    const Situation fSituation;
    hollowave::DuckingEngine fEngine;
    hollowave::DuckingEngine fTailStart;
    uint32_t fTailBlocks = 0;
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

constexpr int kBlock = 256;

void engineCases(benchmark::internal::Benchmark* b)
{
    for (int situation = 0; situation < kSituationCount; ++situation)
        b->Args({situation, kBlock});
}

void pluginCases(benchmark::internal::Benchmark* b)
{
    for (int situation = 0; situation < kSituationCount; ++situation)
        if (!isTail(Situation(situation)))
            b->Args({situation, kBlock});
}

BENCHMARK_TEMPLATE(runBenchmark, FloorRunner)->Name("floorKernel")->Args({kKickDriving, kBlock});
BENCHMARK_TEMPLATE(runBenchmark, EngineRunner)->Name("engineBlocks")->Apply(engineCases);
BENCHMARK_TEMPLATE(runBenchmark, PluginRunner)->Name("pluginBlocks")->Apply(pluginCases);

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
    constexpr int kBatches = 201;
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

// `only`: print just the situations whose name contains it (empty: all).
void printRatios(const std::string& only)
{
    const bool avx = hollowave::DuckingEngine::vectorPath() == hollowave::DuckingEngine::VectorPath::avx;
    std::printf("\nratio to the floor kernel, %d-frame blocks, %s inner loops (medians of alternating batches, "
                "thread processor time):\n", kBlock, avx ? "AVX" : "baseline");
    for (int situation = 0; situation < kSituationCount; ++situation) {
        if (std::string(kSituationNames[situation]).find(only) == std::string::npos)
            continue;
        FloorRunner floor(kBlock);
        EngineRunner engine(Situation(situation), kBlock);
        double engineNs, floorNs;
        alternate(engine, floor, engineNs, floorNs);
        std::printf("  %-16s engine %6.2f ns (%.2fx)", kSituationNames[situation], engineNs, engineNs / floorNs);
        if (!isTail(Situation(situation))) {
            PluginRunner plugin(Situation(situation), kBlock);
            double pluginNs, floorNs2;
            alternate(plugin, floor, pluginNs, floorNs2);
            std::printf("   plug-in block %6.2f ns (%.2fx)", pluginNs, pluginNs / floorNs2);
        }
        std::printf("   floor %.2f ns\n", floorNs);
    }
}

// The profiled part of profile(), kept out of line so that a profiler can count it alone.
__attribute__((noinline)) void runProfiledBlocks(Runner& runner, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        runner.runBlock();
}

// Runs the engine alone over 1000 blocks of each matching situation, for an instruction
// profiler: `valgrind --tool=callgrind --toggle-collect='*runProfiledBlocks*'` counts the
// blocks without the material and the lead-in of the tails.
void profile(const std::string& only)
{
    for (int situation = 0; situation < kSituationCount; ++situation) {
        if (std::string(kSituationNames[situation]).find(only) == std::string::npos)
            continue;
        EngineRunner engine(Situation(situation), kBlock);
        runProfiledBlocks(engine, 1000);
        std::printf("%s: %d frames\n", kSituationNames[situation], 1000 * kBlock);
    }
}

} // namespace

// --ratios_only=TEXT measures the ratios of the matching situations only; with
// --benchmark_filter it also skips the Google Benchmark runs that do not match. --baseline runs
// the engine's baseline inner loops even where the processor has AVX. --profile=TEXT only runs
// the engine over the matching situations (see profile()).
int main(int argc, char** argv)
{
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--profile=", 0) == 0) {
            profile(argument.substr(10));
            return 0;
        }
        const bool baseline = argument == "--baseline";
        if (baseline)
            hollowave::DuckingEngine::selectVectorPath(hollowave::DuckingEngine::VectorPath::baseline);
        if (baseline || argument.rfind("--ratios_only=", 0) == 0) {
            if (!baseline)
                only = argument.substr(14);
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios(only);
    return 0;
}
