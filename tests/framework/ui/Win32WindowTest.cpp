// The Windows window, run under wine on a private X server: as a child of a host's HWND it sits
// in that parent and takes the host's sizes, what it shows is the offscreen picture, and
// window messages for the pointer (its leaving too) and the wheel arrive as widget events with
// the framework's button numbers. The test plays the host: it owns the parent window and runs the message loop.
#include "UIWindow.hpp"
#include "Win32HostWindow.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DISTRHO;
using namespace hollowave::testsupport;

class EventProbeUI : public UI {
public:
    EventProbeUI() : UI(300, 200) { setGeometryConstraints(240, 160, true); }

    std::vector<std::string> events;

protected:
    bool onMouse(const MouseEvent& ev) override
    {
        events.push_back((ev.press ? "press " : "release ") + std::to_string(ev.button) + " " +
                         std::to_string(int(ev.pos.getX())) + "," + std::to_string(int(ev.pos.getY())));
        return true;
    }
    bool onMotion(const MotionEvent& ev) override
    {
        events.push_back("motion " + std::to_string(int(ev.pos.getX())) + "," + std::to_string(int(ev.pos.getY())));
        return false;
    }
    bool onScroll(const ScrollEvent& ev) override
    {
        events.push_back("scroll " + std::to_string(int(ev.delta.getX())) + "," +
                         std::to_string(int(ev.delta.getY())) + " at " + std::to_string(int(ev.pos.getX())) +
                         "," + std::to_string(int(ev.pos.getY())));
        return true;
    }
    void onNanoDisplay() override
    {
        beginPath();
        rect(0, 0, float(getWidth()), float(getHeight()));
        fillColor(Color(17 + int(fShade * 200.0f), 26, 38));
        fill();
        beginPath();
        circle(float(getWidth()) * 0.5f, float(getHeight()) * 0.5f, 50.0f);
        fillPaint(linearGradient(0, 50, 0, 150, Color(100, 215, 244), Color(249, 130, 115)));
        fill();
    }
    // Any value lightens the background: a change that touches the whole picture.
    void parameterChanged(uint32_t, float value) override
    {
        fShade = value;
        repaint();
    }

private:
    float fShade = 0.0f;
};

UI* makeProbe()
{
    return new EventProbeUI;
}

// The host's side: a plain top-level window as the parent, and the host's message loop with
// the editor's idle tick in it.
class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (fHost.hwnd() == nullptr)
            GTEST_SKIP() << "no window can be made here (no display for wine?)";
        fParent = fHost.hwnd();
    }

    // Until the condition holds or two seconds pass.
    template <typename Condition>
    static bool pump(UIWindow& window, Condition condition)
    {
        return pumpMessagesUntil([&] {
            window.idle();
            return condition();
        });
    }

    Win32HostWindow fHost{800, 600};
    HWND fParent = nullptr;
};

TEST_F(Win32WindowTest, ChildOfAParentHwndSitsInItAndTakesTheHostsSize)
{
    UIInstance instance(UISetup(), &makeProbe);
    auto window = UIWindow::create(instance, uintptr_t(fParent), nullptr);
    ASSERT_NE(window, nullptr);
    const HWND child = reinterpret_cast<HWND>(window->nativeHandle());
    EXPECT_EQ(GetParent(child), fParent);
    EXPECT_TRUE(GetWindowLongPtrW(child, GWL_STYLE) & WS_CHILD);
    RECT client{};
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 200);

    window->show();
    window->setSize(360, 240);
    EXPECT_EQ(instance.getWidth(), 360u);
    EXPECT_EQ(instance.getHeight(), 240u);
    EXPECT_TRUE(pump(*window, [&] {
        GetClientRect(child, &client);
        return client.right == 360 && client.bottom == 240 && IsWindowVisible(child) && !instance.needsRepaint();
    }));
    EXPECT_EQ(client.right, 360);
    EXPECT_EQ(client.bottom, 240);
    // The size the system gives the child (a host resizing it directly) reaches the editor too.
    SetWindowPos(child, nullptr, 0, 0, 480, 320, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    EXPECT_EQ(instance.getWidth(), 480u);
    EXPECT_EQ(instance.getHeight(), 320u);
}

TEST_F(Win32WindowTest, ShowsTheOffscreenPicture)
{
    UIInstance instance(UISetup(), &makeProbe);
    auto window = UIWindow::create(instance, uintptr_t(fParent), nullptr);
    ASSERT_NE(window, nullptr);
    const HWND child = reinterpret_cast<HWND>(window->nativeHandle());
    window->show();
    ASSERT_TRUE(pump(*window, [&] { return IsWindowVisible(child) && !instance.needsRepaint(); }));
    // The system delivers the first paint in its own time: read back until it has.
    pump(*window, [&] { return countMismatches(readWindowPixels(child), instance.image()) == 0; });

    const WindowPixels shown = readWindowPixels(child);
    const DGL::RasterImage& picture = instance.image();
    ASSERT_EQ(picture.getWidth(), 300u);
    const int mismatches = countMismatches(shown, picture);
    const int centre = shown.width > 150 ? int(shown.at(150, 100) & 0xffffff) : 0;
    EXPECT_EQ(mismatches, 0);
    EXPECT_NE(centre, 0x111a26) << "the circle is drawn, not only the background";
}

// The system asks for a small part before the editor's tick has drawn a change that touches the
// whole picture: that paint draws the change, and what it drew beyond the part asked for is
// painted too, by the host's message loop alone (no tick in between).
TEST_F(Win32WindowTest, APaintThatDrawsAChangeShowsAllOfIt)
{
    UIInstance instance(UISetup(), &makeProbe);
    auto window = UIWindow::create(instance, uintptr_t(fParent), nullptr);
    ASSERT_NE(window, nullptr);
    const HWND child = reinterpret_cast<HWND>(window->nativeHandle());
    window->show();
    ASSERT_TRUE(pump(*window, [&] { return countMismatches(readWindowPixels(child), instance.image()) == 0; }));

    instance.parameterChanged(0, 1.0f);
    ASSERT_TRUE(instance.needsRepaint());
    const RECT corner{0, 0, 10, 10};
    InvalidateRect(child, &corner, FALSE);
    UpdateWindow(child);
    EXPECT_FALSE(instance.needsRepaint()) << "the paint drew the change";
    EXPECT_TRUE(pumpMessagesUntil([&] { return countMismatches(readWindowPixels(child), instance.image()) == 0; }));
    EXPECT_EQ(readWindowPixels(child).at(150, 5) & 0xffffff, 0xd91a26u) << "the lighter background, away from the corner";
}

TEST_F(Win32WindowTest, PointerAndWheelMessagesArriveWithTheFrameworkButtonNumbers)
{
    UIInstance instance(UISetup(), &makeProbe);
    auto window = UIWindow::create(instance, uintptr_t(fParent), nullptr);
    ASSERT_NE(window, nullptr);
    window->show();
    auto& probe = static_cast<EventProbeUI&>(instance.ui());
    const HWND child = reinterpret_cast<HWND>(window->nativeHandle());
    const auto at = [](int x, int y) { return LPARAM(MAKELONG(x, y)); };
    // Wheel messages carry screen coordinates; the editor gets them in its own.
    POINT wheelPoint{14, 24};
    ClientToScreen(child, &wheelPoint);
    const LPARAM wheelAt = LPARAM(MAKELONG(wheelPoint.x, wheelPoint.y));

    PostMessageW(child, WM_MOUSEMOVE, 0, at(10, 20));
    PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, at(11, 21));
    PostMessageW(child, WM_MOUSELEAVE, 0, 0); // during a drag: nothing
    PostMessageW(child, WM_LBUTTONUP, 0, at(11, 21));
    PostMessageW(child, WM_MOUSELEAVE, 0, 0); // a move outside
    PostMessageW(child, WM_MBUTTONDOWN, MK_MBUTTON, at(12, 22));
    PostMessageW(child, WM_RBUTTONDOWN, MK_RBUTTON, at(13, 23));
    PostMessageW(child, WM_XBUTTONDOWN, MAKEWPARAM(0, XBUTTON1), at(15, 25));
    PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), wheelAt);
    PostMessageW(child, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), wheelAt);
    PostMessageW(child, WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA), wheelAt);
    const std::vector<std::string> expected = {
        "motion 10,20",      "press 1 11,21",     "release 1 11,21",   "motion -1,-1", "press 3 12,22", "press 2 13,23",
        "press 4 15,25",     "scroll 0,1 at 14,24", "scroll 0,-1 at 14,24", "scroll 1,0 at 14,24"};
    EXPECT_TRUE(pump(*window, [&] { return probe.events.size() >= expected.size(); }));
    // The X server's own pointer may add motion of its own afterwards; ours come first, in order.
    std::vector<std::string> ours = probe.events;
    if (ours.size() > expected.size())
        ours.resize(expected.size());
    EXPECT_EQ(ours, expected);
}

} // namespace
