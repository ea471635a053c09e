// The editor base as the framework drives it: size and scale, constraints, what reaches the
// host, and a frame drawn offscreen.
#include "UIInstance.hpp"
#include "StderrCapture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DISTRHO;

// Drives a small editor through a UIInstance, with no window, and checks both directions of
// traffic. Sizes, values, programs and mouse events go in through the instance and are read back
// from the probe editor's fields or the rendered image. Edits the probe makes come out through the
// host interface into one shared log, so the order across different callbacks can be compared.
// Rendering clears the pending repaint, so tests that check for one depend on when they last
// rendered.
class RecordingHost : public UIHost {
public:
    void editParameter(uint32_t index, bool started) override
    {
        log.push_back((started ? "begin " : "end ") + std::to_string(index));
    }
    void setParameterValue(uint32_t index, float value) override
    {
        // std::to_string writes a float with six decimals, so a value of 40 is logged as "set 3
        // 40.000000".
        log.push_back("set " + std::to_string(index) + " " + std::to_string(value));
    }
    void repaintRequested() override { log.push_back("repaint"); }
    void sizeRequested(uint width, uint height) override
    {
        log.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> log;
};

// A small editor: a press edits parameter 3, a value paints the background.
class ProbeUI : public UI {
public:
    ProbeUI() : UI(900, 650)
    {
        const double s = getScaleFactor();
        // The minimum is given in scaled pixels: at scale 1.5 it is 1080 by 780. The first flag is
        // the one that keeps the aspect ratio.
        setGeometryConstraints(uint(720 * s), uint(520 * s), true, false, false);
    }

    // Both start values differ from what the tests send, so a callback that never arrives shows up
    // as a failure.
    float lastValue = -1.0f;
    uint32_t lastProgram = 99;

protected:
    bool onMouse(const MouseEvent& ev) override
    {
        // Returning false for releases and other buttons is what makes the instance's mouse call
        // return false, with nothing logged.
        if (ev.button != 1 || !ev.press)
            return false;
        editParameter(3, true);
        setParameterValue(3, float(ev.pos.getX()));
        repaint();
        editParameter(3, false);
        return true;
    }
    void onNanoDisplay() override
    {
        beginPath();
        // Covers the current size rather than the base size, so the last pixel after a resize
        // shows whether the new area was drawn.
        rect(0, 0, float(getWidth()), float(getHeight()));
        fillColor(Color(11, 18, 27));
        fill();
    }
    void parameterChanged(uint32_t, float value) override { lastValue = value; }
    void programLoaded(uint32_t index) override { lastProgram = index; }
};

UI* makeProbe()
{
    return new ProbeUI;
}

TEST(UIInstance, OpensAtTheBaseSizeTimesTheScaleFactorWithScaledMinimum)
{
    struct Case {
        double scale;
        uint width, height, minWidth, minHeight;
    } cases[] = {{1.0, 900, 650, 720, 520}, {1.5, 1350, 975, 1080, 780}, {2.0, 1800, 1300, 1440, 1040}};
    for (const Case& c : cases) {
        UISetup setup;
        setup.scaleFactor = c.scale;
        UIInstance instance(setup, &makeProbe);
        EXPECT_EQ(instance.getWidth(), c.width) << c.scale;
        EXPECT_EQ(instance.getHeight(), c.height) << c.scale;
        EXPECT_EQ(instance.getMinimumWidth(), c.minWidth) << c.scale;
        EXPECT_EQ(instance.getMinimumHeight(), c.minHeight) << c.scale;
        EXPECT_TRUE(instance.isAspectRatioKept());
    }
}

TEST(UIInstance, ConstrainsWithTheEditorsOwnMinimumAndRatio)
{
    UISetup setup;
    setup.scaleFactor = 1.5;
    UIInstance instance(setup, &makeProbe);
    uint w = 100, h = 50;
    instance.constrainSize(w, h);
    EXPECT_EQ(w, 1080u);
    EXPECT_EQ(h, 780u);
}

TEST(UIInstance, EditsReachTheHostInCallOrder)
{
    // Declared before the instance so that it is destroyed after it; the setup holds only a
    // pointer to it.
    RecordingHost host;
    UISetup setup;
    setup.host = &host;
    setup.scaleFactor = 1.0;
    UIInstance instance(setup, &makeProbe);
    // Drops anything logged during construction, leaving only what the press causes.
    host.log.clear();
    EXPECT_TRUE(instance.mouse(1, true, 40.0, 10.0));
    EXPECT_FALSE(instance.mouse(2, true, 40.0, 10.0));
    const std::vector<std::string> expected = {"begin 3", "set 3 40.000000", "repaint", "end 3"};
    EXPECT_EQ(host.log, expected);
    EXPECT_TRUE(instance.needsRepaint());
    instance.render();
    EXPECT_FALSE(instance.needsRepaint());
}

TEST(UIInstance, ValuesAndResizesReachTheEditor)
{
    RecordingHost host;
    UISetup setup;
    setup.host = &host;
    setup.scaleFactor = 1.0;
    UIInstance instance(setup, &makeProbe);
    auto& probe = static_cast<ProbeUI&>(instance.ui());
    instance.parameterChanged(22, 9.0f);
    instance.programLoaded(5);
    EXPECT_EQ(probe.lastValue, 9.0f);
    EXPECT_EQ(probe.lastProgram, 5u);
    // Uses up any pending repaint, so the one checked below must come from the resize.
    instance.render();
    // This is not the 18:13 ratio: setSize takes the size as given, and fitting is left to
    // constrainSize.
    instance.setSize(1080, 650);
    EXPECT_EQ(instance.getWidth(), 1080u);
    EXPECT_EQ(instance.getHeight(), 650u);
    EXPECT_TRUE(instance.needsRepaint());
    const auto& image = instance.render();
    EXPECT_EQ(image.getWidth(), 1080u);
    EXPECT_EQ(image.getHeight(), 650u);
    const auto c = image.rgba(1079, 649);
    EXPECT_EQ(c.r, 11);
    EXPECT_EQ(c.g, 18);
    EXPECT_EQ(c.b, 27);
    EXPECT_EQ(c.a, 255);
}

TEST(UIInstance, ScaleFactorFromTheEnvironmentWhenTheHostGivesNone)
{
    struct Case {
        const char* value;
        double expected;
    } cases[] = {{"1.5", 1.5}, {"0.5", 1.0}, {"abc", 1.0}, {"", 1.0}, {"2", 2.0}, {"100", 1.0}, {"nan", 1.0}};
    for (const Case& c : cases) {
        hollowave::testsupport::setEnvironment("DPF_SCALE_FACTOR", c.value);
        // The variable must be set before this line, as the default setup gives no scale. Values
        // such as 0.5 and 100 are refused and give 1, not the nearest allowed scale.
        UIInstance instance(UISetup(), &makeProbe);
        EXPECT_EQ(instance.getScaleFactor(), c.expected) << c.value;
        EXPECT_EQ(instance.getWidth(), unsigned(900 * c.expected)) << c.value;
    }
    // Also keeps the last value from reaching later tests in the same process.
    hollowave::testsupport::clearEnvironment("DPF_SCALE_FACTOR");
    UIInstance unscaled(UISetup(), &makeProbe);
    EXPECT_EQ(unscaled.getScaleFactor(), 1.0) << "an offscreen editor asks no window system";
}

} // namespace
