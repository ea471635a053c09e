#include "DuckingEngine.hpp"

#include "DecibelMath.hpp"

#include <cmath>
#include <limits>

namespace hollowave {

namespace {

// Parameter indices inside `controls`, in parameter-index order.
enum Control : uint32_t {
    cFrequency, cWidth, cThreshold, cRatio, cDepth, cAttack, cHold, cRelease, cKeyFrequency,
    cKeyWidth, cSource, cKeyFilter, cMode, cMonitor, cMix, cOutput, cBypass, cKeyGain, cLink,
};

constexpr float kConstructionControls[kControlCount] = {
    80.0f, 2.5f, -28.0f, 4.0f, 6.0f, 2.0f, 25.0f, 140.0f, 80.0f, 2.5f, 0, 1, 0, 0, 100.0f, 0, 0, 0, 1,
};

// The single-precision number nearest to 3.16228e-5, a hair above 10^-4.5: about -90 dB.
constexpr float kLevelFloor = 3.16228e-5f;

// Smoothed values that decay toward zero would otherwise end up stuck on the smallest
// subnormal, which costs a microcode assist on every multiply. Below this they are worth
// nothing to the float output and are set to zero at the end of the block.
constexpr double kFlushBelow = 1e-300;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Missing channels, infinities and NaN read as silence; the rest is limited to +-64.
inline double readSample(const float* channel, uint32_t index) noexcept
{
    if (channel == nullptr)
        return 0.0;
    float v = channel[index];
    if (!std::isfinite(v))
        return 0.0;
    if (v > 64.0f)
        v = 64.0f;
    if (v < -64.0f)
        v = -64.0f;
    return double(v);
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

// A band-pass fed silence from silent states gives silence and stays silent: the tick can be
// skipped without changing a bit.
inline double tickDetector(SvfSection& section, double x) noexcept
{
    if (x == 0.0 && section.ic1eq == 0.0 && section.ic2eq == 0.0 && section.bandPass)
        return 0.0;
    return section.tick(x);
}

inline void flushTiny(double& value) noexcept
{
    if (std::fabs(value) < kFlushBelow)
        value = 0.0;
}

} // namespace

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
      fKeyDesignFrequency(kNaN),
      fKeyDesignWidth(kNaN),
      fZoneDesignFrequency(kNaN),
      fZoneDesignWidth(kNaN),
      fZoneDesignReductionDb(kNaN),
      fDesignSampleRate(kNaN)
{
    for (uint32_t i = 0; i < kControlCount; ++i)
        controls[i] = kConstructionControls[i];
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

    smoothZoneFrequency = double(controls[cFrequency]);
    smoothZoneWidth = double(controls[cWidth]);
    sampleCounter = 0;

    if (controls[cLink] > 0.5f) {
        smoothKeyFrequency = double(controls[cFrequency]);
        smoothKeyWidth = double(controls[cWidth]);
    } else {
        smoothKeyFrequency = double(controls[cKeyFrequency]);
        smoothKeyWidth = double(controls[cKeyWidth]);
    }

    normalWeight = 1.0;
    keyListenWeight = 0.0;
    differenceWeight = 0.0;
    smoothMode = double(controls[cMode]);

    for (SvfSection* section : {&zoneFilter[0], &zoneFilter[1], &keyFilter[0], &keyFilter[1]})
        section->clearState();

    meterInPeak = -90.0f;
    meterOutPeak = -90.0f;
    meterKeyPeak = -90.0f;
    meterReduction = 0.0f;

    if (sampleRate != fDesignSampleRate) {
        fDesignSampleRate = sampleRate;
        fKeyDesignFrequency = fKeyDesignWidth = kNaN;
        fZoneDesignFrequency = fZoneDesignWidth = fZoneDesignReductionDb = kNaN;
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

    // Block constants. Every smoother computes a * s + (1 - a) * t; (1 - a) * t is the same
    // product on every sample of the block, so it is formed once.
    const double a = std::exp(-1.0 / (0.01 * sampleRate));
    const double oneMinusA = 1.0 - a;
    const double attackCoefficient = std::exp(-1.0 / (double(controls[cAttack]) * 0.001 * sampleRate));
    const double releaseCoefficient = std::exp(-1.0 / (double(controls[cRelease]) * 0.001 * sampleRate));
    const double envelopeRelease = std::exp(-1.0 / (0.015 * sampleRate));
    const double envelopeAttackShare = 1.0 - envelopeRelease;
    const double holdLength = double(controls[cHold]) * 0.001 * sampleRate;

    const bool processing = controls[cBypass] < 0.5f;
    const double mixTarget = processing ? double(controls[cMix]) / 100.0 : 0.0;
    const double gainTarget = processing ? double(floatExp10(0.05f * controls[cOutput])) : 1.0;
    const int monitor = processing ? int(controls[cMonitor]) : 0;
    const double keyGain = double(floatExp10(0.05f * controls[cKeyGain]));

    const bool linked = controls[cLink] > 0.5f;
    const double keyFrequencyTarget = double(linked ? controls[cFrequency] : controls[cKeyFrequency]);
    const double keyWidthTarget = double(linked ? controls[cWidth] : controls[cKeyWidth]);
    const double zoneFrequencyTarget = double(controls[cFrequency]);
    const double zoneWidthTarget = double(controls[cWidth]);

    const double keyFrequencyStep = oneMinusA * keyFrequencyTarget;
    const double keyWidthStep = oneMinusA * keyWidthTarget;
    const double zoneFrequencyStep = oneMinusA * zoneFrequencyTarget;
    const double zoneWidthStep = oneMinusA * zoneWidthTarget;
    const double mixStep = oneMinusA * mixTarget;
    const double gainStep = oneMinusA * gainTarget;
    const double normalStep = oneMinusA * (monitor == 0 ? 1.0 : 0.0);
    const double keyListenStep = oneMinusA * (monitor == 1 ? 1.0 : 0.0);
    const double differenceStep = oneMinusA * (monitor == 2 ? 1.0 : 0.0);
    const double modeStep = oneMinusA * double(controls[cMode]);

    const bool detectMain = controls[cSource] > 0.5f;
    const bool keyFiltered = controls[cKeyFilter] > 0.5f;
    const float threshold = controls[cThreshold];
    const double slope = 1.0 - 1.0 / double(controls[cRatio]);
    const double depth = double(controls[cDepth]);

    // The curve is certainly flat (overshoot at or below -3 dB) for envelopes at or below this
    // bound: it sits a thousandth of a dB under the knee, far more than the rounding of the
    // level computation, so the logarithm is skipped there without changing any result. With
    // a slope or depth of zero nothing can ever be reduced.
    const bool curveCanReduce = slope > 0.0 && depth > 0.0;
    const float flatBound = float(std::pow(10.0, (double(threshold) - 3.001) / 20.0));

    double inPeak = 0.0, outPeak = 0.0, keyPeak = 0.0, reductionMax = 0.0;

    for (uint32_t i = 0; i < frames; ++i) {
        // Every input of the sample is read before its outputs are written (in-place safe).
        const double xL = readSample(mainL, i);
        const double xR = readSample(mainR, i);
        double keyL, keyR;
        if (detectMain) {
            keyL = xL;
            keyR = xR;
        } else {
            keyL = readSample(sideL, i);
            keyR = readSample(sideR, i);
        }

        smoothKeyFrequency = a * smoothKeyFrequency + keyFrequencyStep;
        smoothKeyWidth = a * smoothKeyWidth + keyWidthStep;
        const bool designNow = (sampleCounter & 15u) == 0;
        if (designNow && (smoothKeyFrequency != fKeyDesignFrequency || smoothKeyWidth != fKeyDesignWidth)) {
            keyFilter[0].setBandPass(smoothKeyFrequency, smoothKeyWidth, sampleRate);
            copyCoefficients(keyFilter[1], keyFilter[0]);
            fKeyDesignFrequency = smoothKeyFrequency;
            fKeyDesignWidth = smoothKeyWidth;
        }

        // Detector: gain, band filter (always run, so it is settled when switched in), level.
        const double gL = keyL * keyGain;
        const double gR = keyR * keyGain;
        const double filteredL = tickDetector(keyFilter[0], gL);
        const double filteredR = tickDetector(keyFilter[1], gR);
        const double detL = keyFiltered ? filteredL : gL;
        const double detR = keyFiltered ? filteredR : gR;
        double level = 0.0; // a NaN compares false and so counts as 0
        if (std::fabs(detL) > level)
            level = std::fabs(detL);
        if (std::fabs(detR) > level)
            level = std::fabs(detR);

        if (envelope < level)
            envelope = level;
        else
            envelope = envelopeAttackShare * level + envelopeRelease * envelope;

        // Gain computer: soft knee 6 dB wide around the threshold.
        double target = 0.0;
        float envelopeLevel = float(envelope);
        if (envelopeLevel < kLevelFloor)
            envelopeLevel = kLevelFloor;
        if (curveCanReduce && envelopeLevel > flatBound) {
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

        double held;
        if (target >= heldReductionDb) {
            heldReductionDb = target;
            holdSamples = holdLength;
            held = target;
        } else if (holdSamples > 0.0) {
            holdSamples -= 1.0;
            held = heldReductionDb;
        } else {
            heldReductionDb = target;
            held = target;
        }

        const double c = reductionDb < held ? attackCoefficient : releaseCoefficient;
        reductionDb = (1.0 - c) * held + c * reductionDb;
        if (reductionDb < 1e-8)
            reductionDb = 0.0;

        smoothZoneFrequency = a * smoothZoneFrequency + zoneFrequencyStep;
        smoothZoneWidth = a * smoothZoneWidth + zoneWidthStep;
        const uint32_t counterBefore = sampleCounter++;
        if ((counterBefore & 15u) == 0 &&
            (smoothZoneFrequency != fZoneDesignFrequency || smoothZoneWidth != fZoneDesignWidth ||
             reductionDb != fZoneDesignReductionDb)) {
            zoneFilter[0].setBell(smoothZoneFrequency, smoothZoneWidth, reductionDb, sampleRate);
            copyCoefficients(zoneFilter[1], zoneFilter[0]);
            fZoneDesignFrequency = smoothZoneFrequency;
            fZoneDesignWidth = smoothZoneWidth;
            fZoneDesignReductionDb = reductionDb;
        }

        smoothMix = a * smoothMix + mixStep;
        smoothOutputGain = a * smoothOutputGain + gainStep;
        normalWeight = a * normalWeight + normalStep;
        keyListenWeight = a * keyListenWeight + keyListenStep;
        differenceWeight = a * differenceWeight + differenceStep;
        smoothMode = a * smoothMode + modeStep;

        // 10^(-0 / 20) is exactly 1: no power needed while nothing is reduced.
        const float reductionSingle = float(reductionDb);
        const double fullBandGain =
            reductionSingle == 0.0f ? 1.0 : double(floatExp10(-0.05f * reductionSingle));

        const double x[2] = {xL, xR};
        const double det[2] = {detL, detR};
        float* const out[2] = {outL, outR};
        for (int ch = 0; ch < 2; ++ch) {
            const double y = zoneFilter[ch].tick(x[ch]);
            const double wet = y + smoothMode * (x[ch] * fullBandGain - y);
            const double removed = x[ch] - wet;
            const double normal = x[ch] + smoothMix * (wet - x[ch]);
            double o = (normal * normalWeight + det[ch] * keyListenWeight + removed * differenceWeight) *
                       smoothOutputGain;
            if (!std::isfinite(o)) {
                zoneFilter[ch].clearState();
                o = x[ch];
            }
            out[ch][i] = float(o);
            if (std::fabs(x[ch]) > inPeak)
                inPeak = std::fabs(x[ch]);
            if (std::fabs(o) > outPeak)
                outPeak = std::fabs(o);
        }

        if (std::fabs(gL) > keyPeak)
            keyPeak = std::fabs(gL);
        if (std::fabs(gR) > keyPeak)
            keyPeak = std::fabs(gR);
        if (reductionDb > reductionMax)
            reductionMax = reductionDb;
    }

    for (double* value : {&envelope, &smoothMix, &normalWeight, &keyListenWeight, &differenceWeight, &smoothMode})
        flushTiny(*value);

    meterInPeak = levelToDb(inPeak);
    meterOutPeak = levelToDb(outPeak);
    meterKeyPeak = levelToDb(keyPeak);
    meterReduction = processing ? float(reductionMax) : 0.0f;
}

} // namespace hollowave
