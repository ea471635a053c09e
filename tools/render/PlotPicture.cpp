/*
 * Opens a canvas over an image in memory, paints its background, and at the end adds the title and
 * saves the image. The constructor leaves the frame open so that callers can draw through vg;
 * write ends it before the pixels go to the file.
 */
#include "PlotPicture.hpp"

namespace hollowave::render {

PlotPicture::PlotPicture(unsigned width, unsigned height) : fImage(width, height)
{
    vg.beginFrame(fImage);
    // This registers the font that fontFace selects by name, so it has to come first.
    vg.loadSharedResources();
    vg.fontFace("__dpf_dejavusans_ttf__");
    vg.beginPath();
    vg.rect(0, 0, float(width), float(height));
    vg.fillColor(17, 21, 27);
    vg.fill();
}

bool PlotPicture::write(const std::string& path, float x, float y, const char* title, std::string& error)
{
    vg.textAlign(DGL::NanoVG::Align(DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_MIDDLE));
    vg.fontSize(15.0f);
    vg.fillColor(230, 236, 242);
    vg.text(x, y, title);
    vg.endFrame();
    if (!fImage.writePng(path.c_str())) {
        error = "cannot write the plot '" + path + "'";
        return false;
    }
    return true;
}

} // namespace hollowave::render
