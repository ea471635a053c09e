// The stb implementations, compiled here and nowhere else. Their own code does not pass our
// warning flags, so they are silenced for this file only.
#include "StbInterface.hpp"

#include <cstdlib>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif

#define STBIW_WINDOWS_UTF8
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace DGL {

// Rows are taken as tightly packed, 4 bytes a pixel, so the stride is width * 4. stb reports
// failure as 0.
bool writePngFile(const char* path, int width, int height, const uint8_t* rgba)
{
    return stbi_write_png(path, width, height, 4, rgba, width * 4) != 0;
}

void* glyphScratchAllocate(size_t size, void* scratch)
{
    GlyphScratch* const s = static_cast<GlyphScratch*>(scratch);
    // Rounding up to a multiple of 16 keeps the next piece aligned like the buffer itself: 20
    // bytes take 32.
    const size_t rounded = (size + 15) & ~size_t(15);
    // Comparing with the space left, rather than adding to used, avoids overflow and keeps used
    // within kSize.
    if (s != nullptr && rounded <= GlyphScratch::kSize - s->used) {
        void* const p = s->buffer + s->used;
        s->used += rounded;
        return p;
    }
    return std::malloc(size);
}

// Pieces inside the buffer are not given back one by one; their space returns when used is set to
// 0 before the next glyph. An address outside the buffer came from the malloc fallback and goes to
// free().
void glyphScratchFree(void* pointer, void* scratch)
{
    const GlyphScratch* const s = static_cast<const GlyphScratch*>(scratch);
    const unsigned char* const p = static_cast<const unsigned char*>(pointer);
    if (s != nullptr && p >= s->buffer && p < s->buffer + GlyphScratch::kSize)
        return;
    std::free(pointer);
}

} // namespace DGL
