// The CLAP editor as a Windows host opens it, under wine on a private X server: through the
// module's binary interface, "win32" embedded in a window of the host's, served only by the
// host's message loop (the editor runs a window timer of its own; the host's timer support is
// not needed). The editor sits in the host's window at its size and shows exactly the offscreen
// render; meters of the last block reach the screen on the window timer; a click reaches the
// next process call as one gesture; hide stops the timer; closing leaves no window behind.
#include "ClapEditorPicture.hpp"
#include "ClapTestHost.hpp"

#include <gtest/gtest.h>

#include "StderrCapture.hpp"
#include "Win32HostWindow.hpp"

#include <algorithm>
#include <utility>
#include <string>
#include <vector>

namespace {

using namespace hollowave::testhost;
using namespace hollowave::testsupport;

constexpr clap_id kBypass = 16;
constexpr clap_id kInPeak = 19;

// The bypass button's middle at 900 x 650 (design 900, 146).
constexpr int kBypassX = 750, kBypassY = 122;

class ClapWin32GuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sModule = new EnteredClapModule(HOLLOWAVE_CLAP_MODULE);
    }

    static void TearDownTestSuite()
    {
        delete sModule;
    }

    void SetUp() override
    {
        clearEnvironment("DPF_SCALE_FACTOR");
        ASSERT_NE(sModule->entry(), nullptr) << sModule->error();
        if (fHostWindow.hwnd() == nullptr)
            GTEST_SKIP() << "no window can be made here (no display for wine?)";
    }

    HWND editorWindow() const
    {
        const std::vector<HWND> children = fHostWindow.children();
        return children.size() == 1 ? children[0] : nullptr;
    }

    uintptr_t parent() const { return reinterpret_cast<uintptr_t>(fHostWindow.hwnd()); }

    // Pumps the host's messages until the editor's window shows the plug-in's values as the
    // product's editor draws them offscreen.
    bool showsThePluginsValues(const PluginHandle& plugin, int timeoutMs = 2000)
    {
        return pumpMessagesUntil([&] { return shows(editorWindow(), plugin); }, timeoutMs);
    }

    static bool shows(HWND window, const PluginHandle& plugin)
    {
        return countMismatches(readWindowPixels(window), referenceEditor(plugin)->render()) == 0;
    }

    static std::vector<uint16_t> eventTypes(const OutputEvents& out, clap_id id)
    {
        std::vector<uint16_t> types;
        for (uint32_t i = 0; i < out.count(); ++i) {
            const clap_event_header_t& h = out.at(i);
            if ((h.type == 5 && out.paramValueAt(i).param_id == id) ||
                ((h.type == 7 || h.type == 8) &&
                 reinterpret_cast<const clap_event_param_gesture_t&>(h).param_id == id))
                types.push_back(h.type);
        }
        return types;
    }

    static EnteredClapModule* sModule;
    Win32HostWindow fHostWindow{1500, 1100};
};

EnteredClapModule* ClapWin32GuiTest::sModule = nullptr;

TEST_F(ClapWin32GuiTest, OpensInsideTheHostWindowShowingTheOffscreenRender)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_NE(plugin.gui(), nullptr);
    EXPECT_EQ(plugin.preferredEmbeddedApi(), "win32");
    EXPECT_FALSE(plugin.gui()->is_api_supported(plugin.plugin(), "x11", false));
    ASSERT_TRUE(plugin.open(parent()));

    const HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), fHostWindow.hwnd());
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 900);
    EXPECT_EQ(client.bottom, 650);
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plugin.gui()->get_size(plugin.plugin(), &w, &h));
    EXPECT_EQ(w, 900u);
    EXPECT_EQ(h, 650u);
    EXPECT_TRUE(host.timers.empty()) << "the editor's timer is its own window timer";
    EXPECT_TRUE(showsThePluginsValues(plugin));

    // A host's drag: adjust, then set; the child follows and shows the picture at that size.
    w = 1000, h = 1000;
    ASSERT_TRUE(plugin.gui()->adjust_size(plugin.plugin(), &w, &h));
    ASSERT_TRUE(plugin.gui()->set_size(plugin.plugin(), w, h));
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, LONG(w));
    EXPECT_EQ(client.bottom, LONG(h));
    EXPECT_TRUE(pumpMessagesUntil([&] {
        auto reference = referenceEditor(plugin);
        reference->setSize(w, h);
        return countMismatches(readWindowPixels(child), reference->render()) == 0;
    }));

    plugin.close();
    EXPECT_TRUE(fHostWindow.children().empty());
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(timerMessagesArrive());
}

// A host that sets no scale: the scale of the environment (DPF_SCALE_FACTOR, read by the module
// through the C runtime it shares with the host) is the size asked first and the size the child
// opens at, drawn at that scale.
TEST_F(ClapWin32GuiTest, WithoutAHostScaleTheEnvironmentsScaleIsTheOpeningSize)
{
    setEnvironment("DPF_SCALE_FACTOR", "1.5");
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_TRUE(plugin.gui()->create(plugin.plugin(), "win32", false));
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(plugin.gui()->get_size(plugin.plugin(), &w, &h));
    EXPECT_EQ(w, 1350u);
    EXPECT_EQ(h, 975u);
    const clap_window_t window = platformWindow(parent());
    ASSERT_TRUE(plugin.gui()->set_parent(plugin.plugin(), &window));
    ASSERT_TRUE(plugin.gui()->show(plugin.plugin()));
    clearEnvironment("DPF_SCALE_FACTOR");
    const HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 1350);
    EXPECT_EQ(client.bottom, 975);
    EXPECT_TRUE(pumpMessagesUntil(
        [&] { return countMismatches(readWindowPixels(child), referenceEditor(plugin, 1.5)->render()) == 0; }));
    plugin.close();
}

// Blocks run without the host pumping: nothing reaches the screen. Then the host only runs its
// message loop, and the window timer shows the last block's meters.
TEST_F(ClapWin32GuiTest, TheWindowTimerShowsTheLastBlocksMeters)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_TRUE(plugin.plugin()->activate(plugin.plugin(), 48000.0, 16, 16));
    ASSERT_TRUE(plugin.open(parent()));
    ASSERT_TRUE(showsThePluginsValues(plugin));

    StereoBuffers buffers(16);
    OutputEvents out;
    InputEvents in;
    uint32_t meterEvents = 0;
    for (int b = 0; b < 32; ++b) {
        for (uint32_t c = 0; c < 2; ++c)
            std::fill(buffers.main(c).begin(), buffers.main(c).end(), 0.02f * float(b + 1));
        out.clear();
        clap_process_t p = buffers.process(in.list(), out.list());
        ASSERT_EQ(plugin.plugin()->process(plugin.plugin(), &p), 1);
        meterEvents += uint32_t(eventTypes(out, kInPeak).size());
    }
    EXPECT_EQ(meterEvents, 32u);
    EXPECT_GT(countMismatches(readWindowPixels(editorWindow()), referenceEditor(plugin)->render()), 0)
        << "values wait for the editor's timer";
    EXPECT_TRUE(showsThePluginsValues(plugin, 1000));

    // Hidden, the editor's timer stops; shown again, it runs and draws again.
    ASSERT_TRUE(plugin.gui()->hide(plugin.plugin()));
    EXPECT_FALSE(timerMessagesArrive());
    ASSERT_TRUE(plugin.gui()->show(plugin.plugin()));
    EXPECT_TRUE(timerMessagesArrive());
    EXPECT_TRUE(showsThePluginsValues(plugin));

    plugin.close();
    plugin.plugin()->deactivate(plugin.plugin());
}

// Two instances with their editors open side by side: each editor's timer feeds its own editor
// from its own instance.
TEST_F(ClapWin32GuiTest, TwoOpenEditorsEachShowTheirOwnInstance)
{
    fHostWindow.destroy();
    Win32HostWindow paneA(900, 650), paneB(900, 650, 920, 0);
    RecordingHost hostA(kEditorHost), hostB(kEditorHost);
    PluginHandle a(*sModule->entry(), hostA), b(*sModule->entry(), hostB);
    ASSERT_TRUE(a.plugin()->activate(a.plugin(), 48000.0, 64, 64));
    ASSERT_TRUE(b.plugin()->activate(b.plugin(), 48000.0, 64, 64));
    ASSERT_TRUE(a.open(reinterpret_cast<uintptr_t>(paneA.hwnd())));
    ASSERT_TRUE(b.open(reinterpret_cast<uintptr_t>(paneB.hwnd())));
    ASSERT_EQ(paneA.children().size(), 1u);
    ASSERT_EQ(paneB.children().size(), 1u);
    const HWND editorA = paneA.children()[0], editorB = paneB.children()[0];

    // A loud block through one, a quiet one through the other: their meters differ.
    StereoBuffers buffers(64);
    OutputEvents out;
    InputEvents in;
    for (const auto& [plugin, level] : {std::pair<const PluginHandle*, float>{&a, 0.9f}, {&b, 0.05f}}) {
        for (uint32_t c = 0; c < 2; ++c)
            std::fill(buffers.main(c).begin(), buffers.main(c).end(), level);
        clap_process_t p = buffers.process(in.list(), out.list());
        ASSERT_EQ(plugin->plugin()->process(plugin->plugin(), &p), 1);
    }
    EXPECT_TRUE(pumpMessagesUntil([&] { return shows(editorA, a) && shows(editorB, b); }));
    EXPECT_FALSE(shows(editorA, b)) << "the two pictures differ, so each shows its own";

    // Closing one leaves the other's timer running.
    a.close();
    EXPECT_TRUE(timerMessagesArrive());
    b.close();
    EXPECT_FALSE(timerMessagesArrive());
    a.plugin()->deactivate(a.plugin());
    b.plugin()->deactivate(b.plugin());
}

TEST_F(ClapWin32GuiTest, AClickReachesTheNextProcessCallAsOneGesture)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    ASSERT_TRUE(plugin.plugin()->activate(plugin.plugin(), 48000.0, 32, 256));
    ASSERT_TRUE(plugin.open(parent()));
    const HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(showsThePluginsValues(plugin));

    const LPARAM at = MAKELPARAM(kBypassX, kBypassY);
    PostMessageW(child, WM_MOUSEMOVE, 0, at);
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(child, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(pumpMessagesUntil([&] { return host.flushRequests >= 3; }));
    double bypass = -1.0;
    plugin.params()->get_value(plugin.plugin(), kBypass, &bypass);
    EXPECT_EQ(bypass, 0.0) << "edits wait for the next block";

    StereoBuffers buffers(256);
    OutputEvents out;
    InputEvents in;
    clap_process_t p = buffers.process(in.list(), out.list());
    ASSERT_EQ(plugin.plugin()->process(plugin.plugin(), &p), 1);
    EXPECT_EQ(eventTypes(out, kBypass), (std::vector<uint16_t>{7, 5, 8}));
    plugin.params()->get_value(plugin.plugin(), kBypass, &bypass);
    EXPECT_EQ(bypass, 1.0);

    plugin.close();
    plugin.plugin()->deactivate(plugin.plugin());
}

// A host that destroys its window under the open editor is told the editor closed, once, with a
// diagnostics line, from the editor's own timer; destroy cleans up, also when the host calls it
// from inside closed().
TEST_F(ClapWin32GuiTest, AHostWindowDestroyedUnderTheEditorIsReportedToTheHost)
{
    for (const bool destroyInClosed : {false, true}) {
        SCOPED_TRACE(destroyInClosed ? "destroyed inside closed()" : "destroyed afterwards");
        Win32HostWindow doomed(1000, 800);
        RecordingHost host(kEditorHost);
        PluginHandle plugin(*sModule->entry(), host);
        if (destroyInClosed)
            host.whenClosed = [&] { plugin.gui()->destroy(plugin.plugin()); };
        ASSERT_TRUE(plugin.open(reinterpret_cast<uintptr_t>(doomed.hwnd())));
        ASSERT_TRUE(pumpMessagesUntil([&] { return !readWindowPixels(doomed.children().at(0)).pixels.empty(); }));
        std::string lines;
        {
            StderrCapture capture;
            doomed.destroy();
            EXPECT_TRUE(pumpMessagesUntil([&] { return host.closedDestroyed == 1; }, 1000));
            pumpMessagesFor(50);
            lines = capture.text();
        }
        EXPECT_NE(lines.find("went away"), std::string::npos) << lines;
        EXPECT_FALSE(timerMessagesArrive());
        EXPECT_EQ(host.closedDestroyed, 1u);
        EXPECT_FALSE(plugin.gui()->show(plugin.plugin()));
        if (!destroyInClosed)
            plugin.gui()->destroy(plugin.plugin());
    }
}

// Windows hosts that hand over a window the editor cannot live in: false and a diagnostics line.
TEST_F(ClapWin32GuiTest, UnusableParentsGetAFailureNeverACrash)
{
    clap_window_t notAWindow = platformWindow(uintptr_t(0x7ffe1234));
    clap_window_t x11{};
    x11.api = "x11";
    x11.x11 = 0x400001;
    clap_window_t none = platformWindow(0);
    const clap_window_t* cases[] = {&notAWindow, &x11, &none};
    for (const clap_window_t* window : cases) {
        RecordingHost host(kEditorHost);
        PluginHandle plugin(*sModule->entry(), host);
        ASSERT_TRUE(plugin.gui()->create(plugin.plugin(), "win32", false));
        StderrCapture capture;
        EXPECT_FALSE(plugin.gui()->set_parent(plugin.plugin(), window)) << window->api;
        EXPECT_FALSE(plugin.gui()->show(plugin.plugin()));
        EXPECT_GE(capture.lines(), 2) << capture.text();
        EXPECT_TRUE(fHostWindow.children().empty());
        plugin.gui()->destroy(plugin.plugin());
    }
}

TEST_F(ClapWin32GuiTest, FiftyOpenCloseCyclesLeaveNoWindowOrTimer)
{
    RecordingHost host(kEditorHost);
    PluginHandle plugin(*sModule->entry(), host);
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(plugin.open(parent())) << i;
        pumpMessagesFor(i % 10 == 0 ? 40 : 0);
        plugin.close();
    }
    EXPECT_TRUE(fHostWindow.children().empty());
    EXPECT_FALSE(timerMessagesArrive());
    ASSERT_TRUE(plugin.open(parent()));
    EXPECT_TRUE(showsThePluginsValues(plugin));
    plugin.close();
}

} // namespace
