// Orders real Linux hosts use with a VST3 view, beyond the misbehaving ones: a second view made
// while the first is attached (hosts that move the editor into a docked window make the new view
// before they remove the old one), a view removed and attached again, the host's on-size in the
// middle of a drag, and a frame that answers a resize request with a size of its own. After
// each, the windows show what the controller sent and the view answers its window's size.
#include "MorvaneLayout.hpp"
#include "MorvaneParameters.hpp"
#include "UIInstance.hpp"

#include "TestMaterial.hpp"
#include "Vst3EditorFixture.hpp"
#include "Vst3EditorPicture.hpp"
#include "Vst3ParameterIds.hpp"

#include <functional>
#include <initializer_list>

using namespace vst3host;
using hollowave::testsupport::vst3Id;

namespace {

// A screen wide enough for two host windows side by side, so neither hides the other's pixels.
class Vst3EditorOrders : public Vst3Editor {
public:
    static void SetUpTestSuite() { startEditorServer("2500x1200x24"); }

    // Blocks of 32 frames with kicks in the sidechain; every block's meters pass to the
    // controller as a host passes them, and the frames' loops tick every 16 blocks.
    void playMeters(int blocks, std::initializer_list<TestFrame*> frames)
    {
        AudioBlock block(32);
        const auto material = hollowave::signals::kickOverBass(kRate, size_t(32 * blocks));
        for (int b = 0; b < blocks; ++b) {
            material.copyTo(size_t(b) * 32, 32, block.pointers);
            block.outChanges.clear();
            ASSERT_EQ(pair->processor->process(&block.data), kResultOk);
            for (const auto& queue : block.outChanges.fQueues)
                if (!queue->fPoints.empty())
                    controller().setParamNormalized(queue->fId, queue->fPoints.back().second);
            if (b % 16 == 15)
                for (TestFrame* f : frames)
                    f->runLoop.tickTimers();
        }
    }

    // Pixels of the editor inside `host` that differ from the editor drawn offscreen with every
    // value the controller sent (to any view), or -1 when there is no editor to read.
    int mismatchesWithSent(const HostWindow& host)
    {
        const std::vector<Window> children = host.children();
        if (children.size() != 1)
            return -1;
        DISTRHO::UISetup setup;
        setup.scaleFactor = 1.0;
        DISTRHO::UIInstance offscreen(setup);
        return hollowave_test::windowMismatches(display(), children[0], offscreenRender(offscreen, sent()));
    }

    // The view's answer to get-size against the size of its window, as the X server has it.
    void expectSizeOfWindow(IPlugView& v, const HostWindow& host)
    {
        const std::vector<Window> children = host.children();
        ASSERT_EQ(children.size(), 1u);
        const WindowState state = windowState(display(), children[0]);
        ViewRect rect{};
        ASSERT_EQ(v.getSize(&rect), kResultOk);
        EXPECT_EQ(rect.right - rect.left, state.width);
        EXPECT_EQ(rect.bottom - rect.top, state.height);
    }
};

// The host re-docks: a second view while the first is attached. Both windows show every meter
// and every value the host sets; once the first view is gone the second still gets each change.
TEST_F(Vst3EditorOrders, ASecondViewMadeWhileTheFirstIsAttachedIsServedToo)
{
    ASSERT_EQ(openView(), kResultTrue);
    HostWindow dock(display(), 900, 650, 1550, 0);
    TestFrame dockFrame;
    IPlugView* docked = controller().createView("editor");
    ASSERT_NE(docked, nullptr);
    docked->setFrame(&dockFrame);
    ASSERT_EQ(docked->attached(dock.parent(), "X11EmbedWindowID"), kResultTrue);

    pair->start(32, kRate);
    playMeters(900, {&frame, &dockFrame});
    ASSERT_EQ(controller().setParamNormalized(vst3Id(DISTRHO::kThreshold), 0.25), kResultOk);
    frame.runLoop.run(200);
    dockFrame.runLoop.run(200);
    EXPECT_EQ(mismatchesWithSent(*window), 0);
    EXPECT_EQ(mismatchesWithSent(dock), 0);

    closeView();
    ASSERT_EQ(controller().setParamNormalized(vst3Id(DISTRHO::kMix), 0.5), kResultOk);
    playMeters(300, {&dockFrame});
    dockFrame.runLoop.run(200);
    EXPECT_EQ(mismatchesWithSent(dock), 0);

    docked->removed();
    docked->setFrame(nullptr);
    docked->release();
}

struct HostOrderCase {
    const char* what;
    std::function<void(Vst3EditorOrders&)> act;
    bool windowAtBaseSize;  // the picture is compared only at the size it is drawn at
};

TEST_F(Vst3EditorOrders, OrdersRealHostsUseLeaveTheEditorRight)
{
    const std::string knobX = pixel(DISTRHO::findKnob(DISTRHO::kThreshold)->x);
    const double knobY = DISTRHO::findKnob(DISTRHO::kThreshold)->y;
    const HostOrderCase cases[] = {
        {"removed and attached again on the same view", [](Vst3EditorOrders& t) {
             t.frame.runLoop.run(50);
             ASSERT_EQ(t.view->removed(), kResultOk);
             ASSERT_EQ(t.view->attached(t.window->parent(), "X11EmbedWindowID"), kResultTrue);
             t.playMeters(300, {&t.frame});
         }, true},
        {"on-size in the middle of a drag", [&](Vst3EditorOrders& t) {
             t.frame.runLoop.run(100);
             ASSERT_TRUE(xdotoolWhileRunning(t.frame.runLoop, {"mousemove", knobX, pixel(knobY), "mousedown", "1",
                                                               "mousemove", knobX, pixel(knobY - 20)}));
             ViewRect larger{0, 0, 1080, 780};
             ASSERT_EQ(t.view->onSize(&larger), kResultOk);
             t.frame.runLoop.run(50);
             ASSERT_TRUE(xdotoolWhileRunning(t.frame.runLoop, {"mousemove", knobX, pixel(knobY - 50), "mouseup", "1"}));
             expectGesture(t.pair->handler.fEdits, vst3Id(DISTRHO::kThreshold));
         }, false},
        {"the frame answers a resize request with another size", [](Vst3EditorOrders& t) {
             t.frame.fAnswersWith = ViewRect{0, 0, 1200, 866};
             IPlugViewContentScaleSupport* scale = t.scaleFace();
             ASSERT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
             scale->release();
             ASSERT_FALSE(t.frame.fResizes.empty());
             EXPECT_EQ(t.frame.fResizes.back().right, 1350);
             t.frame.runLoop.run(100);
             const WindowState state = windowState(t.display(), t.editorWindow());
             EXPECT_EQ(state.width, 1200);
             EXPECT_EQ(state.height, 866);
         }, false},
    };
    for (const HostOrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        pair = std::make_unique<PluginPair>(module);
        pair->start(32, kRate);
        frame.fAnswersWith.reset();
        frame.fResizes.clear();
        ASSERT_EQ(openView(), kResultTrue);
        c.act(*this);
        frame.runLoop.run(200);
        expectSizeOfWindow(*view, *window);
        if (c.windowAtBaseSize) {
            EXPECT_EQ(mismatchesWithSent(*window), 0);
        }
        closeView();
        EXPECT_TRUE(window->children().empty());
        EXPECT_TRUE(frame.runLoop.fTimers.empty());
    }
}

} // namespace
