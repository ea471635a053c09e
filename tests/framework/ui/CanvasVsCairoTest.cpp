// The canvas against an independent renderer: the same fills, strokes, arcs, gradients and
// transforms drawn with our NanoVG canvas and with Cairo, compared pixel by pixel.
//
// Tolerance: every channel of every pixel within kMaxChannelDifference (20 of 255) of Cairo's,
// and the mean difference over the image within kMaxMeanDifference. The two renderers agree on
// geometry but not on how they measure coverage: we integrate the exact area under each edge,
// Cairo samples 15 sub-rows per pixel, so one edge can differ by up to 1/30 of full coverage
// (8.5 of 255) from its quantising alone, and a pixel where two edges meet (a corner of a cap,
// the tip of a star) by twice that; each renderer flattens curves its own way (ours within
// 0.02 px), and blending rounds in its own order (1 step). A real fault (a wrong winding, a
// missing join, an arc on the wrong side, a gradient running the wrong way, a lost edge)
// changes whole pixels by far more. Pixels away from edges must agree to the rounding step,
// which the mean bound enforces.
#include "NanoVG.hpp"
#include "RasterImage.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using DGL::Color;
using DGL::NanoVG;

constexpr int kWidth = 160;
constexpr int kHeight = 120;
// The limit applies to each colour byte by itself, so a pixel off by 20 in red, green and blue at
// once still passes here and is left to the mean bound.
constexpr int kMaxChannelDifference = 20;
// Averaged over 160 * 120 * 4 = 76800 bytes, alpha included, so the budget is a summed difference
// of 19200. A flat error of one step in red, green and blue uses it up once it covers a third of
// the image, while thin edge differences barely count.
constexpr double kMaxMeanDifference = 0.25;
// Packed as alpha, red, green, blue from the top byte down: 0x0b, 0x12, 0x1b are 11, 18, 27, the
// numbers the test body paints on the Cairo side. Change both together, or every untouched pixel
// differs.
constexpr uint32_t kBackground = 0xff0b121bu; // the editor's page colour, opaque
constexpr float kPi = 3.14159265358979f;

// One drawing written twice. The two functions share no geometry, so a number changed in one must
// be changed in the other by hand. Both start on a painted background with fresh drawing state,
// and neither needs to put its state back at the end.
struct Case {
    const char* name;
    std::function<void(NanoVG&)> ours;
    std::function<void(cairo_t*)> cairo;
};

// Takes the colour as 0 to 255 so that a case can repeat the numbers it gives to Color, but alpha
// as 0 to 1, so a byte alpha has to be divided by the caller.
void cairoColor(cairo_t* cr, int r, int g, int b, double a = 1.0)
{
    cairo_set_source_rgba(cr, r / 255.0, g / 255.0, b / 255.0, a);
}

void cairoRoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new sub-path, cairo_arc would first draw a line from the current point of an
    // earlier shape to the start of this arc.
    cairo_new_sub_path(cr);
    // Four quarter arcs, clockwise on screen because y points down. Cairo joins the end of one arc
    // to the start of the next with a straight line, which gives the sides. Each end angle must be
    // above its start angle: cairo_arc adds full turns to a smaller end, which is why this corner
    // starts at -pi/2 rather than 3/2 pi.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void cairoLinear(cairo_t* cr, double sx, double sy, double ex, double ey, Color a, Color b)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(sx, sy, ex, ey);
    cairo_pattern_add_color_stop_rgba(p, 0, a.red, a.green, a.blue, a.alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, b.red, b.green, b.blue, b.alpha);
    // The pattern is fixed in the user space in force at this call, so a case must set its
    // translation and scale before it calls this helper.
    cairo_set_source(cr, p);
    // The context holds its own reference after cairo_set_source, so this drops only ours and the
    // gradient stays usable for the fill.
    cairo_pattern_destroy(p);
}

// The position of an entry is also the number in its dumped image names, so inserting a case
// renumbers the dumps after it.
const Case kCases[] = {
    {"rectangle at fractional position",
     [](NanoVG& vg) {
         // Each side cuts through pixels at a different fraction: the rectangle spans x 10.3 to
         // 110.75 and y 12.7 to 72.9, so the border columns are covered 0.7 and 0.75 and the
         // border rows 0.3 and 0.9. A renderer that snaps to whole pixels fails here.
         vg.beginPath();
         vg.rect(10.3f, 12.7f, 100.45f, 60.2f);
         vg.fillColor(Color(100, 215, 244));
         vg.fill();
     },
     [](cairo_t* cr) {
         cairo_rectangle(cr, 10.3, 12.7, 100.45, 60.2);
         cairoColor(cr, 100, 215, 244);
         cairo_fill(cr);
     }},
    {"rounded rectangles under a 5/6 scale",
     [](NanoVG& vg) {
         vg.scale(5.0f / 6.0f, 5.0f / 6.0f);
         vg.beginPath();
         vg.roundedRect(18, 18, 150, 110, 18);
         vg.fillColor(Color(17, 26, 38));
         vg.fill();
         vg.beginPath();
         vg.roundedRect(30, 30, 120, 32, 6);
         vg.fillColor(Color(34, 66, 79));
         vg.fill();
         vg.beginPath();
         // The asked radius of 2 does not fit a width of 1. The corner becomes 0.5 wide and 2
         // high, and after the 5/6 scale the whole shape is narrower than one pixel.
         vg.roundedRect(30, 80, 1, 5, 2);
         vg.fillColor(Color(249, 130, 115));
         vg.fill();
     },
     [](cairo_t* cr) {
         cairo_scale(cr, 5.0 / 6.0, 5.0 / 6.0);
         cairoRoundedRect(cr, 18, 18, 150, 110, 18);
         cairoColor(cr, 17, 26, 38);
         cairo_fill(cr);
         cairoRoundedRect(cr, 30, 30, 120, 32, 6);
         cairoColor(cr, 34, 66, 79);
         cairo_fill(cr);
         // NanoVG limits the corner radius to half of each side: a quarter ellipse.
         cairo_save(cr);
         cairo_translate(cr, 30, 80);
         cairo_new_sub_path(cr);
         const double rx = 0.5, ry = 2.0;
         cairo_save(cr);
         // Arcs of radius 1 under this scale become the quarter ellipses. The centres (1, 1) and
         // (1, 1.5) land at (0.5, 2) and (0.5, 3), so the outline spans 0 to 1 across and 0 to 5
         // down, the size of the rectangle.
         cairo_scale(cr, rx, ry);
         cairo_arc(cr, 1, 1, 1, kPi, 3 * kPi / 2);
         cairo_arc(cr, 1, 1, 1, -kPi / 2, 0);
         cairo_arc(cr, 1, 1.5, 1, 0, kPi / 2);
         cairo_arc(cr, 1, 1.5, 1, kPi / 2, kPi);
         // Restoring brings back the transform but leaves the path alone, since Cairo keeps paths
         // outside the saved state. The points already added stay where the scale put them.
         cairo_restore(cr);
         cairo_close_path(cr);
         cairo_restore(cr);
         cairoColor(cr, 249, 130, 115);
         cairo_fill(cr);
     }},
    {"polygon with a gradient, as the emblem",
     [](NanoVG& vg) {
         // The order matters: translating first keeps the offset in whole pixels, so (124, 180)
         // lands at (82, 95). Scaling first would halve the offset as well.
         vg.translate(20, 5);
         vg.scale(0.5f, 0.5f);
         vg.beginPath();
         vg.moveTo(0, 0);
         vg.lineTo(40, 10);
         vg.lineTo(95, 60);
         vg.lineTo(124, 180);
         vg.lineTo(60, 120);
         vg.lineTo(-15, 40);
         vg.closePath();
         // The end points are given in the scaled space, so the ramp runs from (20, 5) to (67.5,
         // 95) in pixels. A canvas that ignored the transform for paints would stretch it to twice
         // the length.
         vg.fillPaint(vg.linearGradient(0, 0, 95, 180, Color(249, 250, 251), Color(116, 125, 137)));
         vg.fill();
     },
     [](cairo_t* cr) {
         cairo_translate(cr, 20, 5);
         cairo_scale(cr, 0.5, 0.5);
         cairo_move_to(cr, 0, 0);
         cairo_line_to(cr, 40, 10);
         cairo_line_to(cr, 95, 60);
         cairo_line_to(cr, 124, 180);
         cairo_line_to(cr, 60, 120);
         cairo_line_to(cr, -15, 40);
         cairo_close_path(cr);
         cairoLinear(cr, 0, 0, 95, 180, Color(249, 250, 251), Color(116, 125, 137));
         cairo_fill(cr);
     }},
    {"circle with a vertical gradient, as a knob body",
     [](NanoVG& vg) {
         vg.beginPath();
         vg.circle(80.4f, 60.2f, 45.5f);
         // The ramp is longer than the shape: the circle spans y 14.7 to 105.7, which is about
         // 0.09 to 0.92 of the way from 5 to 115, so neither end colour is reached. A ramp fitted
         // to the shape's bounds would show up.
         vg.fillPaint(vg.linearGradient(80, 5, 80, 115, Color(37, 51, 66), Color(16, 24, 34)));
         vg.fill();
     },
     [](cairo_t* cr) {
         cairo_arc(cr, 80.4, 60.2, 45.5, 0, 2 * kPi);
         cairoLinear(cr, 80, 5, 80, 115, Color(37, 51, 66), Color(16, 24, 34));
         cairo_fill(cr);
     }},
    {"hole cut by the winding of a sub-path",
     [](NanoVG& vg) {
         vg.beginPath();
         vg.circle(80, 60, 50);
         vg.circle(80, 60, 25);
         // Applies to the sub-path added last, the inner circle, so it must come before the
         // rectangle is added. The rectangle then stays solid.
         vg.pathWinding(NanoVG::HOLE);
         // Overlaps the left rim of the outer circle from about x = 31 to 40. Both wind the same
         // way, so the overlap counts 2 and stays filled, which the non-zero rule allows and an
         // even-odd rule would not.
         vg.rect(20, 50, 20, 20);
         vg.fillColor(Color(235, 241, 246));
         vg.fill();
     },
     [](cairo_t* cr) {
         cairo_new_sub_path(cr);
         cairo_arc(cr, 80, 60, 50, 0, 2 * kPi);
         cairo_close_path(cr);
         cairo_new_sub_path(cr);
         // Running backwards gives the inner circle a winding of -1 against +1 for the outer one,
         // so the sum inside is 0 and Cairo leaves the hole open.
         cairo_arc_negative(cr, 80, 60, 25, 0, -2 * kPi);
         cairo_close_path(cr);
         cairo_rectangle(cr, 20, 50, 20, 20);
         cairoColor(cr, 235, 241, 246);
         cairo_fill(cr);
     }},
    {"sub-paths drawn both ways fill as one (each turned solid)",
     [](NanoVG& vg) {
         vg.beginPath();
         vg.moveTo(10, 10);
         vg.lineTo(100, 10);
         vg.lineTo(100, 80);
         vg.lineTo(10, 80);
         vg.closePath();
         // This rectangle goes down first and so runs counter to the one above. With the windings
         // taken as drawn, the overlap from (60, 40) to (100, 80) would sum to 0 and come out as a
         // hole.
         vg.moveTo(60, 40);
         vg.lineTo(60, 110);
         vg.lineTo(150, 110);
         vg.lineTo(150, 40);
         vg.closePath();
         vg.fillColor(Color(100, 215, 244));
         vg.fill();
     },
     [](cairo_t* cr) {
         // Both Cairo rectangles run the same way, which states the expected result directly: the
         // overlap is filled.
         cairo_rectangle(cr, 10, 10, 90, 70);
         cairo_rectangle(cr, 60, 40, 90, 70);
         cairoColor(cr, 100, 215, 244);
         cairo_fill(cr);
     }},
    {"self-crossing star fills by the non-zero rule",
     [](NanoVG& vg) {
         vg.beginPath();
         for (int i = 0; i < 5; ++i) {
             // A step of 4/5 pi, or 144 degrees, skips one tip each time, so the edges cross and
             // go round the centre twice. The inner pentagon has winding 2: filled by the non-zero
             // rule, empty by even-odd.
             const float a = -kPi / 2 + float(i) * 4.0f * kPi / 5.0f;
             const float x = 80 + 55 * std::cos(a), y = 62 + 55 * std::sin(a);
             if (i == 0)
                 vg.moveTo(x, y);
             else
                 vg.lineTo(x, y);
         }
         vg.closePath();
         vg.fillColor(Color(249, 130, 115));
         vg.fill();
     },
     [](cairo_t* cr) {
         for (int i = 0; i < 5; ++i) {
             const double a = -kPi / 2 + i * 4.0 * kPi / 5.0;
             // With no current point, cairo_line_to acts as a move, so the first tip needs no
             // special case.
             cairo_line_to(cr, 80 + 55 * std::cos(a), 62 + 55 * std::sin(a));
         }
         cairo_close_path(cr);
         cairoColor(cr, 249, 130, 115);
         cairo_fill(cr);
     }},
    {"knob track and value arcs, clockwise from 3/4 pi",
     [](NanoVG& vg) {
         // The 5/6 factor is multiplied in by hand instead of set as a transform, giving radii of
         // 60, 30 and about 26.7, so the arcs are tested at these sizes with no scale in play.
         const float radii[3] = {72 * 5.0f / 6, 36 * 5.0f / 6, 32 * 5.0f / 6};
         const float cx[3] = {70, 130, 130}, cy[3] = {65, 32, 92};
         for (int i = 0; i < 3; ++i) {
             const float w = i == 0 ? 7 * 5.0f / 6 : 4 * 5.0f / 6;
             vg.beginPath();
             // The angles are 3/4 pi and 9/4 pi, a sweep of 270 degrees that leaves the gap at the
             // bottom. The end lies above 2 pi and must not be folded back to pi/4 in a way that
             // shortens the sweep.
             vg.arc(cx[i], cy[i], radii[i], 2.3561945f, 7.0685835f, NanoVG::CW);
             vg.strokeColor(Color(42, 55, 70));
             vg.strokeWidth(w);
             vg.stroke();
             vg.beginPath();
             // Covers 0.6 of the 4.712389 sweep, ending near 5.184, and lies exactly over the
             // track. The width is not set again: stroke state outlives beginPath.
             vg.arc(cx[i], cy[i], radii[i], 2.3561945f, 2.3561945f + 0.6f * 4.712389f, NanoVG::CW);
             vg.strokeColor(Color(100, 215, 244));
             vg.stroke();
         }
     },
     [](cairo_t* cr) {
         const double radii[3] = {72 * 5.0 / 6, 36 * 5.0 / 6, 32 * 5.0 / 6};
         const double cx[3] = {70, 130, 130}, cy[3] = {65, 32, 92};
         for (int i = 0; i < 3; ++i) {
             cairo_set_line_width(cr, i == 0 ? 7 * 5.0 / 6 : 4 * 5.0 / 6);
             cairo_new_path(cr);
             cairo_arc(cr, cx[i], cy[i], radii[i], 2.3561945, 7.0685835);
             cairoColor(cr, 42, 55, 70);
             cairo_stroke(cr);
             // cairo_stroke has emptied the path, so this arc starts afresh and no line links it
             // to the end of the track.
             cairo_arc(cr, cx[i], cy[i], radii[i], 2.3561945, 2.3561945 + 0.6 * 4.712389);
             cairoColor(cr, 100, 215, 244);
             cairo_stroke(cr);
         }
     }},
    {"shapes reaching past every border of the image",
     [](NanoVG& vg) {
         vg.fillColor(Color(100, 215, 244));
         vg.beginPath();
         // Reaches y = -25 and x = 195, past the top and the right. The two rectangles below cross
         // right and bottom, then left and top, so clipping is exercised on all four sides and at
         // fractional edges.
         vg.circle(150, 20, 45);
         vg.fill();
         vg.beginPath();
         vg.rect(60.5f, 90.3f, 200, 60);
         vg.fill();
         vg.beginPath();
         vg.rect(-30.5f, -20.7f, 60, 50);
         vg.fill();
         vg.beginPath();
         vg.moveTo(-20, 60);
         // This join lies above the image while both of its segments come back into view, so the
         // points outside must still shape the stroke inside.
         vg.lineTo(80, -10);
         vg.lineTo(190, 110);
         vg.strokeColor(Color(249, 130, 115));
         vg.strokeWidth(6);
         vg.stroke();
     },
     [](cairo_t* cr) {
         cairoColor(cr, 100, 215, 244);
         cairo_new_sub_path(cr);
         cairo_arc(cr, 150, 20, 45, 0, 2 * kPi);
         cairo_close_path(cr);
         cairo_fill(cr);
         cairo_rectangle(cr, 60.5, 90.3, 200, 60);
         cairo_fill(cr);
         cairo_rectangle(cr, -30.5, -20.7, 60, 50);
         cairo_fill(cr);
         cairo_move_to(cr, -20, 60);
         cairo_line_to(cr, 80, -10);
         cairo_line_to(cr, 190, 110);
         cairo_set_line_width(cr, 6);
         cairoColor(cr, 249, 130, 115);
         cairo_stroke(cr);
     }},
    {"arcTo rounds corners turning either way",
     [](NanoVG& vg) {
         vg.beginPath();
         vg.moveTo(10, 10);
         // The path stops at the tangent point, not at the last point named: for this right angle
         // it lies 20 from the corner, at (100, 30). The lineTo that follows is needed to reach
         // (100, 100), where the next corner begins.
         vg.arcTo(100, 10, 100, 100, 20);
         vg.lineTo(100, 100);
         vg.arcTo(150, 100, 150, 10, 15);
         vg.lineTo(150, 10);
         vg.strokeColor(Color(100, 215, 244));
         vg.strokeWidth(4);
         vg.stroke();
     },
     [](cairo_t* cr) {
         cairo_move_to(cr, 10, 10);
         // Worked out by hand from the corner (100, 10) and radius 20: the centre is (80, 30) and
         // the arc runs from (80, 10) to (100, 30). Cairo adds the straight line leading up to it.
         cairo_arc(cr, 80, 30, 20, -kPi / 2, 0);
         cairo_line_to(cr, 100, 100);
         // The second corner turns left, so its arc runs with falling angles about (135, 85), from
         // (135, 100) to (150, 85). cairo_arc would take the other three quarters of the circle.
         cairo_arc_negative(cr, 135, 85, 15, kPi / 2, 0);
         cairo_line_to(cr, 150, 10);
         cairo_set_line_width(cr, 4);
         cairoColor(cr, 100, 215, 244);
         cairo_stroke(cr);
     }},
    {"arc directions: counter-clockwise goes the other way round",
     [](NanoVG& vg) {
         vg.strokeWidth(5);
         vg.beginPath();
         // Going counter-clockwise from 0 to pi/2 is the long way, three quarters of a turn.
         // Taking the direction wrongly would leave just the missing quarter.
         vg.arc(45, 60, 35, 0.0f, kPi / 2, NanoVG::CCW);
         vg.strokeColor(Color(100, 215, 244));
         vg.stroke();
         vg.beginPath();
         // The end angle is below the start, so a clockwise arc has to add a full turn: from pi to
         // 0.5 + 2 pi, a sweep of about 3.64.
         vg.arc(120, 60, 30, kPi, 0.5f, NanoVG::CW);
         vg.strokeColor(Color(249, 130, 115));
         vg.stroke();
     },
     [](cairo_t* cr) {
         cairo_set_line_width(cr, 5);
         cairo_arc_negative(cr, 45, 60, 35, 0, kPi / 2);
         cairoColor(cr, 100, 215, 244);
         cairo_stroke(cr);
         cairo_arc(cr, 120, 60, 30, kPi, 0.5);
         cairoColor(cr, 249, 130, 115);
         cairo_stroke(cr);
     }},
    {"polyline with miter joins, a bevel past the limit, butt caps",
     [](NanoVG& vg) {
         vg.beginPath();
         vg.moveTo(10, 100);
         vg.lineTo(40, 20);
         vg.lineTo(70, 100);
         vg.lineTo(100, 40);
         vg.lineTo(150, 45);
         // The sides meet at about 11.4 degrees, which makes the miter 1 / sin(5.7 degrees), about
         // 10.05 times the line width, against a limit of 10. The other joins stay below 3. Moving
         // these points slightly can turn the bevel back into a long spike.
         vg.lineTo(100, 50); // a hairpin: beyond the miter limit
         vg.strokeColor(Color(235, 241, 246));
         vg.strokeWidth(6);
         vg.stroke();
     },
     [](cairo_t* cr) {
         cairo_move_to(cr, 10, 100);
         cairo_line_to(cr, 40, 20);
         cairo_line_to(cr, 70, 100);
         cairo_line_to(cr, 100, 40);
         cairo_line_to(cr, 150, 45);
         cairo_line_to(cr, 100, 50);
         cairo_set_line_width(cr, 6);
         cairo_set_miter_limit(cr, 10);
         cairoColor(cr, 235, 241, 246);
         cairo_stroke(cr);
     }},
    {"closed outlines and hairlines",
     [](NanoVG& vg) {
         vg.beginPath();
         // The width of 3 around x.5 coordinates fills whole pixels, 19 to 22 at the left side, so
         // this outline has no partly covered edges. The triangle's slanted sides supply those.
         vg.rect(20.5f, 20.5f, 60, 40);
         vg.moveTo(100, 20);
         vg.lineTo(150, 60);
         vg.lineTo(95, 70);
         vg.closePath();
         vg.strokeColor(Color(100, 215, 244));
         vg.strokeWidth(3);
         vg.stroke();
         vg.beginPath();
         vg.moveTo(10, 92.5f);
         // A width of 1 centred on 92.5 fills row 92 exactly and touches no other. The second line
         // drifts from 105.3 to 108.9, so its coverage moves gradually from row to row.
         vg.lineTo(150, 92.5f);
         vg.moveTo(10, 105.3f);
         vg.lineTo(150, 108.9f);
         vg.strokeColor(Color(42, 55, 70));
         vg.strokeWidth(1);
         vg.stroke();
     },
     [](cairo_t* cr) {
         cairo_rectangle(cr, 20.5, 20.5, 60, 40);
         cairo_move_to(cr, 100, 20);
         cairo_line_to(cr, 150, 60);
         cairo_line_to(cr, 95, 70);
         cairo_close_path(cr);
         cairo_set_line_width(cr, 3);
         cairoColor(cr, 100, 215, 244);
         cairo_stroke(cr);
         cairo_move_to(cr, 10, 92.5);
         cairo_line_to(cr, 150, 92.5);
         cairo_move_to(cr, 10, 105.3);
         cairo_line_to(cr, 150, 108.9);
         cairo_set_line_width(cr, 1);
         cairoColor(cr, 42, 55, 70);
         cairo_stroke(cr);
     }},
    {"round and square caps, round joins, full circle stroke",
     [](NanoVG& vg) {
         vg.strokeWidth(8);
         vg.lineCap(NanoVG::ROUND);
         vg.lineJoin(NanoVG::ROUND);
         vg.beginPath();
         vg.moveTo(15, 20);
         vg.lineTo(60, 60);
         vg.lineTo(15, 100);
         vg.strokeColor(Color(249, 130, 115));
         vg.stroke();
         // Cap and join are read when the stroke is drawn, so changing them here leaves the line
         // above as it was. The colour and the width of 8 carry over.
         vg.lineCap(NanoVG::SQUARE);
         vg.lineJoin(NanoVG::MITER);
         vg.beginPath();
         vg.moveTo(80, 20);
         vg.lineTo(80, 100);
         vg.stroke();
         vg.beginPath();
         // A full turn without closePath, while square caps are still set. The Cairo side closes
         // its circle and so has no caps, which means our ends have to meet without a visible
         // seam.
         vg.arc(125, 60, 22, 0, 2 * kPi, NanoVG::CW);
         vg.strokeWidth(4);
         vg.stroke();
     },
     [](cairo_t* cr) {
         cairo_set_line_width(cr, 8);
         cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
         cairo_move_to(cr, 15, 20);
         cairo_line_to(cr, 60, 60);
         cairo_line_to(cr, 15, 100);
         cairoColor(cr, 249, 130, 115);
         cairo_stroke(cr);
         cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
         cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
         cairo_move_to(cr, 80, 20);
         cairo_line_to(cr, 80, 100);
         cairo_stroke(cr);
         cairo_new_sub_path(cr);
         cairo_arc(cr, 125, 60, 22, 0, 2 * kPi);
         cairo_close_path(cr);
         cairo_set_line_width(cr, 4);
         cairo_stroke(cr);
     }},
    {"rotation, state stack and translucent paint over paint",
     [](NanoVG& vg) {
         vg.save();
         vg.translate(80, 60);
         // Rotating after the translation turns the rectangle about its own centre at (80, 60).
         // The other order would swing it round the image's corner.
         vg.rotate(0.4f);
         vg.beginPath();
         vg.rect(-50, -20, 100, 40);
         vg.fillColor(Color(100, 215, 244));
         vg.fill();
         vg.restore();
         vg.beginPath();
         vg.circle(60, 60, 30);
         vg.fillColor(Color(249, 130, 115, 128));
         vg.fill();
         // Set after the circle has been filled, so it affects just the gradient below. The
         // circle's own alpha of 128 is not halved again.
         vg.globalAlpha(0.5f);
         vg.beginPath();
         vg.rect(90, 10, 50, 100);
         vg.fillPaint(vg.linearGradient(90, 0, 140, 0, Color(235, 241, 246), Color(235, 241, 246, 0)));
         vg.fill();
     },
     [](cairo_t* cr) {
         cairo_save(cr);
         cairo_translate(cr, 80, 60);
         cairo_rotate(cr, 0.4);
         cairo_rectangle(cr, -50, -20, 100, 40);
         cairoColor(cr, 100, 215, 244);
         cairo_fill(cr);
         cairo_restore(cr);
         cairo_arc(cr, 60, 60, 30, 0, 2 * kPi);
         cairoColor(cr, 249, 130, 115, 128 / 255.0);
         cairo_fill(cr);
         cairo_rectangle(cr, 90, 10, 50, 100);
         // The global alpha is folded into the first stop: 0.5 * 255 = 127.5, written as 127. Both
         // stops have the same colour, so it makes no difference whether a renderer blends the
         // stops before or after multiplying by alpha.
         cairoLinear(cr, 90, 0, 140, 0, Color(235, 241, 246, 127), Color(235, 241, 246, 0));
         cairo_fill(cr);
     }},
};

// The worst position is the first pixel, row by row, that reached the maximum. It stays at 0,0
// when the images are equal, so it means something only beside a non-zero maximum.
struct Comparison {
    int maxDifference = 0;
    double meanDifference = 0.0;
    int worstX = 0, worstY = 0;
};

// Both images are read as 32-bit words with alpha in the top byte, rows from the top. Cairo's
// colours are multiplied by alpha, which changes nothing here because the background is opaque.
Comparison compare(const DGL::RasterImage& ours, const uint32_t* cairoPixels, int stride)
{
    Comparison c;
    double sum = 0.0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = ours.pixel(unsigned(x), unsigned(y));
            // The stride is in bytes and may include padding, so the row offset comes from it and
            // not from kWidth.
            const uint32_t b = cairoPixels[size_t(y) * size_t(stride / 4) + size_t(x)];
            for (int shift = 0; shift < 32; shift += 8) {
                // The conversion to int comes before the subtraction. Unsigned bytes would wrap to
                // a huge value whenever Cairo's is the larger.
                const int d = std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
                sum += d;
                if (d > c.maxDifference) {
                    c.maxDifference = d;
                    c.worstX = x;
                    c.worstY = y;
                }
            }
        }
    c.meanDifference = sum / (double(kWidth) * kHeight * 4);
    return c;
}

TEST(CanvasVsCairo, EveryPixelAgreesWithinTolerance)
{
    for (const Case& testCase : kCases) {
        DGL::RasterImage ours(kWidth, kHeight);
        ours.clear(kBackground);
        // A new canvas for each case keeps transforms, alpha and stroke settings from leaking into
        // the next one.
        NanoVG vg;
        vg.beginFrame(ours);
        testCase.ours(vg);
        vg.endFrame();

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(surface);
        // Cairo's default of 0.1 px for flattening curves would add an error of its own. At 0.01
        // its curves are finer than ours.
        cairo_set_tolerance(cr, 0.01);
        cairo_set_source_rgba(cr, 11 / 255.0, 18 / 255.0, 27 / 255.0, 1.0);
        cairo_paint(cr);
        // Cairo's own default width is 2. The miter limit and fill rule are stated too, so that
        // the comparison does not lean on defaults.
        cairo_set_line_width(cr, 1.0);
        cairo_set_miter_limit(cr, 10.0);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        testCase.cairo(cr);
        // Cairo requires a flush before its pixels are read directly, since drawing may still be
        // pending.
        cairo_surface_flush(surface);
        const Comparison c =
            compare(ours, reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface)),
                    cairo_image_surface_get_stride(surface));
        // Having the variable set is enough, even to an empty value. The images are written before
        // the checks, so passing cases can be looked at as well.
        if (std::getenv("HOLLOWAVE_CANVAS_DUMP") != nullptr) {
            const std::string base = std::string("/tmp/canvas-") + std::to_string(&testCase - kCases);
            ours.writePng((base + "-ours.png").c_str());
            cairo_surface_write_to_png(surface, (base + "-cairo.png").c_str());
        }
        // The comparison holds plain numbers, so the pixels can go before the checks report.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);

        // These checks do not stop the loop: one failing case still lets the rest run and print
        // their figures.
        EXPECT_LE(c.maxDifference, kMaxChannelDifference)
            << testCase.name << ": worst at " << c.worstX << "," << c.worstY;
        EXPECT_LE(c.meanDifference, kMaxMeanDifference) << testCase.name;
        std::printf("%-64s max %3d mean %.3f\n", testCase.name, c.maxDifference, c.meanDifference);
    }
}

} // namespace
