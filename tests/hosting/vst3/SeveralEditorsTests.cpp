// Eight instances in one process, each with its editor open in a host window of its own and
// processing, as a project with eight ducked tracks has them: editors closed in a seeded random
// order and opened again while the others keep ticking, receiving meters and drawing them; and
// one editor closed while another's drag is in progress. The same scenario on Linux (X11) and
// Windows (Win32): only the host's window and its loop differ.
#include "MorvaneLayout.hpp"
#include "MorvaneParameters.hpp"
#include "UIInstance.hpp"

#include "EditorHostWindow.hpp"
#include "ShuffledOrder.hpp"
#include "TestMaterial.hpp"
#include "Vst3EditorHost.hpp"
#include "Vst3EditorPicture.hpp"
#include "Vst3ParameterIds.hpp"

#include <memory>
#include <random>

using namespace vst3host;
using hollowave::testsupport::EditorHostWindow;
using hollowave::testsupport::EditorScreen;
using hollowave::testsupport::PointerStep;
using hollowave::testsupport::pumpHostEventsUntil;
using hollowave::testsupport::shuffledOrder;
using hollowave::testsupport::vst3Id;

namespace {

constexpr int kInstances = 8;
constexpr int kBlockFrames = 32;
constexpr double kRate = 48000.0;

// One instance as the host holds it: the pair, its window (laid out on a grid, none covering
// another), its frame and the view while open.
struct Seat {
    Seat(Module& module, int number)
        : pair(std::make_unique<PluginPair>(module)),
          window(std::make_unique<EditorHostWindow>(900, 650, (number % 4) * 920, (number / 4) * 670))
    {
    }

    bool open()
    {
        view = pair->controller->createView("editor");
        if (view == nullptr)
            return false;
        view->setFrame(&frame);
        return view->attached(reinterpret_cast<void*>(window->handle()), kPlatformViewType) == kResultTrue;
    }

    void close()
    {
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }

    // "parameter-set" messages to the editor for meters, so far.
    size_t metersSent() const
    {
        size_t count = 0;
        for (const SentMessage& m : toEditor(pair->host.fSent))
            count += m.id == "parameter-set" && m.rindex >= vst3Id(DISTRHO::kInPeak);
        return count;
    }

    std::unique_ptr<PluginPair> pair;
    std::unique_ptr<EditorHostWindow> window;
    TestFrame frame;
    IPlugView* view = nullptr;
    size_t played = 0;  // frames of material played so far
};

class Vst3SeveralEditors : public ::testing::Test {
protected:
    // Four editors side by side, two rows.
    static void SetUpTestSuite() { sScreen = new EditorScreen("3720x1400x24"); }
    static void TearDownTestSuite() { delete sScreen; }

    void SetUp() override
    {
        if (!sScreen->available())
            GTEST_SKIP() << "no screen to show editors on";
        for (int i = 0; i < kInstances; ++i) {
            fSeats.push_back(std::make_unique<Seat>(fModule, i));
            ASSERT_NE(fSeats.back()->window->handle(), 0u);
            ASSERT_TRUE(fSeats.back()->pair->initialized);
            fSeats.back()->pair->start(kBlockFrames, kRate);
            ASSERT_TRUE(fSeats.back()->open()) << "instance " << i;
        }
    }

    void TearDown() override
    {
        for (auto& seat : fSeats)
            if (seat->view != nullptr)
                seat->close();
        fSeats.clear();
    }

    // Every instance processes `blocks` blocks of kicks over bass (each its own stretch of it),
    // the host passing each block's meters to its controller; every 16 blocks the host's loop
    // ticks every open editor.
    void play(int blocks)
    {
        AudioBlock block(kBlockFrames);
        for (int b = 0; b < blocks; ++b) {
            for (auto& seat : fSeats) {
                const size_t at = seat->played % fMaterialFrames;
                fMaterial.copyTo(at, kBlockFrames, block.pointers);
                seat->played += kBlockFrames;
                block.outChanges.clear();
                ASSERT_EQ(seat->pair->processor->process(&block.data), kResultOk);
                for (const auto& queue : block.outChanges.fQueues)
                    if (!queue->fPoints.empty())
                        seat->pair->controller->setParamNormalized(queue->fId, queue->fPoints.back().second);
            }
            if (b % 16 == 15)
                for (auto& seat : fSeats)
                    seat->frame.runLoop.tickTimers();
        }
    }

    // Every open editor got meters during `blocks` more blocks (on Windows, once its window timer
    // has run: the host's messages are pumped until then).
    void expectOpenEditorsGetMeters(int blocks, const char* when)
    {
        std::vector<size_t> before;
        for (auto& seat : fSeats)
            before.push_back(seat->metersSent());
        play(blocks);
        pumpHostEventsUntil([&] {
            for (size_t i = 0; i < fSeats.size(); ++i)
                if (fSeats[i]->view != nullptr && fSeats[i]->metersSent() <= before[i])
                    return false;
            return true;
        });
        for (size_t i = 0; i < fSeats.size(); ++i)
            if (fSeats[i]->view != nullptr) {
                EXPECT_GT(fSeats[i]->metersSent(), before[i]) << "instance " << i << " " << when;
            }
    }

    // Pixels of instance i's editor that differ from the editor drawn offscreen with what its
    // controller sent it.
    int mismatches(size_t i)
    {
        DISTRHO::UISetup setup;
        setup.scaleFactor = 1.0;
        DISTRHO::UIInstance offscreen(setup);
        return fSeats[i]->window->mismatches(offscreenRender(offscreen, fSeats[i]->pair->host.fSent));
    }

    inline static EditorScreen* sScreen = nullptr;
    Module fModule;
    std::vector<std::unique_ptr<Seat>> fSeats;
    const size_t fMaterialFrames = size_t(kRate) * 2;
    const hollowave::signals::DuckingMaterial fMaterial = hollowave::signals::kickOverBass(kRate, fMaterialFrames);
};

TEST_F(Vst3SeveralEditors, ClosedAndOpenedInRandomOrderTheOthersKeepGoing)
{
    play(64);
    std::mt19937 random(20261218);
    for (const size_t closing : shuffledOrder(kInstances, random)) {
        fSeats[closing]->close();
        EXPECT_TRUE(fSeats[closing]->frame.runLoop.fTimers.empty());
        EXPECT_TRUE(fSeats[closing]->window->children().empty());
        expectOpenEditorsGetMeters(64, "after another closed");
    }
    for (const size_t opening : shuffledOrder(kInstances, random)) {
        ASSERT_TRUE(fSeats[opening]->open()) << "instance " << opening;
        expectOpenEditorsGetMeters(64, "after another opened");
    }
    // Every editor shows what its own controller sent it, none another's.
    for (auto& seat : fSeats)
        seat->frame.runLoop.run(100);
    for (size_t i = 0; i < fSeats.size(); ++i) {
        int shown = -1;
        pumpHostEventsUntil([&] { return (shown = mismatches(i)) == 0; });
        EXPECT_EQ(shown, 0) << "instance " << i;
    }
}

// The pointer drags instance 0's threshold knob while the host closes instance 5's editor: the
// drag ends as one gesture of instance 0's, and instance 5's host heard no edit.
TEST_F(Vst3SeveralEditors, AnEditorClosedDuringAnothersDragLeavesTheDragWhole)
{
    play(32);
    Seat& dragged = *fSeats[0];
    dragged.frame.runLoop.run(100);
    const DISTRHO::KnobSpec* knob = DISTRHO::findKnob(DISTRHO::kThreshold);
    const int x = windowPixels(knob->x);
    const auto turn = [&] { dragged.frame.runLoop.run(10); };
    ASSERT_TRUE(dragged.window->pointer({{PointerStep::kMove, x, windowPixels(knob->y)},
                                         {PointerStep::kPress},
                                         {PointerStep::kMove, x, windowPixels(knob->y - 20)}},
                                        turn));
    dragged.frame.runLoop.run(100);
    ASSERT_FALSE(dragged.pair->handler.fEdits.empty()) << "the drag is under way when the other closes";
    EXPECT_EQ(dragged.pair->handler.fEdits.front().kind, 'b');
    fSeats[5]->close();
    play(32);
    ASSERT_TRUE(dragged.window->pointer(
        {{PointerStep::kMove, x, windowPixels(knob->y - 50)}, {PointerStep::kRelease}}, turn));
    dragged.frame.runLoop.run(100);
    expectGesture(dragged.pair->handler.fEdits, vst3Id(DISTRHO::kThreshold));
    EXPECT_TRUE(fSeats[5]->pair->handler.fEdits.empty());
    expectOpenEditorsGetMeters(64, "after the drag");
}

} // namespace
