// The X11 window as hosts use it, on a private Xvfb server: it carries a name, puts only the
// parts of the picture that changed, and draws nothing while it cannot be seen (its parent
// unmapped, itself hidden, or fully covered), catching up when it shows again.
#include "UIWindow.hpp"
#include "WindowScale.hpp"

// GoogleTest before anything of Xlib, which defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "XvfbServer.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace DISTRHO;

constexpr uint kCell = 50;
constexpr uint kCells = 4;

// Four cells in a row, each painted from one parameter; a change asks for its own cell only.
class CellsUI : public UI {
public:
    CellsUI() : UI(300, 200) {}

    int displayPasses = 0;

protected:
    void onNanoDisplay() override
    {
        ++displayPasses;
        beginPath();
        rect(0, 0, float(getWidth()), float(getHeight()));
        fillColor(Color(17, 26, 38));
        fill();
        for (uint i = 0; i < kCells; ++i) {
            beginPath();
            rect(float(10 + i * 70), 20.0f, float(kCell), float(kCell));
            fillColor(Color(int(fValues[i]), 215, 244));
            fill();
        }
    }
    void parameterChanged(uint32_t index, float value) override
    {
        if (index >= kCells)
            return;
        fValues[index] = value;
        repaint(DGL::Rectangle<uint>(10 + index * 70, 20, kCell, kCell));
    }

private:
    float fValues[kCells] = {0, 0, 0, 0};
};

UI* makeCells()
{
    return new CellsUI;
}

class X11WindowDrawing : public ::testing::Test {
public:
    static void SetUpTestSuite() { sServer = new hollowave_test::XvfbServer("1024x768x24"); }
    static void TearDownTestSuite()
    {
        delete sServer;
        sServer = nullptr;
    }

    void SetUp() override
    {
        if (sServer->display() == nullptr)
            GTEST_SKIP() << "no Xvfb server could be started";
        dpy = sServer->display();
        parent = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 400, 300, 0, 0, 0);
        XMapWindow(dpy, parent);
        XSync(dpy, False);
        window = UIWindow::create(instance, uintptr_t(parent), nullptr);
        ASSERT_NE(window, nullptr);
        id = Window(window->nativeHandle());
        window->show();
        ASSERT_TRUE(pumpUntil([&] { return viewable() && !instance.needsRepaint(); }));
    }

    void TearDown() override
    {
        window.reset();
        if (parent != 0)
            XDestroyWindow(dpy, parent);
        XSync(dpy, False);
    }

    template <typename Condition>
    bool pumpUntil(Condition condition)
    {
        for (int i = 0; i < 200; ++i) {
            window->idle();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Ticks of a host's timer with nothing to wait for.
    void pumpFor(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            window->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    bool viewable()
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(dpy, id, &attributes) && attributes.map_state == IsViewable;
    }

    int passes() { return static_cast<CellsUI&>(instance.ui()).displayPasses; }

    // Pixels of the window that differ from the instance's picture.
    int differencesFromPicture()
    {
        XSync(dpy, False);
        XImage* shot = XGetImage(dpy, id, 0, 0, 300, 200, AllPlanes, ZPixmap);
        if (shot == nullptr)
            return -1;
        int count = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                count += (XGetPixel(shot, x, y) & 0xffffff) != (instance.image().pixel(uint(x), uint(y)) & 0xffffff);
        XDestroyImage(shot);
        return count;
    }

    unsigned long pixelAt(int x, int y)
    {
        XSync(dpy, False);
        XImage* shot = XGetImage(dpy, id, x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long p = shot != nullptr ? XGetPixel(shot, 0, 0) & 0xffffff : 0;
        if (shot != nullptr)
            XDestroyImage(shot);
        return p;
    }

    static hollowave_test::XvfbServer* sServer;
    Display* dpy = nullptr;
    Window parent = 0;
    Window id = 0;
    Window cover = 0;
    UIInstance instance{UISetup(), &makeCells};
    std::unique_ptr<UIWindow> window;
};

hollowave_test::XvfbServer* X11WindowDrawing::sServer = nullptr;

TEST_F(X11WindowDrawing, WindowsCarryTheProductNameOrTheGivenTitle)
{
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(dpy, id, &name));
    EXPECT_STREQ(name, "Morvane Hollowave");
    XFree(name);

    auto titled = UIWindow::create(instance, uintptr_t(parent), "Hollowave (track 2)");
    ASSERT_NE(titled, nullptr);
    ASSERT_TRUE(XFetchName(dpy, Window(titled->nativeHandle()), &name));
    EXPECT_STREQ(name, "Hollowave (track 2)");
    XFree(name);

    const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(dpy, Window(titled->nativeHandle()), netName, 0, 64, False, AnyPropertyType, &type,
                                 &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Hollowave (track 2)");
    XFree(data);
}

TEST_F(X11WindowDrawing, OnlyTheChangedPartIsPut)
{
    // The window's connection is not ours: its requests reach the server in their own time.
    EXPECT_TRUE(pumpUntil([&] { return differencesFromPicture() == 0; }));
    // Marks painted on the window by someone else stay where no part changed.
    GC gc = XCreateGC(dpy, id, 0, nullptr);
    XSetForeground(dpy, gc, 0xff00ff);
    XFillRectangle(dpy, id, gc, 0, 0, 300, 10);  // above the cells
    XFillRectangle(dpy, id, gc, 85, 30, 4, 4);   // in cell 1
    XFreeGC(dpy, gc);
    XSync(dpy, False);
    const int before = passes();
    instance.parameterChanged(1, 200.0f);
    EXPECT_TRUE(pumpUntil([&] {
        return !instance.needsRepaint() && pixelAt(86, 31) == (instance.image().pixel(86, 31) & 0xffffff);
    })) << "the part is put";
    EXPECT_EQ(passes(), before + 1) << "one clipped pass";
    EXPECT_EQ(pixelAt(150, 5), 0xff00ffu) << "outside the part: not put again";
    EXPECT_EQ(pixelAt(86, 31) >> 16, 200u);
}

TEST_F(X11WindowDrawing, NothingIsDrawnWhileHiddenAndEverythingShowsAgain)
{
    struct Case {
        const char* name;
        void (*hide)(X11WindowDrawing&);
        void (*show)(X11WindowDrawing&);
    } cases[] = {
        {"parent unmapped by the host", [](X11WindowDrawing& t) { XUnmapWindow(t.dpy, t.parent); XSync(t.dpy, False); },
         [](X11WindowDrawing& t) { XMapWindow(t.dpy, t.parent); XSync(t.dpy, False); }},
        {"window hidden", [](X11WindowDrawing& t) { t.window->hide(); }, [](X11WindowDrawing& t) { t.window->show(); }},
        {"fully covered",
         [](X11WindowDrawing& t) {
             t.cover = XCreateSimpleWindow(t.dpy, DefaultRootWindow(t.dpy), 0, 0, 500, 400, 0, 0, 0x123456);
             XMapRaised(t.dpy, t.cover);
             XSync(t.dpy, False);
         },
         [](X11WindowDrawing& t) {
             XDestroyWindow(t.dpy, t.cover);
             XSync(t.dpy, False);
         }},
    };
    float value = 10.0f;
    for (const Case& c : cases) {
        c.hide(*this);
        pumpFor(10);
        const int before = passes();
        for (uint32_t i = 0; i < kCells; ++i)
            instance.parameterChanged(i, value += 10.0f);
        pumpFor(20);
        EXPECT_EQ(passes(), before) << c.name;
        EXPECT_TRUE(instance.needsRepaint()) << c.name << ": the change waits";
        c.show(*this);
        EXPECT_TRUE(pumpUntil([&] { return viewable() && !instance.needsRepaint(); })) << c.name;
        pumpFor(5); // the exposure that follows
        EXPECT_GT(passes(), before) << c.name;
        EXPECT_TRUE(pumpUntil([&] { return differencesFromPicture() == 0; })) << c.name;
    }
}

TEST_F(X11WindowDrawing, ScaleFollowsTheServersXftDpiWhenNothingElseSaysOne)
{
    const auto setResources = [&](const char* text) {
        const Window root = DefaultRootWindow(dpy);
        if (text != nullptr)
            XChangeProperty(dpy, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
        else
            XDeleteProperty(dpy, root, XA_RESOURCE_MANAGER);
        XSync(dpy, False);
    };
    unsetenv("DPF_SCALE_FACTOR");
    setResources("Xft.antialias:\t1\nXft.dpi:\t144\n");
    EXPECT_EQ(windowScaleFactor(uintptr_t(parent)), 1.5);
    setenv("DPF_SCALE_FACTOR", "2", 1);
    EXPECT_EQ(windowScaleFactor(uintptr_t(parent)), 2.0) << "the variable comes first";
    unsetenv("DPF_SCALE_FACTOR");
    setResources(nullptr);
    EXPECT_EQ(windowScaleFactor(uintptr_t(parent)), 1.0);
}

} // namespace
