// Orders real Linux CLAP hosts call the gui in, beyond the careless ones: an editor destroyed
// before its first tick, shown and hidden many times, scaled after it has a parent, sized in the
// middle of a drag, and left in a host window that is moved into another window (docking) and
// back. After each, the editor shows the plug-in's values in a window of the size it answers,
// and closing it leaves no window, timer or watch behind.
#include "ClapGuiFixture.hpp"

#include "MorvaneParameters.hpp"

#include <X11/Xlib.h>

#include <functional>

namespace {

using namespace hollowave::testhost;
using namespace hollowave::testhost::gui;

using DISTRHO::kThreshold;

// Where a case leaves the editor: open inside `parent` at `scale`, or closed.
struct Outcome {
    // The window that directly holds the editor, which may be a panel rather than the fixture's
    // window. 0 skips the size and picture checks, even if the editor is still open, as after the
    // drag case.
    Window parent = 0;
    double scale = 1.0;
};

// The using declarations make these protected members public: the test body belongs to a class
// derived from this one and may not reach protected members of the base through a ClapGuiOrders
// reference. Static helpers such as settle need no object and so no such line.
class ClapGuiOrders : public ClapGuiTest {
public:
    // What the cases reach through the fixture they are handed.
    using ClapGuiTest::childCount;
    using ClapGuiTest::editorWindow;
    using ClapGuiTest::fParent;

    // An order makes its own gui calls and returns where it left the editor; the loop at the end
    // of the test does the common checks and closes it.
    struct Case {
        const char* what;
        std::function<Outcome(ClapGuiOrders&, RecordingHost&, PluginHandle&)> order;
    };

    // A window of the host's own inside `parent` (a docking panel, a tab).
    static Window hostPanel(Window parent)
    {
        const Window panel = XCreateSimpleWindow(display(), parent, 0, 0, 1400, 1000, 0, 0, 0x303030);
        XMapWindow(display(), panel);
        // Waits until the server has handled the requests, so the panel exists before its id goes
        // to the plug-in.
        XSync(display(), False);
        return panel;
    }
};

TEST_F(ClapGuiOrders, OrdersRealHostsUseLeaveAWorkingEditor)
{
    const DISTRHO::KnobSpec& knob = *DISTRHO::findKnob(kThreshold);
    const Case cases[] = {
        {"create, set_parent and destroy before the first timer tick",
         [](ClapGuiOrders& t, RecordingHost& host, PluginHandle& plugin) {
             // No main loop pass runs between these calls, so destroy meets an editor that has
             // never ticked. Opening again on the same instance then shows that destroy left it
             // usable.
             const clap_window_t window = platformWindow(t.fParent);
             EXPECT_TRUE(plugin.gui()->create(plugin.plugin(), kPlatformWindowApi, false));
             EXPECT_TRUE(plugin.gui()->set_parent(plugin.plugin(), &window));
             plugin.gui()->destroy(plugin.plugin());
             EXPECT_TRUE(host.timers.empty());
             EXPECT_EQ(t.childCount(), 0u);
             EXPECT_TRUE(plugin.open(t.fParent));
             return Outcome{t.fParent, 1.0};
         }},
        {"shown and hidden 200 times", [](ClapGuiOrders& t, RecordingHost& host, PluginHandle& plugin) {
             EXPECT_TRUE(plugin.open(t.fParent));
             // Counted after opening, so what the open editor itself holds is in the baseline and
             // only growth over the 200 rounds shows up.
             const int descriptors = hollowave_test::openDescriptors();
             for (int i = 0; i < 200; ++i) {
                 EXPECT_TRUE(plugin.gui()->hide(plugin.plugin()));
                 host.runMainLoopOnce(plugin.plugin());
                 EXPECT_TRUE(plugin.gui()->show(plugin.plugin()));
                 host.runMainLoopOnce(plugin.plugin());
             }
             // One timer and one descriptor, as after a single open: repeated show calls must not
             // register more.
             EXPECT_EQ(host.timers.size(), 1u);
             EXPECT_EQ(host.fds.size(), 1u);
             EXPECT_EQ(hollowave_test::openDescriptors(), descriptors);
             return Outcome{t.fParent, 1.0};
         }},
        {"set_scale after set_parent, before show", [](ClapGuiOrders& t, RecordingHost&, PluginHandle& plugin) {
             // The steps are called one by one so that set_scale falls between set_parent and
             // show. The returned 1.5 makes the reference picture use the same scale.
             const clap_window_t window = platformWindow(t.fParent);
             EXPECT_TRUE(plugin.gui()->create(plugin.plugin(), kPlatformWindowApi, false));
             EXPECT_TRUE(plugin.gui()->set_parent(plugin.plugin(), &window));
             EXPECT_TRUE(plugin.gui()->set_scale(plugin.plugin(), 1.5));
             EXPECT_TRUE(plugin.gui()->show(plugin.plugin()));
             return Outcome{t.fParent, 1.5};
         }},
        {"set_size in the middle of a drag", [&](ClapGuiOrders& t, RecordingHost& host, PluginHandle& plugin) {
             // The plug-in must be active for the process call below, which collects the drag's
             // output events; 256 is both the largest block and the buffer size.
             EXPECT_TRUE(plugin.plugin()->activate(plugin.plugin(), 48000.0, 32, 256));
             EXPECT_TRUE(plugin.open(t.fParent));
             settle(host, plugin.plugin());
             const std::string id = std::to_string(t.editorWindow());
             // Presses on the knob, drags up 36 design units, resizes with the button still held,
             // then goes on to 72 and releases. The last point keeps the opening-size mapping; the
             // checks look at the order of events and not at the value reached.
             xdotool("mousemove --window " + id + " " + windowPoint(knob.x, knob.y) + " mousedown 1");
             xdotool("mousemove --window " + id + " " + windowPoint(knob.x, knob.y - 36.0f));
             host.runMainLoopOnce(plugin.plugin());
             EXPECT_TRUE(plugin.gui()->set_size(plugin.plugin(), 1080, 780));
             settle(host, plugin.plugin());
             xdotool("mousemove --window " + id + " " + windowPoint(knob.x, knob.y - 72.0f) + " mouseup 1");
             // The result is not checked: after two seconds the test goes on, and the events found
             // below decide.
             runUntil(host, plugin.plugin(), [&] { return host.flushRequests >= 3; });
             settle(host, plugin.plugin());
             StereoBuffers buffers(256);
             OutputEvents out;
             InputEvents in;
             clap_process_t p = buffers.process(in.list(), out.list());
             EXPECT_EQ(plugin.process(p), 1);
             const std::vector<Gesture> drag = gesturesOf(out);
             // A complete drag is at least a begin, one value and an end.
             EXPECT_GE(drag.size(), 3u);
             int open = 0;
             for (const Gesture& g : drag) {
                 EXPECT_EQ(g.id, kThreshold);
                 // Running balance of begins and ends. Begin, value, value, end gives 1, 1, 1, 0
                 // and passes. A value after the end sees 0 and fails, a second begin gives 2 and
                 // fails, and a missing end leaves 1 for the check after the loop.
                 open += g.type == 7 ? 1 : (g.type == 8 ? -1 : 0);
                 EXPECT_TRUE(open == 1 || g.type == 8) << "a value outside its gesture";
             }
             EXPECT_EQ(open, 0);
             uint32_t w = 0, h = 0;
             EXPECT_TRUE(plugin.gui()->get_size(plugin.plugin(), &w, &h));
             EXPECT_EQ(w, 1080u);
             plugin.plugin()->deactivate(plugin.plugin());
             return Outcome{0, 1.0};
         }},
        {"the host's window docked into another and back", [](ClapGuiOrders& t, RecordingHost& host,
                                                              PluginHandle& plugin) {
             // The editor opens inside a panel, so moving the panel takes the editor along while
             // its own parent stays the same.
             const Window panel = hostPanel(t.fParent);
             EXPECT_TRUE(plugin.open(panel));
             settle(host, plugin.plugin());
             const Window dock = XCreateSimpleWindow(display(), DefaultRootWindow(display()), 0, 0, 1500, 1100, 0, 0, 0);
             XMapRaised(display(), dock);
             XReparentWindow(display(), panel, dock, 0, 0);
             XSync(display(), False);
             settle(host, plugin.plugin());
             EXPECT_EQ(mismatchesAgainstOffscreen(childOf(panel), plugin), 0) << "docked";
             // The panel must leave the dock first: destroying an X window destroys all its
             // subwindows, and the editor would go with it.
             XReparentWindow(display(), panel, t.fParent, 0, 0);
             XDestroyWindow(display(), dock);
             XRaiseWindow(display(), t.fParent);
             XSync(display(), False);
             return Outcome{panel, 1.0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the plug-in, so it is destroyed after it and the plug-in never outlives
        // its host.
        RecordingHost host(kEditorHost);
        PluginHandle plugin(*sModule->entry(), host);
        ASSERT_NE(plugin.gui(), nullptr);
        const Outcome outcome = c.order(*this, host, plugin);
        if (outcome.parent != 0) {
            settle(host, plugin.plugin());
            const Window editor = childOf(outcome.parent);
            ASSERT_NE(editor, 0u);
            XWindowAttributes attributes{};
            XGetWindowAttributes(display(), editor, &attributes);
            uint32_t w = 0, h = 0;
            EXPECT_TRUE(plugin.gui()->get_size(plugin.plugin(), &w, &h));
            EXPECT_EQ(uint32_t(attributes.width), w);
            EXPECT_EQ(uint32_t(attributes.height), h);
            // IsViewable requires the editor and all its ancestors to be mapped, so this also
            // covers the panel after docking.
            EXPECT_EQ(attributes.map_state, IsViewable);
            EXPECT_EQ(mismatchesAgainstOffscreen(editor, plugin, outcome.scale), 0);
        }
        // Runs for every case, including the drag, whose editor is still open at this point.
        plugin.close();
        EXPECT_TRUE(host.timers.empty());
        EXPECT_TRUE(host.fds.empty());
        if (outcome.parent != 0) {
            EXPECT_EQ(childOf(outcome.parent), 0u);
        }
        // Only a panel made by the case is destroyed here; the fixture's window goes in TearDown.
        // A panel left behind would be a second child of that window, and childOf returns 0 unless
        // there is exactly one, so later cases could not find their editor.
        if (outcome.parent != 0 && outcome.parent != fParent)
            XDestroyWindow(display(), outcome.parent);
        XSync(display(), False);
    }
}

} // namespace
