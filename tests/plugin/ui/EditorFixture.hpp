// A MorvaneUI hosted offscreen at a chosen size, with a host that records every edit and repaint
// request, and helpers that speak design units so cases read like the layout tables.
#pragma once

#include "MorvaneUI.hpp"
#include "UIInstance.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace DISTRHO {

// The cast is an unchecked static_cast, so the instance passed in must host a MorvaneUI. The
// reference is const: cases can read the editor's state this way but must change it through input
// events or host callbacks.
struct MorvaneUIProbe {
    static const MorvaneUI& of(UIInstance& instance) { return static_cast<const MorvaneUI&>(instance.ui()); }
    static int32_t hoverIndex(UIInstance& i) { return of(i).fHoverIndex; }
    static int32_t dragIndex(UIInstance& i) { return of(i).fDragIndex; }
    static int32_t program(UIInstance& i) { return of(i).fProgram; }
    static float value(UIInstance& i, uint32_t index) { return of(i).fValues[index]; }
};

// Begin and end events carry 0 as their value, and a repaint carries 0 for both index and value,
// so check the kind before reading either.
struct HostEvent {
    enum Kind { kBegin, kEnd, kSet, kRepaint } kind;
    uint32_t index;
    float value;
};

class RecordingHost : public UIHost {
public:
    // Edits and repaint requests share one list, which keeps their order relative to each other.
    std::vector<HostEvent> events;

    void editParameter(uint32_t index, bool started) override
    {
        events.push_back({started ? HostEvent::kBegin : HostEvent::kEnd, index, 0.0f});
    }
    void setParameterValue(uint32_t index, float value) override
    {
        events.push_back({HostEvent::kSet, index, value});
    }
    void repaintRequested() override { events.push_back({HostEvent::kRepaint, 0, 0.0f}); }

    // Edits only, repaint requests left out.
    std::vector<HostEvent> edits() const
    {
        // The result is a copy, so it stays usable after a case clears the recorded events.
        std::vector<HostEvent> result;
        for (const HostEvent& e : events)
            if (e.kind != HostEvent::kRepaint)
                result.push_back(e);
        return result;
    }
    int repaints() const
    {
        int count = 0;
        for (const HostEvent& e : events)
            count += e.kind == HostEvent::kRepaint;
        return count;
    }
};

class EditorTest : public ::testing::Test {
protected:
    RecordingHost host;
    // Must stay declared after the host: members are built in order and destroyed in reverse, so
    // the host outlives the editor that was given its address.
    UIInstance editor{makeSetup(&host)};

    static UISetup makeSetup(UIHost* host)
    {
        UISetup setup;
        setup.host = host;
        setup.scaleFactor = 1.0;
        setup.sampleRate = 48000.0;
        return setup;
    }

    // Reads the current size at each call, so cases may resize the editor first. At 900 wide,
    // design x 540 becomes 540 * 900 / 1080 = 450.
    double windowX(float designX) const { return designX * editor.getWidth() / 1080.0; }
    double windowY(float designY) const { return designY * editor.getHeight() / 780.0; }

    bool press(uint button, float x, float y) { return editor.mouse(button, true, windowX(x), windowY(y)); }
    bool release(uint button, float x, float y) { return editor.mouse(button, false, windowX(x), windowY(y)); }
    bool move(float x, float y) { return editor.motion(windowX(x), windowY(y)); }
    bool wheel(float x, float y, double notches) { return editor.scroll(windowX(x), windowY(y), 0.0, notches); }
    bool click(float x, float y)
    {
        // The result is that of the press alone; the release follows either way, so no button is
        // left held.
        const bool used = press(1, x, y);
        release(1, x, y);
        return used;
    }
    // A click in the middle of a button, where the layout draws it.
    bool click(ButtonId id)
    {
        const ButtonSpec& b = kButtonTable[id];
        return click(b.left + b.width / 2, b.top + kButtonHeight / 2);
    }

    float value(uint32_t index) { return MorvaneUIProbe::value(editor, index); }

    static const KnobSpec& knob(uint32_t index)
    {
        // A missing knob fails the case but does not stop it, because a fatal assertion cannot be
        // used in a function that returns a value. The first table entry then keeps the returned
        // reference valid.
        const KnobSpec* k = findKnob(static_cast<int32_t>(index));
        EXPECT_NE(k, nullptr) << "no knob for " << index;
        return k ? *k : kKnobTable[0];
    }
};

} // namespace DISTRHO
