// The plug-in's editor: draws the whole panel from its own copy of the values on every frame and
// turns mouse input into complete parameter edits (gesture start, write, gesture end). It never
// talks to the plug-in object; values arrive through parameterChanged and programLoaded, edits
// leave through the framework, and the framework owns the window, the canvas and this object.
#pragma once

#include "DamageRegion.hpp"
#include "MorvaneMapping.hpp"
#include "UI.hpp"

namespace DISTRHO {

inline DGL::Color toColor(Rgb c) noexcept
{
    return DGL::Color(c.r, c.g, c.b);
}

class MorvaneUI : public UI {
public:
    MorvaneUI();
    ~MorvaneUI() override;

protected:
    bool onMouse(const MouseEvent& ev) override;
    bool onMotion(const MotionEvent& ev) override;
    bool onScroll(const ScrollEvent& ev) override;
    void onNanoDisplay() override;
    void parameterChanged(uint32_t index, float value) override;
    void programLoaded(uint32_t index) override;

private:
    // Lets the editor's tests read the members they check; the product never names it.
    friend struct MorvaneUIProbe;

    float fValues[kParameterCount];
    int32_t fDragIndex;
    int32_t fHoverIndex;
    float fDragStartY;
    float fDragStartNorm;
    int32_t fProgram;
    DGL::Color fColorText;
    DGL::Color fColorMuted;
    DGL::Color fColorAccent;
    KnobSpec fKnobs[kKnobCount];

    DesignPoint toDesign(double x, double y) const noexcept;
    const KnobSpec* knobAt(float x, float y) const noexcept;
    void writeParameter(uint32_t index, float value);
    bool pressButtonRow(float x, float y);
    void stepProgram();
    void startDrag(const KnobSpec& knob, float y);
    void endDrag();

    void drawEmblem(float x, float y);
    void drawButton(float left, float top, float width, const char* label, bool highlighted);
    void drawKnob(const KnobSpec& knob);
    void drawMeter(float left, float top, float width, const char* caption, float valueDb, bool reduction);
    void drawText(float x, float y, float size, const DGL::Color& color, int align, const char* label);
    void drawRule(float y);
    void fillRoundedRect(float left, float top, float width, float height, float radius, const DGL::Color& color);
    const char* helpLineText() const noexcept;

    // What a value change asks to redraw (MorvaneRepaint.cpp).
    void repaintChange(uint32_t index, float previous);
    void repaintHover(const char* previousHelpLine);
    void repaintMeter(DGL::DamageRegion& areas, uint32_t index, float previous);
    void repaintHelpLine(DGL::DamageRegion& areas, const char* previous);
    void repaintText(DGL::DamageRegion& areas, const TextSpot& spot, int align, const char* text);
    void repaintArea(DGL::DamageRegion& areas, const Rect& area);
    void requestRepaint(const DGL::DamageRegion& areas);
};

} // namespace DISTRHO
