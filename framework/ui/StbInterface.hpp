// The two stb libraries the drawing layer uses, compiled once in StbLibraries.cpp: PNG writing
// and TrueType glyph rasterising. Only this pair of files and the text engine see the stb
// headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DGL {

bool writePngFile(const char* path, int width, int height, const uint8_t* rgba);

// Scratch memory for stb_truetype while it rasterises one glyph, so that drawing text never
// asks the system allocator: a font's userdata points at one of these. Reset before each glyph;
// a glyph too large for it falls back to the heap.
struct GlyphScratch {
    static constexpr size_t kSize = 512 * 1024;
    alignas(16) unsigned char buffer[kSize];
    size_t used = 0;
};

void* glyphScratchAllocate(size_t size, void* scratch);
void glyphScratchFree(void* pointer, void* scratch);

} // namespace DGL

// stb_truetype's allocation hooks, shared by its implementation and the text engine.
#define STBTT_malloc(x, u) ::DGL::glyphScratchAllocate((x), (u))
#define STBTT_free(x, u) ::DGL::glyphScratchFree((x), (u))
