/*
 * Holds the pixel storage and its way out to a PNG. The constructor goes through resize(), which
 * keeps fPixels at exactly width times height entries, the rule that row() and both clear()
 * overloads rely on. writePng() reads each pixel through rgba(), which undoes the
 * premultiplication, and hands the bytes to the stb wrapper.
 */
#include "RasterImage.hpp"

#include "StbInterface.hpp"

#include <algorithm>

namespace DGL {

RasterImage::RasterImage(unsigned width, unsigned height)
{
    resize(width, height);
}

void RasterImage::resize(unsigned width, unsigned height)
{
    // With an unchanged size the old pixels stay; a caller wanting an empty image must call
    // clear().
    if (width == fWidth && height == fHeight)
        return;
    fWidth = width;
    fHeight = height;
    fPixels.assign(size_t(width) * height, 0u);
}

void RasterImage::clear(uint32_t pixel) noexcept
{
    std::fill(fPixels.begin(), fPixels.end(), pixel);
}

void RasterImage::clear(const PixelRect& area, uint32_t pixel) noexcept
{
    // Clipping first keeps the row pointers within fPixels, whatever area the caller passes.
    const PixelRect r = area.clippedTo(fWidth, fHeight);
    if (r.empty())
        return;
    for (int y = r.y0; y < r.y1; ++y)
        std::fill(row(unsigned(y)) + r.x0, row(unsigned(y)) + r.x1, pixel);
}

RasterImage::Rgba RasterImage::rgba(unsigned x, unsigned y) const noexcept
{
    const uint32_t p = pixel(x, y);
    const unsigned a = p >> 24;
    Rgba out{0, 0, 0, uint8_t(a)};
    // Fully transparent pixels carry no colour, and the division below needs a nonzero alpha.
    if (a == 0)
        return out;
    const auto unpremultiply = [a](unsigned c) {
        // Adding a / 2 rounds to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 = 128. The
        // cap covers a colour larger than its alpha, which would otherwise wrap in 8 bits.
        return uint8_t(std::min(255u, (c * 255u + a / 2) / a));
    };
    out.r = unpremultiply((p >> 16) & 0xffu);
    out.g = unpremultiply((p >> 8) & 0xffu);
    out.b = unpremultiply(p & 0xffu);
    return out;
}

bool RasterImage::writePng(const char* path) const
{
    if (fWidth == 0 || fHeight == 0)
        return false;
    std::vector<uint8_t> bytes(size_t(fWidth) * fHeight * 4);
    size_t i = 0;
    for (unsigned y = 0; y < fHeight; ++y)
        for (unsigned x = 0; x < fWidth; ++x) {
            const Rgba c = rgba(x, y);
            bytes[i++] = c.r;
            bytes[i++] = c.g;
            bytes[i++] = c.b;
            bytes[i++] = c.a;
        }
    return writePngFile(path, int(fWidth), int(fHeight), bytes.data());
}

} // namespace DGL
