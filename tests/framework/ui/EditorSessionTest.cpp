// The editor session both format wrappers drive, on a private Xvfb server: it opens inside the
// host's window, ticks in the order the wrappers rely on, follows a new scale, and survives
// hosts that hand over a missing parent or destroy the parent under it.
#include "EditorSession.hpp"

// GoogleTest first: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "XvfbSuite.hpp"

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace DISTRHO;

// makeProbe takes no arguments, so the probe reaches the running test's log through this global.
// It is null outside a test, and each callback checks for that.
std::vector<std::string>* gLog = nullptr;

class TickProbeUI : public UI {
public:
    TickProbeUI()
    {
        // The minimum size is derived from the scale the window opens with; at scale 1 it is 720
        // by 520.
        const SizeConstraints c = editorSizeConstraints(getScaleFactor());
        setGeometryConstraints(c.minimumWidth, c.minimumHeight, c.keepAspectRatio);
    }

protected:
    void onNanoDisplay() override
    {
        if (gLog != nullptr)
            gLog->push_back("draw");
        beginPath();
        rect(0, 0, float(getWidth()), float(getHeight()));
        fillColor(Color(40, 90, 160));
        fill();
    }
    void uiIdle() override
    {
        if (gLog != nullptr)
            gLog->push_back("idle");
    }
    void parameterChanged(uint32_t index, float) override
    {
        if (gLog != nullptr)
            gLog->push_back("value " + std::to_string(index));
        // Asks for a redraw, which is why a value arriving during a tick is followed by a draw in
        // that same tick.
        repaint();
    }
};

UI* makeProbe()
{
    return new TickProbeUI;
}

// Plays the format wrapper's part: when the session asks for changed values, it hands over
// parameter 7 and so leaves a mark in the log.
class CountingFeed : public EditorSessionClient {
public:
    void feedChangedValues(UIInstance& editor) override
    {
        editor.parameterChanged(7, 1.0f);
    }
};

class EditorSessionTest : public hollowave_test::XvfbSuite {
protected:
    void SetUp() override
    {
        XvfbSuite::SetUp();
        gLog = &fLog;
    }

    void TearDown() override
    {
        // The sessions are locals of the test bodies and are gone by now, so no probe is left to
        // write to the log.
        gLog = nullptr;
        XvfbSuite::TearDown();
    }

    std::unique_ptr<EditorSession> open(double scale, uintptr_t parent)
    {
        EditorSessionSetup setup;
        setup.parent = parent;
        setup.windowName = "Morvane Hollowave";
        // The session calls back through this pointer, so the feed is a fixture member and
        // outlives the session a test holds.
        setup.client = &fFeed;
        setup.scaleFactor = scale;
        return EditorSession::open(setup, &makeProbe);
    }

    CountingFeed fFeed;
    std::vector<std::string> fLog;
};


TEST_F(EditorSessionTest, OpensInsideTheParentAndTicksIdleThenValuesThenDrawing)
{
    auto session = open(1.0, fParent);
    ASSERT_NE(session, nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Asks the X server itself who the parent is, instead of trusting the session's word. Xlib
    // allocates the list of children, which has to be freed even though it is not used.
    XQueryTree(display(), Window(session->nativeHandle()), &root, &parent, &children, &count);
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, fParent);
    EXPECT_EQ(session->size().width, 900u);
    EXPECT_EQ(session->size().height, 650u);

    session->show();
    // Opening and showing may already have logged calls. Clearing leaves just what the one tick
    // does.
    fLog.clear();
    session->tick();
    // Values come before drawing, so a change from the host appears in the same tick and not one
    // later.
    const std::vector<std::string> expected = {"idle", "value 7", "draw"};
    EXPECT_EQ(fLog, expected);
}

TEST_F(EditorSessionTest, ANewScaleRescalesTheMinimumAndTheWindow)
{
    auto session = open(1.0, fParent);
    ASSERT_NE(session, nullptr);
    // False means nothing changed: the first call repeats the current scale and the second is not
    // a usable one.
    EXPECT_FALSE(session->setScaleFactor(1.0));
    EXPECT_FALSE(session->setScaleFactor(0.0));
    ASSERT_TRUE(session->setScaleFactor(1.5));
    EXPECT_EQ(session->scaleFactor(), 1.5);
    EXPECT_EQ(session->size().width, 1350u);
    EXPECT_EQ(session->size().height, 975u);
    // The minimum must follow along with the window: 720 * 1.5 = 1080 and 520 * 1.5 = 780.
    EXPECT_EQ(session->editor().getMinimumWidth(), 1080u);
    EXPECT_EQ(session->editor().getMinimumHeight(), 780u);
    // Going back must lower the minimum again, or the window could not shrink to its first size.
    ASSERT_TRUE(session->setScaleFactor(1.0));
    EXPECT_EQ(session->size().width, 900u);
    EXPECT_EQ(session->editor().getMinimumWidth(), 720u);
    EXPECT_EQ(session->editor().getMinimumHeight(), 520u);
}

TEST_F(EditorSessionTest, AMissingParentGivesNoSession)
{
    EXPECT_EQ(open(1.0, 0), nullptr);
    // An id the server never handed out: the error stays with the session, the host lives on.
    EXPECT_EQ(open(1.0, 0x3fffffe), nullptr);
}

TEST_F(EditorSessionTest, AParentDestroyedUnderTheEditorLeavesASessionThatOnlyWaitsToClose)
{
    auto session = open(1.0, fParent);
    ASSERT_NE(session, nullptr);
    session->show();
    session->tick();
    // Destroying a window destroys its children too, so the editor's window goes without the
    // session having asked. XSync waits until the server has done it.
    XDestroyWindow(display(), fParent);
    XSync(display(), False);
    fParent = 0;
    // The session learns of the loss while ticking, and the notice may take a few ticks to arrive.
    // The bound of 50 keeps a missed notice from hanging the test.
    for (int i = 0; i < 50 && !session->isWindowGone(); ++i)
        session->tick();
    EXPECT_TRUE(session->isWindowGone());
    EXPECT_EQ(session->nativeHandle(), 0u);
    // With the window gone these calls must do no harm, and the new size is still remembered: 1000
    // by 722 keeps the 900 by 650 shape.
    session->setSize({1000, 722});
    session->hide();
    session->show();
    session->tick();
    EXPECT_EQ(session->size().width, 1000u);
}

} // namespace
