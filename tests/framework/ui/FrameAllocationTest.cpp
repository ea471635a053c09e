// Once an editor has drawn its first frame at a size, further frames allocate nothing: counted
// by replacing the global allocation functions for this test program.
#include "NanoScenePainter.hpp"
#include "UIInstance.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free, which GCC cannot see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

std::atomic<long> gAllocations{0};

} // namespace

void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace DISTRHO;

// Draws the editor-like scene; its values move with every frame, so texts and arcs change.
class SceneUI : public UI {
public:
    SceneUI() : UI(900, 650), fPainter(*this) {}

    float phase = 0.0f;

protected:
    void onNanoDisplay() override
    {
        hollowave_bench::drawEditorLikeScene(fPainter, float(getWidth()), float(getHeight()),
                                             phase);
    }
    void parameterChanged(uint32_t, float value) override
    {
        phase = value;
        repaint();
    }

private:
    hollowave_bench::NanoScenePainter fPainter;
};

UI* makeScene()
{
    return new SceneUI;
}

TEST(FrameAllocation, FramesAfterTheFirstAtASizeAllocateNothing)
{
    UISetup setup;
    setup.scaleFactor = 1.0;
    UIInstance instance(setup, &makeScene);
    const unsigned sizes[][2] = {{900, 650}, {1080, 780}, {1350, 975}};
    for (const auto& size : sizes) {
        instance.setSize(size[0], size[1]);
        instance.render();
        const long before = gAllocations.load();
        for (int frame = 1; frame <= 20; ++frame) {
            instance.parameterChanged(0, float(frame) * 0.37f);
            instance.motion(frame * 10.0, frame * 7.0);
            instance.render();
        }
        EXPECT_EQ(gAllocations.load() - before, 0) << size[0] << "x" << size[1];
    }
}

TEST(FrameAllocation, TheCounterSeesAllocations)
{
    const long before = gAllocations.load();
    DGL::RasterImage image(10, 10);
    EXPECT_GT(gAllocations.load() - before, 0);
}

} // namespace
