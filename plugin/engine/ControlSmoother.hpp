// Two of the engine's 10 ms control smoothers side by side, s = a * s + (1 - a) * target, for
// one block: the product (1 - a) * target is the same on every sample of a block, so it is
// formed once, and a pair already at its fixed point stays there, so the block skips it.
#pragma once

#include "LaneVectors.hpp"

namespace hollowave {

struct SmootherPair {
    lanes::Pair value;
    lanes::Pair step;
    bool settled;

    SmootherPair() noexcept = default; // for a holder that assigns it before use
    SmootherPair(double first, double second, double a, double oneMinusA, double target1, double target2) noexcept
        : value{first, second}, step{oneMinusA * target1, oneMinusA * target2}
    {
        const lanes::Pair next = a * value + step;
        settled = next[0] == value[0] && next[1] == value[1];
    }

    void advance(double a) noexcept
    {
        if (!settled)
            value = a * value + step;
    }

    void store(double& first, double& second) const noexcept
    {
        first = value[0];
        second = value[1];
    }
};

} // namespace hollowave
