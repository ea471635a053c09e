// The two stb libraries the drawing layer uses, compiled once in StbLibraries.cpp: PNG writing
// and TrueType glyph rasterising. Only this pair of files sees the stb headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DGL {

bool writePngFile(const char* path, int width, int height, const uint8_t* rgba);

} // namespace DGL
