// The parts of the editor's picture that must be drawn again: either everything, or a few
// rectangles of whole pixels. Rectangles that lie close together are merged as they come in, so
// a frame in which the four meters moved is drawn as one strip rather than four passes; merging
// only ever grows the region, so nothing that changed is left out. The rectangles never overlap.
//
// Plain data for the editor's thread; adding never allocates.
#pragma once

#include "RasterImage.hpp"

namespace DGL {

class DamageRegion {
public:
    static constexpr int kMaxRects = 16;

    bool empty() const noexcept { return !fAll && fCount == 0; }
    bool all() const noexcept { return fAll; }
    int count() const noexcept { return fCount; }
    const PixelRect& operator[](int i) const noexcept { return fRects[i]; }

    void addAll() noexcept
    {
        fAll = true;
        fCount = 0;
    }
    void add(const PixelRect& rect) noexcept;
    void clear() noexcept
    {
        fAll = false;
        fCount = 0;
    }
    // The region inside a picture of this size: everything becomes one rectangle of the whole
    // picture, and the rectangles are cut to it (those left empty are dropped).
    void limitTo(unsigned width, unsigned height) noexcept;

private:
    bool fAll = false;
    int fCount = 0;
    PixelRect fRects[kMaxRects];
};

} // namespace DGL
