// The strip under the editor, drawn with the editor's canvas in the editor's theme, from a
// StripModel: the last 10 s (detector level, threshold line, reduction), the cut (the zone's
// response from 20 Hz to 20 kHz at the current reduction, the depth's outline, the band), the
// xrun and dropped-block counts, and Learn: its button (with the listening's progress), a "drop"
// button, and a proposal shown beside the current values in the history's place.
//
// It draws only the parts whose model version moved (update()), so nothing is drawn while
// nothing plays and a moving reduction redraws the cut alone. Runs on the window's thread.
#pragma once

#include "LiveLearn.hpp"
#include "StripModel.hpp"
#include "UI.hpp"

#include <cstdint>
#include <functional>

namespace hollowave::live {

class StripView : public DISTRHO::UI {
public:
    // The strip's height at scale 1; its width is the editor's.
    static constexpr uint32_t kBaseHeight = 190;

    // The model must outlive the view. `width` and `height` in pixels.
    StripView(const StripModel& model, uint32_t width, uint32_t height);

    enum class Part { kHistory, kCut, kSide };

    // The cut and the counters redraw at most every this many ticks (a moving reduction or a
    // server in trouble would ask on each).
    static constexpr uint32_t kSlowPartTicks = 6;

    // One window tick: asks for each part whose version moved since it was last asked for, the
    // cut and the counters no more often than every kSlowPartTicks ticks.
    void update();
    // Asks for a frame in which this part alone is drawn.
    void repaintPart(Part part);
    uint64_t framesDrawn() const noexcept { return fFramesDrawn; }

    // Learn, drawn from `learn` (which must outlive the view); a click on its button calls
    // `onLearn`, one on "drop" calls `onDrop`. Without it the button is drawn disabled.
    void setLearn(const LiveLearn* learn, std::function<void()> onLearn, std::function<void()> onDrop);

protected:
    void onNanoDisplay() override;
    bool onMouse(const MouseEvent& ev) override;
    void parameterChanged(uint32_t, float) override {}

private:
    struct Area {
        float x, y, width, height;
        bool contains(double px, double py) const noexcept
        {
            return px >= x && px < x + width && py >= y && py < y + height;
        }
    };
    Area historyArea() const noexcept;
    Area cutArea() const noexcept;
    Area learnArea() const noexcept;
    Area dropArea() const noexcept;
    float unit() const noexcept; // pixels per design unit

    void drawPanel(const Area& area, const char* caption);
    void drawHistory(const Area& area);
    void drawCut(const Area& area);
    void drawSide();
    void drawProposal(const Area& area);

    // The part's area with its caption, in whole pixels.
    DGL::Rectangle<uint> partRect(Part part) const noexcept;

    const StripModel& fModel;
    uint64_t fAskedHistory = 0;
    uint64_t fAskedCut = 0;
    uint64_t fAskedCounters = 0;
    uint32_t fTicksSinceCut = kSlowPartTicks;
    uint32_t fTicksSinceSide = kSlowPartTicks;
    uint64_t fFramesDrawn = 0;
    const LiveLearn* fLearn = nullptr;
    uint64_t fAskedLearn = 0;
    std::function<void()> fOnLearn, fOnDrop;
};

} // namespace hollowave::live
