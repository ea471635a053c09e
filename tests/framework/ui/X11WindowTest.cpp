// The X11 window on a private Xvfb server: what it shows is the offscreen picture, its hints
// carry the constraints, X's pointer events arrive as widget events with the framework's button
// numbers, and as a child it sits in the given parent and takes the host's sizes.
#include "UIWindow.hpp"

// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "XvfbServer.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace DISTRHO;

class EventProbeUI : public UI {
public:
    EventProbeUI() : UI(300, 200)
    {
        setGeometryConstraints(240, 160, true);
    }

    std::vector<std::string> events;

protected:
    bool onMouse(const MouseEvent& ev) override
    {
        events.push_back((ev.press ? "press " : "release ") + std::to_string(ev.button) + " " +
                         std::to_string(int(ev.pos.getX())) + "," +
                         std::to_string(int(ev.pos.getY())));
        return true;
    }
    bool onMotion(const MotionEvent& ev) override
    {
        events.push_back("motion " + std::to_string(int(ev.pos.getX())) + "," +
                         std::to_string(int(ev.pos.getY())));
        return false;
    }
    bool onScroll(const ScrollEvent& ev) override
    {
        events.push_back("scroll " + std::to_string(int(ev.delta.getX())) + "," +
                         std::to_string(int(ev.delta.getY())));
        return true;
    }
    void onNanoDisplay() override
    {
        beginPath();
        rect(0, 0, float(getWidth()), float(getHeight()));
        fillColor(Color(17, 26, 38));
        fill();
        beginPath();
        circle(float(getWidth()) * 0.5f, float(getHeight()) * 0.5f, 50.0f);
        fillPaint(linearGradient(0, 50, 0, 150, Color(100, 215, 244), Color(249, 130, 115)));
        fill();
    }
    void parameterChanged(uint32_t, float) override {}
};

UI* makeProbe()
{
    return new EventProbeUI;
}

class X11WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sServer = new hollowave_test::XvfbServer("1024x768x24");
        sDisplay = sServer->display();
    }

    static void TearDownTestSuite()
    {
        delete sServer;
        sServer = nullptr;
        sDisplay = nullptr;
    }

    void SetUp() override
    {
        if (sDisplay == nullptr)
            GTEST_SKIP() << "no Xvfb server could be started";
    }

    // Runs the window's idle until the condition holds or a second passes.
    template <typename Condition>
    static bool pump(UIWindow& window, Condition condition)
    {
        for (int i = 0; i < 200; ++i) {
            window.idle();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    void send(Window target, int type, unsigned button, int x, int y, unsigned state = 0)
    {
        hollowave_test::sendPointerEvent(sDisplay, target, type, button, x, y, state);
    }

    static hollowave_test::XvfbServer* sServer;
    static Display* sDisplay;
};

hollowave_test::XvfbServer* X11WindowTest::sServer = nullptr;
Display* X11WindowTest::sDisplay = nullptr;

TEST_F(X11WindowTest, ShowsTheOffscreenPictureAndCarriesTheConstraints)
{
    UIInstance instance(UISetup(), &makeProbe);
    auto window = UIWindow::create(instance, 0, "probe");
    ASSERT_NE(window, nullptr);
    window->show();
    const Window id = Window(window->nativeHandle());
    XImage* shot = nullptr;
    ASSERT_TRUE(pump(*window, [&] {
        XWindowAttributes attributes;
        XGetWindowAttributes(sDisplay, id, &attributes);
        if (attributes.map_state != IsViewable || instance.needsRepaint())
            return false;
        shot = XGetImage(sDisplay, id, 0, 0, 300, 200, AllPlanes, ZPixmap);
        return shot != nullptr;
    }));
    const DGL::RasterImage& picture = instance.image();
    int mismatches = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            mismatches += (XGetPixel(shot, x, y) & 0xffffff) != (picture.pixel(x, y) & 0xffffff);
    XDestroyImage(shot);
    EXPECT_EQ(mismatches, 0);

    XSizeHints hints;
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(sDisplay, id, &hints, &supplied));
    EXPECT_EQ(hints.min_width, 240);
    EXPECT_EQ(hints.min_height, 160);
    EXPECT_TRUE(hints.flags & PAspect);
    EXPECT_EQ(hints.min_aspect.x * 160, hints.min_aspect.y * 240);
}

TEST_F(X11WindowTest, PointerEventsArriveWithTheFrameworkButtonNumbers)
{
    UIInstance instance(UISetup(), &makeProbe);
    auto window = UIWindow::create(instance, 0, "probe");
    ASSERT_NE(window, nullptr);
    window->show();
    auto& probe = static_cast<EventProbeUI&>(instance.ui());
    const Window id = Window(window->nativeHandle());
    send(id, MotionNotify, 0, 10, 20);
    send(id, ButtonPress, 1, 11, 21);
    send(id, ButtonRelease, 1, 11, 21);
    send(id, ButtonPress, 2, 12, 22); // X middle
    send(id, ButtonPress, 3, 13, 23); // X right
    send(id, ButtonPress, 4, 14, 24); // wheel away from the user
    send(id, ButtonRelease, 4, 14, 24);
    send(id, ButtonPress, 5, 14, 24);
    send(id, ButtonPress, 7, 14, 24);
    // The pointer leaving is a move outside, but not during a drag nor when a grab moves it.
    send(id, LeaveNotify, NotifyNormal, 320, 40, Button1Mask);
    send(id, LeaveNotify, NotifyGrab, 320, 40);
    send(id, LeaveNotify, NotifyNormal, 320, 40);
    const std::vector<std::string> expected = {
        "motion 10,20", "press 1 11,21", "release 1 11,21", "press 3 12,22", "press 2 13,23",
        "scroll 0,1",   "scroll 0,-1",   "scroll 1,0",      "motion -1,-1"};
    EXPECT_TRUE(pump(*window, [&] { return probe.events.size() >= expected.size(); }));
    EXPECT_EQ(probe.events, expected);
}

TEST_F(X11WindowTest, ChildOfAGivenParentTakesTheHostsSize)
{
    const Window parent = XCreateSimpleWindow(sDisplay, DefaultRootWindow(sDisplay), 0, 0, 640,
                                              480, 0, 0, 0);
    XMapWindow(sDisplay, parent);
    XSync(sDisplay, False);
    UIInstance instance(UISetup(), &makeProbe);
    auto window = UIWindow::create(instance, uintptr_t(parent), nullptr);
    ASSERT_NE(window, nullptr);
    window->show();
    window->setSize(360, 240);
    EXPECT_EQ(instance.getWidth(), 360u);
    EXPECT_EQ(instance.getHeight(), 240u);
    const Window id = Window(window->nativeHandle());
    EXPECT_TRUE(pump(*window, [&] {
        XWindowAttributes attributes;
        XGetWindowAttributes(sDisplay, id, &attributes);
        return attributes.width == 360 && attributes.map_state == IsViewable &&
               !instance.needsRepaint();
    }));
    Window root = 0, actualParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(sDisplay, id, &root, &actualParent, &children, &count));
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(actualParent, parent);
    window.reset();
    XDestroyWindow(sDisplay, parent);
    XSync(sDisplay, False);
}

} // namespace
