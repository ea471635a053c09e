// NanoVG's meaning where Cairo cannot speak for it: text placement by alignment flags and size,
// the built-in font, the state stack, when transforms and paints take effect, NanoVG's own arc
// and stroke-width rules, and the PNG the image writes.
#include "NanoVG.hpp"
#include "RasterImage.hpp"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

using DGL::Color;
using DGL::NanoVG;
using DGL::RasterImage;

constexpr float kPi = 3.14159265358979f;
// DejaVu Sans: ascender 1901, descender -483 font units; capital H is 1493 high.
constexpr float kAscent = 1901.0f, kDescent = -483.0f, kCapHeight = 1493.0f;

struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Bounds of the pixels that differ from black.
Ink inkOf(const RasterImage& image)
{
    Ink ink;
    for (unsigned y = 0; y < image.getHeight(); ++y)
        for (unsigned x = 0; x < image.getWidth(); ++x)
            if ((image.pixel(x, y) & 0xffffff) > 0x202020) {
                ink.left = std::min(ink.left, int(x));
                ink.right = std::max(ink.right, int(x));
                ink.top = std::min(ink.top, int(y));
                ink.bottom = std::max(ink.bottom, int(y));
            }
    return ink;
}

class Canvas {
public:
    Canvas(unsigned w = 200, unsigned h = 100) : image(w, h)
    {
        image.clear(0xff000000u);
        vg.loadSharedResources();
        vg.beginFrame(image);
    }
    ~Canvas() { vg.endFrame(); }

    RasterImage image;
    NanoVG vg;
};

TEST(NanoVGText, AlignmentFlagsPlaceTheTextAroundItsAnchor)
{
    const float size = 20.0f, ax = 100.0f, ay = 50.0f;
    const float em = size / (kAscent - kDescent);
    struct Case {
        int align;
        float baseline; // expected baseline y
    } vertical[] = {{NanoVG::ALIGN_BASELINE, ay},
                    {NanoVG::ALIGN_TOP, ay + kAscent * em},
                    {NanoVG::ALIGN_MIDDLE, ay + (kAscent + kDescent) * 0.5f * em},
                    {NanoVG::ALIGN_BOTTOM, ay + kDescent * em}};
    const int horizontal[] = {NanoVG::ALIGN_LEFT, NanoVG::ALIGN_CENTER, NanoVG::ALIGN_RIGHT};
    for (const Case& v : vertical)
        for (int h : horizontal) {
            Canvas c;
            c.vg.fontFace("__dpf_dejavusans_ttf__");
            c.vg.fontSize(size);
            c.vg.fillColor(Color(255, 255, 255));
            c.vg.textAlign(h | v.align);
            float bounds[4];
            const float advance = c.vg.textBounds(ax, ay, "HHH", nullptr, bounds) - bounds[0];
            c.vg.text(ax, ay, "HHH", nullptr);
            const Ink ink = inkOf(c.image);
            ASSERT_TRUE(ink.any());
            const std::string what = "align " + std::to_string(h | v.align);
            // Ink sits on the baseline and is a capital's height tall.
            EXPECT_NEAR(ink.bottom + 1, v.baseline, 1.0f) << what;
            EXPECT_NEAR(ink.bottom + 1 - ink.top, kCapHeight * em, 1.5f) << what;
            // Horizontally the advance box starts at, centres on or ends at the anchor; the ink
            // lies inside it, within the side bearings of H (under 2 px here).
            const float start = h == NanoVG::ALIGN_LEFT ? ax
                                : h == NanoVG::ALIGN_CENTER ? ax - advance * 0.5f
                                                            : ax - advance;
            EXPECT_NEAR(bounds[0], start, 0.01f) << what;
            EXPECT_GE(ink.left, int(start)) << what;
            EXPECT_LE(ink.left, int(start) + 3) << what;
            EXPECT_LE(ink.right, int(std::ceil(start + advance))) << what;
            EXPECT_GE(ink.right, int(start + advance) - 4) << what;
        }
}

TEST(NanoVGText, TextGivesWhereTheNextTextGoes)
{
    Canvas c;
    c.vg.fontFace("__dpf_dejavusans_ttf__");
    c.vg.fontSize(16);
    float bounds[4];
    const float end = c.vg.textBounds(10, 50, "AB", nullptr, bounds);
    const float advance = end - 10.0f;
    EXPECT_GT(advance, 10.0f);
    EXPECT_FLOAT_EQ(c.vg.text(10, 50, "AB", nullptr), 10.0f + advance);
    c.vg.textAlign(NanoVG::ALIGN_RIGHT);
    EXPECT_NEAR(c.vg.text(100, 50, "AB", nullptr), 100.0f, 1e-4f);
    c.vg.textAlign(NanoVG::ALIGN_CENTER);
    EXPECT_NEAR(c.vg.text(100, 50, "AB", nullptr), 100.0f + advance * 0.5f, 1e-4f);
    // Only up to end is drawn and measured.
    const char* text = "ABCD";
    c.vg.textAlign(NanoVG::ALIGN_LEFT);
    EXPECT_NEAR(c.vg.text(10, 50, text, text + 2), 10.0f + advance, 1e-4f);
}

TEST(NanoVGText, TheTransformScalesTextAcrossAndDown)
{
    Ink plain, stretched;
    {
        Canvas c(300, 120);
        c.vg.fontFace("__dpf_dejavusans_ttf__");
        c.vg.fontSize(20);
        c.vg.text(10, 40, "HH", nullptr);
        plain = inkOf(c.image);
    }
    {
        Canvas c(300, 120);
        c.vg.scale(2.0f, 1.5f);
        c.vg.fontFace("__dpf_dejavusans_ttf__");
        c.vg.fontSize(20);
        c.vg.text(5, 40, "HH", nullptr);
        stretched = inkOf(c.image);
    }
    ASSERT_TRUE(plain.any() && stretched.any());
    EXPECT_NEAR(stretched.right - stretched.left, 2 * (plain.right - plain.left), 2);
    EXPECT_NEAR(stretched.bottom - stretched.top, 1.5 * (plain.bottom - plain.top), 2);
    EXPECT_NEAR(stretched.bottom + 1, 60, 1);
}

// Small letters stand on whole pixel rows: at sizes where a capital is a few pixels high, its
// height is a whole number of pixels from the baseline, and the rows with the top and bottom
// bars of an E are nearly full (the bars are a little thinner than a pixel at these sizes), not
// smeared half and half over two rows, wherever the size puts the unhinted top.
TEST(NanoVGText, SmallCapitalsFillWholeRows)
{
    for (float size : {7.5f, 8.0f, 8.333f, 9.17f, 10.0f, 11.5f}) {
        Canvas c(120, 40);
        c.vg.fontFace("__dpf_dejavusans_ttf__");
        c.vg.fontSize(size);
        c.vg.fillColor(Color(255, 255, 255));
        c.vg.text(4.3f, 25.0f, "EEEE", nullptr);
        const Ink ink = inkOf(c.image);
        ASSERT_TRUE(ink.any()) << size;
        const auto rowPeak = [&](int y) {
            unsigned peak = 0;
            for (unsigned x = 0; x < 120; ++x)
                peak = std::max(peak, (c.image.pixel(x, unsigned(y)) >> 8) & 0xffu);
            return peak;
        };
        const int baseline = 25;
        EXPECT_EQ(ink.bottom, baseline - 1) << size << ": the baseline is a pixel edge";
        EXPECT_EQ(baseline - ink.top, int(std::lround(kCapHeight * size / (kAscent - kDescent))))
            << size << ": the capital height in whole pixels";
        EXPECT_GE(rowPeak(ink.top), 200u) << size << ": the top bar fills its row";
        EXPECT_GE(rowPeak(ink.bottom), 200u) << size << ": the bottom bar fills its row";
    }
}

// Glyph edges are mixed in light: a half-covered pixel of white over black is far brighter than
// half of 255, full coverage gives the colour itself, and the advance is not changed by any of it.
TEST(NanoVGText, GlyphEdgesMixInLight)
{
    Canvas c(200, 60);
    c.vg.fontFace("__dpf_dejavusans_ttf__");
    c.vg.fontSize(40);
    c.vg.fillColor(Color(255, 255, 255));
    c.vg.text(10.5f, 40, "O", nullptr);
    unsigned partial = 0, brightPartial = 0, full = 0;
    for (unsigned y = 0; y < 60; ++y)
        for (unsigned x = 0; x < 200; ++x) {
            const unsigned g = (c.image.pixel(x, y) >> 8) & 0xffu;
            full += g == 255;
            if (g > 0 && g < 255) {
                ++partial;
                brightPartial += g >= 128;
            }
        }
    ASSERT_GT(partial, 20u);
    EXPECT_GT(full, 50u);
    // Coverage spreads evenly over an edge, so mixed as stored values about half the edge
    // pixels would reach 128; in light about three quarters do.
    EXPECT_GT(brightPartial * 100, partial * 65);
}

TEST(NanoVGText, FontsAreFoundByNameAndTheBuiltInOneLoadsOnce)
{
    NanoVG vg;
    EXPECT_EQ(vg.findFont("__dpf_dejavusans_ttf__"), -1);
    EXPECT_TRUE(vg.loadSharedResources());
    const int id = vg.findFont("__dpf_dejavusans_ttf__");
    EXPECT_GE(id, 0);
    EXPECT_TRUE(vg.loadSharedResources());
    EXPECT_EQ(vg.findFont("__dpf_dejavusans_ttf__"), id);
    const unsigned char junk[64] = {1, 2, 3};
    EXPECT_EQ(vg.createFontFromMemory("junk", junk, sizeof(junk), false), -1);
    EXPECT_EQ(vg.findFont("junk"), -1);

    // Text in an unknown face draws nothing.
    for (int face : {-1, 7}) {
        Canvas c;
        c.vg.fontFaceId(face);
        c.vg.text(10, 50, "HH", nullptr);
        EXPECT_FALSE(inkOf(c.image).any()) << face;
    }
    Canvas c;
    c.vg.fontFace("no such face");
    c.vg.text(10, 50, "HH", nullptr);
    EXPECT_FALSE(inkOf(c.image).any());
}

uint32_t pixelAfter(const std::function<void(NanoVG&)>& draw, unsigned x, unsigned y)
{
    Canvas c;
    draw(c.vg);
    return c.image.pixel(x, y);
}

TEST(NanoVGState, SaveAndRestoreBracketStyleAndTransform)
{
    // Default fill is white; restore brings back colour and transform, extra restores and
    // saves beyond the stack's depth are ignored.
    EXPECT_EQ(pixelAfter([](NanoVG& vg) {
                  vg.beginPath();
                  vg.rect(0, 0, 10, 10);
                  vg.fill();
              }, 5, 5),
              0xffffffffu);
    EXPECT_EQ(pixelAfter([](NanoVG& vg) {
                  vg.fillColor(Color(255, 0, 0));
                  vg.save();
                  vg.fillColor(Color(0, 255, 0));
                  vg.translate(100, 0);
                  vg.restore();
                  vg.restore();
                  vg.beginPath();
                  vg.rect(0, 0, 10, 10);
                  vg.fill();
              }, 5, 5),
              0xffff0000u);
    EXPECT_EQ(pixelAfter([](NanoVG& vg) {
                  vg.fillColor(Color(0, 0, 255));
                  for (int i = 0; i < 40; ++i) {
                      vg.save();
                      vg.translate(1, 0);
                  }
                  for (int i = 0; i < 40; ++i)
                      vg.restore();
                  vg.beginPath();
                  vg.rect(0, 0, 10, 10);
                  vg.fill();
              }, 5, 5),
              0xff0000ffu);
}

TEST(NanoVGState, PointsAndPaintsTakeTheTransformCurrentWhenTheyAreGiven)
{
    // The move is made before the translate, the lines after it.
    Canvas c;
    c.vg.beginPath();
    c.vg.moveTo(0, 0);
    c.vg.translate(100, 0);
    c.vg.lineTo(0, 50);
    c.vg.lineTo(-100, 50);
    c.vg.closePath();
    c.vg.fill();
    EXPECT_EQ(c.image.pixel(5, 45), 0xffffffffu);   // inside the triangle (0,0) (100,50) (0,50)
    EXPECT_EQ(c.image.pixel(95, 5), 0xff000000u);

    // A gradient made in one space and bound after a translate moves with it.
    Canvas g;
    const NanoVG::Paint paint =
        g.vg.linearGradient(0, 0, 10, 0, Color(255, 255, 255), Color(0, 0, 0));
    g.vg.translate(100, 0);
    g.vg.fillPaint(paint);
    g.vg.resetTransform();
    g.vg.beginPath();
    g.vg.rect(0, 0, 200, 10);
    g.vg.fill();
    EXPECT_EQ(g.image.pixel(50, 5), 0xffffffffu);   // before the gradient's start
    EXPECT_EQ(g.image.pixel(150, 5), 0xff000000u);  // after its end
    const uint32_t mid = g.image.pixel(105, 5) & 0xff;
    EXPECT_NEAR(double(mid), 255.0 * 0.45, 3.0);
}

TEST(NanoVGPath, ArcSweepsOfAFullTurnOrMoreDrawOneCircle)
{
    const auto draw = [](float a0, float a1, NanoVG::Winding dir) {
        Canvas c;
        c.vg.beginPath();
        c.vg.arc(100, 50, 30, a0, a1, dir);
        c.vg.closePath();
        c.vg.fill();
        return c.image;
    };
    Canvas reference;
    reference.vg.beginPath();
    reference.vg.circle(100, 50, 30);
    reference.vg.fill();
    for (const auto& a : {draw(0, 3 * kPi, NanoVG::CW), draw(1, 1 - 5 * kPi, NanoVG::CCW)}) {
        int differing = 0;
        for (unsigned y = 0; y < 100; ++y)
            for (unsigned x = 0; x < 200; ++x) {
                const int d = int(a.pixel(x, y) & 0xff) - int(reference.image.pixel(x, y) & 0xff);
                differing += std::abs(d) > 3;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST(NanoVGPath, AnArcAfterOtherCommandsJoinsWithALine)
{
    // A pie slice: centre, then the arc from 0 to a quarter turn clockwise (toward +y).
    Canvas c;
    c.vg.beginPath();
    c.vg.moveTo(100, 50);
    c.vg.arc(100, 50, 40, 0, kPi / 2, NanoVG::CW);
    c.vg.closePath();
    c.vg.fill();
    EXPECT_EQ(c.image.pixel(115, 65), 0xffffffffu); // inside the lower right quarter
    EXPECT_EQ(c.image.pixel(85, 65), 0xff000000u);  // lower left: not swept
    EXPECT_EQ(c.image.pixel(115, 35), 0xff000000u); // upper right: not swept
}

TEST(NanoVGPath, StrokeWidthFollowsTheAverageScaleOfTheTransform)
{
    // Under scale (3, 1) a width of 2 is 2 * (3 + 1) / 2 = 4 device pixels, in every direction.
    Canvas c;
    c.vg.scale(3.0f, 1.0f);
    c.vg.beginPath();
    c.vg.moveTo(10, 50);
    c.vg.lineTo(60, 50);
    c.vg.moveTo(40, 10);
    c.vg.lineTo(40, 90);
    c.vg.strokeWidth(2);
    c.vg.strokeColor(Color(255, 255, 255));
    c.vg.stroke();
    double across = 0.0, along = 0.0;
    for (unsigned y = 30; y < 70; ++y)
        across += double(c.image.pixel(60, y) & 0xff) / 255.0;
    for (unsigned x = 100; x < 140; ++x)
        along += double(c.image.pixel(x, 20) & 0xff) / 255.0;
    EXPECT_NEAR(across, 4.0, 0.02);
    EXPECT_NEAR(along, 4.0, 0.02);
}

TEST(NanoVGPath, WithoutAntiAliasingEdgesAreHardAndHalfCoveredPixelsDrawn)
{
    RasterImage image(100, 100);
    image.clear(0xff000000u);
    NanoVG vg(0);
    vg.beginFrame(image);
    vg.beginPath();
    vg.circle(50.3f, 50.6f, 30.2f);
    vg.fill();
    vg.endFrame();
    int partial = 0, on = 0;
    for (unsigned y = 0; y < 100; ++y)
        for (unsigned x = 0; x < 100; ++x) {
            const uint32_t g = image.pixel(x, y) & 0xff;
            partial += g != 0 && g != 255;
            on += g == 255;
        }
    EXPECT_EQ(partial, 0);
    EXPECT_NEAR(on, 3.14159 * 30.2 * 30.2, 30.0);
}

TEST(NanoVGPath, NonFiniteAndFarAwayGeometryIsHarmless)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Canvas c;
    c.vg.beginPath();
    c.vg.moveTo(nan, 10);
    c.vg.lineTo(50, inf);
    c.vg.bezierTo(nan, 0, 1e30f, 5, 10, 10);
    c.vg.arc(50, 50, nan, 0, 1, NanoVG::CW);
    c.vg.arc(50, 50, 1e30f, 0, 1, NanoVG::CW);
    c.vg.rect(-1e30f, -1e30f, 2e30f, 10);
    c.vg.fill();
    c.vg.strokeWidth(nan);
    c.vg.stroke();
    c.vg.fontFace("__dpf_dejavusans_ttf__");
    c.vg.text(1e30f, -1e30f, "far", nullptr);
    c.vg.fontSize(1e9f);
    c.vg.text(10, 10, "huge", nullptr);
    c.vg.fontSize(nan);
    c.vg.text(10, 10, "nan", nullptr);
    c.vg.scale(0, 0);
    c.vg.text(10, 10, "flat", nullptr);
    // A shape that covers part of the image still draws after all that.
    c.vg.resetTransform();
    c.vg.fontSize(16);
    c.vg.beginPath();
    c.vg.rect(-1e6f, 20, 2e6f, 10);
    c.vg.fillColor(Color(255, 255, 255));
    c.vg.fill();
    EXPECT_EQ(c.image.pixel(0, 25), 0xffffffffu);
    EXPECT_EQ(c.image.pixel(199, 25), 0xffffffffu);
    EXPECT_EQ(c.image.pixel(100, 50) & 0xffffff, 0u);
}

TEST(RasterImage, PngKeepsStraightColourAndAlpha)
{
    RasterImage image(3, 2);
    image.clear(0);
    image.data()[0] = 0xff0b121bu;            // opaque
    image.data()[1] = 0x80402010u;            // half covered, premultiplied
    image.data()[5] = 0x00000000u;            // transparent
    const std::string path = ::testing::TempDir() + "raster-image-test.png";
    ASSERT_TRUE(image.writePng(path.c_str()));
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const unsigned char expected[] = {11, 18, 27, 255, 128, 64, 32, 128};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(data[i], expected[i]) << i;
    EXPECT_EQ(data[5 * 4 + 3], 0);
    stbi_image_free(data);
    std::remove(path.c_str());
    EXPECT_FALSE(image.writePng("/nonexistent-folder/x.png"));
}

} // namespace
