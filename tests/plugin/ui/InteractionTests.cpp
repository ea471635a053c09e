// Mouse input to parameter edits, with synthetic events through the framework's instance and a
// host that records what the editor sends.
#include "EditorFixture.hpp"

#include <cmath>
#include <map>

namespace DISTRHO {
namespace {

using Kind = HostEvent::Kind;

// Cases share one pattern: put the editor in a known state through its callbacks, clear the host's
// events, send input, then compare the recorded list. Clearing matters because the callbacks
// themselves can ask for repaints.
class Interaction : public EditorTest {
protected:
    // Drops whatever was recorded while the editor was being built, so each case counts from zero.
    void SetUp() override { host.events.clear(); }

    // One complete edit as the host must see it.
    void expectSingleEdit(const std::vector<HostEvent>& edits, size_t at, uint32_t index, float v, float tolerance = 0.0f)
    {
        // A fatal assertion leaves only this helper, not the calling test. It guards the three
        // reads below from running past the end of the list.
        ASSERT_GE(edits.size(), at + 3);
        EXPECT_EQ(edits[at].kind, Kind::kBegin);
        EXPECT_EQ(edits[at].index, index);
        EXPECT_EQ(edits[at + 1].kind, Kind::kSet);
        EXPECT_EQ(edits[at + 1].index, index);
        // With the default tolerance of 0 the value must match exactly.
        EXPECT_NEAR(edits[at + 1].value, v, tolerance) << kParameterTable[index].symbol;
        EXPECT_EQ(edits[at + 2].kind, Kind::kEnd);
        EXPECT_EQ(edits[at + 2].index, index);
    }
};

TEST_F(Interaction, OpensAt900x650WithItsMinimumAndAspect)
{
    struct Case {
        double scale;
        // The minimum is 80 percent of the opening size (720 of 900, 520 of 650), and all four
        // numbers grow with the scale factor: 900 * 1.5 = 1350 and 520 * 1.5 = 780.
        uint width, height, minWidth, minHeight;
    } cases[] = {{1.0, 900, 650, 720, 520}, {1.5, 1350, 975, 1080, 780}};
    for (const Case& c : cases) {
        // A separate instance is built per case, because the scale factor is part of the setup
        // handed to the constructor.
        UISetup setup = makeSetup(nullptr);
        setup.scaleFactor = c.scale;
        UIInstance scaled(setup);
        EXPECT_EQ(scaled.getWidth(), c.width);
        EXPECT_EQ(scaled.getHeight(), c.height);
        EXPECT_EQ(scaled.getMinimumWidth(), c.minWidth);
        EXPECT_EQ(scaled.getMinimumHeight(), c.minHeight);
        EXPECT_TRUE(scaled.isAspectRatioKept());
    }
}

TEST_F(Interaction, DragOpensOneEditWritesPerMotionAndClosesAtRelease)
{
    const KnobSpec& k = knob(kFrequency);
    EXPECT_TRUE(press(1, k.x, k.y));
    ASSERT_EQ(host.events.size(), 1u) << "a press alone writes nothing and asks for no frame";
    EXPECT_EQ(host.events[0].kind, Kind::kBegin);
    EXPECT_EQ(host.events[0].index, kFrequency);

    // Full travel is 180 units and the frequency range spans 400:1 logarithmically, so 90 units up
    // multiply the default 80 by the square root of 400: 80 * 20 = 1600.
    EXPECT_TRUE(move(k.x, k.y - 90.0f));
    EXPECT_NEAR(value(kFrequency), 1600.0f, 0.5f);
    EXPECT_TRUE(move(k.x + 40.0f, k.y - 45.0f)); // sideways motion does not matter
    EXPECT_TRUE(move(k.x, k.y - 90.0f));
    EXPECT_TRUE(release(1, k.x, k.y - 90.0f));
    EXPECT_FALSE(move(k.x, k.y - 200.0f)) << "after the release motion only hovers";

    const std::vector<HostEvent> edits = host.edits();
    // One begin, three writes and one end. The release adds no write of its own, and neither does
    // the motion after it.
    ASSERT_EQ(edits.size(), 5u);
    EXPECT_EQ(edits[0].kind, Kind::kBegin);
    EXPECT_EQ(edits[1].kind, Kind::kSet);
    EXPECT_NEAR(edits[1].value, 1600.0f, 0.5f);
    EXPECT_EQ(edits[2].kind, Kind::kSet);
    EXPECT_NEAR(edits[2].value, 80.0f * std::sqrt(20.0f), 0.05f); // 45 units: a quarter of 400:1
    EXPECT_EQ(edits[3].kind, Kind::kSet);
    EXPECT_FLOAT_EQ(edits[3].value, edits[1].value) << "moving back returns to the same value";
    EXPECT_EQ(edits[4].kind, Kind::kEnd);
    // The count also covers the motion after the release. That one ends 200 units above the knob,
    // far outside its hit disc, so it adds no hover repaint.
    EXPECT_EQ(host.repaints(), 3) << "one frame per written motion";
}

TEST_F(Interaction, DragsClampAtTheEndsWithoutDeadZone)
{
    // Each row starts a drag from a stored value. Output covers 24 dB, so 45 of 180 units add a
    // quarter of that, 6; the key gain covers 48, so the same distance down gives -12. The rows
    // with 400, -500 and -1000 units overshoot and must stop at the end of the range.
    struct Case {
        uint32_t index;
        float start;
        float units; // upward
        float expected;
    } cases[] = {
        {kFrequency, 30.0f, 180.0f, 12000.0f},   {kFrequency, 30.0f, 400.0f, 12000.0f},
        {kThreshold, -28.0f, -500.0f, -60.0f},   {kMix, 100.0f, 30.0f, 100.0f},
        {kOutput, 0.0f, 45.0f, 6.0f},            {kKeyGain, 0.0f, -45.0f, -12.0f},
        {kRelease, 140.0f, -1000.0f, 10.0f},     {kRatio, 4.0f, 0.0f, 4.0f},
    };
    for (const Case& c : cases) {
        // The editor is shared by all rows, and frequency appears twice, so the start value has to
        // be stored again before each drag.
        editor.parameterChanged(c.index, c.start);
        host.events.clear();
        const KnobSpec& k = knob(c.index);
        press(1, k.x, k.y);
        move(k.x, k.y - c.units);
        // The allowed error grows with the value, plus a small fixed part for results near zero:
        // about 0.12 at 12000.
        EXPECT_NEAR(value(c.index), c.expected, std::fabs(c.expected) * 1e-5f + 1e-4f) << kParameterTable[c.index].symbol;
        // No dead zone: one unit back from beyond the top moves the value at once.
        move(k.x, k.y - c.units + 1.0f);
        // Only this row covers exactly the whole travel, from 30 to 12000. One unit back leaves
        // 179 of 180 units, which must already read below the maximum.
        if (c.units == 180.0f) {
            EXPECT_LT(value(c.index), c.expected) << kParameterTable[c.index].symbol;
        }
        release(1, k.x, k.y);
        const std::vector<HostEvent> edits = host.edits();
        // Begin, two writes, end. Both motions write even where the value cannot change, as with
        // the mix already at 100, and the release back at the knob's centre writes nothing.
        ASSERT_EQ(edits.size(), 4u);
        EXPECT_EQ(edits.front().kind, Kind::kBegin);
        EXPECT_EQ(edits.back().kind, Kind::kEnd);
    }
}

TEST_F(Interaction, WheelNotchesMoveOnePercentOfTravel)
{
    // One notch is a hundredth of the travel: 0.6 of the threshold's 60 dB gives -27.4, and two
    // notches down on the output's 24 dB give -0.48. On the logarithmic frequency a notch
    // multiplies instead, 80 * 400^0.01, or about 84.9. Mix, width and attack start at an end of
    // their range and must stay there exactly.
    struct Case {
        uint32_t index;
        float start;
        double notches;
        float expected;
        float tolerance;
    } cases[] = {
        {kThreshold, -28.0f, 1.0, -27.4f, 1e-4f}, {kFrequency, 80.0f, 1.0, 84.9f, 0.05f},
        {kMix, 100.0f, 1.0, 100.0f, 0.0f},        {kWidth, 0.3f, -1.0, 0.3f, 0.0f},
        {kOutput, 0.0f, -2.0, -0.48f, 1e-4f},     {kAttack, 100.0f, 3.0, 100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        editor.parameterChanged(c.index, c.start);
        host.events.clear();
        const KnobSpec& k = knob(c.index);
        EXPECT_TRUE(wheel(k.x, k.y, c.notches));
        const std::vector<HostEvent> edits = host.edits();
        // A notch is a complete gesture of its own when no drag is open.
        ASSERT_EQ(edits.size(), 3u) << "written even when the value cannot move";
        expectSingleEdit(edits, 0, c.index, c.expected, c.tolerance);
        // The editor must keep the very number it sent; otherwise its display and the host would
        // drift apart.
        EXPECT_EQ(value(c.index), edits[1].value);
    }
    host.events.clear();
    EXPECT_FALSE(wheel(1000.0f, 350.0f, 1.0)) << "no knob under the pointer";
    EXPECT_TRUE(host.events.empty());
}

TEST_F(Interaction, MiddleButtonResetsAndOtherButtonsDoNothing)
{
    const KnobSpec& k = knob(kThreshold);
    editor.parameterChanged(kThreshold, -40.0f);
    host.events.clear();
    // The reset is finished at the press: begin, the default of -28, end. That is why the later
    // release finds nothing to end and returns false.
    EXPECT_TRUE(press(3, k.x, k.y));
    expectSingleEdit(host.edits(), 0, kThreshold, -28.0f);
    EXPECT_EQ(host.edits().size(), 3u);
    EXPECT_EQ(MorvaneUIProbe::dragIndex(editor), -1) << "a reset starts no drag";
    EXPECT_FALSE(release(3, k.x, k.y));

    // Moves the value off its default again, so that an unwanted reset by one of the other buttons
    // would show.
    editor.parameterChanged(kThreshold, -40.0f);
    host.events.clear();
    for (uint button : {2u, 4u, 5u}) {
        EXPECT_FALSE(press(button, k.x, k.y)) << button;
        EXPECT_FALSE(move(k.x, k.y - 50.0f));
        EXPECT_FALSE(release(button, k.x, k.y));
    }
    // Only edits are checked here, so a repaint caused by the changing hover would not fail the
    // case.
    EXPECT_TRUE(host.edits().empty());
    EXPECT_EQ(value(kThreshold), -40.0f);
}

// The reset goes into the drag's open gesture (a host takes one begin and one end a gesture), and
// any release ends the drag.
TEST_F(Interaction, MiddleButtonDuringADragAndAnyReleaseEndsIt)
{
    const KnobSpec& k = knob(kRatio);
    press(1, k.x, k.y);
    move(k.x, k.y - 20.0f);
    // The press reports itself as used, yet adds a single write between the begin and end of the
    // drag already open.
    EXPECT_TRUE(press(3, k.x, k.y - 20.0f));
    EXPECT_TRUE(release(3, k.x, k.y - 20.0f));
    EXPECT_FALSE(release(1, k.x, k.y - 20.0f)) << "the drag ended with the middle button's release";
    const std::vector<HostEvent> edits = host.edits();
    // Begin from the primary press, one write from the motion, one from the reset to 4, and the
    // end from the middle button's release. The primary button's own release adds no second end.
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits[0].kind, Kind::kBegin);
    EXPECT_EQ(edits[1].kind, Kind::kSet);
    EXPECT_EQ(edits[2].kind, Kind::kSet);
    EXPECT_EQ(edits[2].value, 4.0f);
    EXPECT_EQ(edits[3].kind, Kind::kEnd);
    for (const HostEvent& e : edits)
        EXPECT_EQ(e.index, kRatio);
}

// Whatever else happens during a drag, the host sees each gesture begun once and ended once,
// and no value outside a gesture: a wheel notch or a program step on the dragged knob writes
// into the open gesture, and a primary press whose drag never saw its release (it went to
// another window) ends that drag before the new one begins.
TEST_F(Interaction, DuringADragEveryGestureIsBegunAndEndedOnce)
{
    const KnobSpec& k = knob(kThreshold);
    const KnobSpec& other = knob(kRatio);
    const ButtonSpec& program = kButtonTable[kButtonProgram];
    const float programX = program.left + program.width / 2, programY = program.top + kButtonHeight / 2;
    // No release is sent for this press, so the gesture it opens has to be closed by the next
    // press elsewhere.
    press(1, k.x, k.y);
    move(k.x, k.y - 10.0f);
    wheel(k.x, k.y - 10.0f, 1.0);
    press(1, programX, programY);  // the threshold's drag ends here, its release lost
    release(1, programX, programY);
    // Begins the threshold again. If its earlier gesture were still open, the tally below would
    // reach 2 and fail. This drag loses its release as well, this time to a press on another knob.
    press(1, k.x, k.y);
    move(k.x, k.y - 10.0f);
    press(1, other.x, other.y);
    move(other.x, other.y - 10.0f);
    release(1, other.x, other.y - 10.0f);
    // Counts open gestures per parameter, each starting at 0 on first access. A begin must raise
    // the count to 1, an end must bring it back to 0, and a write is allowed only while it is 1.
    std::map<uint32_t, int> open;
    for (const HostEvent& e : host.edits()) {
        if (e.kind == Kind::kBegin)
            EXPECT_EQ(++open[e.index], 1) << kParameterTable[e.index].symbol << " begun twice";
        else if (e.kind == Kind::kEnd)
            EXPECT_EQ(--open[e.index], 0) << kParameterTable[e.index].symbol << " ended unbegun";
        else
            EXPECT_EQ(open[e.index], 1) << kParameterTable[e.index].symbol << " written outside a gesture";
    }
    // Catches a gesture left open at the end, which the checks inside the loop cannot see.
    for (const auto& [index, count] : open)
        EXPECT_EQ(count, 0) << kParameterTable[index].symbol << " never ended";
}

TEST_F(Interaction, SwitchesToggleAndTheMonitorCycles)
{
    // The values are those written by three clicks in a row. Rows share one editor, so a later row
    // continues from where an earlier one stopped: bypass ends its first row at 1 and therefore
    // begins its second with 0.
    struct Case {
        float x, y;
        uint32_t index;
        float values[3];
    } cases[] = {
        {900.0f, 146.0f, kBypass, {1, 0, 1}},    {155.0f, 196.0f, kSource, {1, 0, 1}},
        {365.0f, 196.0f, kKeyFilter, {0, 1, 0}}, {550.0f, 196.0f, kLink, {0, 1, 0}},
        {740.0f, 196.0f, kMode, {1, 0, 1}},      {940.0f, 196.0f, kMonitor, {1, 2, 0}},
        // Bounds are inclusive on every side of the drawn rectangle.
        {1035.0f, 162.0f, kBypass, {0, 1, 0}},   {845.0f, 180.0f, kMonitor, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        for (float expected : c.values) {
            // Cleared before every click, so the counts of three edits and one repaint hold for a
            // single click.
            host.events.clear();
            EXPECT_TRUE(click(c.x, c.y));
            const std::vector<HostEvent> edits = host.edits();
            ASSERT_EQ(edits.size(), 3u);
            expectSingleEdit(edits, 0, c.index, expected);
            EXPECT_EQ(host.repaints(), 1);
        }
    }
}

TEST_F(Interaction, MonitorFromAValueOutsideItsSteps)
{
    // The expected values fit dropping the fraction towards zero and then stepping, with 2
    // wrapping to 0: 1.9 counts as 1 and gives 2, while -0.7 counts as 0 and gives 1.
    struct Case {
        float start;
        float expected;
    } cases[] = {{1.9f, 2.0f}, {2.0f, 0.0f}, {0.5f, 1.0f}, {-0.7f, 1.0f}};
    for (const Case& c : cases) {
        editor.parameterChanged(kMonitor, c.start);
        host.events.clear();
        click(kButtonMonitor);
        expectSingleEdit(host.edits(), 0, kMonitor, c.expected);
    }
    // Whatever a host stored, the click writes one of the three listening modes.
    for (float hostile : {NAN, INFINITY, 1e30f, -1e30f, -5.0f}) {
        editor.parameterChanged(kMonitor, hostile);
        host.events.clear();
        click(kButtonMonitor);
        const std::vector<HostEvent> edits = host.edits();
        ASSERT_EQ(edits.size(), 3u);
        const float v = edits[1].value;
        EXPECT_TRUE(v == 0.0f || v == 1.0f || v == 2.0f) << hostile << " gave " << v;
    }
}

TEST_F(Interaction, ProgramStepWritesNineteenCompleteEditsInIndexOrder)
{
    // Program 5 is the last one, so the click has to wrap round to program 0.
    editor.programLoaded(5);
    host.events.clear();
    EXPECT_TRUE(click(kButtonProgram));
    EXPECT_EQ(MorvaneUIProbe::program(editor), 0);
    const std::vector<HostEvent> edits = host.edits();
    // Each parameter gets its own begin, write and end, so the edit for parameter i starts at
    // position 3 * i in the list.
    ASSERT_EQ(edits.size(), 3u * kInputParameterCount);
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        expectSingleEdit(edits, 3 * i, i, kFactoryPrograms[0][i]);
    // Each written parameter asks for its own frame; the program name changing adds none on top.
    EXPECT_EQ(host.repaints(), static_cast<int>(kInputParameterCount));

    host.events.clear();
    // The top left corner belongs to the button, since its bounds are inclusive. The step goes
    // from program 0 to 1, whose frequency is 2400.
    click(kButtonTable[kButtonProgram].left, kButtonTable[kButtonProgram].top); // its very corner
    EXPECT_EQ(MorvaneUIProbe::program(editor), 1);
    EXPECT_EQ(value(kFrequency), 2400.0f);
}

TEST_F(Interaction, PressesBetweenButtonsAreUsedEmptyPanelIsNot)
{
    // A press in the gaps of the button rows is reported as used though it edits nothing, while
    // one on the empty panel is left to the caller. The last row lies just below the upper button
    // row: y 162 still hits bypass in the switch test, 163 here is outside.
    struct Case {
        uint button;
        float x, y;
        bool used;
    } cases[] = {
        {1, 750.0f, 140.0f, true},   {1, 272.0f, 196.0f, true}, {1, 1050.0f, 146.0f, true},
        {1, 1000.0f, 350.0f, false}, {1, 920.0f, 288.0f, false}, {1, 540.0f, 740.0f, false},
        {2, 400.0f, 146.0f, false},  {3, 900.0f, 146.0f, false}, {1, 400.0f, 163.0f, false},
    };
    for (const Case& c : cases) {
        host.events.clear();
        EXPECT_EQ(press(c.button, c.x, c.y), c.used) << c.x << "," << c.y;
        // A press reported as used still opens no drag, so its release must return false in every
        // row.
        EXPECT_FALSE(release(c.button, c.x, c.y)) << "no drag to end";
        EXPECT_TRUE(host.events.empty()) << c.x << "," << c.y;
    }
}

TEST_F(Interaction, HoverFollowsKnobsWithOneRepaintPerChange)
{
    // The steps build on each other. A repaint is due only when the hovered index changes: moving
    // within the ratio knob costs none, entering the gap at 630 costs one, and entering depth
    // costs another.
    struct Step {
        float x, y;
        int32_t hover;
        int repaints;
    } steps[] = {
        {550.0f, 290.0f, kRatio, 1}, {560.0f, 300.0f, kRatio, 0}, {630.0f, 290.0f, -1, 1},
        {710.0f, 290.0f, kDepth, 1}, {700.0f, 280.0f, kDepth, 0}, {1000.0f, 100.0f, -1, 1},
    };
    for (const Step& s : steps) {
        host.events.clear();
        // Motion without a drag returns false even when it changes the hover and asks for a
        // repaint.
        EXPECT_FALSE(move(s.x, s.y));
        EXPECT_EQ(MorvaneUIProbe::hoverIndex(editor), s.hover) << s.x;
        EXPECT_EQ(host.repaints(), s.repaints) << s.x;
        EXPECT_TRUE(host.edits().empty());
    }
    // A drag keeps the hover where it was.
    move(390.0f, 290.0f);
    press(1, 390.0f, 290.0f);
    // The pointer is now 320 units to the right of the threshold knob, far outside its disc, yet
    // the hover must not move until the drag is over.
    move(710.0f, 430.0f);
    EXPECT_EQ(MorvaneUIProbe::hoverIndex(editor), kThreshold);
}

TEST_F(Interaction, CallbacksStoreAsDeliveredAndIgnoreUnknownIndices)
{
    host.events.clear();
    editor.parameterChanged(kFrequency, 50000.0f);
    EXPECT_EQ(value(kFrequency), 50000.0f) << "values from the framework are not clamped";
    EXPECT_EQ(host.repaints(), 1);
    editor.parameterChanged(kReduction, 9.0f);
    EXPECT_EQ(value(kReduction), 9.0f);
    // The total includes the one repaint from the frequency above, because the list was not
    // cleared in between: 1 + 3.
    EXPECT_EQ(host.repaints(), 4) << "the reduction asks for its bar, its value text and the readout";
    EXPECT_TRUE(host.edits().empty()) << "nothing is sent back";

    host.events.clear();
    // Neither this index nor program 6, one past the last, may store anything that leads to a
    // repaint or an edit.
    editor.parameterChanged(23, 1.0f);
    editor.programLoaded(6);
    EXPECT_TRUE(host.events.empty());

    // Every control first holds a value program 3 does not, so a control it skips shows.
    for (uint32_t i = 0; i < kInputParameterCount; ++i) {
        const ParameterInfo& info = kParameterTable[i];
        // Picks the minimum, or the maximum where the program itself holds the minimum, so the
        // stored value always differs from what the program should bring.
        editor.parameterChanged(i, kFactoryPrograms[3][i] == info.minimum ? info.maximum : info.minimum);
    }
    host.events.clear();
    editor.programLoaded(3);
    EXPECT_EQ(MorvaneUIProbe::program(editor), 3);
    for (uint32_t i = 0; i < kInputParameterCount; ++i)
        EXPECT_EQ(value(i), kFactoryPrograms[3][i]);
    EXPECT_EQ(value(kReduction), 9.0f) << "a program leaves the meters alone";
    EXPECT_TRUE(host.edits().empty());
}

TEST_F(Interaction, StretchedWindowStillHitsWhatIsDrawn)
{
    // Breaks the aspect on purpose: the horizontal factor becomes 1 and the vertical 650 / 780, so
    // a single common factor would miss the controls on one axis.
    editor.setSize(1080, 650);
    host.events.clear();
    EXPECT_TRUE(click(kButtonBypass));
    expectSingleEdit(host.edits(), 0, kBypass, 1.0f);
    host.events.clear();
    const KnobSpec& k = knob(kOutput);
    EXPECT_TRUE(wheel(k.x, k.y + 40.0f, 1.0)); // near the lower edge of its hit disc
    // One hundredth of the output's 24 dB travel, counted up from 0.
    expectSingleEdit(host.edits(), 0, kOutput, 0.24f, 1e-4f);
}

TEST_F(Interaction, NonFiniteStoredValuesNeverLeaveAsNonFiniteEdits)
{
    const KnobSpec& k = knob(kThreshold);
    editor.parameterChanged(kThreshold, NAN);
    host.events.clear();
    // Both ways of deriving a new value from the stored one are tried, first the wheel and then a
    // drag.
    wheel(k.x, k.y, 1.0);
    press(1, k.x, k.y);
    move(k.x, k.y - 10.0f);
    release(1, k.x, k.y);
    for (const HostEvent& e : host.edits()) {
        // Begin and end events carry a constant 0, so only writes are worth checking.
        if (e.kind == Kind::kSet) {
            EXPECT_TRUE(std::isfinite(e.value));
        }
    }
}

} // namespace
} // namespace DISTRHO
