// Eight CLAP instances in one process, each with its editor open in a host window of its own and
// processing: editors destroyed in a seeded random order and opened again while the others keep
// ticking and showing their instance's meters; one editor destroyed while another's drag is in
// progress. The same scenario on Linux (X11) and Windows (Win32): only the host's window differs.
#include "ClapEditorInput.hpp"
#include "ClapEditorPicture.hpp"
#include "ClapTestHost.hpp"
#include "EditorHostWindow.hpp"
#include "MorvaneParameters.hpp"
#include "ShuffledOrder.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using hollowave::testsupport::EditorHostWindow;
using hollowave::testsupport::EditorScreen;
using hollowave::testsupport::PointerStep;
using hollowave::testsupport::pumpHostEvents;
using hollowave::testsupport::pumpHostEventsUntil;
using hollowave::testsupport::shuffledOrder;

namespace {

using namespace hollowave::testhost;
using namespace hollowave::testhost::gui;

constexpr int kInstances = 8;
constexpr uint32_t kBlockFrames = 256;
constexpr double kRate = 48000.0;

// The host timers an open editor holds: a Linux editor ticks from the host's timer, a Windows
// editor from a window timer of its own.
#ifdef _WIN32
constexpr size_t kEditorHostTimers = 0;
#else
constexpr size_t kEditorHostTimers = 1;
#endif

// One instance as the host holds it: its host object, the plug-in and its window, laid out on a
// grid so that no window covers another.
struct Seat {
    Seat(const clap_plugin_entry_t& entry, int number)
        : host(kEditorHost), plugin(entry, host), window(900, 650, (number % 4) * 920, (number / 4) * 670)
    {
    }

    // One pass of the host's main loop, then the window system's events until the next.
    void turn()
    {
        host.runMainLoopOnce(plugin.plugin());
        pumpHostEvents(16);
    }

    // Turns until the condition holds or two seconds pass.
    bool turnUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 125; ++i) {
            turn();
            if (done())
                return true;
        }
        return false;
    }

    RecordingHost host;
    PluginHandle plugin;
    EditorHostWindow window;
    bool open = false;
    std::vector<double> shownMeters;  // the meters at the last look at the editor
};

class ClapSeveralEditors : public ::testing::Test {
protected:
    // Four editors side by side, two rows.
    static void SetUpTestSuite()
    {
        sScreen = new EditorScreen("3720x1400x24");
        sModule = new EnteredClapModule(HOLLOWAVE_CLAP_MODULE);
    }

    static void TearDownTestSuite()
    {
        delete sModule;
        delete sScreen;
    }

    void SetUp() override
    {
        ASSERT_NE(sModule->entry(), nullptr) << sModule->error();
        if (!sScreen->available())
            GTEST_SKIP() << "no screen to show editors on";
        for (int i = 0; i < kInstances; ++i) {
            fSeats.push_back(std::make_unique<Seat>(*sModule->entry(), i));
            Seat& seat = *fSeats.back();
            ASSERT_NE(seat.window.handle(), 0u);
            ASSERT_TRUE(seat.plugin.activate(kRate, 1, kBlockFrames));
            ASSERT_TRUE(seat.plugin.open(seat.window.handle())) << "instance " << i;
            seat.open = true;
        }
    }

    void TearDown() override
    {
        for (auto& seat : fSeats) {
            if (seat->open)
                seat->plugin.close();
            seat->plugin.deactivate();
        }
        fSeats.clear();
    }

    // Every instance processes `blocks` blocks of kicks over bass; every third block (16 ms of
    // audio) the host's main loop runs once for each.
    void play(int blocks)
    {
        StereoBuffers buffers(kBlockFrames);
        OutputEvents out;
        InputEvents in;
        for (int b = 0; b < blocks; ++b) {
            fMaterial.copyTo(fPlayed % (fMaterial.frames() - kBlockFrames), kBlockFrames, buffers.inputs());
            fPlayed += kBlockFrames;
            for (auto& seat : fSeats) {
                out.clear();
                clap_process_t p = buffers.process(in.list(), out.list());
                ASSERT_EQ(seat->plugin.process(p), 1);
            }
            if (b % 3 == 2)
                for (auto& seat : fSeats)
                    seat->host.runMainLoopOnce(seat->plugin.plugin());
        }
    }

    static std::vector<double> meters(const PluginHandle& plugin)
    {
        std::vector<double> values;
        for (clap_id id = DISTRHO::kInPeak; id < DISTRHO::kParameterCount; ++id)
            values.push_back(plugin.value(id));
        return values;
    }

    static int mismatchesAgainstOffscreen(const Seat& seat)
    {
        return seat.window.mismatches(referenceEditor(seat.plugin)->render());
    }

    // After more blocks, every open editor shows its own instance's values, meters that moved
    // since the last look among them.
    void expectOpenEditorsFollow(int blocks, const char* when)
    {
        play(blocks);
        for (int pass = 0; pass < 10; ++pass) {
            for (auto& seat : fSeats)
                seat->host.runMainLoopOnce(seat->plugin.plugin());
            pumpHostEvents(16);
        }
        for (size_t i = 0; i < fSeats.size(); ++i) {
            Seat& seat = *fSeats[i];
            if (!seat.open)
                continue;
            const std::vector<double> now = meters(seat.plugin);
            EXPECT_NE(now, seat.shownMeters) << "instance " << i << " " << when << ": the meters stood still";
            seat.shownMeters = now;
            int mismatches = -1;
            pumpHostEventsUntil([&] { return (mismatches = mismatchesAgainstOffscreen(seat)) == 0; });
            EXPECT_EQ(mismatches, 0) << "instance " << i << " " << when;
            EXPECT_EQ(seat.host.timers.size(), kEditorHostTimers) << "instance " << i;
        }
    }

    inline static EditorScreen* sScreen = nullptr;
    inline static EnteredClapModule* sModule = nullptr;
    std::vector<std::unique_ptr<Seat>> fSeats;
    const hollowave::signals::DuckingMaterial fMaterial = hollowave::signals::kickOverBass(kRate, size_t(kRate) * 2);
    size_t fPlayed = 0;
};

TEST_F(ClapSeveralEditors, DestroyedAndOpenedInRandomOrderTheOthersKeepGoing)
{
    expectOpenEditorsFollow(40, "at first");
    std::mt19937 random(20261218);
    for (const size_t closing : shuffledOrder(kInstances, random)) {
        fSeats[closing]->plugin.close();
        fSeats[closing]->open = false;
        EXPECT_TRUE(fSeats[closing]->host.timers.empty());
        EXPECT_TRUE(fSeats[closing]->window.children().empty());
        expectOpenEditorsFollow(40, "after another closed");
    }
    for (const size_t opening : shuffledOrder(kInstances, random)) {
        ASSERT_TRUE(fSeats[opening]->plugin.open(fSeats[opening]->window.handle())) << "instance " << opening;
        fSeats[opening]->open = true;
        expectOpenEditorsFollow(40, "after another opened");
    }
}

// The pointer drags instance 0's threshold knob while the host destroys instance 5's editor:
// instance 0's next block carries the whole gesture, and instance 5 sends none.
TEST_F(ClapSeveralEditors, AnEditorDestroyedDuringAnothersDragLeavesTheDragWhole)
{
    expectOpenEditorsFollow(20, "at first");
    Seat& dragged = *fSeats[0];
    const DISTRHO::KnobSpec& knob = *DISTRHO::findKnob(DISTRHO::kThreshold);
    const int x = editorPixel(knob.x);
    const auto turn = [&] { dragged.turn(); };
    const uint32_t flushesBefore = dragged.host.flushRequests;
    ASSERT_TRUE(dragged.window.pointer({{PointerStep::kMove, x, editorPixel(knob.y)},
                                        {PointerStep::kPress},
                                        {PointerStep::kMove, x, editorPixel(knob.y - 36.0f)}},
                                       turn));
    ASSERT_GT(dragged.host.flushRequests, flushesBefore) << "the drag is under way when the other closes";
    fSeats[5]->plugin.close();
    fSeats[5]->open = false;
    ASSERT_TRUE(dragged.window.pointer(
        {{PointerStep::kMove, x, editorPixel(knob.y - 72.0f)}, {PointerStep::kRelease}}, turn));
    EXPECT_TRUE(dragged.turnUntil([&] { return dragged.host.flushRequests >= flushesBefore + 3; }));
    for (int pass = 0; pass < 10; ++pass)
        dragged.turn();

    StereoBuffers buffers(kBlockFrames);
    InputEvents in;
    OutputEvents out;
    clap_process_t p = buffers.process(in.list(), out.list());
    ASSERT_EQ(dragged.plugin.process(p), 1);
    const std::vector<Gesture> drag = gesturesOf(out);
    ASSERT_GE(drag.size(), 3u);
    EXPECT_EQ(drag.front().type, 7);
    EXPECT_EQ(drag.back().type, 8);
    for (const Gesture& g : drag)
        EXPECT_EQ(g.id, DISTRHO::kThreshold);
    out.clear();
    p = buffers.process(in.list(), out.list());
    ASSERT_EQ(fSeats[5]->plugin.process(p), 1);
    EXPECT_TRUE(gesturesOf(out).empty());
    // The pointer moves off the knob inside the window, so the help line no longer names it.
    ASSERT_TRUE(dragged.window.pointer({{PointerStep::kMove, 5, 5}}, turn));
    expectOpenEditorsFollow(20, "after the drag");
}

} // namespace
