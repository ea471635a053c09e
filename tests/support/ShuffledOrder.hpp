// The numbers 0 to count - 1 in an order drawn from a seeded generator: for tests that close and
// open things in a random order a failure can replay.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <random>
#include <vector>

namespace hollowave::testsupport {

inline std::vector<size_t> shuffledOrder(size_t count, std::mt19937& random)
{
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t(0));
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

} // namespace hollowave::testsupport
