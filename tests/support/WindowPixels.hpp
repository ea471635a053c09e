// What a window shows, read back by a test on any platform, and how many of its pixels differ
// from the picture the window must show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hollowave::testsupport {

// Top-down rows of 0x00RRGGBB; empty when the window could not be read.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// width x height pixels read one by one through pixelAt(x, y).
template <class PixelAt>
WindowPixels collectPixels(int width, int height, PixelAt pixelAt)
{
    WindowPixels shown;
    shown.width = width;
    shown.height = height;
    shown.pixels.reserve(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shown.pixels.push_back(uint32_t(pixelAt(x, y)));
    return shown;
}

// Pixels that differ (in colour, alpha aside) from a picture of the same size; -1 when the sizes
// differ. Picture is anything with getWidth(), getHeight() and pixel(x, y) as 0xAARRGGBB.
template <class Picture>
int countMismatches(const WindowPixels& shown, const Picture& picture)
{
    if (shown.width != int(picture.getWidth()) || shown.height != int(picture.getHeight()))
        return -1;
    int mismatches = 0;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            mismatches += (shown.at(x, y) & 0xffffff) != (picture.pixel(unsigned(x), unsigned(y)) & 0xffffff);
    return mismatches;
}

} // namespace hollowave::testsupport
