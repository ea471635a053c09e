// Eight LV2 plug-ins in one process, each with its editor in a host window of its own, the host
// running every plug-in and sending its meters to its editor as port events between idles, as
// Ardour or Qtractor do for a project of eight ducked tracks: editors cleaned up in a seeded
// random order and instantiated again while the others keep idling and showing their own
// plug-in's values; one editor cleaned up while another's drag is in progress.
// GoogleTest before Xlib: Xlib's macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include "Lv2TestHost.hpp"
#include "Lv2UiTestHost.hpp"
#include "MorvaneLayout.hpp"
#include "MorvaneParameters.hpp"
#include "ShuffledOrder.hpp"
#include "StderrCapture.hpp"
#include "UIInstance.hpp"
#include "WindowPicture.hpp"
#include "XvfbServer.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

namespace {

using namespace hollowave::testhost;
using hollowave::testsupport::shuffledOrder;

constexpr int kInstances = 8;
constexpr uint32_t kBlockFrames = 256;
constexpr double kRate = 48000.0;

hollowave_test::XvfbServer* gServer = nullptr;

// One plug-in and its editor as the host holds them, the host's window laid out on a grid so
// that no window covers another.
struct Seat {
    Seat(const LV2_Descriptor* dsp, int number)
        : plugin(dsp, kRate, kBlockFrames),
          window(XCreateSimpleWindow(gServer->display(), DefaultRootWindow(gServer->display()), (number % 4) * 920,
                                     (number / 4) * 670, 900, 650, 0, 0, 0x404040))
    {
        XMapRaised(gServer->display(), window);
        XSync(gServer->display(), False);
        plugin.activate();
    }

    ~Seat()
    {
        if (handle != nullptr)
            close();
        XDestroyWindow(gServer->display(), window);
    }

    // Instantiated in the window, then every control port sent, as hosts do after instantiating.
    bool open()
    {
        parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(window)};
        const LV2_Feature* features[] = {&parentFeature, &resizeFeature, &touchFeature, &idleFeature, nullptr};
        handle = uiDescriptor()->instantiate(uiDescriptor(), "urn:morvane:hollowave", "/nonexistent/", recordWrite,
                                             &record, &widget, features);
        if (handle == nullptr)
            return false;
        for (uint32_t index = 0; index < DISTRHO::kParameterCount; ++index)
            sendControl(index);
        return true;
    }

    void close()
    {
        uiDescriptor()->cleanup(handle);
        handle = nullptr;
    }

    void sendControl(uint32_t index)
    {
        uiDescriptor()->port_event(handle, kLv2FirstControlPort + index, sizeof(float), 0, &plugin.control(index));
    }

    // The host's user-interface pass: the meters that changed since it last looked, then idle.
    void idle()
    {
        if (handle == nullptr)
            return;
        for (uint32_t index = DISTRHO::kInPeak; index < DISTRHO::kParameterCount; ++index)
            sendControl(index);
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(uiDescriptor()->extension_data(LV2_UI__idleInterface));
        EXPECT_EQ(idle->idle(handle), 0);
    }

    // The host applies the editor's writes to the plug-in's control ports.
    void applyWrites()
    {
        for (const HostRecord::Write& write : record.writes)
            plugin.control(write.port - kLv2FirstControlPort) = write.value;
        record.writes.clear();
    }

    // Pixels of the editor's window that differ from the editor drawn offscreen with every
    // control port's value.
    int mismatches()
    {
        DISTRHO::UISetup setup;
        setup.scaleFactor = 1.0;
        DISTRHO::UIInstance reference(setup);
        for (uint32_t index = 0; index < DISTRHO::kParameterCount; ++index)
            reference.parameterChanged(index, plugin.control(index));
        XSync(gServer->display(), False);
        return hollowave_test::windowMismatches(gServer->display(), Window(reinterpret_cast<uintptr_t>(widget)),
                                                reference.render());
    }

    Lv2TestInstance plugin;
    Window window;
    HostRecord record;
    LV2UI_Resize resize{&record, recordSize};
    LV2UI_Touch touch{&record, recordTouch};
    LV2_Feature parentFeature{}, resizeFeature{LV2_UI__resize, &resize}, touchFeature{LV2_UI__touch, &touch},
        idleFeature{LV2_UI__idleInterface, nullptr};
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    std::vector<float> shownMeters;
};

class Lv2SeveralEditors : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gServer = new hollowave_test::XvfbServer("3700x1400x24"); }
    static void TearDownTestSuite()
    {
        delete gServer;
        gServer = nullptr;
    }

    void SetUp() override
    {
        if (gServer->display() == nullptr)
            GTEST_SKIP() << "no Xvfb server could be started";
        hollowave::testsupport::clearEnvironment("DPF_SCALE_FACTOR");
        ASSERT_NE(uiDescriptor(), nullptr) << "the editor module did not load";
        ASSERT_NE(fModule.descriptor(), nullptr) << fModule.error();
        for (int i = 0; i < kInstances; ++i) {
            fSeats.push_back(std::make_unique<Seat>(fModule.descriptor(), i));
            ASSERT_TRUE(fSeats.back()->open()) << "instance " << i;
        }
    }

    // Every plug-in runs `blocks` blocks of kicks over bass; every third block (16 ms of audio)
    // the host's user-interface pass runs for every open editor.
    void play(int blocks)
    {
        for (int b = 0; b < blocks; ++b) {
            for (auto& seat : fSeats) {
                seat->plugin.fill(fMaterial, fPlayed % (fMaterial.frames() - kBlockFrames), kBlockFrames);
                seat->plugin.run(kBlockFrames);
            }
            fPlayed += kBlockFrames;
            if (b % 3 == 2)
                for (auto& seat : fSeats)
                    seat->idle();
        }
    }

    // After more blocks, every open editor shows its own plug-in's values, meters that moved
    // since the last look among them.
    void expectOpenEditorsFollow(int blocks, const char* when)
    {
        play(blocks);
        for (int pass = 0; pass < 5; ++pass) {
            for (auto& seat : fSeats)
                seat->idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        for (size_t i = 0; i < fSeats.size(); ++i) {
            Seat& seat = *fSeats[i];
            if (seat.handle == nullptr)
                continue;
            std::vector<float> now;
            for (uint32_t index = DISTRHO::kInPeak; index < DISTRHO::kParameterCount; ++index)
                now.push_back(seat.plugin.control(index));
            EXPECT_NE(now, seat.shownMeters) << "instance " << i << " " << when << ": the meters stood still";
            seat.shownMeters = now;
            EXPECT_EQ(seat.mismatches(), 0) << "instance " << i << " " << when;
        }
    }

    Lv2ModuleFile fModule{HOLLOWAVE_LV2_MODULE};
    std::vector<std::unique_ptr<Seat>> fSeats;
    const DuckingMaterial fMaterial = lv2DuckingMaterial(kRate, size_t(kRate) * 2);
    size_t fPlayed = 0;
};

TEST_F(Lv2SeveralEditors, CleanedUpAndInstantiatedInRandomOrderTheOthersKeepGoing)
{
    expectOpenEditorsFollow(40, "at first");
    std::mt19937 random(20261218);
    for (const size_t closing : shuffledOrder(kInstances, random)) {
        fSeats[closing]->close();
        expectOpenEditorsFollow(40, "after another was cleaned up");
    }
    for (const size_t opening : shuffledOrder(kInstances, random)) {
        ASSERT_TRUE(fSeats[opening]->open()) << "instance " << opening;
        expectOpenEditorsFollow(40, "after another was instantiated");
    }
}

// The pointer drags instance 0's threshold knob while the host cleans up instance 5's editor:
// instance 0's host hears the whole gesture (grab, writes, release) on its own port, instance
// 5's hears nothing, and once the host has applied the writes the editor shows them.
TEST_F(Lv2SeveralEditors, AnEditorCleanedUpDuringAnothersDragLeavesTheDragWhole)
{
    expectOpenEditorsFollow(20, "at first");
    Seat& dragged = *fSeats[0];
    const Window editor = Window(reinterpret_cast<uintptr_t>(dragged.widget));
    const DISTRHO::KnobSpec* knob = DISTRHO::findKnob(DISTRHO::kThreshold);
    const double scale = double(DISTRHO::kEditorBaseSize.width) / double(DISTRHO::kDesignWidth);
    const int x = int(knob->x * scale), y = int(knob->y * scale);
    auto pointer = [&](int type, int px, int py) {
        hollowave_test::sendPointerEvent(gServer->display(), editor, type, Button1, px, py, Button1Mask);
        dragged.idle();
    };
    pointer(ButtonPress, x, y);
    pointer(MotionNotify, x, y - 20);
    fSeats[5]->close();
    play(6);
    pointer(MotionNotify, x, y - 40);
    pointer(ButtonRelease, x, y - 40);
    // Off the knob, so the help line no longer names it.
    hollowave_test::sendPointerEvent(gServer->display(), editor, MotionNotify, 0, 5, 5, 0);
    for (int i = 0; i < 20 && dragged.record.touches.size() < 2; ++i) {
        dragged.idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const uint32_t port = kLv2FirstControlPort + DISTRHO::kThreshold;
    ASSERT_EQ(dragged.record.touches.size(), 2u);
    EXPECT_TRUE(dragged.record.touches[0].grabbed);
    EXPECT_FALSE(dragged.record.touches[1].grabbed);
    ASSERT_FALSE(dragged.record.writes.empty());
    for (const HostRecord::Touch& t : dragged.record.touches)
        EXPECT_EQ(t.port, port);
    for (const HostRecord::Write& w : dragged.record.writes)
        EXPECT_EQ(w.port, port);
    EXPECT_TRUE(fSeats[5]->record.touches.empty());
    EXPECT_TRUE(fSeats[5]->record.writes.empty());
    dragged.applyWrites();
    expectOpenEditorsFollow(20, "after the drag");
}

} // namespace
