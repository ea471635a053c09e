// Offscreen frames checked at the pixels that matter: theme colours, meter bars, knob arcs, and
// a stretched window whose drawing lines up with its hit testing.
#include "PixelFixture.hpp"

namespace DISTRHO {
namespace {

// Reads the editor before any parameter is sent, so the expected button colours also pin the
// starting switch states: bypass, source, filter, link and scope lit, monitor plain. A changed
// default breaks this test even when the drawing is right.
TEST_F(Pixels, ThemeColoursOfSurfacesAndButtons)
{
    const DGL::RasterImage& image = frame();
    struct Case {
        const char* what;
        float x, y;
        Rgb color;
    } cases[] = {
        {"page, top left", 5, 5, kPageColor},
        {"page, bottom right", 1075, 775, kPageColor},
        {"page, beside the rounded panel corner", 20, 20, kPageColor},
        {"panel", 30, 400, kPanelColor},
        {"panel, right of the knobs", 1040, 350, kPanelColor},
        {"zone card", 60, 400, kZoneCardColor},
        {"zone card, lower right", 285, 605, kZoneCardColor},
        {"program selector, plain", 52, 137, kButtonColor},
        {"bypass, highlighted while active", 778, 155, kButtonHighlightColor},
        {"source, highlighted on sidechain", 52, 205, kButtonHighlightColor},
        {"detector filter, highlighted", 288, 187, kButtonHighlightColor},
        {"link, highlighted", 470, 205, kButtonHighlightColor},
        {"scope, highlighted on the zone", 655, 187, kButtonHighlightColor},
        {"monitor, plain on normal", 850, 205, kButtonColor},
        // A one-unit rule centred on a pixel edge covers two rows by half.
        {"upper rule", 500, 111.5f, halfway(kRuleColor, kPanelColor)},
        {"upper rule", 500, 110.5f, halfway(kRuleColor, kPanelColor)},
        {"above the upper rule", 500, 109.5f, kPanelColor},
        {"lower rule", 500, 706.5f, halfway(kRuleColor, kPanelColor)},
        {"meter track", 200, 671.5f, kRuleColor},
        {"knob body near its top", 170, 320 - 60, kKnobBodyTopColor},
    };
    // The knob body is sampled near its top rather than at it, so that one colour gets a tolerance
    // of 6 levels per channel instead of 2.
    for (const Case& c : cases)
        EXPECT_TRUE(colorNear(image, c.x, c.y, c.color, c.color == kKnobBodyTopColor ? 6 : 2)) << c.what;
}

// Moves each switch away from its starting value, which swaps the picture of the test above: the
// lit buttons go plain and only the monitor lights up.
TEST_F(Pixels, ButtonColoursFollowTheSwitches)
{
    editor.parameterChanged(kBypass, 1);
    editor.parameterChanged(kSource, 1);
    editor.parameterChanged(kKeyFilter, 0);
    editor.parameterChanged(kLink, 0);
    editor.parameterChanged(kMode, 1);
    editor.parameterChanged(kMonitor, 2);
    const DGL::RasterImage& image = frame();
    // Starting at kButtonBypass leaves out the program selector, which follows no switch.
    for (uint32_t b = kButtonBypass; b < kButtonCount; ++b) {
        const ButtonSpec& button = kButtonTable[b];
        const Rgb expected = b == kButtonMonitor ? kButtonHighlightColor : kButtonColor;
        EXPECT_TRUE(colorNear(image, button.left + 7, button.top + 7, expected)) << b;
    }
}

TEST_F(Pixels, MeterBarLengths)
{
    // Level bars run from -72 dB at zero length to 0 dB at 220 units: -36 dB gives 36 / 72 * 220 =
    // 110, and -12 dB gives 60 / 72 * 220 = 183.33. Reduction fills its 240 units at 18 dB, so 9
    // dB gives 120 and 25 dB stays clamped at 240. Above 0 dB the bar stays full and changes
    // colour.
    struct Case {
        uint32_t index;
        float value;
        float length; // design units
        Rgb color;
    } cases[] = {
        {kInPeak, -36.0f, 110.0f, kAccentColor},  {kInPeak, 0.0f, 220.0f, kAccentColor},
        {kOutPeak, 0.5f, 220.0f, kMeterOverColor}, {kKeyPeak, -12.0f, 183.33f, kAccentColor},
        {kReduction, 9.0f, 120.0f, kAccentColor},  {kReduction, 18.0f, 240.0f, kAccentColor},
        {kReduction, 25.0f, 240.0f, kAccentColor},
    };
    const float barY = kMeterCaptionY + kMeterBarOffset + 2.5f;
    for (const Case& c : cases) {
        editor.parameterChanged(c.index, c.value);
        // Works only while the meter parameters are numbered consecutively from kInPeak in the
        // order of kMeterTable.
        const MeterSpec& meter = kMeterTable[c.index - kInPeak];
        const DGL::RasterImage& image = frame();
        // Samples lie 3 units inside either end and 2 beyond it, clear of the pixel a fractional
        // end covers only in part: for 183.33 they fall at 180.33 and 185.33.
        EXPECT_TRUE(colorNear(image, meter.left + 3.0f, barY, c.color)) << kParameterTable[c.index].symbol << " " << c.value;
        EXPECT_TRUE(colorNear(image, meter.left + c.length - 3.0f, barY, c.color)) << c.value;
        // A full bar leaves no track to read, so the sample moves past the meter onto the panel,
        // which also shows that 25 dB does not overrun the track.
        if (c.length < meter.width)
            EXPECT_TRUE(colorNear(image, meter.left + c.length + 2.0f, barY, kRuleColor)) << c.value;
        else
            EXPECT_TRUE(colorNear(image, meter.left + meter.width + 2.0f, barY, kPanelColor)) << c.value;
        editor.parameterChanged(c.index, kParameterTable[c.index].defaultValue);
    }
}

// Relies on the meters still holding their starting values, since no level is sent first.
TEST_F(Pixels, MetersAtTheFloorShowAOneUnitStub)
{
    const DGL::RasterImage& image = frame();
    const float barY = kMeterCaptionY + kMeterBarOffset + 2.5f;
    for (const MeterSpec& meter : kMeterTable) {
        const DGL::RasterImage::Rgba stub = image.rgba(unsigned(meter.left), unsigned(barY));
        // Asks only for a clear lift in blue, because the stub's pixel is a blend and not the
        // exact accent. The sample 2.5 units in must already be bare track.
        EXPECT_GT(stub.b, kRuleColor.b + 40) << "the stub tints the track's first unit toward the accent";
        EXPECT_TRUE(colorNear(image, meter.left + 2.5f, barY, kRuleColor));
    }
}

TEST_F(Pixels, KnobValueArcs)
{
    // With y growing downwards, the track starts at 3/4 pi (lower left), passes the top at 3/2 pi
    // and ends at 9/4 pi, a sweep of 3/2 pi. Pairs of angles bracket an arc's end: 80 Hz ends
    // about 44 degrees (0.77 rad) in, so 0.7 is lit and 0.85 is not. The output case looks 0.1 rad
    // short of three quarters of the sweep.
    struct Case {
        uint32_t index;
        float value;
        float angle; // where to look, radians clockwise from +x
        bool valueArc;
    } cases[] = {
        {kThreshold, -60.0f, 3 * kPi / 4 + 0.15f, false}, // at its minimum: track only
        {kThreshold, -60.0f, 3 * kPi / 2, false},
        {kThreshold, 0.0f, 3 * kPi / 4 + 0.15f, true},    // at its maximum: the whole track
        {kThreshold, 0.0f, 9 * kPi / 4 - 0.15f, true},
        {kFrequency, 600.0f, 3 * kPi / 2 - 0.06f, true},  // 600 Hz reaches the top
        {kFrequency, 600.0f, 3 * kPi / 2 + 0.06f, false},
        {kFrequency, 80.0f, 3 * kPi / 4 + 0.7f, true},     // 80 Hz: about 44 degrees
        {kFrequency, 80.0f, 3 * kPi / 4 + 0.85f, false},
        {kMix, 100.0f, 9 * kPi / 4 - 0.15f, true},
        {kOutput, 0.0f, 3 * kPi / 2 + 0.75f * kPi / 2 - 0.1f, true},
    };
    for (const Case& c : cases) {
        editor.parameterChanged(c.index, c.value);
        const KnobSpec& k = knob(c.index);
        EXPECT_TRUE(colorNear(frame(), arcX(k, c.angle), arcY(k, c.angle), c.valueArc ? kAccentColor : kRuleColor, 3))
            << kParameterTable[c.index].symbol << " " << c.value << " at " << c.angle;
    }
}

TEST_F(Pixels, DetectorBandKnobsAreMutedWhileLinked)
{
    struct Case {
        float link;
        Rgb color;
    } cases[] = {{1.0f, kMutedColor}, {0.0f, kAccentColor}};
    for (const Case& c : cases) {
        editor.parameterChanged(kLink, c.link);
        // Lengthens the width knob's arc past the sampled angle, 0.25 rad after the start; a
        // shorter arc would show the track colour there whatever the link does.
        editor.parameterChanged(kKeyWidth, 4.0f);
        const DGL::RasterImage& image = frame();
        const float angle = 3 * kPi / 4 + 0.25f;
        for (uint32_t index : {kKeyFrequency, kKeyWidth})
            EXPECT_TRUE(colorNear(image, arcX(knob(index), angle), arcY(knob(index), angle), c.color, 3))
                << kParameterTable[index].symbol << " with link " << c.link;
        EXPECT_TRUE(colorNear(image, arcX(knob(kKeyGain), 3 * kPi / 2 - 0.3f), arcY(knob(kKeyGain), 3 * kPi / 2 - 0.3f),
                              kAccentColor, 3))
            << "other knobs keep the accent";
    }
}

TEST_F(Pixels, AFrameDependsOnlyOnValuesAndSize)
{
    // Kept as a copy: frame() returns a reference, and a later render may overwrite the image
    // behind it.
    const DGL::RasterImage first = frame();
    editor.parameterChanged(kFrequency, 2000);
    // Drawn only so that the 2000 Hz picture really reaches the image; anything it left behind
    // would show in the final comparison. Going back to 80 matches the first frame because 80 is
    // the starting frequency.
    frame();
    editor.parameterChanged(kFrequency, 80);
    const DGL::RasterImage& again = frame();
    EXPECT_TRUE(sameBox(first, again, {0, 0, 1080, 780}));
}

TEST_F(Pixels, StretchedDrawingLinesUpWithHitTesting)
{
    // Only the height shrinks, to 5/6 of the design, so x needs no scaling while y does: design y
    // 390 lands on pixel row 325.
    editor.setSize(1080, 650);
    const float sy = 650.0f / 780.0f;
    // Each knob: the top of its arc is drawn where a middle click resets that very knob.
    for (const KnobSpec& k : kKnobTable) {
        // At its maximum every knob's value arc covers the top of the track, where the next check
        // looks.
        editor.parameterChanged(static_cast<uint32_t>(k.index), kParameterTable[k.index].maximum);
        const float x = k.x;
        const float y = (k.y - k.radius) * sy;
        // The detector's frequency and width arcs are muted because link is still on. The wide
        // tolerance allows for the blended edge of a squeezed arc.
        EXPECT_TRUE(colorNear(frame(), x, y + 0.5f, k.index == kKeyFrequency || k.index == kKeyWidth ? kMutedColor : kAccentColor, 12))
            << kParameterTable[k.index].symbol;
        // Forgets the events of the parameter change and of earlier knobs, so the count below
        // covers this click alone.
        host.events.clear();
        EXPECT_TRUE(editor.mouse(3, true, x, y + 0.5f));
        editor.mouse(3, false, x, y + 0.5f);
        const std::vector<HostEvent> edits = host.edits();
        // Must stay an ASSERT, since edits[1] is read next; the middle one of the three edits
        // names the parameter that was hit.
        ASSERT_EQ(edits.size(), 3u) << kParameterTable[k.index].symbol;
        EXPECT_EQ(edits[1].index, static_cast<uint32_t>(k.index));
    }
    // Each switch button: a corner pixel wears the button colour and a click there toggles it.
    const DGL::RasterImage& image = frame();
    // The frame is taken once, before the clicks, and either button colour passes: this loop
    // checks position, not state. Here too the program selector is left out.
    for (uint32_t b = kButtonBypass; b < kButtonCount; ++b) {
        const ButtonSpec& button = kButtonTable[b];
        const float x = button.left + 8.0f;
        const float y = (button.top + 8.0f) * sy;
        const Rgb plain = kButtonColor;
        const Rgb lit = kButtonHighlightColor;
        EXPECT_TRUE(colorNear(image, x, y + 0.5f, plain) || colorNear(image, x, y + 0.5f, lit)) << b;
        host.events.clear();
        EXPECT_TRUE(editor.mouse(1, true, x, y + 0.5f));
        editor.mouse(1, false, x, y + 0.5f);
        const std::vector<HostEvent> edits = host.edits();
        ASSERT_EQ(edits.size(), 3u) << b;
        EXPECT_EQ(edits[1].index, static_cast<uint32_t>(button.index));
    }
}

} // namespace
} // namespace DISTRHO
