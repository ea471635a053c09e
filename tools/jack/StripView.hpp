// The strip under the editor, drawn with the editor's canvas in the editor's theme, from a
// StripModel: the last 10 s (detector level, threshold line, reduction), the cut (the zone's
// response from 20 Hz to 20 kHz at the current reduction, the depth's outline, the band), the
// xrun and dropped-block counts, and the Learn button's place.
//
// It draws only when told the model changed (update()), so nothing is drawn while nothing
// plays. Runs on the window's thread.
#pragma once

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

    // Asks for a frame when the model's version moved since the last one drawn.
    void update();
    uint64_t framesDrawn() const noexcept { return fFramesDrawn; }

    // The Learn button. It is drawn disabled and answers nothing until a handler is given and
    // the button enabled: the place where learning from the ring's material is wired in.
    void setLearnHandler(std::function<void()> handler) { fLearnHandler = std::move(handler); }
    void setLearnEnabled(bool enabled);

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
    float unit() const noexcept; // pixels per design unit

    void drawHistory(const Area& area);
    void drawCut(const Area& area);
    void drawSide();

    const StripModel& fModel;
    uint64_t fDrawnVersion = 0;
    uint64_t fFramesDrawn = 0;
    bool fLearnEnabled = false;
    std::function<void()> fLearnHandler;
};

} // namespace hollowave::live
