// Anti-aliased scan conversion by exact area coverage: every edge adds, to the cells of the rows
// it crosses, how much it changes the covered fraction of each pixel; a sweep along each row
// sums the changes into the covered fraction and blends the paint with it. The winding rule is
// applied to the summed coverage (non-zero: its magnitude, limited to 1).
//
// Pixels are exact where a pixel holds one edge or edges of one winding direction; where edges
// of a shape cross inside a pixel the result can be a little too dark, so the stroker builds
// outlines that do not cross themselves at joins.
//
// Each row also keeps one bit per block of 16 cells that edges touched: the sweep handles
// untouched blocks as whole spans of unchanged coverage, so the inside of a large shape costs
// about what filling its pixels costs, and empty parts of a bounding box cost nothing.
#pragma once

#include "RasterImage.hpp"

#include <cstdint>
#include <vector>

namespace DGL {

// A paint resolved to device pixels: premultiplied colours 0 to 255 and, for gradients, the
// mapping from a pixel centre to the gradient position.
struct PixelPaint {
    enum Kind { kSolid, kLinear, kGeneral } kind = kSolid;
    float color[4] = {0, 0, 0, 0}; // inner colour: premultiplied a, r, g, b
    float outer[4] = {0, 0, 0, 0}; // outer colour, gradients only
    // kLinear: t = tx * x + ty * y + t0 at the pixel centre (x + 0.5, y + 0.5), limited to 0..1.
    float tx = 0, ty = 0, t0 = 0;
    // kGeneral: NanoVG's rounded-box distance in paint space.
    float inverse[6] = {1, 0, 0, 1, 0, 0};
    float extent[2] = {0, 0};
    float radius = 0, feather = 1;
};

class CoverageRaster {
public:
    // Sizes the cell rows for an image; allocates only when the size grows. The clip becomes
    // the whole image.
    void prepare(unsigned width, unsigned height);

    // Draws only inside this part of the image (within it). Pixels inside come out exactly as
    // without a clip: rows outside are never swept, and along a row the coverage is still summed
    // from the shape's own left edge, only the blending stops at the clip.
    void setClip(const PixelRect& clip) noexcept;
    const PixelRect& clip() const noexcept { return fClip; }

    // Limits the next shape to a box (device pixels) that holds all its edges; without it a
    // shape may cover the whole image.
    void beginShape(float minX, float minY, float maxX, float maxY);

    // Adds one edge; direction +1 or -1 multiplies its winding.
    void addLine(float x0, float y0, float x1, float y1, float direction);

    // Blends the paint into the image by the coverage of the edges added since the last call,
    // and empties the cells for the next shape. Without anti-aliasing a pixel is either drawn
    // (at least half covered) or not.
    void composite(RasterImage& image, const PixelPaint& paint, bool antiAlias = true);

    // Drops the edges added so far without drawing them.
    void discard();

    // Blends a glyph's coverage mask of 8-bit values at x, y, inside clip only. A solid paint
    // over opaque pixels is mixed in linear light (GlyphBlender), so the thin stems of small
    // letters keep their weight; other paints blend as shapes do.
    static void compositeGlyph(RasterImage& image, const PixelRect& clip, int x, int y,
                               const uint8_t* mask, int maskWidth, int maskHeight,
                               int maskStride, const PixelPaint& paint);

private:
    void addClippedLine(float x0, float y0, float x1, float y1, float direction);
    void touchRows(int y0, int y1, int x0, int x1) noexcept;
    void setRegion(int x0, int y0, int x1, int y1) noexcept;
    void markBlocks(int row, int x0, int x1) noexcept;
    bool blockTouched(const uint64_t* bits, int block) const noexcept
    {
        return (bits[block >> 6] >> (block & 63)) & 1u;
    }

    static constexpr int kBlockShift = 4; // 16 cells a block

    std::vector<float> fCells;
    std::vector<uint64_t> fBlockBits;
    unsigned fBlockWords = 0; // per row
    unsigned fImageWidth = 0;
    unsigned fImageHeight = 0;
    int fOriginX = 0, fOriginY = 0; // the region, in image pixels
    unsigned fWidth = 0;            // region size
    unsigned fHeight = 0;
    unsigned fStride = 0;
    int fMinX = 0, fMaxX = -1, fMinY = 0, fMaxY = -1;
    PixelRect fClip;
};

} // namespace DGL
