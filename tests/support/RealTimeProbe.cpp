// The Linux probe: interposed malloc family and pthread_mutex_lock (see the header).
#include "RealTimeProbe.hpp"

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// This test covers compilers with __has_feature, the one below those that define __SANITIZE_
// macros.
#define HOLLOWAVE_PROBE_OFF 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HOLLOWAVE_PROBE_OFF 1
#endif

namespace hollowave::testsupport {
namespace {
// Both variables start from constants, so the first access from inside malloc runs no initialiser.
thread_local bool tCounting = false;
thread_local RealTimeCounts tCounts;
} // namespace

void RealTimeProbe::begin() noexcept
{
    // Begin and end pairs do not nest: a second begin() on the same thread discards what was
    // counted so far.
    tCounts = RealTimeCounts{};
    tCounting = true;
}

RealTimeCounts RealTimeProbe::end() noexcept
{
    tCounting = false;
    return tCounts;
}

bool RealTimeProbe::seesUncontendedLocks() noexcept { return true; }

void RealTimeProbe::watch(const LoadedModule&) noexcept {}

#if defined(HOLLOWAVE_PROBE_OFF)
bool RealTimeProbe::available() noexcept { return false; }
#else
bool RealTimeProbe::available() noexcept { return true; }

static void countHeapCall() noexcept
{
    if (tCounting)
        ++tCounts.heapCalls;
}

static void countLock() noexcept
{
    if (tCounting)
        ++tCounts.waitingLocks;
}
#endif

} // namespace hollowave::testsupport

#if !defined(HOLLOWAVE_PROBE_OFF)
#include <dlfcn.h>
#include <pthread.h>

// The interposers are the program's exports (-rdynamic), whatever the tree's default visibility.
#pragma GCC visibility push(default)
extern "C" {
// The C library's own allocator entry points. Calling them directly avoids a dlsym lookup inside
// malloc, which could itself allocate and recurse.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size)
{
    hollowave::testsupport::countHeapCall();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    hollowave::testsupport::countHeapCall();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    hollowave::testsupport::countHeapCall();
    return __libc_realloc(pointer, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    hollowave::testsupport::countHeapCall();
    return __libc_memalign(alignment, size);
}

void* memalign(size_t alignment, size_t size)
{
    hollowave::testsupport::countHeapCall();
    return __libc_memalign(alignment, size);
}

// Reports failure through the return value and leaves *out untouched, as callers of posix_memalign
// expect.
int posix_memalign(void** out, size_t alignment, size_t size)
{
    hollowave::testsupport::countHeapCall();
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr)
        return 12;  // ENOMEM
    *out = pointer;
    return 0;
}

void free(void* pointer)
{
    // Freeing null does no heap work, so it is not counted.
    if (pointer != nullptr)
        hollowave::testsupport::countHeapCall();
    __libc_free(pointer);
}

using MutexLock = int (*)(pthread_mutex_t*);
// The lock function is found at run time: RTLD_NEXT skips this program's definition and gives the
// next one in search order, without which the call below would recurse.
static MutexLock sRealMutexLock = nullptr;

// Looked up before main, while nothing is counted yet.
__attribute__((constructor)) static void findRealMutexLock()
{
    sRealMutexLock = reinterpret_cast<MutexLock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    // Constructors of shared libraries run before the program's own and may already lock a mutex,
    // so the lookup is repeated here on demand.
    if (sRealMutexLock == nullptr)
        findRealMutexLock();
    // Counted before the real call, so a lock counts whether or not it has to wait.
    // pthread_mutex_trylock is not replaced and goes uncounted.
    hollowave::testsupport::countLock();
    return sRealMutexLock(mutex);
}
}
#pragma GCC visibility pop
#endif
