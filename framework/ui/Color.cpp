/*
 * Builds colours from 0 to 255 integers or from fractions, mixes and compares them. No constructor
 * limits its input, so out-of-range components survive until fixBounds is called on the object.
 */
#include "Color.hpp"

namespace DGL {

namespace {

float clampUnit(float v) noexcept
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

Color::Color(int r, int g, int b, int a) noexcept
    : red(float(r) / 255.0f), green(float(g) / 255.0f), blue(float(b) / 255.0f),
      alpha(float(a) / 255.0f)
{
}

Color::Color(float r, float g, float b, float a) noexcept : red(r), green(g), blue(b), alpha(a) {}

// The fraction u isn't limited and alpha mixes like the rest: red 0.2 to 0.6 at u = 0.25 gives
// 0.3, at u = 2 gives 1.0.
Color::Color(const Color& c1, const Color& c2, float u) noexcept
    : red(c1.red + (c2.red - c1.red) * u), green(c1.green + (c2.green - c1.green) * u),
      blue(c1.blue + (c2.blue - c1.blue) * u), alpha(c1.alpha + (c2.alpha - c1.alpha) * u)
{
}

bool Color::operator==(const Color& other) const noexcept
{
    return red == other.red && green == other.green && blue == other.blue &&
           alpha == other.alpha;
}

void Color::fixBounds() noexcept
{
    red = clampUnit(red);
    green = clampUnit(green);
    blue = clampUnit(blue);
    alpha = clampUnit(alpha);
}

} // namespace DGL
