// The display scale the platform asks for, for an editor whose host gives none: on Linux the X
// server's Xft.dpi resource divided by 96 (what desktops set for their scaling), on Windows the
// scale the system gives the parent window's monitor when the process is DPI-aware. 1 when the
// platform says nothing usable.
//
// Main thread; opens and closes a display connection of its own on Linux.
#pragma once

#include <cstdint>

namespace DISTRHO {

double platformScaleFactor(uintptr_t parentWindow) noexcept;

// The scale a new editor window gets when the host gives none: DPF_SCALE_FACTOR read as a
// decimal number with a point and raised to at least 1 when set, else platformScaleFactor().
// Window library only, like platformScaleFactor().
double defaultScaleFactor(uintptr_t parentWindow = 0) noexcept;

// DPF_SCALE_FACTOR alone, for editors without a window (offscreen): at least 1 when set (1 when
// it is not a number), 0 when unset or empty.
double environmentScaleFactor() noexcept;

// Xft.dpi / 96 from the text of an X resource database ("name:\tvalue" lines, as the server's
// RESOURCE_MANAGER property holds it); 0 when it names no positive, finite Xft.dpi.
double scaleFromXResources(const char* resources) noexcept;

// A decimal number with a point, whatever the process's locale (hosts often switch to one with
// a decimal comma); false when text does not start with one.
bool parseDecimal(const char* text, double& value) noexcept;

} // namespace DISTRHO
