// The module's editor as a Linux CLAP host opens it: through the binary interface, embedded in
// a real X11 window of the host on a private Xvfb server, driven by the host's timer and its
// watch on the editor's X connection. What the user sees, what their edits send, and what
// careless hosts get.
#include "ClapGuiFixture.hpp"

// GoogleTest before Xlib: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "EditorSize.hpp"
#include "MorvaneLayout.hpp"
#include "MorvaneParameters.hpp"
#include "StderrCapture.hpp"
#include "WindowPicture.hpp"
#include "XvfbServer.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace hollowave::testhost;
using namespace hollowave::testhost::gui;

using DISTRHO::kBypass;
using DISTRHO::kParameterCount;
using DISTRHO::kThreshold;

// Walks one editor through its whole life: questioned while open, compared with the offscreen
// picture once its window is viewable and the loop has settled, then closed. After closing, the
// host must hold no timer and no watch, and the parent window no child.
TEST_F(ClapGuiTest, OpensInsideTheHostWindowAndShowsTheOffscreenPicture)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_NE(plugin.gui(), nullptr);
    EXPECT_EQ(plugin.preferredEmbeddedApi(), "x11");
    ASSERT_TRUE(plugin.open(fParent));

    // The host's own order: hints, then the size, once the window exists.
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(plugin.gui()->get_resize_hints(plugin.plugin(), &hints));
    EXPECT_TRUE(hints.can_resize_horizontally && hints.can_resize_vertically && hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width, 720u);
    EXPECT_EQ(hints.aspect_ratio_height, 520u);
    uint32_t w = 0, h = 0;
    // 900 x 650 is the hinted 720 x 520 times 1.25 on both axes, so the opening size already has
    // exactly the ratio the host is asked to keep.
    ASSERT_TRUE(plugin.gui()->get_size(plugin.plugin(), &w, &h));
    EXPECT_EQ(w, 900u);
    EXPECT_EQ(h, 650u);
    EXPECT_GE(host.hintChanges, 1u);
    // This has to be an ASSERT: the next check reads through begin(), which must not be
    // dereferenced when the map is empty.
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers.begin()->second, 16u);
    EXPECT_EQ(host.fds.size(), 1u) << "the editor's X connection is watched by the host";

    const Window editor = editorWindow();
    ASSERT_NE(editor, 0u);
    XWindowAttributes attributes{};
    // Mapping a window is asynchronous, and it counts as viewable only once its ancestors are
    // mapped too, so the state is polled while the host's loop runs. The attributes left by the
    // last poll are the ones whose size is checked below.
    ASSERT_TRUE(runUntil(host, plugin.plugin(), [&] {
        XGetWindowAttributes(display(), editor, &attributes);
        return attributes.map_state == IsViewable;
    }));
    EXPECT_EQ(attributes.width, 900);
    EXPECT_EQ(attributes.height, 650);
    settle(host, plugin.plugin());
    EXPECT_EQ(mismatchesAgainstOffscreen(editor, plugin), 0);

    plugin.close();
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
    EXPECT_EQ(childCount(), 0u);
}

// Mouse edits are held back until a block picks them up. The test drags first, shows that the
// parameter still has its old value, then processes one block and expects both the gesture events
// and the new value from it.
TEST_F(ClapGuiTest, DragsAndClicksReachTheNextBlockAsGestures)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_TRUE(plugin.plugin()->activate(plugin.plugin(), 48000.0, 32, 256));
    ASSERT_TRUE(plugin.open(fParent));
    const Window editor = editorWindow();
    ASSERT_NE(editor, 0u);
    settle(host, plugin.plugin());

    StereoBuffers buffers(256);
    OutputEvents out;
    InputEvents in;
    // Runs one block and returns its gestures alone, because the output list is cleared first. The
    // input list stays empty throughout the test, so a changed parameter can only come from the
    // editor.
    auto block = [&] {
        out.clear();
        clap_process_t p = buffers.process(in.list(), out.list());
        EXPECT_EQ(plugin.plugin()->process(plugin.plugin(), &p), 1);
        return gesturesOf(out);
    };
    block();

    // Drag the threshold knob up by 60 pixels (72 design units at 900 x 650).
    const std::string id = std::to_string(editor);
    const DISTRHO::KnobSpec& knob = *DISTRHO::findKnob(kThreshold);
    // The move is split in two, 36 and then 72 design units with the button held, so the knob sees
    // motion on the way and not just a jump at the end. Y grows downwards, hence the subtraction
    // for an upward drag.
    xdotool("mousemove --window " + id + " " + windowPoint(knob.x, knob.y) + " mousedown 1");
    xdotool("mousemove --window " + id + " " + windowPoint(knob.x, knob.y - 36.0f));
    xdotool("mousemove --window " + id + " " + windowPoint(knob.x, knob.y - 72.0f) + " mouseup 1");
    // The mouse input has been sent by now, but the editor handles it only when the host's loop
    // runs. The flush count and the value read here are therefore still those from before the
    // drag.
    const uint32_t flushesBefore = host.flushRequests;
    double before = 0.0;
    plugin.params()->get_value(plugin.plugin(), kThreshold, &before);
    // A drag has at least a gesture begin, one value and a gesture end, so the wait is for three
    // more flush requests. Further values may follow, which is why a short pause and one more pass
    // of the loop come after it.
    runUntil(host, plugin.plugin(), [&] { return host.flushRequests >= flushesBefore + 3; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    host.runMainLoopOnce(plugin.plugin());

    double stillBefore = 0.0;
    plugin.params()->get_value(plugin.plugin(), kThreshold, &stillBefore);
    EXPECT_EQ(stillBefore, before) << "edits wait for the next block";
    const std::vector<Gesture> drag = block();
    // Three is the least a drag can send. It also guards front(), back() and the index size() - 2
    // used below.
    ASSERT_GE(drag.size(), 3u);
    // In CLAP, event type 7 begins a gesture, 5 carries a parameter value and 8 ends the gesture.
    // A host needs the value events enclosed by the pair to record the drag as one edit.
    EXPECT_EQ(drag.front().type, 7);
    EXPECT_EQ(drag.front().id, kThreshold);
    EXPECT_EQ(drag.back().type, 8);
    EXPECT_EQ(drag.back().id, kThreshold);
    for (size_t i = 1; i + 1 < drag.size(); ++i) {
        EXPECT_EQ(drag[i].type, 5);
        EXPECT_EQ(drag[i].id, kThreshold);
    }
    // 60 pixels are 72 design units: 40 % of the knob's travel over -60..0 dB is 24 dB.
    double after = 0.0;
    plugin.params()->get_value(plugin.plugin(), kThreshold, &after);
    // The full travel is 180 design units, so 72 of them give 0.4 x 60 = 24 dB. From the default
    // of -28 dB the knob lands on -4 dB, inside the range, so no clamping hides an error in the
    // step.
    EXPECT_NEAR(after, before + 24.0, 0.01);
    // The last event is the gesture end, so the one before it holds the final value. The parameter
    // must equal it exactly, or the host's automation and the plug-in would disagree.
    EXPECT_EQ(after, drag[drag.size() - 2].value);
    EXPECT_TRUE(block().empty()) << "each edit is sent once";

    // A click on the bypass button is one complete gesture.
    const DISTRHO::ButtonSpec& bypass = DISTRHO::kButtonTable[DISTRHO::kButtonBypass];
    // Left and top plus half the width and height give the middle of the button, in the design
    // units that windowPoint takes.
    xdotool("mousemove --window " + id + " " +
            windowPoint(bypass.left + bypass.width / 2, bypass.top + DISTRHO::kButtonHeight / 2) + " click 1");
    runUntil(host, plugin.plugin(), [&] { return host.flushRequests >= flushesBefore + 6; });
    const std::vector<Gesture> click = block();
    ASSERT_EQ(click.size(), 3u);
    EXPECT_EQ(click[0].type, 7);
    EXPECT_EQ(click[1].type, 5);
    // Bypass starts at 0, so a single click has to switch it to 1.
    EXPECT_EQ(click[1].value, 1.0);
    EXPECT_EQ(click[2].type, 8);
    for (const Gesture& g : click)
        EXPECT_EQ(g.id, kBypass);

    plugin.close();
    plugin.plugin()->deactivate(plugin.plugin());
}

// The plug-in is not activated in this test and no block is processed, so flush is the one way
// left for the click to reach the host and the parameter.
TEST_F(ClapGuiTest, EditsReachAHostThatIsNotProcessingThroughItsFlush)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_TRUE(plugin.open(fParent));
    const Window editor = editorWindow();
    settle(host, plugin.plugin());
    // This point is given in window pixels and holds for the 900 x 650 opening size. It lies on
    // the bypass button, as the parameter read at the end confirms.
    xdotool("mousemove --window " + std::to_string(editor) + " 750 122 click 1");
    ASSERT_TRUE(runUntil(host, plugin.plugin(), [&] { return host.flushRequests >= 3; }));

    // The host answers its flush request without audio, as the standard has it when inactive.
    OutputEvents out;
    InputEvents in;
    // The input list is empty, so the bypass value that follows comes from the editor's click,
    // applied by this call, and not from an event of the host.
    plugin.params()->flush(plugin.plugin(), in.list(), out.list());
    const std::vector<Gesture> flushed = gesturesOf(out);
    ASSERT_EQ(flushed.size(), 3u);
    EXPECT_EQ(flushed[0].type, 7);
    EXPECT_EQ(flushed[1].type, 5);
    EXPECT_EQ(flushed[2].type, 8);
    double bypass = 0.0;
    plugin.params()->get_value(plugin.plugin(), kBypass, &bypass);
    EXPECT_EQ(bypass, 1.0);
    plugin.close();
}

TEST_F(ClapGuiTest, MetersReachTheEditorOnlyOnTicksWithTheLatestValue)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_TRUE(plugin.plugin()->activate(plugin.plugin(), 48000.0, 16, 16));
    ASSERT_TRUE(plugin.open(fParent));
    const Window editor = editorWindow();
    settle(host, plugin.plugin());
    // The picture must match before any audio runs. Otherwise a mismatch found later could be left
    // over from opening the editor and would say nothing about the meters.
    ASSERT_EQ(mismatchesAgainstOffscreen(editor, plugin), 0);

    // 64 blocks of 16 frames between two ticks, the input louder in every one: every block
    // changes the input meter.
    StereoBuffers buffers(16);
    OutputEvents out;
    InputEvents in;
    uint32_t meterEvents = 0;
    // The host's loop is not run inside this loop, so no timer tick can reach the editor between
    // the blocks.
    for (int b = 0; b < 64; ++b) {
        // The level climbs from 0.01 to 0.64 in equal steps. No two blocks share a peak, so the
        // input meter has something new to report each time.
        const float level = 0.01f * float(b + 1);
        for (uint32_t c = 0; c < 2; ++c)
            std::fill(buffers.main(c).begin(), buffers.main(c).end(), level);
        out.clear();
        clap_process_t p = buffers.process(in.list(), out.list());
        plugin.plugin()->process(plugin.plugin(), &p);
        // Id 19 is the input meter. The type is tested first because paramValueAt reads the event
        // as a parameter value; each match adds 1, so one report per block makes 64.
        for (uint32_t i = 0; i < out.count(); ++i)
            meterEvents += out.at(i).type == 5 && out.paramValueAt(i).param_id == 19;
    }
    EXPECT_EQ(meterEvents, 64u) << "the host hears every change";
    // Nothing reached the screen without a tick: it still shows the values from before.
    XSync(display(), False);
    // The offscreen picture follows the plug-in's present values while the window still shows the
    // old ones, so here a difference is the right result.
    EXPECT_GT(mismatchesAgainstOffscreen(editor, plugin), 0);
    // One pass of the host's loop: one tick, which shows the last block's meters and nothing
    // in between.
    host.runMainLoopOnce(plugin.plugin());
    XSync(display(), False);
    EXPECT_EQ(mismatchesAgainstOffscreen(editor, plugin), 0);

    plugin.close();
    plugin.plugin()->deactivate(plugin.plugin());
}

// A hidden editor costs the host nothing: no timer and no watch on its X connection until it is
// shown again, and then the editor catches up with what the host changed meanwhile.
TEST_F(ClapGuiTest, AHiddenEditorHoldsNoTimerNorWatchAndCatchesUpWhenShown)
{
    // The plug-in stays inactive here, so the host changes the parameter through flush. The test
    // then shows the editor again and waits until its picture agrees with the parameter.
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    const clap_plugin_t* p = plugin.plugin();
    ASSERT_TRUE(plugin.open(fParent));
    const Window editor = editorWindow();
    ASSERT_NE(editor, 0u);
    settle(host, p);
    // One timer and one watch must exist before hide(), or finding none afterwards would prove
    // nothing.
    ASSERT_EQ(host.timers.size(), 1u);
    ASSERT_EQ(host.fds.size(), 1u);

    ASSERT_TRUE(plugin.gui()->hide(p));
    EXPECT_TRUE(host.timers.empty()) << "a hidden editor is not ticked";
    EXPECT_TRUE(host.fds.empty()) << "a hidden editor's connection is not watched";
    XWindowAttributes attributes{};
    XSync(display(), False);
    XGetWindowAttributes(display(), editor, &attributes);
    EXPECT_NE(attributes.map_state, IsViewable);

    // The host moves the threshold while the editor is hidden.
    InputEvents in;
    OutputEvents out;
    // The event changes the parameter while the editor has no tick on which to notice it.
    in.addParamValue(0, kThreshold, -12.0);
    plugin.params()->flush(p, in.list(), out.list());
    // With no timer and no watch registered, these passes of the loop have nothing to deliver to
    // the editor. The change has to wait until show().
    settle(host, p);

    ASSERT_TRUE(plugin.gui()->show(p));
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers.begin()->second, 16u);
    EXPECT_EQ(host.fds.size(), 1u);
    // The redraw comes with a tick after show() and not inside the call itself, so the comparison
    // is repeated while the loop runs.
    EXPECT_TRUE(runUntil(host, p, [&] {
        XSync(display(), False);
        return mismatchesAgainstOffscreen(editor, plugin) == 0;
    })) << "shown again, the editor ticks and shows the host's threshold";
    plugin.close();
}

// A host asks for the size after create() and makes its own frame from the answer, before
// set_parent() creates the editor's window. Both answers must agree or the editor would not fit
// that frame.
TEST_F(ClapGuiTest, WithoutAHostScaleTheSizeAskedFirstIsTheSizeTheEditorOpensAt)
{
    // The variable must be set before the gui is created. It is unset at the end because the
    // environment belongs to the whole process, and later tests expect to open at scale 1.
    setenv("DPF_SCALE_FACTOR", "2", 1);
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    const clap_plugin_t* p = plugin.plugin();
    ASSERT_TRUE(plugin.gui()->create(p, "x11", false));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plugin.gui()->get_size(p, &w, &h));
    // 900 x 650 times 2 is 1800 x 1300. No set_scale() call is made, so the factor comes from the
    // environment.
    EXPECT_EQ(w, 1800u);
    EXPECT_EQ(h, 1300u);
    clap_window_t window{};
    window.api = "x11";
    window.x11 = fParent;
    ASSERT_TRUE(plugin.gui()->set_parent(p, &window));
    uint32_t openW = 0, openH = 0;
    ASSERT_TRUE(plugin.gui()->get_size(p, &openW, &openH));
    EXPECT_EQ(openW, w);
    EXPECT_EQ(openH, h);
    plugin.gui()->destroy(p);
    unsetenv("DPF_SCALE_FACTOR");
}

// Takes the size calls in the order a host makes them: before the window exists, after a scale,
// during a resize drag, and after the scale changes under an open window.
TEST_F(ClapGuiTest, SizesAndScaleFollowTheHost)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    const clap_plugin_t* p = plugin.plugin();
    const clap_plugin_gui_t* gui = plugin.gui();
    ASSERT_TRUE(gui->create(p, "x11", false));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 900u);
    EXPECT_EQ(h, 650u);
    EXPECT_FALSE(gui->get_resize_hints(p, nullptr));
    w = 1000, h = 1000;
    EXPECT_FALSE(gui->adjust_size(p, &w, &h)) << "no editor yet";
    EXPECT_TRUE(gui->can_resize(p));

    ASSERT_TRUE(gui->set_scale(p, 1.5));
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    // 900 x 1.5 = 1350 and 650 x 1.5 = 975. The scale counts before the window exists, and the
    // window must then open at this same size.
    EXPECT_EQ(w, 1350u);
    EXPECT_EQ(h, 975u);
    clap_window_t window{};
    window.api = "x11";
    window.x11 = fParent;
    ASSERT_TRUE(gui->set_parent(p, &window));
    ASSERT_TRUE(gui->show(p));
    const Window editor = editorWindow();
    settle(host, p);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), editor, &attributes);
    EXPECT_EQ(attributes.width, 1350);
    EXPECT_EQ(attributes.height, 975);
    EXPECT_EQ(mismatchesAgainstOffscreen(editor, plugin, 1.5), 0);

    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui->get_resize_hints(p, &hints));
    // The hints are scaled as well: 720 x 1.5 = 1080 and 520 x 1.5 = 780. The same pair is the
    // smallest size that adjust_size() gives below.
    EXPECT_EQ(hints.aspect_ratio_width, 1080u);
    EXPECT_EQ(hints.aspect_ratio_height, 780u);

    // A host's drag: adjust, then set the adjusted size.
    struct Case {
        // The ratio is 18:13 and the tighter side decides. For 2000 x 2000 the width does: 2000 x
        // 13 / 18 = 1444.4, so 1444. For 3000 x 1000 the height does: 1000 x 18 / 13 = 1384.6, so
        // 1385. The other two requests fall below the smallest size and are raised to 1080 x 780.
        uint32_t w, h, expectW, expectH;
    } cases[] = {{1000, 1000, 1080, 780}, {2000, 2000, 2000, 1444}, {0, 0, 1080, 780}, {3000, 1000, 1385, 1000}};
    for (const Case& c : cases) {
        w = c.w, h = c.h;
        ASSERT_TRUE(gui->adjust_size(p, &w, &h));
        EXPECT_EQ(w, c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expectH) << c.w << "x" << c.h;
    }
    w = 1500, h = 1000;
    // 1500 x 1000 is too wide for the ratio and becomes 1385 x 1000. Since set_size() then gets a
    // size that already fits, the window and get_size() must return exactly these numbers.
    ASSERT_TRUE(gui->adjust_size(p, &w, &h));
    ASSERT_TRUE(gui->set_size(p, w, h));
    settle(host, p);
    XGetWindowAttributes(display(), editor, &attributes);
    EXPECT_EQ(attributes.width, int(w));
    EXPECT_EQ(attributes.height, int(h));
    uint32_t gotW = 0, gotH = 0;
    ASSERT_TRUE(gui->get_size(p, &gotW, &gotH));
    EXPECT_EQ(gotW, w);
    EXPECT_EQ(gotH, h);

    // Back to scale 1 with the editor open: the window shrinks with it and the host is asked to
    // follow.
    // 1385 x 1000 becomes 923 x 666, whose ratio is refitted to 922 x 666.
    host.resizeRequests.clear();
    ASSERT_TRUE(gui->set_scale(p, 1.0));
    // One change of scale asks for one resize. The refit keeps the height: 666 x 18 / 13 = 922.2,
    // which gives 922.
    ASSERT_EQ(host.resizeRequests.size(), 1u);
    EXPECT_EQ(host.resizeRequests[0].first, 922u);
    EXPECT_EQ(host.resizeRequests[0].second, 666u);
    ASSERT_TRUE(gui->get_resize_hints(p, &hints));
    // The hints follow the scale and not the window: they are back at 720 although the window is
    // now 922 wide.
    EXPECT_EQ(hints.aspect_ratio_width, 720u);
    gui->destroy(p);
}

// A scale the editor cannot be drawn at, before and while the editor is open: false, one line
// naming the call, and the held scale, the size answered and the window all stay as they were.
TEST_F(ClapGuiTest, RefusedScalesChangeNothing)
{
    // Besides zero, negative and non-finite values, the list has positive ones. 4.9e-324 is the
    // smallest double above zero and passes a mere test for a positive number. At 144 the window
    // would be 129600 pixels wide, more than X11's 16-bit sizes can hold.
    const double refused[] = {0.0, -1.0, std::nan(""), INFINITY, -INFINITY, 4.9e-324, 0.1, 144.0};
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    const clap_plugin_t* p = plugin.plugin();
    const clap_plugin_gui_t* gui = plugin.gui();
    ASSERT_TRUE(gui->create(p, "x11", false));
    // A scale other than 1 is set first, so that a refusal which fell back to the default would
    // show as 900 x 650 instead of 1350 x 975.
    ASSERT_TRUE(gui->set_scale(p, 1.5));
    const auto expectRefusedKeepingTheSize = [&](const char* when) {
        for (const double scale : refused) {
            SCOPED_TRACE(std::string(when) + " " + std::to_string(scale));
            // The capture is made anew for each scale, so the count of one line belongs to this
            // call alone.
            hollowave::testsupport::StderrCapture capture;
            EXPECT_FALSE(gui->set_scale(p, scale));
            EXPECT_EQ(capture.lines(), 1);
            EXPECT_NE(capture.text().find("clap.gui: set_scale("), std::string::npos) << capture.text();
            uint32_t w = 0, h = 0;
            ASSERT_TRUE(gui->get_size(p, &w, &h));
            EXPECT_EQ(w, 1350u);
            EXPECT_EQ(h, 975u);
        }
    };
    expectRefusedKeepingTheSize("before the editor opens");

    clap_window_t window{};
    window.api = "x11";
    window.x11 = fParent;
    ASSERT_TRUE(gui->set_parent(p, &window));
    ASSERT_TRUE(gui->show(p));
    settle(host, p);
    // Opening may itself announce sizes and hints. Both records are emptied here so that whatever
    // turns up later is due to the refused scales.
    host.resizeRequests.clear();
    host.hintChanges = 0;
    expectRefusedKeepingTheSize("while it is open");
    // Gives a delayed resize or redraw the chance to happen before the checks for nothing having
    // changed.
    settle(host, p);
    EXPECT_TRUE(host.resizeRequests.empty());
    EXPECT_EQ(host.hintChanges, 0u);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display(), editorWindow(), &attributes);
    EXPECT_EQ(attributes.width, 1350);
    EXPECT_EQ(attributes.height, 975);
    gui->destroy(p);
}

TEST_F(ClapGuiTest, CarelessHostsGetAFailureAndADiagnosticsLineNeverACrash)
{
    // One kind of misuse: what the host offers, and a function that makes the calls and returns
    // the answer of the wrong one, which must be false. In offer the first flag stands for the gui
    // extension and the second for timer support, as the two cases lacking them show.
    struct Case {
        const char* name;
        RecordingHost::Offer offer;
        std::function<bool(const clap_plugin_t*, const clap_plugin_gui_t*, unsigned long parent)> misuse;
    } cases[] = {
        {"set_parent before create", kEditorHost, [](auto p, auto gui, unsigned long parent) {
             clap_window_t w{"x11", {}};
             w.x11 = parent;
             return gui->set_parent(p, &w);
         }},
        {"get_size before create", kEditorHost, [](auto p, auto gui, unsigned long) {
             uint32_t w = 0, h = 0;
             return gui->get_size(p, &w, &h);
         }},
        {"show before create", kEditorHost, [](auto p, auto gui, unsigned long) { return gui->show(p); }},
        {"destroy twice", kEditorHost, [](auto p, auto gui, unsigned long) {
             gui->create(p, "x11", false);
             gui->destroy(p);
             gui->destroy(p);
             // destroy() returns nothing, so the case answers false itself and is decided by the
             // diagnostics line and the count of child windows.
             return false;
         }},
        {"unsupported API", kEditorHost, [](auto p, auto gui, unsigned long) {
             // If either call said yes the case would fail. create() is tried only after the query
             // has answered no, so a refusal is needed from both.
             return gui->is_api_supported(p, "cocoa", false) || gui->create(p, "cocoa", false);
         }},
        {"floating x11", kEditorHost, [](auto p, auto gui, unsigned long) {
             return gui->is_api_supported(p, "x11", true) || gui->create(p, "x11", true);
         }},
        {"null API", kEditorHost, [](auto p, auto gui, unsigned long) { return gui->create(p, nullptr, false); }},
        {"host without timer support", {true, false, true, true},
         [](auto p, auto gui, unsigned long) { return gui->create(p, "x11", false); }},
        {"host without its gui extension", {false, true, true, true},
         [](auto p, auto gui, unsigned long) { return gui->create(p, "x11", false); }},
        {"parent that does not exist", kEditorHost, [](auto p, auto gui, unsigned long) {
             gui->create(p, "x11", false);
             clap_window_t w{"x11", {}};
             // By default Xlib ends the process on an error such as BadWindow, so the plug-in has
             // to meet a parent that is missing without leaving it to that default.
             w.x11 = 0x3fffffe;
             return gui->set_parent(p, &w);
         }},
        {"parent of another API", kEditorHost, [](auto p, auto gui, unsigned long parent) {
             gui->create(p, "x11", false);
             clap_window_t w{"win32", {}};
             // The id is a real X11 window, but the API name says otherwise. The name has to
             // decide, because the id is a union member that means something only under its own
             // API.
             w.x11 = parent;
             return gui->set_parent(p, &w);
         }},
        {"show before set_parent", kEditorHost, [](auto p, auto gui, unsigned long) {
             gui->create(p, "x11", false);
             return gui->show(p);
         }},
        {"transient window", kEditorHost, [](auto p, auto gui, unsigned long parent) {
             gui->create(p, "x11", false);
             clap_window_t w{"x11", {}};
             w.x11 = parent;
             return gui->set_transient(p, &w);
         }},
    };
    for (const Case& c : cases) {
        // Each case gets its own host and plug-in, so a gui left half set up by one misuse cannot
        // influence the next.
        RecordingHost host(c.offer);
        PluginHandle plugin(*sModule->entry(), host);
        ASSERT_NE(plugin.gui(), nullptr) << c.name;
        // Started after the plug-in exists, so that lines written while creating it cannot pass
        // for the diagnostics of the misuse.
        hollowave::testsupport::StderrCapture capture;
        EXPECT_FALSE(c.misuse(plugin.plugin(), plugin.gui(), fParent)) << c.name;
        const std::string text = capture.text();
        EXPECT_NE(text.find("[dpf] "), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(childCount(), 0u) << c.name;
    }
}

// Also when the host destroys the gui from inside closed().
TEST_F(ClapGuiTest, AParentThatDisappearsEndsTheEditorQuietly)
{
    for (const bool destroyInClosed : {false, true}) {
        SCOPED_TRACE(destroyInClosed ? "destroyed inside closed()" : "destroyed afterwards");
        RecordingHost host(kEditorHost);
        PluginHandle plugin(*sModule->entry(), host);
        // The host calls back into the plug-in while the plug-in is still inside its own closed()
        // call, so the gui may be gone when that call returns and must not be touched afterwards.
        if (destroyInClosed)
            host.whenClosed = [&] { plugin.gui()->destroy(plugin.plugin()); };
        Display* d = display();
        // A window between the fixture's parent and the editor. Destroying it takes the editor's
        // window with it, since X11 destroys subwindows too, while fParent stays usable for the
        // second round.
        const Window doomed = XCreateSimpleWindow(d, fParent, 0, 0, 1000, 800, 0, 0, 0);
        XMapWindow(d, doomed);
        XSync(d, False);
        ASSERT_TRUE(plugin.open(doomed));
        settle(host, plugin.plugin());
        XDestroyWindow(d, doomed);
        XSync(d, False);
        hollowave::testsupport::StderrCapture capture;
        // The plug-in learns of the loss through its X connection, which is served by the host's
        // loop. The host must be told once, not once for every event that follows.
        ASSERT_TRUE(runUntil(host, plugin.plugin(), [&] { return host.closedDestroyed == 1; }));
        EXPECT_NE(capture.text().find("went away"), std::string::npos);
        EXPECT_TRUE(host.timers.empty());
        EXPECT_TRUE(host.fds.empty());
        EXPECT_FALSE(plugin.gui()->show(plugin.plugin()));
        // When the host did not destroy the gui in the callback, the gui object outlives its
        // window: it still answers its size, and destroying it remains the host's task.
        if (!destroyInClosed) {
            uint32_t w = 0, h = 0;
            EXPECT_TRUE(plugin.gui()->get_size(plugin.plugin(), &w, &h));
            plugin.gui()->destroy(plugin.plugin());
        }
    }
}

// Shared-memory segments this process created that still exist (the window's images).
int ownSharedMemorySegments()
{
    FILE* table = std::fopen("/proc/sysvipc/shm", "r");
    // Without this table the count is 0 both before and after the cycles, so the comparison still
    // holds.
    if (table == nullptr)
        return 0;
    char line[512];
    int count = 0;
    std::fgets(line, sizeof(line), table);  // the heading
    while (std::fgets(line, sizeof(line), table) != nullptr) {
        long key = 0, shmid = 0, perms = 0, size = 0, cpid = 0;
        // The fifth column is the process that created the segment, which keeps those of other
        // programs out of the count. A row that does not give all five numbers is skipped.
        if (std::sscanf(line, "%ld %ld %lo %ld %ld", &key, &shmid, &perms, &size, &cpid) == 5 && cpid == getpid())
            ++count;
    }
    std::fclose(table);
    return count;
}

TEST_F(ClapGuiTest, TwoHundredOpenCloseCyclesLeaveNothingBehind)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    // One cycle first: whatever is made once per process (font caches, the loader's own
    // descriptors) is not a leak.
    ASSERT_TRUE(plugin.open(fParent));
    host.runMainLoopOnce(plugin.plugin());
    plugin.close();
    // The baselines are taken after the warm-up cycle, with the editor closed, so they can be
    // compared exactly with the counts after the loop.
    const int descriptors = hollowave_test::openDescriptors();
    const int segments = ownSharedMemorySegments();
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(plugin.open(fParent)) << i;
        // One pass of the loop lets the open editor be served before it closes, so the cycles
        // cover more than creating and destroying it.
        host.runMainLoopOnce(plugin.plugin());
        plugin.close();
    }
    EXPECT_EQ(hollowave_test::openDescriptors(), descriptors) << "every X connection is closed";
    EXPECT_EQ(ownSharedMemorySegments(), segments) << "every shared image is gone";
    EXPECT_EQ(childCount(), 0u) << "every window is gone";
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
    // 200 cycles and the one before them: each opening registers its timer exactly once.
    EXPECT_EQ(host.timerRegistrations, 201u);
}

} // namespace
