// The 32-bit image the canvas draws into and the windows show. Each pixel is one uint32_t
// 0xAARRGGBB with premultiplied colour, rows top to bottom without padding: on little-endian
// machines the bytes are B, G, R, A, which is what X11 TrueColor visuals and Windows DIBs take
// as they are. The image only holds pixels; drawing is the canvas's job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace DGL {

// Whole pixels x0 <= x < x1, y0 <= y < y1 of an image; empty when either side is not positive.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const noexcept { return x1 <= x0 || y1 <= y0; }
    long area() const noexcept { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
    bool intersects(const PixelRect& o) const noexcept
    {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    PixelRect unitedWith(const PixelRect& o) const noexcept
    {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {x0 < o.x0 ? x0 : o.x0, y0 < o.y0 ? y0 : o.y0, x1 > o.x1 ? x1 : o.x1,
                y1 > o.y1 ? y1 : o.y1};
    }
    PixelRect clippedTo(unsigned width, unsigned height) const noexcept
    {
        const auto limit = [](int v, unsigned hi) { return v < 0 ? 0 : (v > int(hi) ? int(hi) : v); };
        return {limit(x0, width), limit(y0, height), limit(x1, width), limit(y1, height)};
    }
    bool operator==(const PixelRect& o) const noexcept
    {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};

class RasterImage {
public:
    RasterImage() noexcept = default;
    RasterImage(unsigned width, unsigned height);

    // Changes the size; the content is cleared to transparent black when the size changes.
    // Keeps its storage when shrinking, so going back and forth between sizes settles.
    void resize(unsigned width, unsigned height);
    void clear(uint32_t pixel = 0) noexcept;
    // Clears only the pixels of area that lie inside the image.
    void clear(const PixelRect& area, uint32_t pixel) noexcept;
    PixelRect bounds() const noexcept { return {0, 0, int(fWidth), int(fHeight)}; }

    unsigned getWidth() const noexcept { return fWidth; }
    unsigned getHeight() const noexcept { return fHeight; }
    uint32_t* data() noexcept { return fPixels.data(); }
    const uint32_t* data() const noexcept { return fPixels.data(); }
    uint32_t* row(unsigned y) noexcept { return fPixels.data() + size_t(y) * fWidth; }
    const uint32_t* row(unsigned y) const noexcept { return fPixels.data() + size_t(y) * fWidth; }

    // Premultiplied 0xAARRGGBB; coordinates must be inside the image.
    uint32_t pixel(unsigned x, unsigned y) const noexcept { return row(y)[x]; }

    // Straight (not premultiplied) 8-bit components of one pixel, as a PNG stores them.
    struct Rgba {
        uint8_t r, g, b, a;
    };
    Rgba rgba(unsigned x, unsigned y) const noexcept;

    // Writes an 8-bit RGBA PNG; false when the file cannot be written.
    bool writePng(const char* path) const;

private:
    unsigned fWidth = 0;
    unsigned fHeight = 0;
    std::vector<uint32_t> fPixels;
};

} // namespace DGL
