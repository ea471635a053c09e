// The scene painter on Cairo's image backend, the reference the canvas is measured against.
// Text uses Cairo's own font API with DejaVu Sans at the em size that matches our canvas's size
// (ours measures descender to ascender).
#pragma once

#include "EditorLikeScene.hpp"

#include <cairo.h>

namespace hollowave_bench {

// Turns each scene drawing call into Cairo calls on a borrowed context, which the caller creates,
// keeps alive while painting and destroys. Path, source colour, line width and font size all live
// in that context, so a shape is drawn by beginning a path, adding to it, setting the colour and
// then filling or stroking, which also empties the path. Fills, strokes and text share Cairo's
// single source, so the colour set last applies to whichever comes next.
class CairoScenePainter : public ScenePainter {
public:
    explicit CairoScenePainter(cairo_t* cr) : fCr(cr)
    {
        cairo_select_font_face(fCr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
    }

    void save() override { cairo_save(fCr); }
    void restore() override { cairo_restore(fCr); }
    void scale(float x, float y) override { cairo_scale(fCr, x, y); }
    void translate(float x, float y) override { cairo_translate(fCr, x, y); }
    void beginPath() override { cairo_new_path(fCr); }
    void moveTo(float x, float y) override { cairo_move_to(fCr, x, y); }
    void lineTo(float x, float y) override { cairo_line_to(fCr, x, y); }
    void closePath() override { cairo_close_path(fCr); }
    void arcClockwise(float cx, float cy, float r, float a0, float a1) override
    {
        cairo_arc(fCr, cx, cy, r, a0, a1);
    }
    void circle(float cx, float cy, float r) override
    {
        // Without a new sub-path, cairo_arc would draw a line from the current point to the start
        // of the circle.
        cairo_new_sub_path(fCr);
        cairo_arc(fCr, cx, cy, r, 0, 6.283185307179586);
        cairo_close_path(fCr);
    }
    void roundedRect(float x, float y, float w, float h, float r) override
    {
        if (r < 0.1f) {
            cairo_rectangle(fCr, x, y, w, h);
            return;
        }
        const double q = 1.5707963267948966;
        cairo_new_sub_path(fCr);
        // cairo_arc first joins the current point to its own start, so the four quarter turns,
        // clockwise from the top right corner, bring the straight edges with them.
        cairo_arc(fCr, x + w - r, y + r, r, -q, 0);
        cairo_arc(fCr, x + w - r, y + h - r, r, 0, q);
        cairo_arc(fCr, x + r, y + h - r, r, q, 2 * q);
        cairo_arc(fCr, x + r, y + r, r, 2 * q, 3 * q);
        cairo_close_path(fCr);
    }
    void fillColor(Rgb c) override { cairo_set_source_rgb(fCr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }
    void fillLinear(float sx, float sy, float ex, float ey, Rgb from, Rgb to) override
    {
        cairo_pattern_t* p = cairo_pattern_create_linear(sx, sy, ex, ey);
        cairo_pattern_add_color_stop_rgb(p, 0, from.r / 255.0, from.g / 255.0, from.b / 255.0);
        cairo_pattern_add_color_stop_rgb(p, 1, to.r / 255.0, to.g / 255.0, to.b / 255.0);
        cairo_set_source(fCr, p);
        // The context holds its own reference to the pattern, so this one can go at once.
        cairo_pattern_destroy(p);
    }
    void fill() override { cairo_fill(fCr); }
    void strokeColor(Rgb c) override { fillColor(c); }
    void strokeWidth(float w) override { cairo_set_line_width(fCr, w); }
    void stroke() override { cairo_stroke(fCr); }
    void text(float x, float y, float size, Align align, Rgb color, const char* s) override
    {
        // DejaVu Sans: 2048 units per em, 2384 from descender to ascender.
        cairo_set_font_size(fCr, size * 2048.0 / 2384.0);
        cairo_text_extents_t extents;
        cairo_text_extents(fCr, s, &extents);
        double left = x;
        if (align == kCenter)
            left -= extents.x_advance * 0.5;
        else if (align == kRight)
            left -= extents.x_advance;
        fillColor(color);
        // Cairo places text by its baseline, which lies (1901 - 483) / 2 = 709 font units below
        // the middle of the line: at size 10, about 2.97 below y.
        cairo_move_to(fCr, left, y + size * (1901.0 - 483.0) * 0.5 / 2384.0);
        cairo_show_text(fCr, s);
    }

private:
    cairo_t* fCr;
};

} // namespace hollowave_bench
