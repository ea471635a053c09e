// The detector's level follower and gain computer: 15 ms peak envelope, soft-knee curve 6 dB
// wide around the threshold, depth limit, hold, attack and release. It holds the constants of
// one block (and a bound it works out from them as the block runs); the running values belong
// to the engine and are passed in as a State.
#pragma once

#include "DecibelMath.hpp"
#include "DeterministicMath.hpp"
#include "EngineControls.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hollowave {

// The single-precision number nearest to 3.16228e-5, a hair above 10^-4.5: about -90 dB.
constexpr float kLevelFloor = 3.16228e-5f;

struct GainComputer {
    double attackCoefficient;
    double releaseCoefficient;
    double attackShare;  // 1 - attackCoefficient, formed once rather than on every sample
    double releaseShare; // 1 - releaseCoefficient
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
    // Infinite where nothing can be reduced, so that one comparison says whether the curve is
    // needed. Exact by "noise below threshold".
    float flatBound;
    // Likewise the curve certainly reaches the depth (overshoot at least 3 dB and slope times
    // overshoot at least the depth) for envelopes at or above this bound, a thousandth of a dB
    // over the exact point: the target is the depth there, and again the logarithm is skipped.
    // Infinite where the curve never gets there. Exact by "level sweeping through the depth".
    float depthBound;
    // An envelope whose float is at or below this bound maps to a target of zero whatever the
    // curve's details: under the flat bound (or anywhere under the depth bound where nothing
    // can be reduced), with the level floor under it too. Minus infinity where no such bound
    // exists. Exact by "noise below threshold".
    float quietBound;

    // While a hold runs, the target only matters once it reaches the held reduction. Envelopes
    // below holdBound certainly leave it under heldAtBound (the held value the bound was found
    // for; NaN for none yet): the curve's inverse at that reduction, less a thousandth of a dB,
    // far more than the rounding of the level computation. Exact by "defaults, kick", "full
    // band pumping" and "noise in the knee, held".
    float holdBound = 0.0f;
    double heldAtBound = std::numeric_limits<double>::quiet_NaN();

    struct State {
        double envelope;
        double reduction;
        double held;
        double holdLeft;
    };

    GainComputer() noexcept = default; // for a holder that assigns it before use
    GainComputer(const EngineControls& controls, double sampleRate) noexcept
        : attackCoefficient(math::exp(-1.0 / (double(controls[Control::attack]) * 0.001 * sampleRate))),
          releaseCoefficient(math::exp(-1.0 / (double(controls[Control::release]) * 0.001 * sampleRate))),
          attackShare(1.0 - attackCoefficient),
          releaseShare(1.0 - releaseCoefficient),
          envelopeRelease(math::exp(-1.0 / (0.015 * sampleRate))),
          envelopeAttackShare(1.0 - envelopeRelease),
          holdLength(double(controls[Control::hold]) * 0.001 * sampleRate),
          threshold(controls[Control::threshold]),
          slope(1.0 - 1.0 / double(controls[Control::ratio])),
          depth(double(controls[Control::depth])),
          canReduce(slope > 0.0 && depth > 0.0),
          flatBound(canReduce ? float(math::exp10((double(threshold) - 3.001) / 20.0))
                              : std::numeric_limits<float>::infinity()),
          depthBound(fullDepthBound(threshold, slope, depth)),
          quietBound(quietBoundFor(canReduce, flatBound, depthBound))
    {
    }

    static float quietBoundFor(bool canReduce, float flatBound, float depthBound) noexcept
    {
        const float bound = canReduce ? flatBound : std::numeric_limits<float>::max();
        if (bound < depthBound && kLevelFloor <= bound)
            return bound;
        return -std::numeric_limits<float>::infinity();
    }

    static float fullDepthBound(float threshold, double slope, double depth) noexcept
    {
        if (!(slope > 0.0 && depth > 0.0))
            return std::numeric_limits<float>::infinity();
        const double overshoot = std::max(3.0, depth / slope) + 0.001;
        const double bound = math::exp10((double(threshold) + overshoot) / 20.0);
        return bound < 1e30 ? float(bound) : std::numeric_limits<float>::infinity();
    }

    // True when a detector level of zero leaves the target at zero for as long as it lasts:
    // the envelope only falls from here, and stays under the knee.
    bool targetStaysZero(const State& s) const noexcept
    {
        return !canReduce || float(s.envelope) <= flatBound;
    }

    // step(s, 0) where targetStaysZero(s): the envelope decays, the hold runs out and the
    // reduction releases toward zero; no logarithm, no curve.
    void silentStep(State& s) const noexcept
    {
        s.envelope = envelopeRelease * s.envelope; // (1 - r) * 0 + r * e, exactly
        if (s.held != 0.0) {
            holdAndRelease(s, 0.0);
            return;
        }
        s.holdLeft = holdLength;
        releaseToZero(s);
    }

    // holdThenSmooth(s, 0) where nothing is held (held is +0 then: no target is ever -0): the
    // reduction releases toward zero, (1 - c) * 0 + c * reduction being exactly c * reduction.
    // One multiplication per sample is all the release tail costs.
    void releaseToZero(State& s) const noexcept
    {
        s.reduction = releaseCoefficient * s.reduction;
        if (s.reduction < 1e-8)
            s.reduction = 0.0;
    }

    // Nothing held and nothing reduced: silent steps leave both at zero.
    static bool idle(const State& s) noexcept { return s.held == 0.0 && s.reduction == 0.0; }

    // `count` silent steps (count > 0) where idle(s): the envelope decays, the hold restarts.
    void idleSteps(State& s, uint32_t count) const noexcept
    {
        if (s.envelope != 0.0) {
            for (uint32_t i = 0; i < count; ++i)
                s.envelope = envelopeRelease * s.envelope;
        }
        s.holdLeft = holdLength;
    }

    void step(State& s, double level) noexcept
    {
        if (s.envelope < level)
            s.envelope = level;
        else
            s.envelope = envelopeAttackShare * level + envelopeRelease * s.envelope;

        float envelopeLevel = float(s.envelope);
        // Nothing held and a target of zero: the hold restarts and the reduction (between hits)
        // releases toward zero, as in silentStep. Exact by "defaults, kick" and "noise below
        // threshold".
        if (envelopeLevel <= quietBound && s.held == 0.0) {
            s.holdLeft = holdLength;
            if (s.reduction != 0.0)
                releaseToZero(s);
            return;
        }
        if (envelopeLevel < kLevelFloor)
            envelopeLevel = kLevelFloor;
        if (envelopeLevel >= depthBound) {
            // The bound is finite only where the depth is above zero, so the target is not zero.
            holdThenSmooth(s, depth);
            return;
        }
        double target = 0.0;
        if (envelopeLevel > flatBound) {
            if (s.holdLeft > 0.0 && holdGoesOn(s, envelopeLevel)) {
                s.holdLeft -= 1.0;
                smoothToward(s, s.held);
                return;
            }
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
        holdAndRelease(s, target);
    }

    void holdAndRelease(State& s, double target) const noexcept
    {
        // Nothing reduced, nothing held and nothing to reduce: the hold stage and the smoothing
        // would only confirm the zeros.
        if (s.reduction == 0.0 && target == 0.0 && s.held == 0.0) {
            s.holdLeft = holdLength;
            return;
        }
        holdThenSmooth(s, target);
    }

    void holdThenSmooth(State& s, double target) const noexcept
    {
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

        smoothToward(s, hold);
    }

    void smoothToward(State& s, double hold) const noexcept
    {
        const bool attacking = s.reduction < hold;
        const double c = attacking ? attackCoefficient : releaseCoefficient;
        s.reduction = (attacking ? attackShare : releaseShare) * hold + c * s.reduction;
        if (s.reduction < 1e-8)
            s.reduction = 0.0;
    }

    // True when the target at this envelope level is certainly below the held reduction, so a
    // running hold goes on whatever the target is. The bound is found once the hold has started
    // counting (not on every sample of a rising target), and kept while the held value stays.
    bool holdGoesOn(const State& s, float envelopeLevel) noexcept
    {
        if (s.held != heldAtBound) {
            if (!(s.held > 0.0 && s.holdLeft < holdLength))
                return false;
            heldAtBound = s.held;
            holdBound = levelBelowReduction(s.held);
        }
        return envelopeLevel < holdBound;
    }

    // A level whose target is certainly below `reduction` (> 0), and so is every level below
    // it: the curve reaches the reduction at an overshoot of reduction / slope on its straight
    // part (from 3 * slope up), or of sqrt(12 reduction / slope) - 3 in the knee. Needed once a
    // hold, so kept out of line: its power of ten would weigh on the loops step() is inlined
    // into (GCC and Clang spell it gnu::noinline).
    [[gnu::noinline]] float levelBelowReduction(double reduction) const noexcept
    {
        const double overshoot =
            reduction >= 3.0 * slope ? reduction / slope : std::sqrt(12.0 * reduction / slope) - 3.0;
        const double bound = math::exp10((double(threshold) + overshoot - 0.001) / 20.0);
        return bound < 1e30 ? float(bound) : std::numeric_limits<float>::infinity();
    }
};

} // namespace hollowave
