#include "DuckingEngine.hpp"

#include "DecibelMath.hpp"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace hollowave {

namespace {

// The single-precision number nearest to 3.16228e-5, a hair above 10^-4.5: about -90 dB.
constexpr float kLevelFloor = 3.16228e-5f;

// Smoothed values that decay toward zero would otherwise end up stuck on the smallest
// subnormal, which costs a microcode assist on every multiply. Below this they are worth
// nothing to the float output and are set to zero at the end of the block.
constexpr double kFlushBelow = 1e-300;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The left and right channel side by side. Each lane computes exactly what the scalar
// expression would (IEEE operations lane by lane, no contraction); the pair only halves the
// instruction count.
typedef double Pair __attribute__((vector_size(16)));
typedef int64_t PairMask __attribute__((vector_size(16)));

// True when the mask is set in either lane (one instruction, no branch per lane).
inline bool anyLane(PairMask mask) noexcept
{
    return _mm_movemask_pd(__m128d(mask)) != 0;
}

inline bool anyZero(Pair v) noexcept
{
    return anyLane(v == Pair{0.0, 0.0});
}

inline Pair select(PairMask mask, Pair ifSet, Pair ifClear) noexcept
{
    return Pair(((PairMask)ifSet & mask) | ((PairMask)ifClear & ~mask));
}

inline Pair absolute(Pair v) noexcept
{
    return Pair((PairMask)v & PairMask{INT64_MAX, INT64_MAX});
}

// The larger of peak and value, keeping peak when value is not larger (or NaN).
inline Pair raisePeak(Pair peak, Pair value) noexcept
{
    return Pair(_mm_max_pd(__m128d(value), __m128d(peak))); // value > peak ? value : peak
}

// Inputs are conditioned a chunk at a time into buffers on the stack, in a loop simple enough
// for the compiler to vectorise.
constexpr uint32_t kChunkFrames = 64;

typedef float Quad __attribute__((vector_size(16)));
typedef int32_t QuadMask __attribute__((vector_size(16)));

// Missing channels, infinities and NaN read as silence; the rest is limited to +-64. Four
// samples at a time. Returns the largest magnitude of the chunk, and whether every sample
// reads as +0 (the sign of a zero can matter further on).
struct ChunkSummary {
    float peak;
    bool silent;
};

inline ChunkSummary conditionInput(const float* channel, uint32_t first, uint32_t count, float* out) noexcept
{
    if (channel == nullptr) {
        std::memset(out, 0, count * sizeof(float));
        return {0.0f, true};
    }
    const Quad largest = {3.40282347e38f, 3.40282347e38f, 3.40282347e38f, 3.40282347e38f};
    const Quad upper = {64.0f, 64.0f, 64.0f, 64.0f};
    const Quad lower = -upper;
    const QuadMask magnitude = {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX};
    QuadMask anything = {0, 0, 0, 0};
    Quad peaks = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t j = 0;
    for (; j + 4 <= count; j += 4) {
        Quad v;
        std::memcpy(&v, channel + first + j, sizeof v);
        v = Quad((QuadMask)v & (Quad((QuadMask)v & magnitude) <= largest)); // false for infinity and NaN
        v = Quad(((QuadMask)upper & (v > upper)) | ((QuadMask)v & ~(v > upper)));
        v = Quad(((QuadMask)lower & (v < lower)) | ((QuadMask)v & ~(v < lower)));
        anything |= (QuadMask)v;
        peaks = Quad(_mm_max_ps(__m128(peaks), __m128(Quad((QuadMask)v & magnitude))));
        std::memcpy(out + j, &v, sizeof v);
    }
    ChunkSummary summary = {std::fmax(std::fmax(peaks[0], peaks[1]), std::fmax(peaks[2], peaks[3])),
                            (anything[0] | anything[1] | anything[2] | anything[3]) == 0};
    for (; j < count; ++j) {
        float v = channel[first + j];
        v = std::fabs(v) <= 3.40282347e38f ? v : 0.0f;
        v = v > 64.0f ? 64.0f : v;
        v = v < -64.0f ? -64.0f : v;
        out[j] = v;
        summary.peak = std::fmax(summary.peak, std::fabs(v));
        summary.silent = summary.silent && v == 0.0f && !std::signbit(v);
    }
    return summary;
}

inline float levelToDb(double peak) noexcept
{
    float p = float(peak);
    if (p < kLevelFloor)
        p = kLevelFloor;
    return 20.0f * floatLog10(p);
}

inline void copyCoefficients(SvfSection& to, const SvfSection& from) noexcept
{
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.a3 = from.a3;
    to.k = from.k;
    to.m = from.m;
    to.bandPass = from.bandPass;
}

// The integrator states of a pair of sections, left and right side by side. They stay in
// registers over a chunk (going through memory on every sample would lengthen the filter's
// dependency chain) and are written back to the sections at its end.
struct PairState {
    Pair ic1;
    Pair ic2;

    explicit PairState(const SvfSection (&sections)[2]) noexcept
        : ic1{sections[0].ic1eq, sections[1].ic1eq}, ic2{sections[0].ic2eq, sections[1].ic2eq}
    {
    }

    void storeTo(SvfSection (&sections)[2]) const noexcept
    {
        sections[0].ic1eq = ic1[0];
        sections[1].ic1eq = ic1[1];
        sections[0].ic2eq = ic2[0];
        sections[1].ic2eq = ic2[1];
    }

    bool isSilent() const noexcept { return !anyLane((ic1 != Pair{0.0, 0.0}) | (ic2 != Pair{0.0, 0.0})); }
};

// SvfSection::tick on both sections of a pair at once; they share their coefficients `c`.
inline Pair tickPair(const SvfSection& c, PairState& state, Pair x) noexcept
{
    Pair ic1 = state.ic1;
    Pair ic2 = state.ic2;
    const Pair d = x - ic2;
    const Pair band = c.a1 * ic1 + c.a2 * d;
    const Pair low = ic2 + c.a2 * ic1 + c.a3 * d;
    ic1 = 2.0 * band - ic1;
    ic2 = 2.0 * low - ic2;
    // Flushing is rare: testing first keeps the select off the states' dependency chain.
    const Pair tiny = {1e-25, 1e-25};
    const PairMask flush = (absolute(ic1) < tiny) | (absolute(ic2) < tiny);
    if (anyLane(flush)) {
        const Pair zero = {0.0, 0.0};
        ic1 = select(absolute(ic1) < tiny, zero, ic1);
        ic2 = select(absolute(ic2) < tiny, zero, ic2);
    }
    state.ic1 = ic1;
    state.ic2 = ic2;
    return c.bandPass ? c.k * band : x + c.m * band;
}

// A band-pass pair fed silence from silent states gives silence and stays silent: the tick can
// be skipped without changing a bit.
inline bool isSilentBandPass(const SvfSection& c, const PairState& state, Pair x) noexcept
{
    return c.bandPass && !anyLane(x != Pair{0.0, 0.0}) && state.isSilent();
}

// One pair of control smoothers, s = a * s + (1 - a) * target. The product (1 - a) * target
// is the same on every sample of a block, so it is formed once; and a pair already at its
// fixed point stays there, so its updates are skipped for the block.
struct SmootherPair {
    Pair value;
    Pair step;
    bool settled;

    SmootherPair(double& first, double& second, double a, double oneMinusA, double target1, double target2) noexcept
        : value{first, second}, step{oneMinusA * target1, oneMinusA * target2}
    {
        const Pair next = a * value + step;
        settled = next[0] == value[0] && next[1] == value[1];
    }

    void advance(double a) noexcept { value = a * value + step; }

    void store(double& first, double& second) const noexcept
    {
        first = value[0];
        second = value[1];
    }
};

// The detector's level follower and gain computer, with the constants of one block. The
// running values live in the engine and are passed in.
struct GainComputer {
    double attackCoefficient;
    double releaseCoefficient;
    double envelopeRelease;     // 15 ms one-pole
    double envelopeAttackShare; // 1 - envelopeRelease
    double holdLength;          // samples
    float threshold;
    double slope;
    double depth;
    // With a slope or depth of zero nothing can ever be reduced.
    bool canReduce;
    // The curve is certainly flat (overshoot at or below -3 dB) for envelopes at or below this
    // bound: it sits a thousandth of a dB under the knee, far more than the rounding of the
    // level computation, so the logarithm is skipped there without changing any result.
    float flatBound;

    struct State {
        double envelope;
        double reduction;
        double held;
        double holdLeft;
    };

    GainComputer(const EngineControls& controls, double sampleRate) noexcept
        : attackCoefficient(std::exp(-1.0 / (double(controls[Control::attack]) * 0.001 * sampleRate))),
          releaseCoefficient(std::exp(-1.0 / (double(controls[Control::release]) * 0.001 * sampleRate))),
          envelopeRelease(std::exp(-1.0 / (0.015 * sampleRate))),
          envelopeAttackShare(1.0 - envelopeRelease),
          holdLength(double(controls[Control::hold]) * 0.001 * sampleRate),
          threshold(controls[Control::threshold]),
          slope(1.0 - 1.0 / double(controls[Control::ratio])),
          depth(double(controls[Control::depth])),
          canReduce(slope > 0.0 && depth > 0.0),
          flatBound(float(std::pow(10.0, (double(threshold) - 3.001) / 20.0)))
    {
    }

    // True when a detector level of zero cannot move anything but the envelope's decay.
    bool isAtRest(const State& s) const noexcept
    {
        return s.reduction == 0.0 && s.held == 0.0 && (!canReduce || float(s.envelope) <= flatBound);
    }

    // One sample of a silent detector at rest: the envelope decays, and the target, the held
    // value and the reduction stay zero, as step() would find.
    void restStep(State& s) const noexcept
    {
        s.envelope = envelopeRelease * s.envelope;
        s.holdLeft = holdLength;
    }

    void step(State& s, double level) const noexcept
    {
        if (s.envelope < level)
            s.envelope = level;
        else
            s.envelope = envelopeAttackShare * level + envelopeRelease * s.envelope;

        // Soft knee 6 dB wide around the threshold, limited to the depth.
        double target = 0.0;
        float envelopeLevel = float(s.envelope);
        if (envelopeLevel < kLevelFloor)
            envelopeLevel = kLevelFloor;
        if (canReduce && envelopeLevel > flatBound) {
            const float levelDb = 20.0f * floatLog10(envelopeLevel);
            const float overshoot = levelDb - threshold;
            double curve = 0.0;
            if (overshoot >= 3.0f) {
                curve = slope * double(overshoot);
            } else if (overshoot > -3.0f) {
                const double o = double(overshoot) + 3.0;
                curve = slope * (o * o) / 12.0;
            }
            target = curve < 0.0 ? 0.0 : (curve > depth ? depth : curve);
        }

        // Nothing reduced, nothing held and nothing to reduce: the hold stage and the smoothing
        // would only confirm the zeros.
        if (target == 0.0 && s.held == 0.0 && s.reduction == 0.0) {
            s.holdLeft = holdLength;
            return;
        }

        double hold;
        if (target >= s.held) {
            s.held = target;
            s.holdLeft = holdLength;
            hold = target;
        } else if (s.holdLeft > 0.0) {
            s.holdLeft -= 1.0;
            hold = s.held;
        } else {
            s.held = target;
            hold = target;
        }

        const double c = s.reduction < hold ? attackCoefficient : releaseCoefficient;
        s.reduction = (1.0 - c) * hold + c * s.reduction;
        if (s.reduction < 1e-8)
            s.reduction = 0.0;
    }
};

inline void flushTiny(double& value) noexcept
{
    if (std::fabs(value) < kFlushBelow)
        value = 0.0;
}

} // namespace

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
    const float* mainL = inputs ? inputs[0] : nullptr;
    const float* mainR = inputs ? inputs[1] : nullptr;
    const float* sideL = inputs ? inputs[2] : nullptr;
    const float* sideR = inputs ? inputs[3] : nullptr;
    float* const outL = outputs[0];
    float* const outR = outputs[1];

    // Block preparation.
    const double a = std::exp(-1.0 / (0.01 * sampleRate));
    const double oneMinusA = 1.0 - a;
    const GainComputer gainComputer(controls, sampleRate);

    const bool processing = controls[Control::bypass] < 0.5f;
    const double mixTarget = processing ? double(controls[Control::mix]) / 100.0 : 0.0;
    const double gainTarget = processing ? double(floatExp10(0.05f * controls[Control::output])) : 1.0;
    const int monitor = processing ? int(controls[Control::monitor]) : 0;
    const double keyGain = double(floatExp10(0.05f * controls[Control::keyGain]));
    const bool detectMain = controls[Control::source] > 0.5f;
    const bool keyFiltered = controls[Control::keyFilter] > 0.5f;

    const bool linked = controls[Control::link] > 0.5f;
    const double keyFrequencyTarget = double(linked ? controls[Control::frequency] : controls[Control::keyFrequency]);
    const double keyWidthTarget = double(linked ? controls[Control::width] : controls[Control::keyWidth]);

    SmootherPair keyBand(smoothKeyFrequency, smoothKeyWidth, a, oneMinusA, keyFrequencyTarget, keyWidthTarget);
    SmootherPair zoneBand(smoothZoneFrequency, smoothZoneWidth, a, oneMinusA, double(controls[Control::frequency]),
                          double(controls[Control::width]));
    SmootherPair mixAndGain(smoothMix, smoothOutputGain, a, oneMinusA, mixTarget, gainTarget);
    SmootherPair normalAndKeyListen(normalWeight, keyListenWeight, a, oneMinusA, monitor == 0 ? 1.0 : 0.0,
                                    monitor == 1 ? 1.0 : 0.0);
    SmootherPair differenceAndMode(differenceWeight, smoothMode, a, oneMinusA, monitor == 2 ? 1.0 : 0.0,
                                   double(controls[Control::mode]));
    const bool outputSettled = mixAndGain.settled && normalAndKeyListen.settled && differenceAndMode.settled;
    const bool normalOnly = outputSettled && normalAndKeyListen.value[0] == 1.0 &&
                            normalAndKeyListen.value[1] == 0.0 && differenceAndMode.value[0] == 0.0;

    GainComputer::State detectorState = {envelope, reductionDb, heldReductionDb, holdSamples};
    uint32_t counter = sampleCounter;
    float fullBandGainReduction = 0.0f;
    double fullBandGain = 1.0;
    double inPeak = 0.0, keyPeak = 0.0;
    Pair outPeak = {0.0, 0.0};
    double reductionMax = 0.0;

    // Every input of a chunk is read before its outputs are written (in-place safe).
    float chunk[4][kChunkFrames];
    for (uint32_t chunkStart = 0; chunkStart < frames; chunkStart += kChunkFrames) {
        const uint32_t chunkFrames = frames - chunkStart < kChunkFrames ? frames - chunkStart : kChunkFrames;
        // The input and detector peaks follow from the chunk's largest magnitudes: widening
        // is exact and multiplying by the positive detector gain keeps the order, so the
        // largest |key * gain| is the largest |key| times the gain.
        const ChunkSummary left = conditionInput(mainL, chunkStart, chunkFrames, chunk[0]);
        const ChunkSummary right = conditionInput(mainR, chunkStart, chunkFrames, chunk[1]);
        inPeak = std::fmax(inPeak, double(std::fmax(left.peak, right.peak)));
        bool sidechainSilent = false;
        if (detectMain) {
            keyPeak = std::fmax(keyPeak, double(std::fmax(left.peak, right.peak)) * keyGain);
        } else {
            const ChunkSummary keyLeft = conditionInput(sideL, chunkStart, chunkFrames, chunk[2]);
            const ChunkSummary keyRight = conditionInput(sideR, chunkStart, chunkFrames, chunk[3]);
            sidechainSilent = keyLeft.silent && keyRight.silent;
            keyPeak = std::fmax(keyPeak, double(std::fmax(keyLeft.peak, keyRight.peak)) * keyGain);
        }
        // Silent sidechain samples into a silent detector filter, with the gain computer at
        // rest: over such a chunk the detector signal is zero and nothing but the envelope's
        // decay can change, so the detector's work is skipped.
        PairState keyState(keyFilter);
        PairState zoneState(zoneFilter);
        const bool detectorAtRest = sidechainSilent && isSilentBandPass(keyFilter[0], keyState, Pair{0.0, 0.0}) &&
                                    gainComputer.isAtRest(detectorState);

        for (uint32_t j = 0; j < chunkFrames; ++j) {
            const Pair x = {double(chunk[0][j]), double(chunk[1][j])};

            if (!keyBand.settled)
                keyBand.advance(a);
            if ((counter & 15u) == 0 && fKeyDesign.follow(keyBand.value[0], keyBand.value[1], sampleRate)) {
                keyFilter[0].setBandPassPrewarped(fKeyDesign.prewarp, fKeyDesign.q);
                copyCoefficients(keyFilter[1], keyFilter[0]);
            }

            // Detector: gain, band filter (always run, so it is settled when switched in),
            // one level for both channels, gain computer.
            Pair gained = {0.0, 0.0};
            Pair detector = {0.0, 0.0};
            if (detectorAtRest) {
                gainComputer.restStep(detectorState);
            } else {
                gained = (detectMain ? x : Pair{double(chunk[2][j]), double(chunk[3][j])}) * keyGain;
                const Pair filtered = tickPair(keyFilter[0], keyState, gained);
                detector = keyFiltered ? filtered : gained;
                const Pair magnitude = absolute(detector);
                double level = 0.0; // a NaN compares false and so counts as 0
                if (magnitude[0] > level)
                    level = magnitude[0];
                if (magnitude[1] > level)
                    level = magnitude[1];
                gainComputer.step(detectorState, level);
            }
            const double reduction = detectorState.reduction;

            if (!zoneBand.settled)
                zoneBand.advance(a);
            const uint32_t counterBefore = counter++;
            if ((counterBefore & 15u) == 0) {
                const bool bandChanged = fZoneDesign.follow(zoneBand.value[0], zoneBand.value[1], sampleRate);
                if (bandChanged || reduction != fZoneDesignReductionDb) {
                    zoneFilter[0].setBellPrewarped(fZoneDesign.prewarp, fZoneDesign.q, reduction);
                    copyCoefficients(zoneFilter[1], zoneFilter[0]);
                    fZoneDesignReductionDb = reduction;
                }
            }

            if (!outputSettled) {
                mixAndGain.advance(a);
                normalAndKeyListen.advance(a);
                differenceAndMode.advance(a);
            }
            const double mix = mixAndGain.value[0];
            const double outputGain = mixAndGain.value[1];
            const double mode = differenceAndMode.value[1];

            const Pair y = tickPair(zoneFilter[0], zoneState, x);
            // The full-band gain F only matters through mode * (x F - y). With the mode share
            // at exactly 0 that term is a zero, which leaves y as it is unless y is itself a
            // zero (whose sign it could change), so the power of ten is skipped then. F only
            // changes with the reduction as a float, which holds still while the reduction is
            // at its depth or at zero (10^(-0/20) is exactly 1).
            Pair wet = y;
            if (mode != 0.0 || anyZero(y)) {
                const float reductionSingle = float(reduction);
                if (reductionSingle != fullBandGainReduction) {
                    fullBandGainReduction = reductionSingle;
                    fullBandGain = double(floatExp10(-0.05f * reductionSingle));
                }
                wet = y + mode * (x * fullBandGain - y);
            }
            const Pair removed = x - wet;
            const Pair normal = x + mix * (wet - x);
            // Normal listening with settled weights: normal * 1 plus two zero products is
            // normal itself, except for a zero normal, whose sign the zero products could change.
            Pair out;
            if (normalOnly && !anyZero(normal))
                out = normal * outputGain;
            else
                out = (normal * normalAndKeyListen.value[0] + detector * normalAndKeyListen.value[1] +
                       removed * differenceAndMode.value[0]) *
                      outputGain;

            // Output guard: a channel gone non-finite plays its dry input and restarts its filter.
            const Pair finiteCheck = out - out; // 0 where finite, NaN otherwise
            if (anyLane(finiteCheck != Pair{0.0, 0.0})) {
                for (int ch = 0; ch < 2; ++ch) {
                    if (!(finiteCheck[ch] == 0.0)) {
                        zoneState.ic1[ch] = 0.0;
                        zoneState.ic2[ch] = 0.0;
                        out[ch] = x[ch];
                    }
                }
            }
            outL[chunkStart + j] = float(out[0]);
            outR[chunkStart + j] = float(out[1]);

            outPeak = raisePeak(outPeak, absolute(out));
            if (reduction > reductionMax)
                reductionMax = reduction;
        }
        keyState.storeTo(keyFilter);
        zoneState.storeTo(zoneFilter);
    }

    envelope = detectorState.envelope;
    reductionDb = detectorState.reduction;
    heldReductionDb = detectorState.held;
    holdSamples = detectorState.holdLeft;
    sampleCounter = counter;
    keyBand.store(smoothKeyFrequency, smoothKeyWidth);
    zoneBand.store(smoothZoneFrequency, smoothZoneWidth);
    mixAndGain.store(smoothMix, smoothOutputGain);
    normalAndKeyListen.store(normalWeight, keyListenWeight);
    differenceAndMode.store(differenceWeight, smoothMode);
    for (double* value : {&envelope, &smoothMix, &normalWeight, &keyListenWeight, &differenceWeight, &smoothMode})
        flushTiny(*value);

    meterInPeak = levelToDb(inPeak);
    meterOutPeak = levelToDb(std::fmax(outPeak[0], outPeak[1]));
    meterKeyPeak = levelToDb(keyPeak);
    meterReduction = processing ? float(reductionMax) : 0.0f;
}

} // namespace hollowave
