#include "DuckingEngine.hpp"

#include "ControlSmoother.hpp"
#include "DecibelMath.hpp"
#include "DeterministicMath.hpp"
#include "FilterPair.hpp"
#include "GainComputer.hpp"
#include "InputConditioning.hpp"
#include "LaneVectors.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace hollowave {

using lanes::Pair;
using lanes::PairMask;

namespace {

// Smoothed values that decay toward zero would otherwise end up stuck on the smallest
// subnormal, which costs a microcode assist on every multiply. Below this they are worth
// nothing to the float output and are set to zero at the end of the block. Exact by "silent
// sidechain" (outputs and meters; the envelope is compared from 1e-300 up).
constexpr double kFlushBelow = 1e-300;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

#ifdef HOLLOWAVE_COUNT_ENGINE_PATHS
uint64_t gDetectorPathChunks[DuckingEngine::kDetectorPathCount];
uint64_t gZonePathChunks[DuckingEngine::kZonePathCount];
bool gFourLanesEverywhere = false;
#endif

// Test builds count the paths each chunk takes; the product pays nothing for it.
template <typename Path>
inline void countChunk([[maybe_unused]] Path path) noexcept
{
#ifdef HOLLOWAVE_COUNT_ENGINE_PATHS
    if constexpr (std::is_same_v<Path, DuckingEngine::DetectorPath>)
        ++gDetectorPathChunks[int(path)];
    else
        ++gZonePathChunks[int(path)];
#endif
}

#if HOLLOWAVE_AVX_PATH
// Chosen once, when the module loads: the processor (and its operating system) must offer AVX.
bool gUseAvx = __builtin_cpu_supports("avx");
#endif

// Four-lane vectors are single registers where the AVX build of the loops runs; elsewhere the
// loops leave them out, since two pairs side by side are no faster there.
inline bool fourLanesNative() noexcept
{
#ifdef HOLLOWAVE_COUNT_ENGINE_PATHS
    if (gFourLanesEverywhere)
        return true;
#endif
#if HOLLOWAVE_AVX_PATH
    return gUseAvx;
#else
    return false;
#endif
}

// Inputs are conditioned a chunk at a time into buffers on the stack, and each stage runs over
// a whole chunk before the next.
constexpr uint32_t kChunkFrames = 64;

// The larger of two magnitudes (never NaN here), without the library call that std::fmax makes
// to handle NaN.
template <typename T>
inline T larger(T a, T b) noexcept
{
    return a > b ? a : b;
}

// `largest` raised to each of `count` values that is larger (a NaN is not), as the zone's loop
// raises the block's largest reduction: four lanes side by side, so that the comparisons do not
// form one long chain.
inline double raiseToLargest(double largest, const double* values, uint32_t count) noexcept
{
    Pair first = {largest, largest};
    Pair second = first;
    uint32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        Pair a, b;
        std::memcpy(&a, values + j, sizeof a);
        std::memcpy(&b, values + j + 2, sizeof b);
        first = lanes::raisePeak(first, a);
        second = lanes::raisePeak(second, b);
    }
    first = lanes::raisePeak(first, second);
    largest = first[0] > first[1] ? first[0] : first[1];
    for (; j < count; ++j)
        largest = values[j] > largest ? values[j] : largest;
    return largest;
}

inline float levelToDb(double peak) noexcept
{
    float p = float(peak);
    if (p < kLevelFloor)
        p = kLevelFloor;
    return 20.0f * floatLog10(p);
}

inline void flushTiny(double& value) noexcept
{
    if (std::fabs(value) < kFlushBelow)
        value = 0.0;
}

// F = 10^(-R / 20) from the reduction as a float, kept while that float holds still (at the
// depth, or at zero where 10^(-0/20) is exactly 1).
struct FullBandGain {
    float reduction = 0.0f;
    double gain = 1.0;

    double at(double reductionDb) noexcept
    {
        const float single = float(reductionDb);
        if (single != reduction) {
            reduction = single;
            gain = double(floatExp10(-0.05f * single));
        }
        return gain;
    }
};

} // namespace

// What one process() call works with: the block's constants and the running values it keeps
// in registers while it runs.
struct DuckingEngine::Block {
    double a;           // 10 ms smoothing coefficient
    bool processing;    // bypass off
    double keyGain;
    bool detectMain;    // the detector listens to the main pair
    bool keyFiltered;
    GainComputer gainComputer;
    GainComputer::State detector;
    SmootherPair keyBand, zoneBand, mixAndGain, normalAndKeyListen, differenceAndMode;
    bool normalOnly;    // monitor 0 with settled weights
    uint32_t counter;   // sampleCounter at the start of the chunk
    FullBandGain fullBand;
    double inPeak = 0.0, keyPeak = 0.0, reductionMax = 0.0;
    Pair outPeak = {0.0, 0.0};
};

// One chunk of conditioned input and what the detector made of it.
struct DuckingEngine::Chunk {
    uint32_t first, frames;
    float main[2][kChunkFrames];
    float key[2][kChunkFrames];
    float mainPeak[2];
    bool mainSilent, keySilent;
    bool mainHasZero;     // some main sample is +0 or -0
    bool detectorResting; // the detector's rest steps are left to the zone's loop
    bool detectorIdle;    // resting with nothing held or reduced: the reduction stays 0
    double reduction[kChunkFrames];
    Pair detector[kChunkFrames];
};

void DuckingEngine::BandDesign::invalidate() noexcept
{
    frequency = width = kNaN;
}

bool DuckingEngine::BandDesign::follow(double newFrequency, double newWidth, double rate) noexcept
{
    bool changed = false;
    if (newFrequency != frequency) {
        frequency = newFrequency;
        prewarp = SvfSection::prewarp(newFrequency, rate);
        changed = true;
    }
    if (newWidth != width) {
        width = newWidth;
        q = widthToQ(newWidth);
        changed = true;
    }
    return changed;
}

bool DuckingEngine::BandDesign::settledAt(const SmootherPair& band) const noexcept
{
    return band.settled && frequency == band.value[0] && width == band.value[1];
}

// Both bands are designed on every 16th sample of the stream, counted across blocks.
inline bool DuckingEngine::isDesignPoint(const Block& block, uint32_t j) noexcept
{
    return ((block.counter + j) & 15u) == 0;
}

// The first design point at or after sample j of the chunk.
inline uint32_t DuckingEngine::nextDesignPoint(const Block& block, uint32_t j) noexcept
{
    return j + ((16u - ((block.counter + j) & 15u)) & 15u);
}

DuckingEngine::DuckingEngine() noexcept
    : sampleRate(48000.0),
      envelope(0.0),
      reductionDb(0.0),
      heldReductionDb(0.0),
      holdSamples(0.0),
      smoothMix(0.0),
      smoothOutputGain(1.0),
      smoothZoneFrequency(90.0),
      smoothZoneWidth(2.0),
      sampleCounter(0),
      meterInPeak(-90.0f),
      meterOutPeak(-90.0f),
      meterKeyPeak(-90.0f),
      meterReduction(0.0f),
      smoothKeyFrequency(90.0),
      smoothKeyWidth(2.0),
      normalWeight(1.0),
      keyListenWeight(0.0),
      differenceWeight(0.0),
      smoothMode(0.0),
      fDerived(controls, sampleRate),
      fKeyDesign{kNaN, kNaN, 0.0, 0.0},
      fZoneDesign{kNaN, kNaN, 0.0, 0.0},
      fZoneDesignReductionDb(kNaN),
      fDesignSampleRate(kNaN)
{
}

void DuckingEngine::reset(double rate) noexcept
{
    sampleRate = (std::isfinite(rate) && rate >= 8000.0) ? rate : 48000.0;

    envelope = 0.0;
    reductionDb = 0.0;
    heldReductionDb = 0.0;
    holdSamples = 0.0;
    smoothMix = 0.0;
    smoothOutputGain = 1.0;

    smoothZoneFrequency = double(controls[Control::frequency]);
    smoothZoneWidth = double(controls[Control::width]);
    sampleCounter = 0;

    if (controls[Control::link] > 0.5f) {
        smoothKeyFrequency = double(controls[Control::frequency]);
        smoothKeyWidth = double(controls[Control::width]);
    } else {
        smoothKeyFrequency = double(controls[Control::keyFrequency]);
        smoothKeyWidth = double(controls[Control::keyWidth]);
    }

    normalWeight = 1.0;
    keyListenWeight = 0.0;
    differenceWeight = 0.0;
    smoothMode = double(controls[Control::mode]);

    for (SvfSection* section : {&zoneFilter[0], &zoneFilter[1], &keyFilter[0], &keyFilter[1]})
        section->clearState();

    meterInPeak = -90.0f;
    meterOutPeak = -90.0f;
    meterKeyPeak = -90.0f;
    meterReduction = 0.0f;

    // The prewarp depends on the rate: designs made at another rate are not reusable.
    if (sampleRate != fDesignSampleRate) {
        fDesignSampleRate = sampleRate;
        fKeyDesign.invalidate();
        fZoneDesign.invalidate();
    }
}

void DuckingEngine::process(const float* const* inputs, float* const* outputs, uint32_t frames) noexcept
{
    Block block = prepareBlock();
#if HOLLOWAVE_AVX_PATH
    if (gUseAvx)
        runChunksAvx(block, inputs, outputs, frames);
    else
#endif
        runChunks(block, inputs, outputs, frames);
    finishBlock(block);
}

// Every input of a chunk is read before its outputs are written (in-place safe). The input and
// detector peaks follow from each chunk's largest magnitudes: widening is exact, and the
// positive detector gain keeps the order of magnitudes. Exact by every scenario's meters.
void DuckingEngine::runChunks(Block& block, const float* const* inputs, float* const* outputs, uint32_t frames) noexcept
{
    const float* const main[2] = {inputs ? inputs[0] : nullptr, inputs ? inputs[1] : nullptr};
    const float* const side[2] = {inputs ? inputs[2] : nullptr, inputs ? inputs[3] : nullptr};
    Chunk chunk;
    for (chunk.first = 0; chunk.first < frames; chunk.first += kChunkFrames) {
        chunk.frames = std::min(frames - chunk.first, kChunkFrames);
        const ChunkSummary left =
            conditionInput(main[0], chunk.first, chunk.frames, chunk.main[0], fourLanesNative());
        const ChunkSummary right =
            conditionInput(main[1], chunk.first, chunk.frames, chunk.main[1], fourLanesNative());
        const float mainPeak = larger(left.peak, right.peak);
        chunk.mainSilent = left.silent && right.silent;
        chunk.mainHasZero = left.hasZero || right.hasZero;
        chunk.mainPeak[0] = left.peak;
        chunk.mainPeak[1] = right.peak;
        block.inPeak = larger(block.inPeak, double(mainPeak));
        chunk.keySilent = false;
        float keyPeak = mainPeak;
        if (!block.detectMain) {
            const ChunkSummary keyLeft =
                conditionKey(side[0], chunk.first, chunk.frames, chunk.key[0], fourLanesNative());
            const ChunkSummary keyRight =
                conditionKey(side[1], chunk.first, chunk.frames, chunk.key[1], fourLanesNative());
            chunk.keySilent = keyLeft.silent && keyRight.silent;
            keyPeak = larger(keyLeft.peak, keyRight.peak);
        }
        block.keyPeak = larger(block.keyPeak, double(keyPeak) * block.keyGain);

        const ChunkPaths paths = choosePaths(block, chunk);
        detectorStage(block, chunk, paths);
        zoneAndOutputStage(block, chunk, outputs, paths);
        block.counter += chunk.frames;
    }
}

#if HOLLOWAVE_AVX_PATH
// runChunks with everything it calls folded into one body and encoded for AVX: the same IEEE
// operations lane by lane (AVX has no fused multiply-add), in three-operand form, which saves
// the copies between registers that the two-operand SSE2 form needs. Measured 3 to 10 % faster
// per frame depending on the situation; the baseline build stays SSE2.
__attribute__((target("avx"), flatten)) void DuckingEngine::runChunksAvx(Block& block, const float* const* inputs,
                                                                        float* const* outputs, uint32_t frames) noexcept
{
    runChunks(block, inputs, outputs, frames);
}
#endif

DuckingEngine::VectorPath DuckingEngine::vectorPath() noexcept
{
#if HOLLOWAVE_AVX_PATH
    return gUseAvx ? VectorPath::avx : VectorPath::baseline;
#else
    return VectorPath::baseline;
#endif
}

bool DuckingEngine::selectVectorPath(VectorPath path) noexcept
{
#if HOLLOWAVE_AVX_PATH
    if (path == VectorPath::avx && !__builtin_cpu_supports("avx"))
        return false;
    gUseAvx = path == VectorPath::avx;
    return true;
#else
    return path == VectorPath::baseline;
#endif
}

#ifdef HOLLOWAVE_COUNT_ENGINE_PATHS
uint64_t DuckingEngine::chunksOn(DetectorPath path) noexcept
{
    return gDetectorPathChunks[int(path)];
}

uint64_t DuckingEngine::chunksOn(ZonePath path) noexcept
{
    return gZonePathChunks[int(path)];
}

void DuckingEngine::runFourLanesEverywhere(bool on) noexcept
{
    gFourLanesEverywhere = on;
}

void DuckingEngine::clearPathCounts() noexcept
{
    std::memset(gDetectorPathChunks, 0, sizeof gDetectorPathChunks);
    std::memset(gZonePathChunks, 0, sizeof gZonePathChunks);
}
#endif

DuckingEngine::Derived::Derived(const EngineControls& from, double rate) noexcept
    : controls(from),
      sampleRate(rate),
      a(math::exp(-1.0 / (0.01 * rate))),
      gainTarget(double(floatExp10(0.05f * from[Control::output]))),
      keyGain(double(floatExp10(0.05f * from[Control::keyGain]))),
      gainComputer(from, rate)
{
}

// Same bits, same results: the comparison is of bits, so a NaN control matches itself.
bool DuckingEngine::Derived::derivedFrom(const EngineControls& from, double rate) const noexcept
{
    return std::memcmp(&controls, &from, sizeof controls) == 0 && std::memcmp(&sampleRate, &rate, sizeof rate) == 0;
}

DuckingEngine::Block DuckingEngine::prepareBlock() noexcept
{
    if (!fDerived.derivedFrom(controls, sampleRate))
        fDerived = Derived(controls, sampleRate);
    const double a = fDerived.a;
    const double oneMinusA = 1.0 - a;
    const bool processing = controls[Control::bypass] < 0.5f;
    const double mixTarget = processing ? double(controls[Control::mix]) / 100.0 : 0.0;
    const double gainTarget = processing ? fDerived.gainTarget : 1.0;
    const int monitor = processing ? int(controls[Control::monitor]) : 0;
    const bool linked = controls[Control::link] > 0.5f;
    const double keyFrequencyTarget = double(controls[linked ? Control::frequency : Control::keyFrequency]);
    const double keyWidthTarget = double(controls[linked ? Control::width : Control::keyWidth]);

    Block block;
    block.a = a;
    block.processing = processing;
    block.keyGain = fDerived.keyGain;
    block.detectMain = controls[Control::source] > 0.5f;
    block.keyFiltered = controls[Control::keyFilter] > 0.5f;
    block.gainComputer = fDerived.gainComputer;
    block.detector = {envelope, reductionDb, heldReductionDb, holdSamples};
    block.keyBand = SmootherPair(smoothKeyFrequency, smoothKeyWidth, a, oneMinusA, keyFrequencyTarget, keyWidthTarget);
    block.zoneBand = SmootherPair(smoothZoneFrequency, smoothZoneWidth, a, oneMinusA,
                                  double(controls[Control::frequency]), double(controls[Control::width]));
    block.mixAndGain = SmootherPair(smoothMix, smoothOutputGain, a, oneMinusA, mixTarget, gainTarget);
    block.normalAndKeyListen =
        SmootherPair(normalWeight, keyListenWeight, a, oneMinusA, monitor == 0 ? 1.0 : 0.0, monitor == 1 ? 1.0 : 0.0);
    block.differenceAndMode = SmootherPair(differenceWeight, smoothMode, a, oneMinusA, monitor == 2 ? 1.0 : 0.0,
                                           double(controls[Control::mode]));
    block.counter = sampleCounter;
    block.normalOnly = block.mixAndGain.settled && block.normalAndKeyListen.settled &&
                       block.differenceAndMode.settled && block.normalAndKeyListen.value[0] == 1.0 &&
                       block.normalAndKeyListen.value[1] == 0.0 && block.differenceAndMode.value[0] == 0.0;
    return block;
}

// The one place that chooses the loops of a chunk, from its conditioned input and the running
// state the chunk starts from; it notes in the chunk whether the detector rests and idles, which
// the loops read. Each choice holds for the whole chunk: a settled key band stays settled, and
// of the transparent zone paths only a cut leaves the bell, after which the rest of the chunk
// takes `afterCut`, chosen here as well.
DuckingEngine::ChunkPaths DuckingEngine::choosePaths(const Block& block, Chunk& chunk) const noexcept
{
    ChunkPaths paths;
    paths.keyBandSettled = fKeyDesign.settledAt(block.keyBand);
    // A silent sidechain into a silent detector filter, with the target held at zero: only the
    // envelope's decay, the hold and the release move, so the filter and the curve are skipped,
    // and what is left runs in the zone's loop (GainComputer::silentStep), where it hides under
    // the bell's own work.
    chunk.detectorResting = chunk.keySilent && PairState(keyFilter).isSilent() &&
                            block.gainComputer.targetStaysZero(block.detector);
    // Resting with nothing held or reduced, only the envelope moves.
    chunk.detectorIdle = chunk.detectorResting && block.gainComputer.idle(block.detector);
    const bool detectorWorks = !chunk.detectorResting;
    // The bell was last designed at 0 dB, under a band that has settled there: every design of
    // the chunk is skipped while the reduction at it is 0.
    const bool bellAtRest = fZoneDesignReductionDb == 0.0 && fZoneDesign.settledAt(block.zoneBand);
    const bool modeZero = block.differenceAndMode.value[1] == 0.0;
    const bool fullBand = block.normalOnly && !modeZero;
    // Four-lane vectors pair the detector's filter with the bell while the detector's
    // coefficients stay as they are over the chunk.
    const bool fourLanes = fourLanesNative() && detectorWorks && paths.keyBandSettled;
    paths.afterCut = fourLanes ? ZonePath::fourLanes : ZonePath::general;

    if (chunk.mainSilent && block.normalOnly && PairState(zoneFilter).isSilent()) {
        paths.zone = ZonePath::silent;
    } else if (block.normalOnly && modeZero && !chunk.mainHasZero &&
               (chunk.detectorIdle || detectorWorks) && bellAtRest) {
        // The bell is transparent and stays so until the detector asks for a cut: at 0 dB the
        // band signal's weight m is exactly 0, so y = x + 0 * band is x for every x that is not
        // a zero, and with only the normal path heard at a mode share of 0, normal = x + mix *
        // (y - x) is x and the output x * gain. A chunk with a zero in its main input takes
        // one of the loops below. With the bell's output known, its states are all that is left
        // of it, and doubled coefficients (where exact) shorten the chain that limits the loop.
        const bool doubled = DoubledCoefficients::exactFor(zoneFilter[0]);
        if (fourLanes && doubled && DoubledCoefficients::exactFor(keyFilter[0]))
            paths.zone = ZonePath::transparentFourLanes;
        else if (detectorWorks)
            paths.zone = doubled ? ZonePath::transparent : ZonePath::transparentUndoubled;
        else
            paths.zone = doubled ? ZonePath::transparentIdle : ZonePath::transparentIdleUndoubled;
    } else if (chunk.detectorIdle && bellAtRest) {
        // Every reduction is 0 and every design skipped: the band, the designs and the reduction
        // are left out.
        paths.zone = ZonePath::steady;
    } else if (fourLanes) {
        paths.zone = fullBand ? ZonePath::fourLanesFullBand : ZonePath::fourLanes;
    } else {
        paths.zone = fullBand ? ZonePath::fullBand : ZonePath::general;
    }

    // Plain listening: only the normal path, at settled weights, with the zone's cut alone, or
    // (in the full-band loops) with a settled mode share above 0.
    paths.plainListening = block.normalOnly && (modeZero || paths.zone == ZonePath::fullBand ||
                                                paths.zone == ZonePath::fourLanesFullBand);

    // A working detector runs in the zone's loop, sample by sample beside the bell, so that the
    // two filters' chains of dependent operations (each about 20 cycles per sample) overlap: 5 to
    // 10 % less time per frame while the detector works.
    if (detectorWorks)
        paths.detector = paths.zone == ZonePath::silent ? DetectorPath::alone : DetectorPath::besideTheBell;
    else if (!chunk.detectorIdle)
        paths.detector = DetectorPath::resting;
    else if (paths.zone == ZonePath::transparentIdle || paths.zone == ZonePath::transparentIdleUndoubled)
        // The envelope's chain of multiplications hides beside the bell's own there.
        paths.detector = DetectorPath::idleBesideTheBell;
    else
        paths.detector = DetectorPath::idle;
    return paths;
}

// Detector band smoothing and design, detector gain and filter, one level for both channels,
// gain computer: the reduction and the detector signal of every sample of the chunk, here or
// (detectorSample) in the zone's loop.
void DuckingEngine::detectorStage(Block& block, Chunk& chunk, const ChunkPaths& paths) noexcept
{
    countChunk(paths.detector);
    switch (paths.detector) {
    case DetectorPath::besideTheBell:
        return;
    case DetectorPath::alone:
        break;
    case DetectorPath::idle:
        block.gainComputer.idleSteps(block.detector, chunk.frames);
        [[fallthrough]];
    case DetectorPath::resting:
    case DetectorPath::idleBesideTheBell:
        // Only the band's smoothing and design are left, and nothing at all once it is settled.
        if (paths.keyBandSettled)
            return;
        break;
    }
    PairState keyState(keyFilter);
    PairCoefficients keyCoefficients(keyFilter[0]);
    for (uint32_t j = 0; j < chunk.frames; ++j)
        detectorSample(block, chunk, j, keyState, keyCoefficients);
    keyState.storeTo(keyFilter);
}

// Sample j of the detector stage. Always inlined (GCC and Clang spell it gnu::always_inline):
// called from several loops, it is near the size at which the baseline build would otherwise
// call it once per sample.
[[gnu::always_inline]] inline void DuckingEngine::detectorSample(Block& block, Chunk& chunk, uint32_t j,
                                                                 PairState& keyState,
                                                                 PairCoefficients& keyCoefficients) noexcept
{
    block.keyBand.advance(block.a);
    // Designs whose inputs did not change are skipped. Exact by "voice program".
    if (isDesignPoint(block, j) && fKeyDesign.follow(block.keyBand.value[0], block.keyBand.value[1], sampleRate)) {
        keyFilter[0].setBandPassPrewarped(fKeyDesign.prewarp, fKeyDesign.q);
        copyCoefficients(keyFilter[1], keyFilter[0]);
        keyCoefficients = PairCoefficients(keyFilter[0]);
    }
    if (chunk.detectorResting)
        return;

    const Pair gained = detectorInput(block, chunk, j);
    // The filter always runs, so it is settled when switched in.
    chunk.detector[j] = followDetector(block, gained, tickBandPassPair(keyCoefficients, keyState, gained));
    chunk.reduction[j] = block.detector.reduction;
}

// The detector's input for sample j: the sidechain or the main pair, times the detector gain.
inline Pair DuckingEngine::detectorInput(const Block& block, const Chunk& chunk, uint32_t j) noexcept
{
    const Pair x = block.detectMain ? lanes::loadPair(&chunk.main[0][j], &chunk.main[1][j])
                                    : lanes::loadPair(&chunk.key[0][j], &chunk.key[1][j]);
    return x * block.keyGain;
}

// One level for both channels of the detector signal (the filtered input or the input itself),
// and the gain computer's step with it; gives the detector signal.
inline Pair DuckingEngine::followDetector(Block& block, Pair gained, Pair filtered) noexcept
{
    const Pair detector = block.keyFiltered ? filtered : gained;
    const Pair magnitude = lanes::absolute(detector);
    double level = 0.0; // a NaN compares false and so counts as 0
    if (magnitude[0] > level)
        level = magnitude[0];
    if (magnitude[1] > level)
        level = magnitude[1];
    block.gainComputer.step(block.detector, level);
    return detector;
}

// The reduction of sample j of the chunk, and the detector signal, which is zero while the
// detector rests.
inline double DuckingEngine::reductionAt(Block& block, const Chunk& chunk, uint32_t j) noexcept
{
    if (!chunk.detectorResting)
        return chunk.reduction[j];
    if (chunk.detectorIdle)
        return 0.0;
    block.gainComputer.silentStep(block.detector);
    return block.detector.reduction;
}

// Zone band smoothing and the bell with the sample's reduction, then full-band gain, mix,
// monitors, output gain, output guard and peaks, by the loop choosePaths named.
void DuckingEngine::zoneAndOutputStage(Block& block, Chunk& chunk, float* const* outputs,
                                       const ChunkPaths& paths) noexcept
{
    uint32_t from = 0;
    switch (paths.zone) {
    case ZonePath::transparent:
        from = transparentZoneLoop<true, true>(block, chunk, outputs);
        break;
    case ZonePath::transparentUndoubled:
        from = transparentZoneLoop<true, false>(block, chunk, outputs);
        break;
    case ZonePath::transparentIdle:
        from = transparentZoneLoop<false, true>(block, chunk, outputs);
        break;
    case ZonePath::transparentIdleUndoubled:
        from = transparentZoneLoop<false, false>(block, chunk, outputs);
        break;
    case ZonePath::transparentFourLanes:
        from = transparentFourLaneLoop(block, chunk, outputs);
        break;
    case ZonePath::silent:
        countChunk(paths.zone);
        silentZoneAndOutputStage(block, chunk, outputs, paths.detector);
        return;
    default:
        zoneLoop(block, chunk, outputs, paths, paths.zone, 0);
        return;
    }
    countChunk(paths.zone);
    if (from == chunk.frames)
        return;
    // The bell designs a cut on sample `from`, whose detector step has been taken.
    zoneAndOutputLoop<false, false>(block, chunk, outputs, from, from + 1, false, paths.plainListening);
    if (++from < chunk.frames)
        zoneLoop(block, chunk, outputs, paths, paths.afterCut, from);
}

// Samples `from` (< chunk.frames) to the chunk's end by one of the loops that leave no
// transparent bell behind.
void DuckingEngine::zoneLoop(Block& block, Chunk& chunk, float* const* outputs, const ChunkPaths& paths,
                             ZonePath path, uint32_t from) noexcept
{
    countChunk(path);
    const uint32_t to = chunk.frames;
    const bool withDetector = paths.detector == DetectorPath::besideTheBell;
    const bool plain = paths.plainListening;
    switch (path) {
    case ZonePath::steady:
        zoneAndOutputLoop<true, false>(block, chunk, outputs, from, to, false, plain);
        break;
    case ZonePath::fourLanesFullBand:
        fourLaneZoneAndOutputLoop<true>(block, chunk, outputs, from, to, plain);
        break;
    case ZonePath::fourLanes:
        fourLaneZoneAndOutputLoop<false>(block, chunk, outputs, from, to, plain);
        break;
    case ZonePath::fullBand:
        zoneAndOutputLoop<false, true>(block, chunk, outputs, from, to, withDetector, plain);
        break;
    default:
        zoneAndOutputLoop<false, false>(block, chunk, outputs, from, to, withDetector, plain);
        break;
    }
}

// The chunk under a transparent bell (see choosePaths): the bell's states run on, the
// detector beside them, up to the first design sample whose reduction is not 0, which is
// returned (the chunk's length if there is none). The outputs before it are x * gain, with
// the peak of each channel its largest magnitude times the gain (rounding keeps the order).
// With the bell's output known, its states are all that is left of it: `doubled` runs them on
// doubled coefficients where that is exact, which shortens the chain that limits this loop.
template <bool withDetector, bool doubled>
uint32_t DuckingEngine::transparentZoneLoop(Block& block, Chunk& chunk, float* const* outputs) noexcept
{
    PairState zoneState(zoneFilter);
    const PairCoefficients zoneCoefficients(zoneFilter[0]);
    const DoubledCoefficients doubledZone(zoneFilter[0]);
    PairState keyState(keyFilter);
    PairCoefficients keyCoefficients(keyFilter[0]);
    // An idle detector's envelope decays here (GainComputer::idleSteps).
    double decayingEnvelope = block.detector.envelope;
    const double envelopeRelease = block.gainComputer.envelopeRelease;
    uint32_t end = 0;
    for (; end < chunk.frames; ++end) {
        if constexpr (!withDetector)
            decayingEnvelope = envelopeRelease * decayingEnvelope;
        if constexpr (withDetector) {
            detectorSample(block, chunk, end, keyState, keyCoefficients);
            if (isDesignPoint(block, end) && chunk.reduction[end] != 0.0)
                break;
        }
        const Pair x = lanes::loadPair(&chunk.main[0][end], &chunk.main[1][end]);
        if constexpr (doubled)
            advanceStates<true>(doubledZone, zoneState, x);
        else
            advanceStates(zoneCoefficients, zoneState, x);
    }
    zoneState.storeTo(zoneFilter);
    if constexpr (withDetector) {
        keyState.storeTo(keyFilter);
    } else {
        block.detector.envelope = decayingEnvelope;
        block.detector.holdLeft = block.gainComputer.holdLength;
    }
    transparentOutputs(block, chunk, outputs, end, withDetector);
    return end;
}

// transparentZoneLoop with a working detector whose band is settled where it was designed,
// while the doubled coefficients of both filters are exact: the detector's filter and the bell
// run as one four-lane filter. A design sample's reduction is known only once the detector's
// lanes have ticked; where it asks for a cut, the bell's lanes go back to where they were, for
// the bell's tick waits for its new design. Exact by "level sweeping through the depth" and
// "signed zeros under a transparent bell".
uint32_t DuckingEngine::transparentFourLaneLoop(Block& block, Chunk& chunk, float* const* outputs) noexcept
{
    FourState state{PairState(keyFilter), PairState(zoneFilter)};
    const FourDoubledCoefficients coefficients{DoubledCoefficients(keyFilter[0]), DoubledCoefficients(zoneFilter[0])};
    const Pair halfK = {0.5 * keyFilter[0].k, 0.5 * keyFilter[0].k}; // k band = (k / 2) (2 band), exactly
    uint32_t end = 0;
    for (; end < chunk.frames; ++end) {
        const Pair gained = detectorInput(block, chunk, end);
        const lanes::Four before1 = state.ic1, before2 = state.ic2;
        const lanes::Four band2 = advanceStates<true>(
            coefficients, state, lanes::join(gained, lanes::loadPair(&chunk.main[0][end], &chunk.main[1][end])));
        const Pair detector = followDetector(block, gained, halfK * lanes::lowHalf(band2));
        chunk.reduction[end] = block.detector.reduction;
        if (isDesignPoint(block, end) && chunk.reduction[end] != 0.0) {
            chunk.detector[end] = detector; // the zone's loop takes this sample on
            state.ic1 = lanes::join(lanes::lowHalf(state.ic1), lanes::highHalf(before1));
            state.ic2 = lanes::join(lanes::lowHalf(state.ic2), lanes::highHalf(before2));
            break;
        }
    }

    state.key().storeTo(keyFilter);
    state.zone().storeTo(zoneFilter);
    transparentOutputs(block, chunk, outputs, end, true);
    return end;
}

// The outputs of the first `end` samples of a chunk under a transparent bell.
void DuckingEngine::transparentOutputs(Block& block, const Chunk& chunk, float* const* outputs, uint32_t end,
                                       bool withDetector) noexcept
{
    if (withDetector)
        block.reductionMax = raiseToLargest(block.reductionMax, chunk.reduction, end);
    const double gain = block.mixAndGain.value[1];
    for (int ch = 0; ch < 2; ++ch) {
        float* out = outputs[ch] + chunk.first;
        const float* in = chunk.main[ch];
        float peak = chunk.mainPeak[ch];
        if (end < chunk.frames) {
            peak = 0.0f;
            for (uint32_t j = 0; j < end; ++j)
                peak = larger(peak, std::fabs(in[j]));
        }
        if (gain == 1.0) {
            std::memcpy(out, in, end * sizeof(float));
        } else {
            for (uint32_t j = 0; j < end; ++j)
                out[j] = float(double(in[j]) * gain);
        }
        block.outPeak[ch] = larger(block.outPeak[ch], double(peak) * gain);
    }
}

// The zone's samples from `from` up to `to`; the detector steps beside the bell where
// `withDetector` is set, and `plain` is ChunkPaths::plainListening.
template <bool steady, bool fullBand>
inline void DuckingEngine::zoneAndOutputLoop(Block& block, Chunk& chunk, float* const* outputs, uint32_t from,
                                             uint32_t to, bool withDetector, bool plain) noexcept
{
    PairState zoneState(zoneFilter);
    PairCoefficients zoneCoefficients(zoneFilter[0]);
    PairState keyState(keyFilter);
    PairCoefficients keyCoefficients(keyFilter[0]);
    for (uint32_t j = from; j < to; ++j) {
        if (withDetector)
            detectorSample(block, chunk, j, keyState, keyCoefficients);
        const Pair x = lanes::loadPair(&chunk.main[0][j], &chunk.main[1][j]);
        const double reduction = steady ? 0.0 : reductionAt(block, chunk, j);
        if (!steady && designZone(block, j, reduction))
            zoneCoefficients = PairCoefficients(zoneFilter[0]);
        const Pair y = tickBellPair(zoneCoefficients, zoneState, x);
        outputSample<steady, fullBand>(block, chunk, outputs, j, x, y, reduction, chunk.detector[j], plain,
                                       [&zoneState](PairMask which) { zoneState.clearLanes(which); });
    }
    zoneState.storeTo(zoneFilter);
    if (withDetector)
        keyState.storeTo(keyFilter);
}

// zoneAndOutputLoop with a working detector whose band is settled where it was designed, where
// four lanes are native: the detector runs one sample ahead of the bell, so that its filter's
// tick for the next sample and the bell's for this one run as one four-lane filter. The
// detector's coefficients stay as they are over the chunk, and the bell's next tick only ever
// waits for this sample's design. Needs from < to. Exact by "defaults, kick", "full band
// pumping" and "monitors and bypass" (on the vector path).
template <bool fullBand>
void DuckingEngine::fourLaneZoneAndOutputLoop(Block& block, Chunk& chunk, float* const* outputs, uint32_t from,
                                              uint32_t to, bool plain) noexcept
{
    const PairCoefficients keyCoefficients(keyFilter[0]);
    PairCoefficients zoneCoefficients(zoneFilter[0]);
    PairState keyState(keyFilter);
    Pair gained = detectorInput(block, chunk, from);
    Pair filtered = tickBandPassPair(keyCoefficients, keyState, gained);
    FourState state(keyState, PairState(zoneFilter));
    FourCoefficients coefficients(keyCoefficients, zoneCoefficients);
    // Sample j; `ahead` is false for the chunk's last, where the detector has nothing ahead, and
    // `designPoint` says whether the zone's design falls on it.
    const auto sample = [&](uint32_t j, auto ahead, bool designPoint) {
        const Pair detector = followDetector(block, gained, filtered);
        const Pair x = lanes::loadPair(&chunk.main[0][j], &chunk.main[1][j]);
        const double reduction = block.detector.reduction;
        block.zoneBand.advance(block.a);
        if (designPoint && redesignZone(block, reduction)) {
            zoneCoefficients = PairCoefficients(zoneFilter[0]);
            coefficients = FourCoefficients(keyCoefficients, zoneCoefficients);
        }
        Pair y;
        if constexpr (decltype(ahead)::value) {
            gained = detectorInput(block, chunk, j + 1);
            const lanes::Four weighted = tickFour(coefficients, state, lanes::join(gained, x));
            filtered = lanes::lowHalf(weighted);
            y = x + lanes::highHalf(weighted);
        } else {
            PairState zoneState = state.zone();
            y = tickBellPair(zoneCoefficients, zoneState, x);
            state = FourState(state.key(), zoneState);
        }
        outputSample<false, fullBand>(block, chunk, outputs, j, x, y, reduction, detector, plain,
                                      [&state](PairMask which) { state.clearZoneLanes(which); });
    };
    // Runs of samples between design points, which leave the test for one out.
    const uint32_t last = to - 1;
    uint32_t j = from;
    while (j < last) {
        if (isDesignPoint(block, j))
            sample(j++, std::true_type(), true);
        for (const uint32_t end = std::min(nextDesignPoint(block, j), last); j < end; ++j)
            sample(j, std::true_type(), false);
    }
    sample(last, std::false_type(), isDesignPoint(block, last));
    state.key().storeTo(keyFilter);
    state.zone().storeTo(zoneFilter);
}

// The zone's band smoothing for sample j, and its design at a design point. True when the
// zone's coefficients changed.
inline bool DuckingEngine::designZone(Block& block, uint32_t j, double reduction) noexcept
{
    block.zoneBand.advance(block.a);
    return isDesignPoint(block, j) && redesignZone(block, reduction);
}

// The zone's design at a design point, skipped when band and reduction are the same as at the
// last one. Exact by "defaults, kick". True when the zone's coefficients changed.
inline bool DuckingEngine::redesignZone(Block& block, double reduction) noexcept
{
    const bool bandChanged = fZoneDesign.follow(block.zoneBand.value[0], block.zoneBand.value[1], sampleRate);
    if (!bandChanged && reduction == fZoneDesignReductionDb)
        return false;
    zoneFilter[0].setBellPrewarped(fZoneDesign.prewarp, fZoneDesign.q, reduction);
    copyCoefficients(zoneFilter[1], zoneFilter[0]);
    fZoneDesignReductionDb = reduction;
    return true;
}

// Output j from the main pair x, the bell's output y and the detector signal (read only where a
// monitor may need it, and not while the detector rests), written with the block's peaks. Lanes
// gone non-finite play their dry input, and `restartBell` is given them.
template <bool steady, bool fullBand, typename RestartBell>
inline void DuckingEngine::outputSample(Block& block, const Chunk& chunk, float* const* outputs, uint32_t j, Pair x,
                                        Pair y, double reduction, const Pair& detector, bool plain,
                                        RestartBell&& restartBell) noexcept
{
    const Pair zero = {0.0, 0.0};
    Pair out;
    // In plain listening the general form below comes down to normal * gain (with wet = y at
    // a mode share of 0), unless a lane of y (at mode 0) or of normal is a zero whose sign it
    // could change, or the output is not finite: one test for all of it, and the general form
    // where it fails. Exact by "defaults, kick", "noise below threshold" and "full band
    // pumping".
    bool done = false;
    if (plain) {
        if constexpr (fullBand) {
            const double mode = block.differenceAndMode.value[1];
            const Pair wet = y + mode * (x * block.fullBand.at(reduction) - y);
            const Pair normal = x + block.mixAndGain.value[0] * (wet - x);
            out = normal * block.mixAndGain.value[1];
            done = !lanes::anyLane((normal == zero) | (out - out != zero));
        } else {
            const Pair normal = x + block.mixAndGain.value[0] * (y - x);
            out = normal * block.mixAndGain.value[1];
            done = !lanes::anyLane((y == zero) | (normal == zero) | (out - out != zero));
        }
    }
    if (!done) {
        block.mixAndGain.advance(block.a);
        block.normalAndKeyListen.advance(block.a);
        block.differenceAndMode.advance(block.a);
        out = generalOutput(block, x, y, reduction, chunk.detectorResting ? Pair{0.0, 0.0} : detector);
        // Output guard: a channel gone non-finite plays its dry input and restarts its filter.
        const PairMask nonFinite = out - out != zero; // out - out is 0 where finite, NaN otherwise
        if (lanes::anyLane(nonFinite)) {
            out = lanes::select(nonFinite, x, out);
            restartBell(nonFinite);
        }
    }
    lanes::storePair(&outputs[0][chunk.first + j], &outputs[1][chunk.first + j], out);

    block.outPeak = lanes::raisePeak(block.outPeak, lanes::absolute(out));
    if (!steady && reduction > block.reductionMax)
        block.reductionMax = reduction;
}

// Full-band gain, mix, monitors and output gain for a sample with the bell's output y and the
// detector signal (zero while the detector rests), once the output stage's smoothers have moved
// for the sample.
inline lanes::Pair DuckingEngine::generalOutput(Block& block, Pair x, Pair y, double reduction, Pair detector) noexcept
{
    const double mix = block.mixAndGain.value[0];
    const double outputGain = block.mixAndGain.value[1];
    const double mode = block.differenceAndMode.value[1];
    // The full-band gain F only matters through mode * (x F - y). At a mode share of exactly
    // 0 that term is a zero, which leaves y as it is unless y is a zero itself (whose sign
    // it may change); and x F is a zero of x's sign whatever F is, so F is only needed
    // where x is not a zero. Exact by "full band pumping" and "release tail into silence".
    Pair wet = y;
    if (mode != 0.0 || lanes::anyZero(y)) {
        const bool needsGain = mode != 0.0 || lanes::anyLane((y == Pair{0.0, 0.0}) & (x != Pair{0.0, 0.0}));
        const double fullBandGain = needsGain ? block.fullBand.at(reduction) : block.fullBand.gain;
        wet = y + mode * (x * fullBandGain - y);
    }
    const Pair removed = x - wet;
    const Pair normal = x + mix * (wet - x);
    // Normal listening with settled weights: normal * 1 plus two zero products is normal
    // itself, unless normal is a zero whose sign the products could change. Exact by
    // "defaults, kick" and "monitors and bypass".
    if (block.normalOnly && !lanes::anyZero(normal))
        return normal * outputGain;
    return (normal * block.normalAndKeyListen.value[0] + detector * block.normalAndKeyListen.value[1] +
            removed * block.differenceAndMode.value[0]) *
           outputGain;
}

// zoneAndOutputStage for a silent main input (every sample +0) into a silent zone filter while
// only the normal path is heard, with settled weights: the bell puts out +0 and stays silent,
// the wet, removed and normal signals are +0, and so is every output sample; the detector's
// zero products cannot turn it into -0. Only the coefficients must end up as the chunk's last
// design left them. Exact by "release tail into silence, full band".
void DuckingEngine::silentZoneAndOutputStage(Block& block, const Chunk& chunk, float* const* outputs,
                                             DetectorPath detector) noexcept
{
    // An idle detector's reductions are all 0, and its own loop leaves them out. (Both this and
    // the largest reduction kept in a register over the loop are worth 5 to 8 % of the time per
    // frame of a release tail into silence.)
    if (detector == DetectorPath::idle)
        silentZoneLoop(block, chunk, [](uint32_t) { return 0.0; });
    else
        silentZoneLoop(block, chunk, [&](uint32_t j) { return reductionAt(block, chunk, j); });
    std::memset(outputs[0] + chunk.first, 0, chunk.frames * sizeof(float));
    std::memset(outputs[1] + chunk.first, 0, chunk.frames * sizeof(float));
}

// The zone's band and designs over a silent chunk, with the reduction of sample j from
// reductionAt(j).
template <typename ReductionAt>
inline void DuckingEngine::silentZoneLoop(Block& block, const Chunk& chunk, ReductionAt&& reductionAt) noexcept
{
    uint32_t lastDesign = chunk.frames;
    double frequency = 0.0, width = 0.0, reductionAtDesign = 0.0;
    double reductionMax = block.reductionMax;
    for (uint32_t j = 0; j < chunk.frames; ++j) {
        const double reduction = reductionAt(j);
        block.zoneBand.advance(block.a);
        if (isDesignPoint(block, j)) {
            lastDesign = j;
            frequency = block.zoneBand.value[0];
            width = block.zoneBand.value[1];
            reductionAtDesign = reduction;
        }
        if (reduction > reductionMax)
            reductionMax = reduction;
    }
    block.reductionMax = reductionMax;
    if (lastDesign < chunk.frames) {
        const double reduction = reductionAtDesign;
        if (fZoneDesign.follow(frequency, width, sampleRate) || reduction != fZoneDesignReductionDb) {
            zoneFilter[0].setBellPrewarped(fZoneDesign.prewarp, fZoneDesign.q, reduction);
            copyCoefficients(zoneFilter[1], zoneFilter[0]);
            fZoneDesignReductionDb = reduction;
        }
    }
}

// Running values back into the engine's fields, and the block's meters.
void DuckingEngine::finishBlock(Block& block) noexcept
{
    envelope = block.detector.envelope;
    reductionDb = block.detector.reduction;
    heldReductionDb = block.detector.held;
    holdSamples = block.detector.holdLeft;
    sampleCounter = block.counter;
    block.keyBand.store(smoothKeyFrequency, smoothKeyWidth);
    block.zoneBand.store(smoothZoneFrequency, smoothZoneWidth);
    block.mixAndGain.store(smoothMix, smoothOutputGain);
    block.normalAndKeyListen.store(normalWeight, keyListenWeight);
    block.differenceAndMode.store(differenceWeight, smoothMode);
    for (double* value : {&envelope, &smoothMix, &normalWeight, &keyListenWeight, &differenceWeight, &smoothMode})
        flushTiny(*value);

    meterInPeak = levelToDb(block.inPeak);
    meterOutPeak = levelToDb(larger(block.outPeak[0], block.outPeak[1]));
    meterKeyPeak = levelToDb(block.keyPeak);
    meterReduction = block.processing ? float(block.reductionMax) : 0.0f;
}

} // namespace hollowave
