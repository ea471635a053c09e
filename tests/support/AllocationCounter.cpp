/*
 * The replaced operator new forms all end in allocate(), which draws from malloc, so every delete
 * form can call free. Counter and switch are thread-local and shared by all scopes of a thread.
 * Scopes must therefore not nest: an inner one zeroes the outer's count, and its end stops the
 * counting.
 */
#include "AllocationCounter.hpp"

#include <cstdlib>
#include <new>

namespace {
thread_local bool tCounting = false;
thread_local size_t tCount = 0;

void* allocate(size_t size)
{
    if (tCounting)
        ++tCount;
    // malloc(0) may return null, which would be taken for exhausted memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace hollowave::testing {

AllocationScope::AllocationScope()
{
    tCount = 0;
    tCounting = true;
}

AllocationScope::~AllocationScope() { tCounting = false; }

size_t AllocationScope::count() const { return tCount; }

} // namespace hollowave::testing
