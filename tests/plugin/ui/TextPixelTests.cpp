// The texts of a frame: labels, readouts and the help line change with the values, in the
// colour their highlighting asks for.
#include "PixelFixture.hpp"
#include "UIWindow.hpp"

namespace DISTRHO {
namespace {

TEST_F(Pixels, LabelsSwitchWithValues)
{
    struct Case {
        uint32_t index;
        float from, to;
        Rect box; // where the text is drawn
    } cases[] = {
        {kBypass, 0, 1, {775, 133, 255, 26}},      {kSource, 0, 1, {50, 183, 210, 26}},
        {kKeyFilter, 1, 0, {285, 183, 160, 26}},   {kLink, 1, 0, {470, 183, 160, 26}},
        {kMode, 0, 1, {655, 183, 170, 26}},        {kMonitor, 0, 1, {850, 183, 180, 26}},
        {kMonitor, 1, 2, {850, 183, 180, 26}},     {kFrequency, 80, 1600, {110, 300, 120, 40}},
        {kReduction, 0, 9, {840, 272, 160, 32}},   {kKeyPeak, -90, -12, {840, 315, 160, 16}},
        {kSource, 0, 1, {545, 646, 130, 18}},      // detector meter caption
        {kInPeak, -90, -36, {180, 646, 86, 18}},   // meter value text
    };
    for (const Case& c : cases) {
        editor.parameterChanged(c.index, c.from);
        const DGL::RasterImage before = frame();
        editor.parameterChanged(c.index, c.to);
        const DGL::RasterImage& after = frame();
        EXPECT_FALSE(sameBox(before, after, c.box)) << kParameterTable[c.index].symbol << " " << c.from << " to " << c.to;
        editor.parameterChanged(c.index, kParameterTable[c.index].defaultValue);
    }
}

TEST_F(Pixels, HighlightedLabelsAreAccentPlainOnesText)
{
    const Rect bypassText = {775, 133, 255, 26};
    editor.parameterChanged(kBypass, 0);
    const Tint active = tintOf(frame(), bypassText);
    EXPECT_GT(active.blueExcess, 90) << "accent text on the highlighted fill";
    editor.parameterChanged(kBypass, 1);
    const Tint bypassed = tintOf(frame(), bypassText);
    EXPECT_LT(bypassed.blueExcess, 40) << "main text colour on the plain fill";
    EXPECT_GT(bypassed.red, 150) << "the label is there";
}

TEST_F(Pixels, HelpLineFollowsTheHoveredKnob)
{
    const Rect helpBox = {40, 720, 1000, 22};
    const DGL::RasterImage idle = frame();
    editor.motion(knob(kRatio).x, knob(kRatio).y); // shares the general line
    EXPECT_TRUE(sameBox(idle, frame(), helpBox));
    editor.motion(knob(kThreshold).x, knob(kThreshold).y); // its own line
    const DGL::RasterImage threshold = frame();
    EXPECT_FALSE(sameBox(idle, threshold, helpBox));
    editor.motion(kPointerOutside, kPointerOutside); // the pointer left the window
    EXPECT_TRUE(sameBox(idle, frame(), helpBox));
    editor.motion(knob(kThreshold).x, knob(kThreshold).y);
    editor.parameterChanged(kKeyPeak, -20); // the warning turns into the usage line
    editor.motion(1000, 100);
    EXPECT_FALSE(sameBox(idle, frame(), helpBox));
}

} // namespace
} // namespace DISTRHO
