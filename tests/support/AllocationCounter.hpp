// Counts heap allocations made on the current thread while a scope is open, by replacing the
// global operator new of the test executable (link tests/support/AllocationCounter.cpp).
#pragma once

#include <cstddef>

namespace hollowave::testing {

class AllocationScope {
public:
    AllocationScope();
    ~AllocationScope();
    size_t count() const;
};

} // namespace hollowave::testing
