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

// New integrator states with those below 1e-25 in magnitude set to zero, so that silence leaves
// no denormals behind. Flushing is rare: testing first keeps the select off the states' chain.
template <typename Lanes>
inline void flushTinyStates(Lanes& ic1, Lanes& ic2, Lanes tiny, Lanes zero) noexcept
{
    if (lanes::anyLane((lanes::absolute(ic1) < tiny) | (lanes::absolute(ic2) < tiny))) {
        ic1 = lanes::select(lanes::absolute(ic1) < tiny, zero, ic1);
        ic2 = lanes::select(lanes::absolute(ic2) < tiny, zero, ic2);
    }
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

    // New states, flushed (flushTinyStates).
    void takeFlushed(lanes::Pair newIc1, lanes::Pair newIc2) noexcept
    {
        flushTinyStates(newIc1, newIc2, lanes::Pair{1e-25, 1e-25}, lanes::Pair{0.0, 0.0});
        ic1 = newIc1;
        ic2 = newIc2;
    }

    // Zero states in the lanes set in `which`.
    void clearLanes(lanes::PairMask which) noexcept
    {
        const lanes::Pair zero = {0.0, 0.0};
        ic1 = lanes::select(which, zero, ic1);
        ic2 = lanes::select(which, zero, ic2);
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

// The state update of SvfSection::tick on every lane of `state` (a PairState, or a FourState
// for two pairs side by side), giving the band signal; `c` holds each lane's coefficients.
// (2 band is band + band, exactly.)
//
// `doubled`: with the lanes' coefficients doubled, where those are exact
// (DoubledCoefficients::exactFor), giving 2 band: 2 (a b) = (2 a) b and 2 (p + q) = 2 p + 2 q
// hold exactly for products that stay normal, so 2 band and 2 low come out of the same
// roundings, and the doubling leaves the chains from one sample's states to the next: the same
// states, bit for bit, a few cycles sooner.
template <bool doubled = false, typename Coefficients, typename States, typename Lanes>
inline Lanes advanceStates(const Coefficients& c, States& state, Lanes x) noexcept
{
    const Lanes ic1 = state.ic1;
    const Lanes ic2 = state.ic2;
    const Lanes d = x - ic2;
    if constexpr (doubled) {
        const Lanes band2 = c.a1 * ic1 + c.a2 * d;
        const Lanes low2 = (ic2 + ic2) + c.a2 * ic1 + c.a3 * d;
        state.takeFlushed(band2 - ic1, low2 - ic2);
        return band2;
    } else {
        const Lanes band = c.a1 * ic1 + c.a2 * d;
        const Lanes low = ic2 + c.a2 * ic1 + c.a3 * d;
        state.takeFlushed((band + band) - ic1, (low + low) - ic2);
        return band;
    }
}

// A pair's coefficients doubled, for advanceStates<true>.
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

// The detector pair and the bell pair as one four-lane filter (key left, key right, zone left,
// zone right): one run of vector operations advances both, lane by lane the same as on the
// pairs.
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
        flushTinyStates(newIc1, newIc2, lanes::Four{1e-25, 1e-25, 1e-25, 1e-25}, lanes::Four{0.0, 0.0, 0.0, 0.0});
        ic1 = newIc1;
        ic2 = newIc2;
    }

    // PairState::clearLanes on the zone's pair.
    void clearZoneLanes(lanes::PairMask which) noexcept
    {
        PairState zoneState = zone();
        zoneState.clearLanes(which);
        *this = FourState(key(), zoneState);
    }
};

// Both pairs' doubled coefficients, for the transparent bell's stretches, where neither design
// changes.
struct FourDoubledCoefficients {
    lanes::Four a1, a2, a3;

    FourDoubledCoefficients(const DoubledCoefficients& key, const DoubledCoefficients& zone) noexcept
        : a1(lanes::join(key.a1, zone.a1)), a2(lanes::join(key.a2, zone.a2)), a3(lanes::join(key.a3, zone.a3))
    {
    }
};

// Both pairs' own coefficients, the band-pass's k and the bell's m as the weights, for the
// zone's general loop.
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

// advanceStates on all four lanes, times the lanes' weights: the detector's band-pass output in
// the low half (tickBandPassPair) and the bell's weighted band in the high half, which added to
// the input gives tickBellPair's output.
inline lanes::Four tickFour(const FourCoefficients& c, FourState& state, lanes::Four x) noexcept
{
    return c.weight * advanceStates(c, state, x);
}
#pragma GCC diagnostic pop

// SvfSection::tick on both sections of a band-pass pair (the detector's, designed before its
// first tick) and of a bell pair (the zone's, a bell from construction on): each knows its
// kind, so the tick need not ask.
inline lanes::Pair tickBandPassPair(const PairCoefficients& c, PairState& state, lanes::Pair x) noexcept
{
    return c.weight * advanceStates(c, state, x);
}

inline lanes::Pair tickBellPair(const PairCoefficients& c, PairState& state, lanes::Pair x) noexcept
{
    return x + c.weight * advanceStates(c, state, x);
}

} // namespace hollowave
