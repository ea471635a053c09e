// The display scale for an editor in a window whose host gives none: DPF_SCALE_FACTOR when it is
// set (as defaultScaleFactor reads it), else what the platform asks for: on Linux the X server's
// Xft.dpi resource divided by 96 (what desktops set for their scaling), on Windows the scale the
// system gives the parent window's monitor when the process is DPI-aware; else 1.
//
// Part of the window library (it talks to the window system). Main thread; on Linux it opens and
// closes a display connection of its own.
#pragma once

#include <cstdint>

namespace DISTRHO {

double windowScaleFactor(uintptr_t parentWindow) noexcept;

} // namespace DISTRHO
