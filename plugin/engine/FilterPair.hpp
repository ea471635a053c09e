// Both sections of a filter pair (left and right) run as one: the pair shares its coefficients,
// and its integrator states sit side by side in registers over a chunk of samples (going
// through memory on every sample would lengthen the filter's dependency chain). Lane by lane
// the same operations as SvfSection::tick.
#pragma once

#include "LaneVectors.hpp"
#include "SvfSection.hpp"

namespace hollowave {

inline void copyCoefficients(SvfSection& to, const SvfSection& from) noexcept
{
    to.a1 = from.a1;
    to.a2 = from.a2;
    to.a3 = from.a3;
    to.k = from.k;
    to.m = from.m;
    to.bandPass = from.bandPass;
}

struct PairState {
    lanes::Pair ic1;
    lanes::Pair ic2;

    explicit PairState(const SvfSection (&sections)[2]) noexcept
        : ic1{sections[0].ic1eq, sections[1].ic1eq}, ic2{sections[0].ic2eq, sections[1].ic2eq}
    {
    }

    PairState(lanes::Pair first, lanes::Pair second) noexcept : ic1(first), ic2(second) {}

    void storeTo(SvfSection (&sections)[2]) const noexcept
    {
        sections[0].ic1eq = ic1[0];
        sections[1].ic1eq = ic1[1];
        sections[0].ic2eq = ic2[0];
        sections[1].ic2eq = ic2[1];
    }

    // Zero states fed a +0 input stay zero and put out a zero: such ticks can be skipped.
    bool isSilent() const noexcept
    {
        const lanes::Pair zero = {0.0, 0.0};
        return !lanes::anyLane((ic1 != zero) | (ic2 != zero));
    }

    // New states, with those below 1e-25 in magnitude set to zero, so that silence leaves no
    // denormals behind. Flushing is rare: testing first keeps the select off the states' chain.
    void takeFlushed(lanes::Pair newIc1, lanes::Pair newIc2) noexcept
    {
        const lanes::Pair tiny = {1e-25, 1e-25};
        if (lanes::anyLane((lanes::absolute(newIc1) < tiny) | (lanes::absolute(newIc2) < tiny))) {
            const lanes::Pair zero = {0.0, 0.0};
            newIc1 = lanes::select(lanes::absolute(newIc1) < tiny, zero, newIc1);
            newIc2 = lanes::select(lanes::absolute(newIc2) < tiny, zero, newIc2);
        }
        ic1 = newIc1;
        ic2 = newIc2;
    }

    // Zero states in the lanes set in `lanes`.
    void clearLanes(lanes::PairMask lanes) noexcept
    {
        const lanes::Pair zero = {0.0, 0.0};
        ic1 = lanes::select(lanes, zero, ic1);
        ic2 = lanes::select(lanes, zero, ic2);
    }
};

// A pair's shared coefficients, each in both lanes: kept in registers over a chunk, refreshed
// after a design, rather than read from the sections and spread over the lanes on every tick.
struct PairCoefficients {
    lanes::Pair a1, a2, a3;
    lanes::Pair weight; // k for the band-pass output, m for the bell's

    explicit PairCoefficients(const SvfSection& c) noexcept
        : a1{c.a1, c.a1}, a2{c.a2, c.a2}, a3{c.a3, c.a3}, weight{c.bandPass ? c.k : c.m, c.bandPass ? c.k : c.m}
    {
    }
};

// The state update of SvfSection::tick on both sections of a pair, giving the band signal;
// `c` holds the pair's shared coefficients.
inline lanes::Pair advancePair(const PairCoefficients& c, PairState& state, lanes::Pair x) noexcept
{
    using lanes::Pair;
    const Pair ic1 = state.ic1;
    const Pair ic2 = state.ic2;
    const Pair d = x - ic2;
    const Pair band = c.a1 * ic1 + c.a2 * d;
    const Pair low = ic2 + c.a2 * ic1 + c.a3 * d;
    state.takeFlushed(2.0 * band - ic1, 2.0 * low - ic2);
    return band;
}

// A pair's coefficients doubled, for advancePairDoubled.
struct DoubledCoefficients {
    lanes::Pair a1, a2, a3;

    explicit DoubledCoefficients(const SvfSection& c) noexcept
        : a1{2.0 * c.a1, 2.0 * c.a1}, a2{2.0 * c.a2, 2.0 * c.a2}, a3{2.0 * c.a3, 2.0 * c.a3}
    {
    }

    // The states are 0 or at least 1e-25 in magnitude, and d = x - ic2 is 0 or at least 2^-149
    // (x is a float, and both are multiples of 2^-149), so no product of a coefficient of at
    // least 2^-873 can fall below the smallest normal double, where doubling would not be
    // exact. Smaller coefficients only come from sample rates above 10^130 Hz.
    static bool exactFor(const SvfSection& c) noexcept
    {
        constexpr double kSmallest = 0x1p-873;
        return c.a1 >= kSmallest && c.a2 >= kSmallest && c.a3 >= kSmallest;
    }
};

// advancePair with doubled coefficients, where those are exact (DoubledCoefficients::exactFor):
// 2 (a b) = (2 a) b and 2 (p + q) = 2 p + 2 q hold exactly for products that stay normal, so
// 2 band and 2 low come out of the same roundings, and the doubling leaves the chains from one
// sample's states to the next: the same states, bit for bit, a few cycles sooner.
inline void advancePairDoubled(const DoubledCoefficients& c, PairState& state, lanes::Pair x) noexcept
{
    using lanes::Pair;
    const Pair ic1 = state.ic1;
    const Pair ic2 = state.ic2;
    const Pair d = x - ic2;
    const Pair band2 = c.a1 * ic1 + c.a2 * d;
    const Pair low2 = (ic2 + ic2) + c.a2 * ic1 + c.a3 * d;
    state.takeFlushed(band2 - ic1, low2 - ic2);
}

// The detector pair and the bell pair as one four-lane filter (key left, key right, zone left,
// zone right) on doubled coefficients, for stretches where neither design changes: one run of
// vector operations advances both, lane by lane the same as advancePairDoubled.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi" // see lanes::Four
struct FourState {
    lanes::Four ic1;
    lanes::Four ic2;

    FourState(const PairState& key, const PairState& zone) noexcept
        : ic1(lanes::join(key.ic1, zone.ic1)), ic2(lanes::join(key.ic2, zone.ic2))
    {
    }

    PairState key() const noexcept { return PairState(lanes::lowHalf(ic1), lanes::lowHalf(ic2)); }
    PairState zone() const noexcept { return PairState(lanes::highHalf(ic1), lanes::highHalf(ic2)); }

    // PairState::takeFlushed on all four lanes.
    void takeFlushed(lanes::Four newIc1, lanes::Four newIc2) noexcept
    {
        const lanes::Four tiny = {1e-25, 1e-25, 1e-25, 1e-25};
        if (lanes::anyLane((lanes::absolute(newIc1) < tiny) | (lanes::absolute(newIc2) < tiny))) {
            const lanes::Four zero = {0.0, 0.0, 0.0, 0.0};
            newIc1 = lanes::select(lanes::absolute(newIc1) < tiny, zero, newIc1);
            newIc2 = lanes::select(lanes::absolute(newIc2) < tiny, zero, newIc2);
        }
        ic1 = newIc1;
        ic2 = newIc2;
    }

    // PairState::clearLanes on the zone's pair.
    void clearZoneLanes(lanes::PairMask lanes) noexcept
    {
        PairState zoneState = zone();
        zoneState.clearLanes(lanes);
        *this = FourState(key(), zoneState);
    }
};

struct FourDoubledCoefficients {
    lanes::Four a1, a2, a3;

    FourDoubledCoefficients(const DoubledCoefficients& key, const DoubledCoefficients& zone) noexcept
        : a1(lanes::join(key.a1, zone.a1)), a2(lanes::join(key.a2, zone.a2)), a3(lanes::join(key.a3, zone.a3))
    {
    }
};

// Advances all four lanes and gives 2 band for each.
inline lanes::Four advanceFourDoubled(const FourDoubledCoefficients& c, FourState& state, lanes::Four x) noexcept
{
    using lanes::Four;
    const Four ic1 = state.ic1;
    const Four ic2 = state.ic2;
    const Four d = x - ic2;
    const Four band2 = c.a1 * ic1 + c.a2 * d;
    const Four low2 = (ic2 + ic2) + c.a2 * ic1 + c.a3 * d;
    state.takeFlushed(band2 - ic1, low2 - ic2);
    return band2;
}

// The detector pair and the bell pair as one four-lane filter on their own coefficients, the
// band-pass's k and the bell's m as the weights, for the zone's general loop.
struct FourCoefficients {
    lanes::Four a1, a2, a3, weight;

    FourCoefficients(const PairCoefficients& key, const PairCoefficients& zone) noexcept
        : a1(lanes::join(key.a1, zone.a1)),
          a2(lanes::join(key.a2, zone.a2)),
          a3(lanes::join(key.a3, zone.a3)),
          weight(lanes::join(key.weight, zone.weight))
    {
    }
};

// advancePair on all four lanes, times the lanes' weights: the detector's band-pass output in
// the low half (tickBandPassPair) and the bell's weighted band in the high half, which added to
// the input gives tickBellPair's output.
inline lanes::Four tickFour(const FourCoefficients& c, FourState& state, lanes::Four x) noexcept
{
    using lanes::Four;
    const Four ic1 = state.ic1;
    const Four ic2 = state.ic2;
    const Four d = x - ic2;
    const Four band = c.a1 * ic1 + c.a2 * d;
    const Four low = ic2 + c.a2 * ic1 + c.a3 * d;
    const Four two = {2.0, 2.0, 2.0, 2.0};
    state.takeFlushed(two * band - ic1, two * low - ic2);
    return c.weight * band;
}
#pragma GCC diagnostic pop

// SvfSection::tick on both sections of a band-pass pair (the detector's, designed before its
// first tick) and of a bell pair (the zone's, a bell from construction on): each knows its
// kind, so the tick need not ask.
inline lanes::Pair tickBandPassPair(const PairCoefficients& c, PairState& state, lanes::Pair x) noexcept
{
    return c.weight * advancePair(c, state, x);
}

inline lanes::Pair tickBellPair(const PairCoefficients& c, PairState& state, lanes::Pair x) noexcept
{
    return x + c.weight * advancePair(c, state, x);
}

} // namespace hollowave
