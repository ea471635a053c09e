#include "DamageRegion.hpp"

namespace DGL {

namespace {

// Two rectangles are drawn as one when they overlap (the parts of a frame never do, so no pixel
// is drawn twice), or when their common bounding box wastes at most a quarter of their own area,
// plus a little for small ones.
constexpr long kSmallAreaSlack = 1024;

bool worthMerging(const PixelRect& a, const PixelRect& b) noexcept
{
    const long separate = a.area() + b.area();
    return a.unitedWith(b).area() * 4 <= separate * 5 + kSmallAreaSlack * 4;
}

} // namespace

void DamageRegion::add(const PixelRect& rect) noexcept
{
    if (fAll || rect.empty())
        return;
    PixelRect merged = rect;
    // Merging can make the box reach others: keep going until nothing more joins.
    for (int i = 0; i < fCount;) {
        if (fRects[i].intersects(merged) || worthMerging(fRects[i], merged)) {
            merged = merged.unitedWith(fRects[i]);
            fRects[i] = fRects[--fCount];
            i = 0;
        } else {
            ++i;
        }
    }
    if (fCount == kMaxRects) {
        // Out of room: one box around everything.
        for (int i = 0; i < fCount; ++i)
            merged = merged.unitedWith(fRects[i]);
        fCount = 0;
    }
    fRects[fCount++] = merged;
}

void DamageRegion::limitTo(unsigned width, unsigned height) noexcept
{
    if (fAll) {
        fAll = false;
        fCount = 0;
        add(PixelRect{0, 0, int(width), int(height)});
        return;
    }
    int kept = 0;
    for (int i = 0; i < fCount; ++i) {
        const PixelRect r = fRects[i].clippedTo(width, height);
        if (!r.empty())
            fRects[kept++] = r;
    }
    fCount = kept;
}

} // namespace DGL
