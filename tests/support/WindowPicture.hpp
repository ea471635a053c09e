// What an editor's window shows against the picture it must show: the pixels of an X window (as
// the server holds them) that differ from an image the editor drew offscreen, colour only.
// Include after GoogleTest: Xlib defines None, Bool and Status as macros.
#pragma once

#include "RasterImage.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hollowave_test {

// The differing pixels over the picture's size from the window's top left corner, or -1 when
// the window cannot be read (gone, unmapped, or smaller than the picture).
inline int windowMismatches(Display* display, Window window, const DGL::RasterImage& picture)
{
    XImage* shot = XGetImage(display, window, 0, 0, picture.getWidth(), picture.getHeight(), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return -1;
    int mismatches = 0;
    for (uint32_t y = 0; y < picture.getHeight(); ++y)
        for (uint32_t x = 0; x < picture.getWidth(); ++x)
            mismatches += (XGetPixel(shot, int(x), int(y)) & 0xffffff) != (picture.pixel(x, y) & 0xffffff);
    XDestroyImage(shot);
    return mismatches;
}

} // namespace hollowave_test
