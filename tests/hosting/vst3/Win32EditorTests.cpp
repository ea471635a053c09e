// The VST3 editor as a Windows host opens it, under wine on a private X server: through the
// module's binary interface, attached as "HWND" inside a window of the host's, served only by the
// host's message loop. The editor's window sits in the host's window at the editor's size and
// shows exactly the offscreen render; its own window timer runs the idle exchange with the
// controller, so a value the host sets reaches the screen while the host merely pumps messages;
// a click reaches the host as begin/perform/end edits; and closing leaves no window and no timer.
#include "MorvaneLayout.hpp"
#include "MorvaneParameters.hpp"

#include "Vst3EditorPicture.hpp"
#include "Vst3ParameterIds.hpp"
#include "Win32HostWindow.hpp"

#include <windowsx.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

using namespace vst3host;
using namespace hollowave::testsupport;

namespace {

LPARAM windowPoint(double designX, double designY)
{
    return LPARAM(MAKELONG(windowPixels(designX), windowPixels(designY)));
}

class Vst3Win32Editor : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearEnvironment("DPF_SCALE_FACTOR");
        if (host.hwnd() == nullptr)
            GTEST_SKIP() << "no window can be made here (no display for wine?)";
        pair = std::make_unique<PluginPair>(module);
        ASSERT_TRUE(pair->initialized);
    }

    void TearDown() override
    {
        if (view != nullptr)
            closeView();
        pair.reset();
    }

    IEditController& controller() { return *pair->controller; }
    std::vector<SentMessage>& sent() { return pair->host.fSent; }

    // The reference host's order: size, platform, frame, attach.
    tresult openView()
    {
        view = controller().createView("editor");
        if (view == nullptr)
            return kInternalError;
        ViewRect rect{};
        view->getSize(&rect);
        view->isPlatformTypeSupported("HWND");
        view->setFrame(&frame);
        return view->attached(host.parent(), "HWND");
    }

    // And its closing order: frame cleared, removed, released.
    void closeView()
    {
        view->setFrame(nullptr);
        view->removed();
        view->release();
        view = nullptr;
    }

    HWND editorWindow() const
    {
        const std::vector<HWND> children = host.children();
        return children.size() == 1 ? children[0] : nullptr;
    }

    // Pumps until the editor's window shows what the controller sent it, drawn offscreen.
    bool showsTheOffscreenRender(int timeoutMs = 2000)
    {
        return pumpMessagesUntil(
            [&] {
                DISTRHO::UISetup setup;
                DISTRHO::UIInstance offscreen(setup);
                return countMismatches(readWindowPixels(editorWindow()), offscreenRender(offscreen, sent())) == 0;
            },
            timeoutMs);
    }

    size_t idlesSent(size_t from = 0)
    {
        size_t count = 0;
        for (size_t i = from; i < sent().size(); ++i)
            count += sent()[i].target == 1 && sent()[i].id == "idle";
        return count;
    }

    Win32HostWindow host{1500, 1100};
    Module module;
    std::unique_ptr<PluginPair> pair;
    TestFrame frame;
    IPlugView* view = nullptr;
};

TEST_F(Vst3Win32Editor, OpensAsAChildOfTheHostWindowShowingTheOffscreenRender)
{
    view = controller().createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported("X11EmbedWindowID"), kNotImplemented);
    ViewRect rect{};
    ASSERT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right - rect.left, 900);
    EXPECT_EQ(rect.bottom - rect.top, 650);
    view->release();
    view = nullptr;

    ASSERT_EQ(openView(), kResultTrue);
    const HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), host.hwnd());
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD);
    wchar_t name[64] = L"";
    GetWindowTextW(child, name, 64);
    EXPECT_EQ(std::wstring(name), L"Morvane Hollowave");
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 900);
    EXPECT_EQ(client.bottom, 650);
    EXPECT_TRUE(frame.runLoop.fTimers.empty()) << "the editor's timer is its own window timer";
    EXPECT_TRUE(showsTheOffscreenRender());

    // The host resizes the view: the child follows, and still shows the offscreen render.
    ViewRect larger{0, 0, 1080, 780};
    ASSERT_EQ(view->onSize(&larger), kResultOk);
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 1080);
    EXPECT_EQ(client.bottom, 780);
    EXPECT_TRUE(pumpMessagesUntil([&] {
        DISTRHO::UISetup setup;
        DISTRHO::UIInstance offscreen(setup);
        offscreen.setSize(1080, 780);
        return countMismatches(readWindowPixels(child), offscreenRender(offscreen, sent())) == 0;
    }));

    closeView();
    EXPECT_EQ(sent().back().id, "close");
    EXPECT_TRUE(host.children().empty());
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(timerMessagesArrive());
}

// A content scale set while attached: the editor asks the frame for the scaled size, the frame
// (like Ardour's) applies it at once, and the child shows the editor drawn at that scale.
TEST_F(Vst3Win32Editor, AContentScaleWhileAttachedResizesTheChild)
{
    ASSERT_EQ(openView(), kResultTrue);
    const HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    IPlugViewContentScaleSupport* scale =
        queryAs<IPlugViewContentScaleSupport>(view, kIidPlugViewContentScaleSupport);
    ASSERT_NE(scale, nullptr);
    frame.fResizes.clear();
    EXPECT_EQ(scale->setContentScaleFactor(1.5f), kResultOk);
    scale->release();
    ASSERT_FALSE(frame.fResizes.empty());
    EXPECT_EQ(frame.fResizes.back().right, 1350);
    EXPECT_EQ(frame.fResizes.back().bottom, 975);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 1350);
    EXPECT_EQ(client.bottom, 975);
    EXPECT_TRUE(pumpMessagesUntil([&] {
        DISTRHO::UISetup setup;
        setup.scaleFactor = 1.5;
        DISTRHO::UIInstance offscreen(setup);
        return countMismatches(readWindowPixels(child), offscreenRender(offscreen, sent())) == 0;
    }));
}

// The host never ticks anything: it only runs its message loop, and the editor's window timer
// runs the exchange with the controller about every 16 ms. A meter and an automated knob the
// host hands to the controller travel on the next exchange, never before, and reach the screen
// (the time limits only keep a stuck timer from hanging the test).
TEST_F(Vst3Win32Editor, TheWindowTimerCarriesHostValuesToTheScreen)
{
    ASSERT_EQ(openView(), kResultTrue);
    ASSERT_TRUE(showsTheOffscreenRender());

    const size_t idlesBefore = idlesSent();
    const DWORD start = GetTickCount();
    pumpMessagesFor(320);
    const DWORD elapsed = GetTickCount() - start;
    const size_t idles = idlesSent() - idlesBefore;
    EXPECT_GE(idles, 5u) << "in " << elapsed << " ms";
    EXPECT_LE(idles, size_t(elapsed / 16 + 2)) << "in " << elapsed << " ms";

    const size_t logStart = sent().size();
    controller().setParamNormalized(vst3Id(DISTRHO::kReduction), 0.5);
    controller().setParamNormalized(vst3Id(DISTRHO::kThreshold), 0.25);
    EXPECT_TRUE(toEditor(sent(), logStart).empty()) << "values travel on the editor's ticks only";
    EXPECT_TRUE(pumpMessagesUntil([&] { return toEditor(sent(), logStart).size() >= 3; }, 1000));
    std::map<int64_t, double> delivered;
    for (const SentMessage& m : toEditor(sent(), logStart))
        if (m.id == "parameter-set")
            delivered[m.rindex] = m.value;
    EXPECT_DOUBLE_EQ(delivered[vst3Id(DISTRHO::kReduction)], 9.0);
    EXPECT_DOUBLE_EQ(delivered[vst3Id(DISTRHO::kThreshold)], -45.0);
    EXPECT_TRUE(showsTheOffscreenRender(1000));
}

TEST_F(Vst3Win32Editor, AClickADragAndTheWheelReachTheHostAsEdits)
{
    ASSERT_EQ(openView(), kResultTrue);
    const HWND child = editorWindow();
    ASSERT_NE(child, nullptr);
    ASSERT_TRUE(showsTheOffscreenRender());
    std::vector<HostEdit>& edits = pair->handler.fEdits;

    const DISTRHO::ButtonSpec& bypass = DISTRHO::kButtonTable[DISTRHO::kButtonBypass];
    const LPARAM at = windowPoint(bypass.left + bypass.width / 2, bypass.top + DISTRHO::kButtonHeight / 2);
    PostMessageW(child, WM_MOUSEMOVE, 0, at);
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(child, WM_LBUTTONUP, 0, at);
    ASSERT_TRUE(pumpMessagesUntil([&] { return edits.size() >= 3; }));
    pumpMessagesFor(50);
    ASSERT_EQ(edits.size(), 3u);
    expectGesture(edits, vst3Id(DISTRHO::kBypass));
    EXPECT_EQ(edits[1].value, 1.0);

    // One notch up on the threshold knob (wheel messages carry screen coordinates).
    edits.clear();
    const DISTRHO::KnobSpec* threshold = DISTRHO::findKnob(DISTRHO::kThreshold);
    ASSERT_NE(threshold, nullptr);
    const LPARAM knob = windowPoint(threshold->x, threshold->y);
    POINT screen{GET_X_LPARAM(knob), GET_Y_LPARAM(knob)};
    ClientToScreen(child, &screen);
    PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(screen.x, screen.y));
    ASSERT_TRUE(pumpMessagesUntil([&] { return edits.size() >= 3; }));
    expectGesture(edits, vst3Id(DISTRHO::kThreshold));
    EXPECT_GT(edits[1].value, 32.0 / 60.0) << "up raises the threshold from its default of -28 dB";

    // A drag on the same knob, 60 pixels up (72 design units: 40 % of the travel); the window
    // holds the pointer while the button is down and lets go of it with the button.
    edits.clear();
    const double before = pair->controller->getParamNormalized(vst3Id(DISTRHO::kThreshold));
    const int x = GET_X_LPARAM(knob), y = GET_Y_LPARAM(knob);
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - 30));
    PostMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - 60));
    PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(x, y - 60));
    ASSERT_TRUE(pumpMessagesUntil([&] { return !edits.empty() && edits.back().kind == 'e'; }));
    expectGesture(edits, vst3Id(DISTRHO::kThreshold));
    EXPECT_NEAR(edits[edits.size() - 2].value, before + 0.4, 1e-4);
    EXPECT_EQ(GetCapture(), nullptr) << "the pointer is released with the button";
}

// A host that destroys its window under an open editor: no crash, a diagnostics line, and the
// editor waits for removed(), which still cleans up.
TEST_F(Vst3Win32Editor, AHostWindowDestroyedUnderTheEditorLeavesItWaitingToBeRemoved)
{
    ASSERT_EQ(openView(), kResultTrue);
    ASSERT_TRUE(showsTheOffscreenRender());
    std::string lines;
    {
        StderrCapture capture;
        host.destroy();
        pumpMessagesFor(100);
        lines = capture.text();
    }
    EXPECT_NE(lines.find("went away"), std::string::npos) << lines;
    EXPECT_FALSE(timerMessagesArrive()) << "the editor's timer stopped with its window";
    ViewRect rect{};
    EXPECT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();
    view = nullptr;
    EXPECT_FALSE(timerMessagesArrive());
}

// Windows hosts that hand over what the view cannot use: an answer and a diagnostics line.
TEST_F(Vst3Win32Editor, UnusableParentsGetAnAnswerNeverACrash)
{
    struct Case {
        const char* what;
        void* parent;
        const char* type;
        tresult expected;
        const char* diagnostic;
    } cases[] = {
        {"a handle that is no window", reinterpret_cast<void*>(uintptr_t(0x7ffe1234)), "HWND", kResultFalse,
         "could not be made"},
        {"an X11 window id", host.parent(), "X11EmbedWindowID", kNotImplemented, "X11EmbedWindowID"},
        {"no parent", nullptr, "HWND", kInvalidArgument, "parent != nullptr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view = controller().createView("editor");
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        std::string lines;
        {
            StderrCapture capture;
            EXPECT_EQ(view->attached(c.parent, c.type), c.expected);
            lines = capture.text();
        }
        EXPECT_NE(lines.find(c.diagnostic), std::string::npos) << lines;
        EXPECT_TRUE(host.children().empty());
        EXPECT_EQ(view->removed(), kInvalidArgument) << "nothing was attached";
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }
    EXPECT_FALSE(timerMessagesArrive());
}

// Throw-away views and editors opened and closed all session long leave no window and no timer.
TEST_F(Vst3Win32Editor, OpeningAndClosingFiftyTimesLeavesNoWindowOrTimer)
{
    for (int round = 0; round < 50; ++round) {
        IPlugView* throwAway = controller().createView("editor");
        ASSERT_NE(throwAway, nullptr);
        throwAway->release();
        ASSERT_EQ(openView(), kResultTrue) << round;
        pumpMessagesFor(round % 10 == 0 ? 40 : 0);
        if (round % 2 == 0) {
            closeView();
            continue;
        }
        // Removed first, the frame cleared afterwards (seen in hosts too).
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }
    EXPECT_TRUE(host.children().empty());
    EXPECT_FALSE(timerMessagesArrive());
    // And the next editor still opens and draws.
    ASSERT_EQ(openView(), kResultTrue);
    EXPECT_TRUE(showsTheOffscreenRender());
}

} // namespace
