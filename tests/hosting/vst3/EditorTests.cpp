// The VST3 editor as a Linux host opens it: through the module's binary interface, inside a real
// X11 window of the host's on a private Xvfb server, ticked by the host frame's run loop. The
// child window shows exactly the offscreen render, pointer input through the X server reaches
// the host as begin/perform/end edits, meters reach the editor at most once per tick, sizes and
// content scale follow the view's rules, hosts that misbehave get answers instead of crashes,
// and opening and closing leaves nothing behind.
#include "MorvaneLayout.hpp"
#include "MorvaneParameters.hpp"
#include "UIInstance.hpp"

#include "TestMaterial.hpp"
#include "Vst3EditorFixture.hpp"
#include "Vst3EditorPicture.hpp"
#include "Vst3ParameterIds.hpp"
#include "Vst3X11Host.hpp"
#include "WindowPicture.hpp"
#include "XvfbServer.hpp"

#include <X11/Xutil.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

using namespace vst3host;
using hollowave::testsupport::vst3Id;

namespace {

TEST_F(Vst3Editor, OpensInTheHostWindowShowingTheOffscreenRender)
{
    ASSERT_NE(makeView(), nullptr);
    ViewRect rect{};
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right - rect.left, 900);
    EXPECT_EQ(rect.bottom - rect.top, 650);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kResultTrue);
    ASSERT_EQ(openView(), kResultTrue);

    // The idle cycle runs from the frame's run loop; the window connection is watched too.
    ASSERT_EQ(frame.runLoop.fTimers.size(), 1u);
    EXPECT_EQ(frame.runLoop.fTimers[0].period, 16u);
    EXPECT_EQ(frame.runLoop.fWatches.size(), 1u);

    // "init" brought every value: identifiers 1 to 25 in order, then "ready".
    std::vector<SentMessage> answer = toEditor(sent());
    ASSERT_EQ(answer.size(), 26u);
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(answer[i].id, "parameter-set");
        EXPECT_EQ(answer[i].rindex, int64_t(i + 1));
    }
    EXPECT_EQ(answer[25].id, "ready");
    EXPECT_DOUBLE_EQ(answer[0].value, 44100.0);  // the controller's rate before any setup

    frame.runLoop.run(300);
    const Window child = editorWindow();
    ASSERT_NE(child, 0u);
    const WindowState state = windowState(display(), child);
    ASSERT_TRUE(state.viewable);
    ASSERT_EQ(state.width, 900);
    ASSERT_EQ(state.height, 650);

    DISTRHO::UISetup setup;
    setup.scaleFactor = 1.0;
    DISTRHO::UIInstance offscreen(setup);
    EXPECT_EQ(mismatchesWithEditorWindow(offscreenRender(offscreen, sent())), 0);

    // Closing: "close" to the controller, the ticks unregistered, the window gone.
    const size_t before = sent().size();
    closeView();
    ASSERT_GT(sent().size(), before);
    EXPECT_EQ(sent().back().id, "close");
    EXPECT_EQ(sent().back().target, 1);
    EXPECT_TRUE(frame.runLoop.fTimers.empty());
    EXPECT_TRUE(frame.runLoop.fWatches.empty());
    EXPECT_TRUE(window->children().empty());
}

TEST_F(Vst3Editor, ClicksAndDragsReachTheHostAsEdits)
{
    ASSERT_EQ(openView(), kResultTrue);
    frame.runLoop.run(200);
    std::vector<HostEdit>& edits = pair->handler.fEdits;

    const DISTRHO::ButtonSpec& bypass = DISTRHO::kButtonTable[DISTRHO::kButtonBypass];
    ASSERT_TRUE(xdotoolWhileRunning(frame.runLoop, {"mousemove", pixel(bypass.left + bypass.width / 2),
                                                    pixel(bypass.top + DISTRHO::kButtonHeight / 2), "click", "1"}));
    expectGesture(edits, vst3Id(DISTRHO::kBypass));
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[1].value, 1.0);

    edits.clear();
    const DISTRHO::KnobSpec* threshold = DISTRHO::findKnob(DISTRHO::kThreshold);
    ASSERT_NE(threshold, nullptr);
    const std::string x = pixel(threshold->x);
    const double y = threshold->y;
    ASSERT_TRUE(xdotoolWhileRunning(frame.runLoop, {"mousemove", x, pixel(y), "mousedown", "1", "mousemove", x,
                                                    pixel(y - 20), "mousemove", x, pixel(y - 50), "mouseup", "1"}));
    expectGesture(edits, vst3Id(DISTRHO::kThreshold));
    // Dragging up raises the threshold.
    EXPECT_GT(edits[edits.size() - 2].value, 32.0 / 60.0);
}

// Blocks of 32 frames with a kick in the sidechain move the meters every block; the host passes
// every block's meters to the controller, as it would, and ticks its loop every 16 blocks.
TEST_F(Vst3Editor, MetersReachTheEditorAtMostOncePerTick)
{
    ASSERT_EQ(openView(), kResultTrue);
    pair->start(32, kRate);
    AudioBlock block(32);
    const auto material = hollowave::signals::kickOverBass(kRate, 32 * 16 * 60);
    std::map<ParamID, int> forwarded;
    const size_t logStart = sent().size();
    const int ticks = 60;
    for (int tick = 0; tick < ticks; ++tick) {
        for (int b = 0; b < 16; ++b) {
            const size_t at = size_t(tick * 16 + b) * 32;
            material.copyTo(at, 32, block.pointers);
            block.outChanges.clear();
            ASSERT_EQ(pair->processor->process(&block.data), kResultOk);
            for (const auto& queue : block.outChanges.fQueues)
                if (queue->fId >= vst3Id(DISTRHO::kInPeak) && !queue->fPoints.empty()) {
                    controller().setParamNormalized(queue->fId, queue->fPoints.back().second);
                    ++forwarded[queue->fId];
                }
        }
        frame.runLoop.tickTimers();
    }

    // Each exchange ("idle" answered by values and "ready") carries a meter at most once.
    const std::vector<SentMessage> answers = toEditor(sent(), logStart);
    std::map<ParamID, int> delivered, inExchange;
    for (const SentMessage& m : answers) {
        if (m.id == "ready") {
            inExchange.clear();
            continue;
        }
        if (m.rindex >= vst3Id(DISTRHO::kInPeak)) {
            ++delivered[ParamID(m.rindex)];
            EXPECT_EQ(++inExchange[ParamID(m.rindex)], 1);
        }
    }
    const ParamID keyPeak = vst3Id(DISTRHO::kKeyPeak);
    EXPECT_GT(forwarded[keyPeak], 4 * ticks);  // the meter really moved many times per tick
    EXPECT_GT(delivered[keyPeak], ticks / 2);   // and reached the editor on most ticks
    for (const auto& [id, count] : delivered)
        EXPECT_LE(count, ticks) << "meter " << id;
}

// Every meter the host passes on from the processor reaches the editor's window on its ticks,
// the last one (the reduction) as much as the others: after material that ducks, the window
// shows the offscreen render with the values the controller received.
TEST_F(Vst3Editor, EveryMeterTheHostPassesOnReachesTheWindow)
{
    ASSERT_EQ(openView(), kResultTrue);
    pair->start(32, kRate);
    AudioBlock block(32);
    // 0.6 s: two kicks, the second 0.1 s before the end, so the reduction is still deep.
    const int blocks = 900;
    const auto material = hollowave::signals::kickOverBass(kRate, size_t(32 * blocks));
    std::map<ParamID, double> received;
    for (int b = 0; b < blocks; ++b) {
        material.copyTo(size_t(b) * 32, 32, block.pointers);
        block.outChanges.clear();
        ASSERT_EQ(pair->processor->process(&block.data), kResultOk);
        for (const auto& queue : block.outChanges.fQueues)
            if (!queue->fPoints.empty()) {
                controller().setParamNormalized(queue->fId, queue->fPoints.back().second);
                received[queue->fId] = queue->fPoints.back().second;
            }
        if (b % 16 == 15)
            frame.runLoop.tickTimers();
    }
    frame.runLoop.run(200);

    DISTRHO::UISetup setup;
    setup.scaleFactor = 1.0;
    DISTRHO::UIInstance offscreen(setup);
    offscreenRender(offscreen, sent());
    for (uint32_t index = DISTRHO::kInPeak; index < DISTRHO::kParameterCount; ++index) {
        const ParamID id = vst3Id(index);
        ASSERT_EQ(received.count(id), 1u) << "meter " << index << " never left the processor";
        // Every meter rests at the bottom of its range: each one moved.
        EXPECT_GT(received[id], 0.0) << "meter " << index;
        offscreen.parameterChanged(index, float(controller().normalizedParamToPlain(id, received[id])));
    }
    EXPECT_EQ(mismatchesWithEditorWindow(offscreen.render()), 0);
}

// A project loaded while the editor is open: the controller reads the processor's state and the
// editor gets the program and the restored values within the same call, before any tick.
TEST_F(Vst3Editor, AStateReadReachesTheOpenEditorAtOnce)
{
    ASSERT_EQ(openView(), kResultTrue);
    const size_t logStart = sent().size();
    MemoryStream stream(stateStream({"__dpf_program__", "3", "__dpf_parameters_begin__", "threshold", "-20",
                                     "mix", "50", "__dpf_parameters_end__"}));
    ASSERT_EQ(controller().setComponentState(&stream), kResultOk);
    std::map<int64_t, double> values;
    for (const SentMessage& m : toEditor(sent(), logStart))
        if (m.id == "parameter-set")
            values[m.rindex] = m.value;
    EXPECT_EQ(values[2], 3.0);
    EXPECT_EQ(values[vst3Id(DISTRHO::kThreshold)], -20.0);
    EXPECT_EQ(values[vst3Id(DISTRHO::kMix)], 50.0);
    EXPECT_EQ(values.count(vst3Id(DISTRHO::kInPeak)), 0u);  // only what the state set
}

struct ConstraintCase {
    int32_t width, height;
    float scale;
    int32_t expectedWidth, expectedHeight;
};

TEST_F(Vst3Editor, SizesFollowTheHostAndTheContentScale)
{
    // Asked before attaching: the base size, times the host's content scale.
    ASSERT_NE(makeView(), nullptr);
    IPlugViewContentScaleSupport* scale = scaleFace();
    ASSERT_NE(scale, nullptr);
    ViewRect rect{};
    EXPECT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right, 1350);
    EXPECT_EQ(rect.bottom, 975);
    scale->release();
    closeView();

    // A size the host set before attaching is the window's size.
    ASSERT_NE(makeView(), nullptr);
    ViewRect hostSize{0, 0, 1080, 780};
    ASSERT_EQ(view->onSize(&hostSize), kResultOk);
    ASSERT_EQ(openView(), kResultTrue);
    frame.runLoop.run(50);
    WindowState state = windowState(display(), editorWindow());
    EXPECT_EQ(state.width, 1080);
    EXPECT_EQ(state.height, 780);
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right - rect.left, 1080);

    const ConstraintCase cases[] = {
        {1000, 1000, 1.0f, 1000, 722},  // taller than 18:13: height from width
        {2000, 650, 1.0f, 900, 650},    // wider: width from height
        {100, 50, 1.0f, 720, 520},      // below the minimum
        {100, 50, 1.5f, 1080, 780},     // the minimum grows with the scale
    };
    scale = scaleFace();
    ASSERT_NE(scale, nullptr);
    for (const ConstraintCase& c : cases) {
        scale->setContentScaleFactor(c.scale);
        ViewRect proposal{10, 20, 10 + c.width, 20 + c.height};
        ASSERT_EQ(view->checkSizeConstraint(&proposal), kResultOk);
        EXPECT_EQ(proposal.right - proposal.left, c.expectedWidth) << c.width << "x" << c.height << " @" << c.scale;
        EXPECT_EQ(proposal.bottom - proposal.top, c.expectedHeight) << c.width << "x" << c.height << " @" << c.scale;
        EXPECT_EQ(proposal.left, 10);
    }

    // A new content scale while attached: the editor asks the frame for the scaled size, and
    // the frame (like Ardour's) applies it at once.
    scale->setContentScaleFactor(1.0f);
    ViewRect base{0, 0, 900, 650};
    ASSERT_EQ(view->onSize(&base), kResultOk);
    frame.fResizes.clear();
    ASSERT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
    ASSERT_FALSE(frame.fResizes.empty());
    EXPECT_EQ(frame.fResizes.back().right, 1350);
    EXPECT_EQ(frame.fResizes.back().bottom, 975);
    frame.runLoop.run(50);
    state = windowState(display(), editorWindow());
    EXPECT_EQ(state.width, 1350);
    EXPECT_EQ(state.height, 975);
    scale->release();
}

// A host that answers a resize request later, or never, and removes the view meanwhile: attached
// again, the view answers the size of the window it has now, not the request left unanswered.
TEST_F(Vst3Editor, AttachedAgainTheViewAnswersItsWindowsSizeNotAnOldRequest)
{
    struct Case {
        const char* what;
        std::function<void(Vst3Editor&)> whileRemoved;
    } cases[] = {
        {"the host sizes its window before attaching again", [](Vst3Editor& t) {
             ViewRect hostSize{0, 0, 1080, 780};
             EXPECT_EQ(t.view->onSize(&hostSize), kResultOk);
         }},
        {"the content scale goes back while removed", [](Vst3Editor& t) {
             IPlugViewContentScaleSupport* scale = t.scaleFace();
             EXPECT_EQ(scale->setContentScaleFactor(1.0f), kResultOk);
             scale->release();
         }},
    };
    frame.fDefersAnswers = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(makeView(), nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(window->parent(), "X11EmbedWindowID"), kResultTrue);
        // The editor asks for the larger size; the frame has not answered yet.
        IPlugViewContentScaleSupport* scale = scaleFace();
        ASSERT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
        scale->release();
        ASSERT_FALSE(frame.fResizes.empty());
        EXPECT_EQ(frame.fResizes.back().right, 1350);
        ViewRect rect{};
        ASSERT_EQ(view->getSize(&rect), kResultOk);
        EXPECT_EQ(rect.right - rect.left, 1350) << "until the frame answers, the request";

        ASSERT_EQ(view->removed(), kResultOk);
        c.whileRemoved(*this);
        ASSERT_EQ(view->attached(window->parent(), "X11EmbedWindowID"), kResultTrue);
        frame.runLoop.run(50);
        const WindowState state = windowState(display(), editorWindow());
        ASSERT_TRUE(state.exists);
        ASSERT_EQ(view->getSize(&rect), kResultOk);
        EXPECT_EQ(rect.right - rect.left, state.width);
        EXPECT_EQ(rect.bottom - rect.top, state.height);
        EXPECT_NE(state.width, 1350);
        closeView();
    }
}

// Hosts that call out of order or hand over what the view cannot use: a clear answer and a
// diagnostics line, never a crash.
struct MisbehaviourCase {
    const char* what;
    std::function<tresult(Vst3Editor&, IPlugView&)> act;
    tresult expected;
    const char* diagnostic;  // a part of the line, or null when none is expected
};

TEST_F(Vst3Editor, HostsThatMisbehaveGetAnswers)
{
    using Act = std::function<tresult(Vst3Editor&, IPlugView&)>;
    auto attach = [](Vst3Editor& t, IPlugView& v) {
        v.setFrame(&t.frame);
        return v.attached(t.window->parent(), "X11EmbedWindowID");
    };
    // Content scales the editor cannot be drawn at, after a good one: each is refused, and the
    // size the view answers stays the good scale's. The first answer that is not a refusal, if any.
    auto refuseScales = [](Vst3Editor& t, IPlugView& v) {
        IPlugViewContentScaleSupport* scale = t.scaleFace();
        EXPECT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
        t.frame.runLoop.run(30);
        t.frame.fResizes.clear();
        tresult answer = kInvalidArgument;
        for (const float factor : {std::nanf(""), -1.0f, -INFINITY, INFINITY, 1e-45f, 0.1f, 144.0f}) {
            const tresult r = scale->setContentScaleFactor(factor);
            answer = answer == kInvalidArgument ? r : answer;
            ViewRect rect{};
            EXPECT_EQ(v.getSize(&rect), kResultOk);
            EXPECT_EQ(rect.right - rect.left, 1350) << factor;
            EXPECT_EQ(rect.bottom - rect.top, 975) << factor;
        }
        EXPECT_TRUE(t.frame.fResizes.empty());
        // 0 is no mistake: it hands the scale back to the platform.
        EXPECT_EQ(scale->setContentScaleFactor(0.0f), kResultOk);
        scale->release();
        return answer;
    };
    const MisbehaviourCase cases[] = {
        {"content scales below 0, not numbers or out of range, before attaching", Act(refuseScales),
         kInvalidArgument, "setContentScaleFactor(nan) refused"},
        {"content scales below 0, not numbers or out of range, while attached", Act([&](Vst3Editor& t, IPlugView& v) {
             EXPECT_EQ(attach(t, v), kResultTrue);
             return refuseScales(t, v);
         }), kInvalidArgument, "setContentScaleFactor(144) refused"},
        {"a second attach", Act([&](Vst3Editor& t, IPlugView& v) {
             attach(t, v);
             return v.attached(t.window->parent(), "X11EmbedWindowID");
         }), kInvalidArgument, "fUIVst3 == nullptr"},
        {"a window type of another platform", Act([](Vst3Editor& t, IPlugView& v) {
             return v.attached(t.window->parent(), "HWND");
         }), kNotImplemented, "HWND"},
        {"no parent window", Act([](Vst3Editor&, IPlugView& v) { return v.attached(nullptr, "X11EmbedWindowID"); }),
         kInvalidArgument, "parent != nullptr"},
        {"a parent window that does not exist", Act([](Vst3Editor&, IPlugView& v) {
             return v.attached(reinterpret_cast<void*>(uintptr_t(0x3fffff1)), "X11EmbedWindowID");
         }), kResultFalse, "could not be made"},
        {"removed before attaching", Act([](Vst3Editor&, IPlugView& v) { return v.removed(); }), kInvalidArgument,
         "fUIVst3 != nullptr"},
        {"a key before attaching", Act([](Vst3Editor&, IPlugView& v) { return v.onKeyDown('a', 0, 0); }),
         kNotInitialized, "fUIVst3 != nullptr"},
        {"focus before attaching", Act([](Vst3Editor&, IPlugView& v) { return v.onFocus(1); }), kNotInitialized,
         "fUIVst3 != nullptr"},
        {"a size constraint before attaching", Act([](Vst3Editor&, IPlugView& v) {
             ViewRect r{0, 0, 100, 100};
             return v.checkSizeConstraint(&r);
         }), kNotInitialized, "fUIVst3 != nullptr"},
        {"a key of 0x7f or above", Act([&](Vst3Editor& t, IPlugView& v) {
             attach(t, v);
             return v.onKeyDown(0x7f, 0, 0);
         }), kResultFalse, "keychar >= 0 && keychar < 0x7f"},
        {"null rectangles", Act([](Vst3Editor&, IPlugView& v) {
             const tresult a = v.getSize(nullptr), b = v.onSize(nullptr);
             return a == b ? a : kInternalError;
         }), kInvalidArgument, "!= nullptr"},
        {"an empty rectangle", Act([](Vst3Editor&, IPlugView& v) {
             ViewRect r{100, 100, 100, 50};
             return v.onSize(&r);
         }), kInvalidArgument, "right > "},
        {"attached without a frame, the frame coming later", Act([](Vst3Editor& t, IPlugView& v) {
             const tresult r = v.attached(t.window->parent(), "X11EmbedWindowID");
             EXPECT_TRUE(t.frame.runLoop.fTimers.empty());
             v.setFrame(&t.frame);
             EXPECT_EQ(t.frame.runLoop.fTimers.size(), 1u);
             return r;
         }), kResultTrue, "fFrame != nullptr"},
        {"a frame that answers success with a null run loop", Act([&](Vst3Editor& t, IPlugView& v) {
             t.frame.fOffersRunLoop = false;
             return attach(t, v);
         }), kResultTrue, "runloop != nullptr"},
        {"a run loop that refuses timers", Act([&](Vst3Editor& t, IPlugView& v) {
             t.frame.runLoop.fRefuseTimers = true;
             return attach(t, v);
         }), kResultTrue, "refused"},
        {"a host without a message factory", Act([&](Vst3Editor& t, IPlugView& v) {
             t.pair->host.fMessageFactory = false;
             return attach(t, v);
         }), kResultTrue, "message != nullptr"},
        {"a host without a component handler", Act([&](Vst3Editor& t, IPlugView& v) {
             t.controller().setComponentHandler(nullptr);
             const tresult r = attach(t, v);
             t.frame.runLoop.run(100);
             const DISTRHO::ButtonSpec& bypass = DISTRHO::kButtonTable[DISTRHO::kButtonBypass];
             EXPECT_TRUE(xdotoolWhileRunning(t.frame.runLoop, {"mousemove", pixel(bypass.left + 20),
                                                               pixel(bypass.top + 10), "click", "1"}));
             t.controller().setComponentHandler(&t.pair->handler);
             EXPECT_TRUE(t.pair->handler.fEdits.empty());
             return r;
         }), kResultTrue, "fComponentHandler != nullptr"},
        {"the parent window destroyed under the editor", Act([&](Vst3Editor& t, IPlugView& v) {
             const tresult r = attach(t, v);
             t.frame.runLoop.run(50);
             XDestroyWindow(t.display(), t.window->id());
             XSync(t.display(), False);
             t.window->forget();
             t.frame.runLoop.run(100);
             return r;
         }), kResultTrue, "went away"},
        {"the view released while attached", Act([&](Vst3Editor& t, IPlugView& v) {
             const tresult r = attach(t, v);
             t.frame.runLoop.run(30);
             v.release();
             t.view = nullptr;
             EXPECT_TRUE(t.frame.runLoop.fTimers.empty());
             EXPECT_TRUE(t.window->children().empty());
             return r;
         }), kResultTrue, "released while"},
    };
    for (const MisbehaviourCase& c : cases) {
        SCOPED_TRACE(c.what);
        frame.fOffersRunLoop = true;
        frame.runLoop.fRefuseTimers = false;
        pair->host.fMessageFactory = true;
        if (window->id() == 0)
            window = std::make_unique<HostWindow>(display(), 1500, 1100);
        ASSERT_NE(makeView(), nullptr);
        std::string lines;
        {
            StderrCapture capture;
            EXPECT_EQ(c.act(*this, *view), c.expected);
            lines = capture.text();
        }
        if (c.diagnostic != nullptr) {
            EXPECT_NE(lines.find(c.diagnostic), std::string::npos) << lines;
        }
        if (view != nullptr) {
            view->removed();
            view->setFrame(nullptr);
            view->release();
            view = nullptr;
        }
        EXPECT_TRUE(frame.runLoop.fTimers.empty());
    }
}

TEST_F(Vst3Editor, ReadyTwiceWithoutIdleIsRefused)
{
    ASSERT_EQ(openView(), kResultTrue);
    IConnectionPoint* point = queryAs<IConnectionPoint>(view, kIidConnectionPoint);
    ASSERT_NE(point, nullptr);
    // "init" left the editor ready; a second "ready" before its "idle" changes nothing.
    IMessage* ready = nullptr;
    ASSERT_EQ(pair->host.createInstance(kIidMessage.bytes, kIidMessage.bytes, reinterpret_cast<void**>(&ready)),
              kResultOk);
    ready->setMessageID("ready");
    ready->getAttributes()->setInt("__dpf_msg_target__", 2);
    StderrCapture capture;
    EXPECT_EQ(point->notify(ready), kInternalError);
    EXPECT_NE(capture.text().find("! fReadyForPluginData"), std::string::npos);
    ready->release();
    point->release();
}

// Ardour makes throw-away views and a user opens and closes editors all session long: 200 rounds
// leave no window, no handler with the host and no X connection behind (and, in the
// AddressSanitizer build, no leak).
TEST_F(Vst3Editor, OpeningAndClosingTwoHundredTimesLeavesNothingBehind)
{
    ASSERT_EQ(openView(), kResultTrue);
    frame.runLoop.run(20);
    closeView();
    const int descriptors = hollowave_test::openDescriptors();
    for (int round = 0; round < 200; ++round) {
        IPlugView* throwAway = controller().createView("editor");
        ASSERT_NE(throwAway, nullptr);
        throwAway->isPlatformTypeSupported("X11EmbedWindowID");
        throwAway->release();
        ASSERT_EQ(openView(), kResultTrue);
        frame.runLoop.tickTimers();
        if (round % 2 == 0) {
            closeView();
            continue;
        }
        // The reference host's order: the frame cleared first, then removed.
        view->setFrame(nullptr);
        EXPECT_TRUE(frame.runLoop.fTimers.empty());
        view->removed();
        view->release();
        view = nullptr;
    }
    EXPECT_TRUE(window->children().empty());
    EXPECT_TRUE(frame.runLoop.fTimers.empty());
    EXPECT_TRUE(frame.runLoop.fWatches.empty());
    EXPECT_EQ(hollowave_test::openDescriptors(), descriptors);
}

} // namespace
