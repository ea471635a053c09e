// The renderer's pictures share one look: the editor's canvas and font on a dark ground, a
// title line at the top, written as a PNG. A picture is begun, drawn on through `vg`, then
// written once.
#pragma once

#include "NanoVG.hpp"
#include "RasterImage.hpp"

#include <string>

namespace hollowave::render {

class PlotPicture {
public:
    PlotPicture(unsigned width, unsigned height);

    DGL::NanoVG vg;

    // The title, left-aligned at (x, y), then the PNG; false with a one-line reason.
    bool write(const std::string& path, float x, float y, const char* title, std::string& error);

private:
    DGL::RasterImage fImage;
};

} // namespace hollowave::render
