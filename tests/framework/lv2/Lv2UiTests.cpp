// The built LV2 editor module in a private Xvfb server, driven as an LV2 host drives it: the
// parent window as a feature, size requests both ways, port events in (shown as the product's
// editor draws those values offscreen), and a knob drag that must reach the host as touch, port
// writes and release, all on the host's idle calls; also in the orders hosts use around it (port
// events before the first idle, the plug-in instantiated only after its editor).
// GoogleTest before Xlib: Xlib's macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include "EditorSize.hpp"
#include "Lv2TestHost.hpp"
#include "Lv2UiTestHost.hpp"
#include "MorvaneLayout.hpp"
#include "ModuleLoader.hpp"
#include "MorvaneParameters.hpp"
#include "StderrCapture.hpp"
#include "UIInstance.hpp"
#include "WindowPicture.hpp"
#include "XvfbSuite.hpp"

#include <X11/Xlib.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace hollowave::testhost;

constexpr uint32_t kFirstControlPort = 6;

class Lv2UiTest : public hollowave_test::XvfbSuite {
protected:
    void SetUp() override
    {
        XvfbSuite::SetUp();
        if (IsSkipped())
            return;
        ASSERT_NE(uiDescriptor(), nullptr) << "the editor module did not load";
    }

    void TearDown() override
    {
        if (fHandle != nullptr)
            uiDescriptor()->cleanup(fHandle);
        XvfbSuite::TearDown();
    }

    // Two URIs are all the editor maps: the scale option's key and its type.
    static LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
    {
        return std::strcmp(uri, LV2_UI__scaleFactor) == 0 ? 1 : std::strcmp(uri, LV2_ATOM__Float) == 0 ? 2 : 3;
    }

    LV2UI_Handle instantiate(bool withParent, float scale = 0.0f)
    {
        fParentFeature = {LV2_UI__parent, reinterpret_cast<void*>(fParent)};
        fResizeFeature = {LV2_UI__resize, &fResize};
        fTouchFeature = {LV2_UI__touch, &fTouch};
        fIdleFeature = {LV2_UI__idleInterface, nullptr};
        fScale = scale;
        fOptions[0] = {LV2_OPTIONS_INSTANCE, 0, 1, sizeof(float), 2, &fScale};
        fOptions[1] = {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr};
        fOptionsFeature = {LV2_OPTIONS__options, fOptions};
        fMapFeature = {LV2_URID__map, &fMap};
        const bool scaled = scale != 0.0f;
        const LV2_Feature* features[] = {&fResizeFeature, &fTouchFeature, &fIdleFeature,
                                         scaled ? &fOptionsFeature : &fIdleFeature, scaled ? &fMapFeature : &fIdleFeature,
                                         withParent ? &fParentFeature : nullptr, nullptr};
        fHandle = uiDescriptor()->instantiate(uiDescriptor(), "urn:morvane:hollowave", "/nonexistent/", recordWrite,
                                              &fRecord, &fWidget, features);
        return fHandle;
    }

    bool idleUntil(const std::function<bool()>& condition)
    {
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(uiDescriptor()->extension_data(LV2_UI__idleInterface));
        for (int i = 0; i < 300; ++i) {
            EXPECT_EQ(idle->idle(fHandle), 0);
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // A left-button drag's events, as the server delivers them.
    void send(Window target, int type, int x, int y)
    {
        hollowave_test::sendPointerEvent(display(), target, type, Button1, x, y, Button1Mask);
    }

    HostRecord fRecord;
    LV2UI_Resize fResize{&fRecord, recordSize};
    LV2UI_Touch fTouch{&fRecord, recordTouch};
    LV2_Feature fParentFeature{}, fResizeFeature{}, fTouchFeature{}, fIdleFeature{}, fOptionsFeature{}, fMapFeature{};
    LV2_URID_Map fMap{nullptr, mapUri};
    LV2_Options_Option fOptions[2]{};
    float fScale = 0.0f;
    LV2UI_Widget fWidget = nullptr;
    LV2UI_Handle fHandle = nullptr;
};


TEST_F(Lv2UiTest, OpensInsideTheParentAtItsSizeAndTellsTheHost)
{
    ASSERT_NE(instantiate(true), nullptr);
    const Window editor = Window(reinterpret_cast<uintptr_t>(fWidget));
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display(), editor, &root, &parent, &children, &count));
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, fParent);
    ASSERT_FALSE(fRecord.sizes.empty());
    EXPECT_EQ(fRecord.sizes.front(), std::make_pair(int(DISTRHO::kEditorBaseSize.width), int(DISTRHO::kEditorBaseSize.height)));

    // The host resizes: the window follows, kept to the editor's ratio.
    const auto* resize = static_cast<const LV2UI_Resize*>(uiDescriptor()->extension_data(LV2_UI__resize));
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(resize->ui_resize(fHandle, 1080, 780), 0);
    EXPECT_TRUE(idleUntil([&] {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display(), editor, &attributes);
        return attributes.width == 1080 && attributes.height == 780;
    }));
}

// A scale the editor cannot be drawn at falls back to the platform's (1 here: no variable, no
// Xft.dpi on the private server), with one line naming the option.
TEST_F(Lv2UiTest, TheHostsScaleSizesTheEditor)
{
    hollowave::testsupport::clearEnvironment("DPF_SCALE_FACTOR");
    struct Case {
        float scale;
        double expected;
        const char* line;  // text the one diagnostics line holds, or null when none is expected
    } cases[] = {
        {1.5f, 1.5, nullptr},
        {-1.0f, 1.0, "\"ui:scaleFactor > 0\" (the host gave -1)"},
        {std::nanf(""), 1.0, "\"ui:scaleFactor > 0\""},
        {INFINITY, 1.0, "ui:scaleFactor within the editor's range"},
        {1e-45f, 1.0, "ui:scaleFactor within the editor's range"},
        {96.0f, 1.0, "ui:scaleFactor within the editor's range\" (the host gave 96"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        fRecord.sizes.clear();
        hollowave::testsupport::StderrCapture capture;
        ASSERT_NE(instantiate(true, c.scale), nullptr);
        EXPECT_EQ(capture.lines(), c.line != nullptr ? 1 : 0) << capture.text();
        if (c.line != nullptr) {
            EXPECT_NE(capture.text().find(c.line), std::string::npos) << capture.text();
        }
        ASSERT_FALSE(fRecord.sizes.empty());
        const DISTRHO::EditorSize scaled = DISTRHO::scaledEditorSize(DISTRHO::kEditorBaseSize, c.expected);
        EXPECT_EQ(fRecord.sizes.front(), std::make_pair(int(scaled.width), int(scaled.height)));
        uiDescriptor()->cleanup(fHandle);
        fHandle = nullptr;
    }
}

TEST_F(Lv2UiTest, AKnobDragReachesTheHostAsTouchWritesAndRelease)
{
    ASSERT_NE(instantiate(true), nullptr);
    // Port events as a host sends them after instantiation: every control, meters included.
    for (uint32_t i = 0; i < DISTRHO::kParameterCount; ++i) {
        const float value = DISTRHO::kParameterTable[i].defaultValue;
        uiDescriptor()->port_event(fHandle, kFirstControlPort + i, sizeof(float), 0, &value);
    }
    const Window editor = Window(reinterpret_cast<uintptr_t>(fWidget));
    ASSERT_TRUE(idleUntil([] { return true; }));

    const DISTRHO::KnobSpec* knob = DISTRHO::findKnob(DISTRHO::kThreshold);
    const double scale = double(DISTRHO::kEditorBaseSize.width) / double(DISTRHO::kDesignWidth);
    const int x = int(knob->x * scale), y = int(knob->y * scale);
    send(editor, ButtonPress, x, y);
    send(editor, MotionNotify, x, y - 40);
    send(editor, ButtonRelease, x, y - 40);
    const uint32_t port = kFirstControlPort + DISTRHO::kThreshold;
    ASSERT_TRUE(idleUntil([&] { return fRecord.touches.size() >= 2; })) << "no gesture reached the host";
    EXPECT_EQ(fRecord.touches.front().port, port);
    EXPECT_TRUE(fRecord.touches.front().grabbed);
    EXPECT_EQ(fRecord.touches.back().port, port);
    EXPECT_FALSE(fRecord.touches.back().grabbed);
    ASSERT_FALSE(fRecord.writes.empty());
    for (const HostRecord::Write& write : fRecord.writes)
        EXPECT_EQ(write.port, port);
    EXPECT_GT(fRecord.writes.back().value, DISTRHO::kParameterTable[DISTRHO::kThreshold].defaultValue)
        << "dragging up raises the threshold";
}

// A host's port events after instantiation, none of them at its default (controls and meters
// alike): the editor's window shows what the product's editor draws offscreen with those values.
TEST_F(Lv2UiTest, PortEventsShowAsTheOffscreenRenderWithTheSameValues)
{
    hollowave::testsupport::clearEnvironment("DPF_SCALE_FACTOR");
    ASSERT_NE(instantiate(true), nullptr);
    const struct {
        uint32_t index;
        float value;
    } sent[] = {
        {DISTRHO::kFrequency, 240.0f}, {DISTRHO::kWidth, 1.0f},     {DISTRHO::kThreshold, -12.0f},
        {DISTRHO::kRatio, 8.0f},       {DISTRHO::kDepth, 15.0f},    {DISTRHO::kRelease, 600.0f},
        {DISTRHO::kMode, 1.0f},        {DISTRHO::kMix, 60.0f},      {DISTRHO::kOutput, -6.0f},
        {DISTRHO::kKeyGain, 9.0f},     {DISTRHO::kInPeak, -6.0f},   {DISTRHO::kOutPeak, -15.0f},
        {DISTRHO::kKeyPeak, -3.0f},    {DISTRHO::kReduction, 9.0f},
    };
    DISTRHO::UISetup setup;
    setup.scaleFactor = 1.0;
    DISTRHO::UIInstance reference(setup);
    for (const auto& s : sent) {
        ASSERT_NE(s.value, DISTRHO::kParameterTable[s.index].defaultValue) << s.index;
        uiDescriptor()->port_event(fHandle, kFirstControlPort + s.index, sizeof(float), 0, &s.value);
        reference.parameterChanged(s.index, s.value);
    }
    const DGL::RasterImage& picture = reference.render();
    const Window editor = Window(reinterpret_cast<uintptr_t>(fWidget));
    int mismatches = -1;
    idleUntil([&] {
        XSync(display(), False);
        mismatches = hollowave_test::windowMismatches(display(), editor, picture);
        return mismatches == 0;
    });
    EXPECT_EQ(mismatches, 0);
}

TEST_F(Lv2UiTest, WithoutAParentThereIsNoEditorAndOneLineSaysWhy)
{
    hollowave::testsupport::StderrCapture capture;
    EXPECT_EQ(instantiate(false), nullptr);
    const std::string text = capture.text();
    EXPECT_EQ(capture.lines(), 1) << text;
    EXPECT_NE(text.find("ui:parent"), std::string::npos) << text;
}

// Orders LV2 hosts use. Port events arrive before the editor's first idle, hostile ones among
// them (audio ports, ports past the last, other protocols, wrong sizes, values that are no
// number), and are shown on the first idle. The editor is instantiated while the plug-in is not
// (a session opened with its editors first): its edits reach the host all the same, and once
// the host instantiates the plug-in and runs it with them, the meters it sends are shown.
TEST_F(Lv2UiTest, OrdersHostsUseLeaveTheEditorShowingWhatItWasSent)
{
    hollowave::testsupport::clearEnvironment("DPF_SCALE_FACTOR");
    Window editorId = 0;
    DISTRHO::UISetup setup;
    setup.scaleFactor = 1.0;
    auto portEvent = [&](uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
        uiDescriptor()->port_event(fHandle, port, size, format, buffer);
    };
    auto showsReference = [&](DISTRHO::UIInstance& reference) {
        const DGL::RasterImage& picture = reference.render();
        int mismatches = -1;
        idleUntil([&] {
            XSync(display(), False);
            mismatches = hollowave_test::windowMismatches(display(), editorId, picture);
            return mismatches == 0;
        });
        return mismatches;
    };

    {
        SCOPED_TRACE("port events before the first idle");
        ASSERT_NE(instantiate(true), nullptr);
        editorId = Window(reinterpret_cast<uintptr_t>(fWidget));
        DISTRHO::UIInstance reference(setup);
        const float threshold = -30.0f, nan = std::nanf(""), reduction = 12.0f;
        const double wide = -10.0;
        portEvent(0, sizeof(float), 0, &threshold);
        portEvent(kFirstControlPort + DISTRHO::kParameterCount, sizeof(float), 0, &threshold);
        portEvent(kFirstControlPort + DISTRHO::kThreshold, sizeof(float), 0, &threshold);
        portEvent(kFirstControlPort + DISTRHO::kMix, sizeof(float), 0, &nan);
        portEvent(kFirstControlPort + DISTRHO::kMix, sizeof(double), 0, &wide);
        portEvent(kFirstControlPort + DISTRHO::kMix, sizeof(float), 7, &threshold);
        portEvent(kFirstControlPort + DISTRHO::kMix, sizeof(float), 0, nullptr);
        portEvent(kFirstControlPort + DISTRHO::kReduction, sizeof(float), 0, &reduction);
        reference.parameterChanged(DISTRHO::kThreshold, threshold);
        reference.parameterChanged(DISTRHO::kReduction, reduction);
        EXPECT_EQ(showsReference(reference), 0);
        uiDescriptor()->cleanup(fHandle);
        fHandle = nullptr;
    }

    SCOPED_TRACE("the editor instantiated while the plug-in is not");
    fRecord = HostRecord();
    ASSERT_NE(instantiate(true), nullptr);
    editorId = Window(reinterpret_cast<uintptr_t>(fWidget));
    ASSERT_TRUE(idleUntil([] { return true; }));
    const DISTRHO::KnobSpec* knob = DISTRHO::findKnob(DISTRHO::kThreshold);
    const double scale = double(DISTRHO::kEditorBaseSize.width) / double(DISTRHO::kDesignWidth);
    const int x = int(knob->x * scale), y = int(knob->y * scale);
    send(editorId, ButtonPress, x, y);
    send(editorId, MotionNotify, x, y - 40);
    send(editorId, ButtonRelease, x, y - 40);
    ASSERT_TRUE(idleUntil([&] { return fRecord.touches.size() >= 2; })) << "no gesture reached the host";
    ASSERT_FALSE(fRecord.writes.empty());

    hollowave::testhost::Lv2ModuleFile module(HOLLOWAVE_LV2_MODULE);
    ASSERT_NE(module.descriptor(), nullptr) << module.error();
    hollowave::testhost::Lv2TestInstance plugin(module.descriptor(), 48000.0, 512);
    ASSERT_TRUE(plugin.valid());
    DISTRHO::UIInstance reference(setup);
    for (const HostRecord::Write& write : fRecord.writes) {
        plugin.control(write.port - kFirstControlPort) = write.value;
        reference.parameterChanged(write.port - kFirstControlPort, write.value);
    }
    plugin.activate();
    const auto material = hollowave::testhost::lv2DuckingMaterial(48000.0, 512 * 40);
    for (uint32_t block = 0; block < 40; ++block) {
        plugin.fill(material, size_t(block) * 512, 512);
        plugin.run(512);
    }
    for (uint32_t index = DISTRHO::kInPeak; index < DISTRHO::kParameterCount; ++index) {
        const float value = plugin.control(index);
        portEvent(kFirstControlPort + index, sizeof(float), 0, &value);
        reference.parameterChanged(index, value);
    }
    EXPECT_GT(plugin.control(DISTRHO::kReduction), 0.0f) << "the plug-in never ducked";
    EXPECT_EQ(showsReference(reference), 0);
    plugin.deactivate();
}

} // namespace
