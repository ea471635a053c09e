// Fonts and text for the canvas: TrueType faces held in memory, glyphs rasterised with
// stb_truetype into a cache of fixed size, and NanoVG's layout rules (the size is the height
// from descender to ascender, alignment flags move the anchor). Internal to framework/ui.
#pragma once

#include "CoverageRaster.hpp"

#include <cstdint>
#include <memory>

namespace DGL {

class TextEngine {
public:
    static constexpr int kMaxFonts = 16;

    TextEngine();
    ~TextEngine();

    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    // -1 when the data is not a usable font or there is no room for another.
    int addFont(const char* name, const unsigned char* data, unsigned size, bool freeData);
    int findFont(const char* name) const;
    bool loadBuiltinFont();

    struct Layout {
        float scaleX;   // device pixels per font unit, across
        float scaleY;   // device pixels per font unit, down
        float originX;  // device position of the first glyph's origin
        float baselineY;
        float ascent;   // above the baseline, positive
        float descent;  // below the baseline, positive
    };

    // Places a text: the anchor (device position), the font size in device pixels across and
    // down, the alignment flags. Gives the advance in device pixels across; false when the font
    // is unknown.
    bool layout(int font, float anchorX, float anchorY, float sizeX, float sizeY, int align,
                const char* string, const char* end, Layout& out, float& advance);

    // Draws a laid-out text into the image with the paint, inside clip only.
    void draw(RasterImage& image, const PixelRect& clip, int font, const Layout& layout,
              const char* string, const char* end, const PixelPaint& paint);

private:
    struct Impl;
    std::unique_ptr<Impl> fImpl;
};

} // namespace DGL
