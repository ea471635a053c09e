// The scene painter on our canvas.
#pragma once

#include "EditorLikeScene.hpp"
#include "NanoVG.hpp"

namespace hollowave_bench {

// Passes the scene's calls on to a NanoVG canvas it only refers to, so the canvas must outlive the
// painter. It begins and ends no frame itself: the caller wraps the drawing in beginFrame and
// endFrame. The font is looked up once at construction, and its id serves every text call.
class NanoScenePainter : public ScenePainter {
public:
    explicit NanoScenePainter(DGL::NanoVG& vg) : fVg(vg)
    {
        // Has to come before the lookup, which finds the font by its registered name.
        fVg.loadSharedResources();
        fFont = fVg.findFont("__dpf_dejavusans_ttf__");
    }

    void save() override { fVg.save(); }
    void restore() override { fVg.restore(); }
    void scale(float x, float y) override { fVg.scale(x, y); }
    void translate(float x, float y) override { fVg.translate(x, y); }
    void beginPath() override { fVg.beginPath(); }
    void moveTo(float x, float y) override { fVg.moveTo(x, y); }
    void lineTo(float x, float y) override { fVg.lineTo(x, y); }
    void closePath() override { fVg.closePath(); }
    void arcClockwise(float cx, float cy, float r, float a0, float a1) override
    {
        fVg.arc(cx, cy, r, a0, a1, DGL::NanoVG::CW);
    }
    void circle(float cx, float cy, float r) override { fVg.circle(cx, cy, r); }
    void roundedRect(float x, float y, float w, float h, float r) override
    {
        fVg.roundedRect(x, y, w, h, r);
    }
    void fillColor(Rgb c) override { fVg.fillColor(DGL::Color(c.r, c.g, c.b)); }
    void fillLinear(float sx, float sy, float ex, float ey, Rgb from, Rgb to) override
    {
        // The gradient takes the place of the fill colour, and the next fillColor replaces it in
        // turn.
        fVg.fillPaint(fVg.linearGradient(sx, sy, ex, ey, DGL::Color(from.r, from.g, from.b),
                                         DGL::Color(to.r, to.g, to.b)));
    }
    void fill() override { fVg.fill(); }
    void strokeColor(Rgb c) override { fVg.strokeColor(DGL::Color(c.r, c.g, c.b)); }
    void strokeWidth(float w) override { fVg.strokeWidth(w); }
    void stroke() override { fVg.stroke(); }
    void text(float x, float y, float size, Align align, Rgb color, const char* s) override
    {
        // Indexed by Align, so the entries must stay in the order left, centre, right.
        static const int kHorizontal[3] = {DGL::NanoVG::ALIGN_LEFT, DGL::NanoVG::ALIGN_CENTER,
                                           DGL::NanoVG::ALIGN_RIGHT};
        fVg.fontFaceId(fFont);
        fVg.fontSize(size);
        // Text is drawn in the fill colour, so this also overwrites the fill set for shapes.
        fVg.fillColor(DGL::Color(color.r, color.g, color.b));
        // The middle alignment centres the line on y, which the Cairo painter has to work out from
        // font units.
        fVg.textAlign(kHorizontal[align] | DGL::NanoVG::ALIGN_MIDDLE);
        fVg.text(x, y, s, nullptr);
    }

private:
    DGL::NanoVG& fVg;
    int fFont;
};

} // namespace hollowave_bench
