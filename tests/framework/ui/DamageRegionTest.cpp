// The region a frame redraws: nearby parts join, distant ones stay apart, it never loses a part
// and never grows past a fixed number of rectangles; a frame clipped to a part draws there
// exactly what a whole frame draws and nothing elsewhere.
#include "DamageRegion.hpp"
#include "NanoVG.hpp"

#include <gtest/gtest.h>

namespace {

using DGL::DamageRegion;
using DGL::PixelRect;

// A part counts as covered only when a single rectangle holds all of it. Two rectangles that cover
// it between them give false, which makes the check stricter than the redraw itself needs.
bool covers(const DamageRegion& region, const PixelRect& r)
{
    for (int i = 0; i < region.count(); ++i)
        if (region[i].x0 <= r.x0 && region[i].y0 <= r.y0 && region[i].x1 >= r.x1 && region[i].y1 >= r.y1)
            return true;
    return false;
}

TEST(DamageRegion, NearbyPartsJoinDistantOnesStayApart)
{
    struct Case {
        const char* name;
        // Corners are x0, y0, x1, y1. The meters lie 22 or 23 pixels apart and must join, while
        // the readout ends 282 rows above the strip and must not. The ignored parts have zero
        // width in one case and a right edge left of the left one in the other.
        std::vector<PixelRect> added;
        int expectedCount;
    } cases[] = {
        {"four meters in a row", {{37, 537, 222, 565}, {245, 537, 431, 565}, {453, 537, 639, 565}, {662, 537, 864, 565}}, 1},
        {"meter strip and readout", {{37, 537, 864, 565}, {720, 225, 815, 255}}, 2},
        {"overlapping texts on one line", {{36, 600, 600, 616}, {36, 600, 700, 616}}, 1},
        {"empty parts are ignored", {{10, 10, 10, 50}, {5, 5, 4, 9}}, 0},
    };
    for (const Case& c : cases) {
        DamageRegion region;
        for (const PixelRect& r : c.added)
            region.add(r);
        EXPECT_EQ(region.count(), c.expectedCount) << c.name;
        // The count alone would also pass if a part were dropped, so each non-empty part is looked
        // up again.
        for (const PixelRect& r : c.added)
            EXPECT_TRUE(r.empty() || covers(region, r)) << c.name;
    }
}

TEST(DamageRegion, ManyScatteredPartsBecomeOneBoxAndEverythingBecomesThePicture)
{
    DamageRegion region;
    std::vector<PixelRect> added;
    for (int i = 0; i < 3 * DamageRegion::kMaxRects; ++i) {
        // The multipliers 97 and 53, wrapped at 800 and 600, spread small 4 by 4 squares over the
        // picture, (97, 53) then (194, 106), so that the limit is reached by distant parts.
        const PixelRect r{(i * 97) % 800, (i * 53) % 600, (i * 97) % 800 + 4, (i * 53) % 600 + 4};
        added.push_back(r);
        region.add(r);
        // Checked after each add, because the limit has to hold at every moment and not just at
        // the end.
        ASSERT_LE(region.count(), DamageRegion::kMaxRects);
    }
    for (const PixelRect& r : added)
        EXPECT_TRUE(covers(region, r));

    // Sticks out on the left, the top and the right, so limitTo has to cut it to the picture
    // before anything draws with it.
    region.add({-20, -20, 5000, 10});
    region.limitTo(900, 650);
    for (int i = 0; i < region.count(); ++i) {
        EXPECT_GE(region[i].x0, 0);
        EXPECT_LE(region[i].x1, 900);
    }
    // addAll is given no size. It is the limitTo after it that turns the region into exactly the
    // picture, with the earlier rectangles swallowed.
    region.addAll();
    region.limitTo(900, 650);
    ASSERT_EQ(region.count(), 1);
    EXPECT_EQ(region[0], (PixelRect{0, 0, 900, 650}));
}

// A scene of fills, a stroke, a gradient and text drawn whole and clipped to parts.
void scene(DGL::NanoVG& vg)
{
    // Colours, stroke width and font are set anew on each call, so repeated frames on one canvas
    // draw alike.
    vg.beginPath();
    vg.roundedRect(3.3f, 4.6f, 150.2f, 100.1f, 9.0f);
    vg.fillPaint(vg.linearGradient(0, 0, 0, 110, DGL::Color(37, 51, 66), DGL::Color(16, 24, 34)));
    vg.fill();
    vg.beginPath();
    vg.arc(80.5f, 60.2f, 33.0f, 2.3561945f, 6.5f, DGL::NanoVG::CW);
    vg.strokeColor(DGL::Color(100, 215, 244));
    vg.strokeWidth(4.0f);
    vg.stroke();
    vg.fontFace("__dpf_dejavusans_ttf__");
    vg.fontSize(13.0f);
    vg.fillColor(DGL::Color(235, 241, 246));
    vg.textAlign(DGL::NanoVG::ALIGN_CENTER | DGL::NanoVG::ALIGN_MIDDLE);
    vg.text(80.0f, 62.0f, "-12.5 dB", nullptr);
}

TEST(CanvasClip, ClippedFramesDrawTheirPartExactlyAndNothingElse)
{
    DGL::NanoVG vg;
    // The scene's text needs the shared font, so this has to succeed before the first frame.
    ASSERT_TRUE(vg.loadSharedResources());
    DGL::RasterImage whole(160, 120);
    whole.clear(0xff000000u);
    vg.beginFrame(whole);
    scene(vg);
    vg.endFrame();
    // Right and bottom edges are exclusive. The parts cut through the text, take a full-height
    // strip, a single row, and a single column at x = 47 that runs along the left side of the
    // arc's stroke (45.5 to 49.5).
    const PixelRect parts[] = {{60, 50, 101, 71}, {0, 0, 20, 120}, {100, 30, 160, 31}, {47, 20, 48, 100}};
    for (const PixelRect& part : parts) {
        DGL::RasterImage clipped(160, 120);
        clipped.clear(0xff000000u);
        vg.beginFrame(clipped, part);
        scene(vg);
        vg.endFrame();
        // Each count adds one per differing pixel, with no tolerance: clipping may not change the
        // coverage of even one edge pixel. Outside the part the cleared black must remain.
        int wrongInside = 0, drawnOutside = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const bool inside = x >= part.x0 && x < part.x1 && y >= part.y0 && y < part.y1;
                if (inside)
                    wrongInside += clipped.pixel(unsigned(x), unsigned(y)) != whole.pixel(unsigned(x), unsigned(y));
                else
                    drawnOutside += clipped.pixel(unsigned(x), unsigned(y)) != 0xff000000u;
            }
        EXPECT_EQ(wrongInside, 0) << part.x0 << "," << part.y0;
        EXPECT_EQ(drawnOutside, 0) << part.x0 << "," << part.y0;
    }
}

} // namespace
