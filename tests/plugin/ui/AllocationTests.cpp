// Once the editor has drawn its first frame, drawing allocates nothing: every global operator new
// (and, outside the sanitizers, every malloc, calloc and realloc) is counted while later frames
// are drawn with other values, hover states and meter readings.
#include "AllocationCounter.hpp"
#include "EditorSize.hpp"
#include "MorvaneLayout.hpp"
#include "MorvaneUI.hpp"
#include "UIInstance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

// C allocations (the font rasteriser is C code) are counted here; operator new by the shared
// counter.
std::atomic<bool> gCountingC{false};
std::atomic<long> gCAllocations{0};

} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && defined(__GLIBC__)
// glibc's own entry points do the work; the sanitizers bring their own allocator instead.
namespace {
void noteAllocation() noexcept
{
    if (gCountingC.load(std::memory_order_relaxed))
        gCAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Exported, whatever the tree's default visibility, so the C and C++ runtimes' own calls land here.
#pragma GCC visibility push(default)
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
#pragma GCC visibility pop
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
        gCAllocations = 0;
        gCountingC = true;
        size_t count = 0;
        {
            hollowave::testing::AllocationScope scope;
            body(editor);
            count = scope.count();
        }
        gCountingC = false;
        return static_cast<long>(count) + gCAllocations.load();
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
        // Over the threshold knob, then a drag up from it (the window is at 900 x 650).
        const KnobSpec& knob = *findKnob(kThreshold);
        const double toWindow = double(kEditorBaseSize.width) / double(kDesignWidth);
        const double x = knob.x * toWindow, y = knob.y * toWindow;
        e.motion(x, y);
        e.render();
        for (uint32_t i = 0; i < kInputParameterCount; ++i)
            e.parameterChanged(i, kParameterTable[i].minimum);
        e.programLoaded(3);
        e.render();
        e.mouse(1, true, x, y);
        e.motion(x, y - 41.0);
        e.mouse(1, false, x, y - 41.0);
        e.render();
    });
    EXPECT_EQ(during, 0);
    EXPECT_GT(host.edits, 0) << "the drag reached the host";
}

TEST_F(FrameAllocations, NoneForMeterFramesDrawnInParts)
{
    editor.renderChanges();
    const long during = countWhile([](UIInstance& e) {
        for (int tick = 0; tick < 20; ++tick) {
            e.parameterChanged(kInPeak, -30.0f + float(tick));
            e.parameterChanged(kOutPeak, -31.0f + float(tick));
            e.parameterChanged(kKeyPeak, tick % 2 ? -85.0f : -10.0f); // status and help line too
            e.parameterChanged(kReduction, float(tick) * 0.5f);
            e.motion(tick % 2 ? 325.0 : 10.0, 241.0);
            e.renderChanges();
        }
    });
    EXPECT_EQ(during, 0);
}

} // namespace
} // namespace DISTRHO
