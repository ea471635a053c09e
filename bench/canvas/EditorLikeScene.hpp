// A frame shaped like the product's editor (page, panel, emblem, texts, rules, buttons, 13
// knobs with gradient bodies, readout, meters, help line), drawn through a small painter
// interface so that the same scene runs on our canvas and on Cairo. Used by the canvas
// benchmark and by the canvas tests that need a realistic frame.
#pragma once

#include <cstdio>

namespace hollowave_bench {

// Draws one fixed 1080 x 780 layout through an abstract painter, scaled to the size asked for, so
// that different backends get the same sequence of calls. The layout sits in constant tables
// inside the drawing function, which walks them from background to foreground. The parameter t
// shifts the knob arcs, the meters and their numbers, so successive frames differ. Each shape
// begins its own path and sets its colour just before use, because a painter may drop the path
// after drawing and may keep one colour for fills and strokes.
struct Rgb {
    int r, g, b;
};

class ScenePainter {
public:
    // NanoScenePainter uses these values as array indices, so their order must match its table.
    enum Align { kLeft, kCenter, kRight };

    virtual ~ScenePainter() = default;
    virtual void save() = 0;
    virtual void restore() = 0;
    virtual void scale(float x, float y) = 0;
    virtual void translate(float x, float y) = 0;
    virtual void beginPath() = 0;
    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    virtual void closePath() = 0;
    // Angles are in radians and grow clockwise on screen, since y points down; a1 may pass a full
    // turn.
    virtual void arcClockwise(float cx, float cy, float r, float a0, float a1) = 0;
    virtual void circle(float cx, float cy, float r) = 0;
    virtual void roundedRect(float x, float y, float w, float h, float r) = 0;
    virtual void fillColor(Rgb c) = 0;
    // Replaces the fill colour with a gradient from (sx, sy) to (ex, ey) until the next fill
    // setting.
    virtual void fillLinear(float sx, float sy, float ex, float ey, Rgb from, Rgb to) = 0;
    virtual void fill() = 0;
    virtual void strokeColor(Rgb c) = 0;
    virtual void strokeWidth(float w) = 0;
    virtual void stroke() = 0;
    // Text vertically centred on y.
    virtual void text(float x, float y, float size, Align align, Rgb color, const char* s) = 0;
};

inline void drawEditorLikeScene(ScenePainter& p, float width, float height, float t)
{
    const Rgb text{235, 241, 246}, muted{147, 161, 178}, accent{100, 215, 244};
    const Rgb rule{42, 55, 70};
    p.save();
    // From here on all coordinates, text sizes and line widths are in design units. At 900 x 650
    // both factors are 0.833, so the proportions hold.
    p.scale(width / 1080.0f, height / 780.0f);
    p.beginPath();
    p.roundedRect(0, 0, 1080, 780, 0);
    p.fillColor({11, 18, 27});
    p.fill();
    p.beginPath();
    p.roundedRect(18, 18, 1044, 744, 18);
    p.fillColor({17, 26, 38});
    p.fill();

    // Emblem: two 14-point polygons with gradients.
    p.save();
    p.translate(48, 32);
    // The points reach down to 217, so the emblem ends at 32 + 217 * 0.36 = 110, just above the
    // rule at 111.
    p.scale(0.36f, 0.36f);
    static const float a[14][2] = {{0, 0},    {40, 10},  {70, 30},  {95, 60},  {110, 100},
                                   {120, 140}, {124, 180}, {100, 170}, {80, 150}, {60, 120},
                                   {40, 100}, {20, 90},  {0, 80},   {-15, 40}};
    static const float b[14][2] = {{0, 115},  {30, 125}, {55, 140}, {75, 160}, {90, 185},
                                   {100, 210}, {90, 217}, {70, 205}, {50, 195}, {30, 190},
                                   {15, 180}, {0, 165},  {-10, 145}, {-15, 125}};
    for (int shape = 0; shape < 2; ++shape) {
        const float(*pts)[2] = shape == 0 ? a : b;
        p.beginPath();
        p.moveTo(pts[0][0], pts[0][1]);
        for (int i = 1; i < 14; ++i)
            p.lineTo(pts[i][0], pts[i][1]);
        p.closePath();
        if (shape == 0)
            p.fillLinear(0, 0, 95, 180, {249, 250, 251}, {116, 125, 137});
        else
            p.fillLinear(0, 115, 20, 220, text, {109, 117, 126});
        p.fill();
    }
    p.restore();

    p.text(112, 52, 27, ScenePainter::kLeft, text, "Morvane");
    p.text(112, 80, 10, ScenePainter::kLeft, muted, "FREQUENCY SIDECHAIN PROCESSOR");
    p.text(1025, 50, 23, ScenePainter::kRight, accent, "Hollowave");
    p.text(1025, 78, 10, ScenePainter::kRight, muted, "0.1.1 / BETA");

    // Leaves the stroke width at 1, so later strokes have to set their own.
    const auto drawRule = [&](float y) {
        p.beginPath();
        p.moveTo(45, y);
        p.lineTo(1035, y);
        p.strokeColor(rule);
        p.strokeWidth(1);
        p.stroke();
    };
    struct Button {
        float x, y, w;
        bool lit;
        const char* label;
    } buttons[] = {{45, 130, 695, false, "01 - Kick / 808"}, {770, 130, 265, true, "ACTIVO"},
                   {45, 180, 220, true, "FUENTE: SIDECHAIN"},
                   {280, 180, 170, false, "DETECTOR: COMPLETO"},
                   {465, 180, 170, true, "DETECTOR VINCULADO"},
                   {650, 180, 180, true, "ZONA SELECTIVA"}, {845, 180, 190, false, "ESCUCHA: NORMAL"}};
    drawRule(111);
    for (const Button& bt : buttons) {
        p.beginPath();
        p.roundedRect(bt.x, bt.y, bt.w, 32, 6);
        p.fillColor(bt.lit ? Rgb{34, 66, 79} : Rgb{27, 37, 49});
        p.fill();
        p.text(bt.x + bt.w / 2, bt.y + 16, 10, ScenePainter::kCenter, bt.lit ? accent : text,
               bt.label);
    }
    p.beginPath();
    p.roundedRect(45, 238, 250, 375, 14);
    p.fillColor({21, 34, 47});
    p.fill();

    // Reused for every number in the frame, so a painter must finish with the string before text()
    // returns.
    char buffer[40];
    std::snprintf(buffer, sizeof(buffer), "%.1f dB", 6.0 + t);
    p.text(920, 250, 11, ScenePainter::kCenter, muted, "ESPACIO CREADO");
    p.text(920, 288, 25, ScenePainter::kCenter, accent, buffer);
    p.text(920, 323, 9, ScenePainter::kCenter, muted, "CONTROL RECIBIDO");

    struct Knob {
        // Here p is the knob's position as a fraction of its sweep, from 0 to 1.
        float x, y, r, p;
        const char* caption;
    } knobs[] = {{170, 320, 72, 0.16f, "ZONA / Hz"},       {170, 490, 38, 0.59f, "ANCHURA / oct"},
                 {390, 290, 36, 0.53f, "UMBRAL / dB"},     {550, 290, 36, 0.27f, "RATIO"},
                 {710, 290, 36, 0.33f, "MAXIMO / dB"},     {390, 430, 36, 0.33f, "ATAQUE / ms"},
                 {550, 430, 36, 0.1f, "MANTENER / ms"},    {710, 430, 36, 0.53f, "RECUPERACION / ms"},
                 {390, 565, 32, 0.16f, "DETECTOR / Hz"},   {550, 565, 32, 0.59f, "DETECTOR / oct"},
                 {710, 565, 32, 0.5f, "GANANCIA SC / dB"}, {920, 430, 36, 1.0f, "EFECTO / %"},
                 {920, 565, 32, 0.5f, "SALIDA / dB"}};
    for (const Knob& k : knobs) {
        const float big = k.r > 50;
        p.beginPath();
        // The track runs from 135 to 405 degrees, a sweep of 270 that leaves the gap at the
        // bottom.
        p.arcClockwise(k.x, k.y, k.r, 2.3561945f, 7.0685835f);
        p.strokeColor(rule);
        p.strokeWidth(big ? 7 : 4);
        p.stroke();
        // Moves from 80 % of the table's position at t = 0 to all of it at t = 1: 0.5 gives 0.4,
        // then 0.5.
        const float pos = k.p * (0.8f + 0.2f * t);
        if (pos > 0.001f) {
            p.beginPath();
            // The position takes its share of the 270 degree sweep (4.712389 radians): 0.5 ends at
            // 270 degrees, straight up.
            p.arcClockwise(k.x, k.y, k.r, 2.3561945f, 2.3561945f + pos * 4.712389f);
            p.strokeColor(accent);
            // The width set for the track still holds, so the value arc covers the same band.
            p.stroke();
        }
        p.beginPath();
        p.circle(k.x, k.y, k.r - 9);
        // The gradient spans the full radius while the body is 9 smaller, so the body's edges show
        // colours slightly inside the two end stops.
        p.fillLinear(k.x, k.y - k.r, k.x, k.y + k.r, {37, 51, 66}, {16, 24, 34});
        p.fill();
        std::snprintf(buffer, sizeof(buffer), "%.1f", double(pos * 100.0f));
        p.text(k.x, k.y, big ? 33 : 16, ScenePainter::kCenter, text, buffer);
        p.text(k.x, k.y + k.r + 21, 10, ScenePainter::kCenter, muted, k.caption);
    }
    p.text(170, 590, 10, ScenePainter::kCenter, muted, "Haz espacio sin perder el conjunto.");

    struct Meter {
        float x, w, value;
        const char* caption;
        bool reduction;
    } meters[] = {{45, 220, -12.0f, "ENTRADA", false}, {295, 220, -18.0f, "SALIDA", false},
                  {545, 220, -6.0f, "SIDECHAIN", false}, {795, 240, 6.0f, "REDUCCION", true}};
    for (const Meter& m : meters) {
        // Levels and reduction both rise by t dB, so the number and the bar change together.
        const float v = m.value + t;
        p.text(m.x, 655, 10, ScenePainter::kLeft, muted, m.caption);
        std::snprintf(buffer, sizeof(buffer), "%.1f dB", double(v));
        p.text(m.x + m.w, 655, 11, ScenePainter::kRight, text, buffer);
        p.beginPath();
        p.roundedRect(m.x, 669, m.w, 5, 2);
        p.fillColor(rule);
        p.fill();
        // Levels map -72 to 0 dB onto 0 to 1, reduction maps 0 to 18 dB: -12 dB gives 60 / 72 =
        // 0.83, a reduction of 6 dB gives 0.33.
        float f = m.reduction ? v / 18.0f : (v + 72.0f) / 72.0f;
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        // At least one unit long, so the bar stays present at the bottom of its range; -12 dB on a
        // width of 220 gives 183.
        const float len = m.w * f < 1 ? 1 : m.w * f;
        p.beginPath();
        p.roundedRect(m.x, 669, len, 5, 2);
        p.fillColor(accent);
        p.fill();
    }
    drawRule(706);
    p.text(45, 731, 10, ScenePainter::kLeft, muted,
           "Inserta en la pista que cede espacio y envia la pista protagonista al sidechain.");
    // Undoes the scaling. The Cairo benchmark draws every frame on one context, where the factors
    // would otherwise multiply from frame to frame.
    p.restore();
}

} // namespace hollowave_bench
