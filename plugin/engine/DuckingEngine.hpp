// The ducking engine: one block of main and detector audio in, one block of stereo output and
// four meter values out. Plain DSP: no allocation, no locks, no I/O, no latency.
//
// The caller (the plug-in's processing frame) writes `controls` before each process() and before
// the reset of an activation, reads the four meter fields after each process(), and makes sure
// reset() and process() never run at the same time. Everything else is the engine's own.
//
// The plain recipe in the tests (tests/plugin/engine/ReferenceEngine.hpp) is the readable definition of
// what the engine computes; every fast path below is proven against it there, sample for sample.
#pragma once

#include "EngineControls.hpp"
#include "GainComputer.hpp"
#include "LaneVectors.hpp"
#include "SvfSection.hpp"

#include <cstdint>

// On x86 with GCC or Clang the inner loops are also built for AVX, used where the processor has it.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(HOLLOWAVE_PORTABLE_LANES)
#define HOLLOWAVE_AVX_PATH 1
#else
#define HOLLOWAVE_AVX_PATH 0
#endif

namespace hollowave {

class DuckingEngine {
public:
    DuckingEngine() noexcept;

    // Clears all running state; an unusable rate (not finite, below 8000 Hz) becomes 48000 Hz.
    void reset(double rate) noexcept;

    // inputs: main left, main right, sidechain left, sidechain right; the array and any channel
    // may be null (read as silence). outputs: left, right, never null, at least `frames` long,
    // and may be the main input buffers themselves.
    void process(const float* const* inputs, float* const* outputs, uint32_t frames) noexcept;

    // Which build of the inner loops process() runs, for every engine of the module: the
    // baseline, or the same loops encoded for AVX, chosen when the module loads where the
    // processor has it. Both give the same bits. selectVectorPath is for tests and benchmarks
    // (not while another thread processes); it answers false for a path this processor or
    // build cannot run.
    enum class VectorPath : uint8_t { baseline, avx };
    static VectorPath vectorPath() noexcept;
    static bool selectVectorPath(VectorPath path) noexcept;

    // The loops that may run a chunk of up to 64 frames, chosen once per chunk (choosePaths). Each
    // is exact where it is chosen: the recipe scenario named beside it takes it and shows that,
    // sample for sample (the recipe comparison lists every scenario that does). "(AVX)": only
    // where the AVX build of the loops runs, whose vectors hold four lanes.
    //
    // What the detector stage does with the chunk's detector.
    enum class DetectorPath : uint8_t {
        // Working: steps in the zone's loop, so that the two filters' chains overlap. Exact by "defaults, kick".
        besideTheBell,
        // Working over a silent zone, which has no loop to step it in. Exact by "release tail into silence, full band".
        alone,
        // Filter and curve skipped, the rest left to the zone's loop. Exact by "release tail into silence".
        resting,
        // Resting with nothing held or reduced: the envelope decays, all at once. Exact by "silent sidechain".
        idle,
        // Idle under a transparent bell, whose loop decays the envelope. Exact by "silent sidechain".
        idleBesideTheBell,
    };
    // Which loop runs the zone's bell and the outputs.
    enum class ZonePath : uint8_t {
        // Every sample as the recipe has it, designs that cannot change skipped. Exact by "defaults, kick".
        general,
        // Plain listening at a settled mode share above 0. Exact by "full band pumping".
        fullBand,
        // The detector's filter and the bell as one four-lane filter (AVX). Exact by "defaults, kick".
        fourLanes,
        // fourLanes in plain listening at a mode share above 0 (AVX). Exact by "monitors and bypass".
        fourLanesFullBand,
        // Idle detector, bell at 0 dB on a settled band: no designs, no reductions. Exact by "gated kick".
        steady,
        // Transparent bell: output x * gain until a design asks for a cut. Exact by "level sweeping through the depth".
        transparent,
        // transparent where doubled coefficients are not exact. Exact by "transparent bell at an extreme rate".
        transparentUndoubled,
        // transparent under an idle detector, so no cut can come. Exact by "silent sidechain".
        transparentIdle,
        // transparentIdle without doubled coefficients. Exact by "transparent bell at an extreme rate".
        transparentIdleUndoubled,
        // transparent, both filters' states as four lanes (AVX). Exact by "signed zeros under a transparent bell".
        transparentFourLanes,
        // Silent main input into a silent bell in plain listening: +0 out. Exact by "release tail into silence, full band".
        silent,
    };
    static constexpr int kDetectorPathCount = int(DetectorPath::idleBesideTheBell) + 1;
    static constexpr int kZonePathCount = int(ZonePath::silent) + 1;

#ifdef HOLLOWAVE_COUNT_ENGINE_PATHS
    // Test builds only: how many chunks (or, for a loop taking the rest of a chunk after a cut,
    // parts of chunks) each path ran since the last clearPathCounts(), across all engines. Not
    // for use while another thread processes.
    static uint64_t chunksOn(DetectorPath path) noexcept;
    static uint64_t chunksOn(ZonePath path) noexcept;
    static void clearPathCounts() noexcept;
    // Test builds only: the four-lane loops on whichever build of the loops runs, as two pairs
    // side by side where four lanes are no register, so that they meet the recipe on processors
    // without AVX too. Not for use while another thread processes.
    static void runFourLanesEverywhere(bool on) noexcept;
#endif

    // Fields in their stated order; the frame reads and writes the public ones directly.
    EngineControls controls;
    double sampleRate;
    double envelope;
    double reductionDb;
    double heldReductionDb;
    double holdSamples;
    double smoothMix;
    double smoothOutputGain;
    double smoothZoneFrequency;
    double smoothZoneWidth;
    uint32_t sampleCounter;
    SvfSection zoneFilter[2];
    SvfSection keyFilter[2];
    float meterInPeak;
    float meterOutPeak;
    float meterKeyPeak;
    float meterReduction;
    double smoothKeyFrequency;
    double smoothKeyWidth;
    double normalWeight;
    double keyListenWeight;
    double differenceWeight;
    double smoothMode;

private:
    struct Block;
    struct Chunk;
    // The loops that run one chunk, with what their choice found that the stages need again.
    struct ChunkPaths {
        DetectorPath detector;
        ZonePath zone;
        // For the transparent zone paths: the loop for the rest of the chunk once a design there
        // asks for a cut (general or fourLanes).
        ZonePath afterCut;
        // The detector's band is settled where it was last designed: nothing of it moves.
        bool keyBandSettled;
        // Only the normal path is heard, at settled weights, and the loop's output may take its
        // plain form (outputSample).
        bool plainListening;
    };
    Block prepareBlock() noexcept;
    ChunkPaths choosePaths(const Block& block, Chunk& chunk) const noexcept;
    void runChunks(Block& block, const float* const* inputs, float* const* outputs, uint32_t frames) noexcept;
#if HOLLOWAVE_AVX_PATH
    void runChunksAvx(Block& block, const float* const* inputs, float* const* outputs, uint32_t frames) noexcept;
#endif
    void detectorStage(Block& block, Chunk& chunk, const ChunkPaths& paths) noexcept;
    void detectorSample(Block& block, Chunk& chunk, uint32_t j, struct PairState& keyState,
                        struct PairCoefficients& keyCoefficients) noexcept;
    static lanes::Pair detectorInput(const Block& block, const Chunk& chunk, uint32_t j) noexcept;
    lanes::Pair followDetector(Block& block, lanes::Pair gained, lanes::Pair filtered) noexcept;
    void zoneAndOutputStage(Block& block, Chunk& chunk, float* const* outputs, const ChunkPaths& paths) noexcept;
    void zoneLoop(Block& block, Chunk& chunk, float* const* outputs, const ChunkPaths& paths, ZonePath path,
                  uint32_t from) noexcept;
    template <bool withDetector, bool doubled>
    uint32_t transparentZoneLoop(Block& block, Chunk& chunk, float* const* outputs) noexcept;
    uint32_t transparentFourLaneLoop(Block& block, Chunk& chunk, float* const* outputs) noexcept;
    void transparentOutputs(Block& block, const Chunk& chunk, float* const* outputs, uint32_t end,
                            bool withDetector) noexcept;
    template <bool steady, bool fullBand>
    void zoneAndOutputLoop(Block& block, Chunk& chunk, float* const* outputs, uint32_t from, uint32_t to,
                           bool withDetector, bool plain) noexcept;
    template <bool fullBand>
    void fourLaneZoneAndOutputLoop(Block& block, Chunk& chunk, float* const* outputs, uint32_t from,
                                   uint32_t to, bool plain) noexcept;
    bool designZone(Block& block, uint32_t j, double reduction) noexcept;
    static bool isDesignPoint(const Block& block, uint32_t j) noexcept;
    static uint32_t nextDesignPoint(const Block& block, uint32_t j) noexcept;
    bool redesignZone(Block& block, double reduction) noexcept;
    template <bool steady, bool fullBand, typename RestartBell>
    static void outputSample(Block& block, const Chunk& chunk, float* const* outputs, uint32_t j, lanes::Pair x,
                             lanes::Pair y, double reduction, const lanes::Pair& detector, bool plain,
                             RestartBell&& restartBell) noexcept;
    double reductionAt(Block& block, const Chunk& chunk, uint32_t j) noexcept;
    static lanes::Pair generalOutput(Block& block, lanes::Pair x, lanes::Pair y, double reduction,
                                     lanes::Pair detector) noexcept;
    void silentZoneAndOutputStage(Block& block, const Chunk& chunk, float* const* outputs,
                                  DetectorPath detector) noexcept;
    template <typename ReductionAt>
    void silentZoneLoop(Block& block, const Chunk& chunk, ReductionAt&& reductionAt) noexcept;
    void finishBlock(Block& block) noexcept;

    // Prewarped g and Q of the last design of a pair, with the inputs they came from. A design
    // whose inputs are bit for bit the same produces the same coefficients, so it is skipped;
    // NaN inputs force the next design.
    struct BandDesign {
        double frequency;
        double width;
        double prewarp;
        double q;

        void invalidate() noexcept;
        // Brings prewarp and q up to date; false when both already were.
        bool follow(double newFrequency, double newWidth, double rate) noexcept;
        // The band's smoothing has settled where this design was made: every design of the
        // block would find its band unchanged.
        bool settledAt(const struct SmootherPair& band) const noexcept;
    };

    // What a block derives from the controls and the rate alone, kept with the controls and
    // the rate it came from: hosts send block after block with nothing changed, and deriving
    // (four exponentials and four powers of ten) costs a few hundred cycles a block.
    struct Derived {
        EngineControls controls;
        double sampleRate;
        double a;          // 10 ms smoothing coefficient
        double gainTarget; // output gain
        double keyGain;
        GainComputer gainComputer;

        Derived(const EngineControls& from, double rate) noexcept;
        bool derivedFrom(const EngineControls& from, double rate) const noexcept;
    };

    Derived fDerived;
    BandDesign fKeyDesign;
    BandDesign fZoneDesign;
    double fZoneDesignReductionDb;
    double fDesignSampleRate;
};

} // namespace hollowave
