// Once the editor has drawn its first frame, drawing allocates nothing: every global operator new
// (and, outside the sanitizers, every malloc) is counted while later frames are drawn with other
// values, hover states and meter readings.
#include "MorvaneUI.hpp"
#include "UIInstance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void noteAllocation() noexcept
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void* operator new(std::size_t size)
{
    noteAllocation();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// The replacements pair with each other through malloc and free; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && defined(__GLIBC__)
// C allocations too (the font rasteriser is C code); glibc's own entry points do the work.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
}
#endif

namespace DISTRHO {
namespace {

// Counts what the editor sends without keeping it, so the host allocates nothing either.
class CountingHost : public UIHost {
public:
    long edits = 0;
    void editParameter(uint32_t, bool) override { ++edits; }
    void setParameterValue(uint32_t, float) override { ++edits; }
};

class FrameAllocations : public ::testing::Test {
protected:
    CountingHost host;
    UIInstance editor{UISetup{&host, 1.0, 48000.0}};

    long countWhile(void (*body)(UIInstance&))
    {
        gAllocations = 0;
        gCounting = true;
        body(editor);
        gCounting = false;
        return gAllocations.load();
    }
};

TEST_F(FrameAllocations, NoneAfterTheFirstFrame)
{
    editor.render();
    // The counter itself must see allocations, or a zero below proves nothing.
    EXPECT_GT(countWhile([](UIInstance&) {
                  static void* volatile sink;
                  sink = ::operator new(16);
                  ::operator delete(sink);
              }),
              0);

    const long during = countWhile([](UIInstance& e) {
        e.render();
        for (uint32_t i = 0; i < kInputParameterCount; ++i)
            e.parameterChanged(i, kParameterTable[i].maximum);
        e.parameterChanged(kInPeak, 3.0f);
        e.parameterChanged(kOutPeak, -20.0f);
        e.parameterChanged(kKeyPeak, -3.0e38f);
        e.parameterChanged(kReduction, 18.0f);
        e.render();
        e.motion(325.0, 241.0); // over the threshold knob at 900 x 650
        e.render();
        for (uint32_t i = 0; i < kInputParameterCount; ++i)
            e.parameterChanged(i, kParameterTable[i].minimum);
        e.programLoaded(3);
        e.render();
        e.mouse(1, true, 325.0, 241.0);
        e.motion(325.0, 200.0);
        e.mouse(1, false, 325.0, 200.0);
        e.render();
    });
    EXPECT_EQ(during, 0);
    EXPECT_GT(host.edits, 0) << "the drag reached the host";
}

} // namespace
} // namespace DISTRHO
