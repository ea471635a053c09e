// Learn's analysis: both listenings over a five-minute stereo pair held in memory (the work
// hollowave-render --learn does beside reading the files), and the live form, fed 128-frame
// blocks as a JACK period brings them, as a share of one core at 48 kHz.
#include "Learner.hpp"
#include "TestMaterial.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr double kRate = 48000.0;

const hollowave::signals::DuckingMaterial& material(size_t seconds)
{
    static hollowave::signals::DuckingMaterial m = [seconds] {
        using namespace hollowave::signals;
        DuckingMaterial built = kickOverBass(kRate, size_t(kRate) * seconds, 126.0);
        built.main.scaleRight(0.8f);
        built.key.right = noise(0.05, built.frames());
        return built;
    }();
    return m;
}

void fiveMinutePair(benchmark::State& state)
{
    const auto& m = material(300);
    for (auto _ : state) {
        const auto proposal = hollowave::analysis::learnFromMemory(kRate, m.main.left.data(), m.main.right.data(),
                                                                   m.key.left.data(), m.key.right.data(), m.frames(), {});
        benchmark::DoNotOptimize(proposal.settings.data());
    }
    state.counters["seconds_per_pair"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(fiveMinutePair)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first listening, block by block, over the live form's 8 seconds; its cost as a share of
// the audio's own duration is the share of one core it takes while listening.
void liveListening(benchmark::State& state)
{
    const auto& m = material(300);
    constexpr uint32_t kPeriod = 128;
    const size_t frames = size_t(kRate * 8);
    for (auto _ : state) {
        hollowave::analysis::Learner learner(kRate, true, {});
        for (size_t done = 0; done + kPeriod <= frames; done += kPeriod)
            learner.listen(m.main.left.data() + done, m.main.right.data() + done, m.key.left.data() + done,
                           m.key.right.data() + done, kPeriod);
        benchmark::DoNotOptimize(learner.secondsHeard());
    }
    state.counters["core_share"] = benchmark::Counter(double(state.iterations()) * 8.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(liveListening)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the live form does once the 8 seconds are in: the second listening and the proposal.
void liveProposal(benchmark::State& state)
{
    const auto& m = material(300);
    const size_t frames = size_t(kRate * 8);
    for (auto _ : state) {
        const auto proposal = hollowave::analysis::learnFromMemory(kRate, m.main.left.data(), m.main.right.data(),
                                                                   m.key.left.data(), m.key.right.data(), frames, {});
        benchmark::DoNotOptimize(proposal.settings.data());
    }
}
BENCHMARK(liveProposal)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
