/*
 * Turns the edges of one shape at a time into per-pixel coverage and blends a paint through it.
 * prepare must come first, as it sizes the buffers; then each shape may set its box with
 * beginShape, adds edges through addLine, and ends in composite or discard. Edges leave signed
 * differences in the cells, and composite's running sum along a row turns them back into coverage.
 * The touched extents and block bits tell the sweep where to look. Both endings must leave cells
 * and bits at zero, because the next shape adds to whatever is there. compositeGlyph stands apart
 * and uses none of this state.
 */
#include "CoverageRaster.hpp"

#include "PixelBlend.hpp"

#include <algorithm>
#include <cmath>

namespace DGL {

void CoverageRaster::prepare(unsigned width, unsigned height)
{
    fImageWidth = width;
    fImageHeight = height;
    // Two spare cells per row: an edge lying exactly on the right border writes to cells width and
    // width + 1, which would otherwise spill into the next row. Growing refills the whole buffer
    // with zeros, the state every shape must start from.
    const size_t needed = size_t(width + 2) * height;
    if (fCells.size() < needed)
        fCells.assign(needed, 0.0f);
    const unsigned blocks = (width + 2 + (1u << kBlockShift) - 1) >> kBlockShift;
    const size_t words = size_t((blocks + 63) / 64) * height;
    if (fBlockBits.size() < words)
        fBlockBits.assign(words, 0);
    setRegion(0, 0, int(width), int(height));
    fClip = PixelRect{0, 0, int(width), int(height)};
}

// The clip is kept in image pixels and stays in force for later shapes until prepare resets it;
// code working in region coordinates has to subtract the origin first.
void CoverageRaster::setClip(const PixelRect& clip) noexcept
{
    fClip = clip.clippedTo(fImageWidth, fImageHeight);
}

void CoverageRaster::beginShape(float minX, float minY, float maxX, float maxY)
{
    // Limits before converting, since turning an out-of-range float into an int is undefined. The
    // negated test also sends NaN to 0.
    const auto clampTo = [](float v, unsigned limit) {
        if (!(v > 0.0f))
            return 0;
        return v >= float(limit) ? int(limit) : int(v);
    };
    setRegion(clampTo(std::floor(minX), fImageWidth), clampTo(std::floor(minY), fImageHeight),
              clampTo(std::ceil(maxX), fImageWidth), clampTo(std::ceil(maxY), fImageHeight));
}

// Cells and block bits are laid out for the region only, so a small shape works in a small,
// cache-friendly patch of memory. Everything outside the touched cells stays 0 between shapes,
// whatever layout the next one uses.
void CoverageRaster::setRegion(int x0, int y0, int x1, int y1) noexcept
{
    fOriginX = x0;
    fOriginY = y0;
    fWidth = unsigned(std::max(0, x1 - x0));
    fHeight = unsigned(std::max(0, y1 - y0));
    fStride = fWidth + 2;
    const unsigned blocks = (fStride + (1u << kBlockShift) - 1) >> kBlockShift;
    fBlockWords = (blocks + 63) / 64;
    // The extents start inverted, so the first touched row or column replaces them, and fMaxY <
    // fMinY means that no edge has reached a row yet.
    fMinX = int(fWidth);
    fMaxX = -1;
    fMinY = int(fHeight);
    fMaxY = -1;
}

void CoverageRaster::touchRows(int y0, int y1, int x0, int x1) noexcept
{
    fMinY = std::min(fMinY, y0);
    fMaxY = std::max(fMaxY, y1);
    fMinX = std::min(fMinX, x0);
    fMaxX = std::max(fMaxX, x1);
}

void CoverageRaster::markBlocks(int row, int x0, int x1) noexcept
{
    uint64_t* const bits = fBlockBits.data() + size_t(row) * fBlockWords;
    for (int b = x0 >> kBlockShift, e = x1 >> kBlockShift; b <= e; ++b)
        bits[b >> 6] |= uint64_t(1) << (b & 63);
}

void CoverageRaster::addLine(float x0, float y0, float x1, float y1, float direction)
{
    // A horizontal edge changes no coverage. NaN passes this test, as it differs from everything,
    // and is caught by the finite check that follows.
    if (!(y0 != y1) || fHeight == 0 || fWidth == 0)
        return;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    x0 -= float(fOriginX);
    x1 -= float(fOriginX);
    y0 -= float(fOriginY);
    y1 -= float(fOriginY);
    const float w = float(fWidth);
    // Split at the left and right image borders: what lies left of 0 covers every pixel of its
    // rows, so it becomes a vertical edge at 0; what lies right of the image covers nothing.
    const float xs[2] = {0.0f, w};
    float ax = x0, ay = y0;
    const float bx = x1, by = y1;
    float cuts[2];
    int cutCount = 0;
    // A border is cut only when the ends lie on different sides of it, so bx - ax can't be zero.
    // With w = 4, an edge from (-2, 0) to (6, 8) is cut at t = 0.25 and 0.75: the piece down to y
    // = 2 becomes a vertical edge at 0, the piece to y = 6 runs from x = 0 to 4, and the last one
    // adds no cells.
    for (float border : xs)
        if ((ax < border) != (bx < border)) {
            const float t = (border - ax) / (bx - ax);
            cuts[cutCount++] = t;
        }
    // An edge running right to left meets the right border first, so its cuts come out in reverse
    // order.
    if (cutCount == 2 && cuts[0] > cuts[1])
        std::swap(cuts[0], cuts[1]);
    for (int i = 0; i <= cutCount; ++i) {
        const float t = i < cutCount ? cuts[i] : 1.0f;
        const float ex = i < cutCount ? x0 + (bx - x0) * t : bx;
        const float ey = i < cutCount ? y0 + (by - y0) * t : by;
        const float midX = 0.5f * (ax + ex);
        // The midpoint decides the side, because a piece's ends may sit exactly on a border or
        // slightly past it through rounding; the clamping below removes that error before cells
        // are indexed.
        if (midX < 0.0f)
            addClippedLine(0.0f, ay, 0.0f, ey, direction);
        else if (midX <= w)
            addClippedLine(std::min(std::max(ax, 0.0f), w), ay, std::min(std::max(ex, 0.0f), w),
                           ey, direction);
        else
            fMaxX = std::max(fMaxX, int(fWidth)); // what its partner opened runs to the border
        ax = ex;
        ay = ey;
    }
}

// One edge inside 0 <= x <= width. For each pixel row it crosses, the part of the edge in that
// row changes the covered fraction of the pixels it passes through by the area to their right;
// the cells store those changes as differences along the row.
void CoverageRaster::addClippedLine(float x0, float y0, float x1, float y1, float direction)
{
    if (y0 == y1)
        return;
    // Edges are walked downwards, and the sign remembers which way they really ran. The two sides
    // of a closed shape therefore get opposite signs, and the sum returns to 0 after the second.
    float dir = direction;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        dir = -dir;
    }
    const float height = float(fHeight);
    if (y1 <= 0.0f || y0 >= height)
        return;
    const float dxdy = (x1 - x0) / (y1 - y0);
    // Each row's cells come only from the part of the edge inside that row, so rows outside the
    // clip can be left out without changing the ones inside.
    const int rowStart = std::max(y0 <= 0.0f ? 0 : int(std::floor(y0)), fClip.y0 - fOriginY);
    const int rowEnd = std::min(y1 >= height ? int(fHeight) : int(std::ceil(y1)), fClip.y1 - fOriginY);
    if (rowStart >= rowEnd)
        return;
    // The column range is that of the whole edge, even when the clip drops some of its rows. Too
    // wide a range only costs time, while too narrow a one would leave cells uncleared.
    touchRows(rowStart, rowEnd - 1, int(std::floor(std::min(x0, x1))),
              int(std::ceil(std::max(x0, x1))));
    for (int row = rowStart; row < rowEnd; ++row) {
        const float ya = std::max(y0, float(row));
        const float yb = std::min(y1, float(row + 1));
        const float dy = yb - ya;
        if (dy <= 0.0f)
            continue;
        const float xa = x0 + (ya - y0) * dxdy;
        const float xb = x0 + (yb - y0) * dxdy;
        // The signed height within this row is the total change for every pixel right of the edge,
        // so the cells written below must add up to d.
        const float d = dy * dir;
        float* const cells = fCells.data() + size_t(row) * fStride;
        const float xl = std::min(xa, xb);
        const float xr = std::max(xa, xb);
        const float xlFloor = std::floor(xl);
        const int il = int(xlFloor);
        const int ir = int(std::ceil(xr));
        markBlocks(row, il, ir <= il + 1 ? il + 1 : ir);
        // Within one pixel column the area right of the edge depends only on its mean x. From x =
        // 2.25 to 2.75 with d = 1, xm is 0.5: cell 2 gets 0.5 and cell 3 the other 0.5, so pixels
        // from 3 onwards are full.
        if (ir <= il + 1) {
            const float xm = 0.5f * (xa + xb) - xlFloor;
            cells[il] += d - d * xm;
            cells[il + 1] += d * xm;
        } else {
            // A flatter edge covers a triangle in its first pixel (a0), leaves one open in its
            // last (am) and rises by s per pixel between. From x = 0.5 to 3.5 with d = 1, s is 1/3
            // and a0 and am are 1/24; the cells get 1, 7, 8, 7 and 1 twenty-fourths, which sum to
            // coverages of 1, 8, 16, 23 and 24.
            const float s = 1.0f / (xr - xl);
            const float lf = xl - xlFloor;
            const float a0 = 0.5f * s * (1.0f - lf) * (1.0f - lf);
            const float rf = xr - float(ir - 1);
            const float am = 0.5f * s * rf * rf;
            cells[il] += d * a0;
            if (ir == il + 2) {
                cells[il + 1] += d * (1.0f - a0 - am);
            } else {
                const float a1 = s * (1.5f - lf);
                cells[il + 1] += d * (a1 - a0);
                const float step = d * s;
                for (int i = il + 2; i < ir - 1; ++i)
                    cells[i] += step;
                const float a2 = a1 + float(ir - il - 3) * s;
                cells[ir - 1] += d * (1.0f - a2 - am);
            }
            cells[ir] += d * am;
        }
    }
}

void CoverageRaster::discard()
{
    if (fMaxY < fMinY) {
        setRegion(0, 0, int(fImageWidth), int(fImageHeight));
        return;
    }
    const int x0 = std::max(0, fMinX);
    // One cell past the last touched column is included, because an edge also writes to the cell
    // after the one it ends in.
    const int x1 = std::min(int(fWidth) + 1, fMaxX + 1);
    for (int y = fMinY; y <= fMaxY; ++y) {
        float* const cells = fCells.data() + size_t(y) * fStride;
        std::fill(cells + x0, cells + x1 + 1, 0.0f);
        std::fill_n(fBlockBits.data() + size_t(y) * fBlockWords, fBlockWords, uint64_t(0));
    }
    setRegion(0, 0, int(fImageWidth), int(fImageHeight));
}

namespace {

// Taking the magnitude makes the result independent of the direction in which the outline was
// drawn, and the limit keeps overlapping parts of equal winding at full coverage. Half coverage
// rounds to 128 when anti-aliased.
inline unsigned coverageOf(float acc, bool antiAlias) noexcept
{
    float cover = std::fabs(acc);
    cover = cover > 1.0f ? 1.0f : cover;
    if (!antiAlias)
        return cover >= 0.5f ? 255u : 0u;
    return unsigned(cover * 255.0f + 0.5f);
}

} // namespace

void CoverageRaster::composite(RasterImage& image, const PixelPaint& paint, bool antiAlias)
{
    if (fMaxY < fMinY) {
        setRegion(0, 0, int(fImageWidth), int(fImageHeight));
        return;
    }
    const int x0 = std::max(0, fMinX);
    const int xEnd = std::min(int(fWidth), fMaxX + 1); // pixels summed: x0 .. xEnd - 1
    const int xClear = std::min(int(fWidth) + 1, fMaxX + 1);
    // Pixels blended: the summed ones inside the clip.
    const int drawFrom = std::max(x0, fClip.x0 - fOriginX);
    const int drawTo = std::min(xEnd, fClip.x1 - fOriginX);
    const int blockSize = 1 << kBlockShift;
    const int firstBlock = x0 >> kBlockShift;
    const int lastBlock = xClear >> kBlockShift;
    SpanBlender blender(paint);
    for (int y = fMinY; y <= fMaxY; ++y) {
        float* const cells = fCells.data() + size_t(y) * fStride;
        uint64_t* const bits = fBlockBits.data() + size_t(y) * fBlockWords;
        uint32_t* const pixels = image.row(unsigned(fOriginY + y));
        const int imageY = fOriginY + y;
        // The first touched block at or after from, or lastBlock + 1: whole words at a time.
        const auto nextTouched = [bits, lastBlock](int from) {
            int w = from >> 6;
            if (w > (lastBlock >> 6))
                return lastBlock + 1;
            // Masks off the blocks before from in its own word: for from = 70 that is word 1
            // without its lowest six bits. Later words are taken whole.
            uint64_t word = bits[w] & (~uint64_t(0) << (from & 63));
            for (;;) {
                if (word != 0) {
                    const int b = (w << 6) + __builtin_ctzll(word);
                    return b <= lastBlock ? b : lastBlock + 1;
                }
                if (++w > (lastBlock >> 6))
                    return lastBlock + 1;
                word = bits[w];
            }
        };
        float acc = 0.0f;
        int block = firstBlock;
        while (block <= lastBlock) {
            const int start = std::max(block << kBlockShift, x0);
            // Leaving the row here without emptying its remaining cells would let them show up in
            // a later shape.
            if (start >= drawTo) {
                // Nothing more of this row is drawn: the touched cells are only emptied.
                for (int b = nextTouched(block); b <= lastBlock; b = nextTouched(b + 1)) {
                    const int from = std::max(b << kBlockShift, x0);
                    const int to = std::min((b + 1) << kBlockShift, xClear + 1);
                    if (to > from)
                        std::fill(cells + from, cells + to, 0.0f);
                }
                break;
            }
            // Coverage can change at each pixel of a touched block, so it is summed cell by cell,
            // and each cell is zeroed as soon as it is read, even where nothing is drawn.
            if (blockTouched(bits, block)) {
                const int end = std::min((block + 1) << kBlockShift, xClear + 1);
                for (int x = start; x < end; ++x) {
                    acc += cells[x];
                    cells[x] = 0.0f;
                    if (x >= drawFrom && x < drawTo) {
                        const unsigned a8 = coverageOf(acc, antiAlias);
                        if (a8 != 0)
                            blender.blend(pixels, fOriginX + x, imageY, 1, a8);
                    }
                }
                ++block;
                continue;
            }
            // Untouched blocks keep the coverage the sum has reached: one span.
            const int next = nextTouched(block + 1);
            const int spanFrom = std::max(start, drawFrom);
            const int spanTo = std::min(next * blockSize, drawTo);
            if (spanTo > spanFrom) {
                const unsigned a8 = coverageOf(acc, antiAlias);
                if (a8 != 0)
                    blender.blend(pixels, fOriginX + spanFrom, imageY, spanTo - spanFrom, a8);
            }
            block = next;
        }
        // The bits can go only now, as the search for touched blocks reads them until the row is
        // finished.
        for (int w = firstBlock >> 6; w <= (lastBlock >> 6); ++w)
            bits[w] = 0;
    }
    // Back to the whole image with empty extents, so a next shape that skips beginShape isn't
    // confined to this one's box.
    setRegion(0, 0, int(fImageWidth), int(fImageHeight));
}

void CoverageRaster::compositeGlyph(RasterImage& image, const PixelRect& clip, int x, int y,
                                    const uint8_t* mask, int maskWidth, int maskHeight,
                                    int maskStride, const PixelPaint& paint)
{
    const PixelRect area = clip.clippedTo(image.getWidth(), image.getHeight());
    // The bounds are in mask coordinates: a glyph at x = 7 with a clip starting at 10 begins at
    // mask column 3. A glyph wholly outside gives an empty range and returns.
    const int cx0 = std::max(0, area.x0 - x);
    const int cx1 = std::min(maskWidth, area.x1 - x);
    const int cy0 = std::max(0, area.y0 - y);
    const int cy1 = std::min(maskHeight, area.y1 - y);
    if (cx0 >= cx1 || cy0 >= cy1)
        return;
    SpanBlender blender(paint);
    const GlyphBlender glyphBlender(paint);
    for (int my = cy0; my < cy1; ++my) {
        uint32_t* const pixels = image.row(unsigned(y + my));
        const uint8_t* const m = mask + size_t(my) * maskStride;
        for (int mx = cx0; mx < cx1; ++mx) {
            if (m[mx] == 0)
                continue;
            uint32_t& pixel = pixels[x + mx];
            // Decided for each pixel, since the image can be opaque under one part of a glyph and
            // translucent under another.
            if (glyphBlender.usable() && (pixel >> 24) == 255u)
                pixel = glyphBlender.blend(pixel, m[mx]);
            else
                blender.blend(pixels, x + mx, y + my, 1, m[mx]);
        }
    }
}

} // namespace DGL
