// Offscreen frames of the editor and the probes that read them: a colour at a design point, the
// tint of a box, whether two frames agree in a box. Frames are rendered at 1080 x 780, where one
// design unit is one pixel, unless a test resizes.
#pragma once

#include "EditorFixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DISTRHO {

constexpr float kPi = 3.14159265f;

inline ::testing::AssertionResult colorNear(const DGL::RasterImage& image, float x, float y, Rgb expected, int tolerance = 2)
{
    const unsigned px = static_cast<unsigned>(x);
    const unsigned py = static_cast<unsigned>(y);
    if (px >= image.getWidth() || py >= image.getHeight())
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
    const DGL::RasterImage::Rgba p = image.rgba(px, py);
    if (std::abs(p.r - expected.r) <= tolerance && std::abs(p.g - expected.g) <= tolerance &&
        std::abs(p.b - expected.b) <= tolerance && p.a == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") is " << int(p.r) << ", " << int(p.g)
                                         << ", " << int(p.b) << ", a " << int(p.a) << "; expected "
                                         << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b);
}

constexpr Rgb halfway(Rgb a, Rgb b)
{
    return {uint8_t((a.r + b.r + 1) / 2), uint8_t((a.g + b.g + 1) / 2), uint8_t((a.b + b.b + 1) / 2)};
}

// The largest blue-over-red excess and the brightest red in a box: the accent is far bluer than the
// main text colour and the button fills, so a label's colour shows even at anti-aliased edges.
struct Tint {
    int blueExcess = -255;
    int red = 0;
};

inline Tint tintOf(const DGL::RasterImage& image, Rect box)
{
    Tint t;
    for (unsigned y = unsigned(box.top); y < unsigned(box.top + box.height); ++y)
        for (unsigned x = unsigned(box.left); x < unsigned(box.left + box.width); ++x) {
            const DGL::RasterImage::Rgba p = image.rgba(x, y);
            t.blueExcess = std::max(t.blueExcess, p.b - p.r);
            t.red = std::max(t.red, int(p.r));
        }
    return t;
}

class Pixels : public EditorTest {
protected:
    void SetUp() override { editor.setSize(1080, 780); }

    const DGL::RasterImage& frame() { return editor.render(); }

    // A point on a knob's arc at the given angle, in design units.
    static float arcX(const KnobSpec& k, float angle) { return k.x + k.radius * std::cos(angle); }
    static float arcY(const KnobSpec& k, float angle) { return k.y + k.radius * std::sin(angle); }

    bool sameBox(const DGL::RasterImage& a, const DGL::RasterImage& b, Rect box)
    {
        for (unsigned y = unsigned(box.top); y < unsigned(box.top + box.height); ++y)
            for (unsigned x = unsigned(box.left); x < unsigned(box.left + box.width); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return false;
        return true;
    }
};

} // namespace DISTRHO
