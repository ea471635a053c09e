// The one rule for a display scale that comes from outside the editor: a host's (CLAP set_scale,
// VST3 content scale, LV2 ui:scaleFactor) or the platform's (DPF_SCALE_FACTOR, Xft.dpi, the
// Windows monitor scale). A scale is taken when it is a finite number within the range the editor
// is drawn at; anything else is "no scale", and the caller falls back to the platform's (or to 1
// when it is the platform asking).
//
// Left to the caller: what "no scale" falls back to, whether a scale equal to the held one counts
// as a change, and the wording of its diagnostics line (hosts' users know today's lines).
//
// Pure functions of their arguments (the logging form also writes one diagnostics line); any
// thread but the audio thread.
#pragma once

#include "EditorSize.hpp"

namespace DISTRHO {

// "No scale": the platform's. Every holder of a scale starts with it.
constexpr double kNoScale = 0.0;

// The smallest scale keeps the editor's minimum (720 x 520) a window of 180 x 130 pixels, still
// one a user can see and grab. The largest keeps the editor's opening size within the largest
// displays made (7680 x 4320 pixels); beyond it a value is a host's mistake (a dpi or a
// percentage handed over as a scale: 96, 144, 150), not a display.
constexpr double kSmallestEditorScale = 0.25;
constexpr double kLargestEditorScale = 6.0;
static_assert(kEditorBaseSize.width * kLargestEditorScale <= 7680.0 &&
                  kEditorBaseSize.height * kLargestEditorScale <= 4320.0,
              "the editor at its largest scale must fit the largest displays");

// The scale when the editor takes it, else kNoScale. Silent: the platform's readers use it.
double acceptedScale(double scale) noexcept;

// How a host's call names a refused scale in its one diagnostics line: printf formats that take
// the value (%g); the out-of-range one also takes the smallest and largest scale (%g, %g).
struct ScaleRefusalLines {
    const char* notAboveZero;  // zero, negative or not a number
    const char* outOfRange;    // a positive number outside the editor's range, infinity included
};

// The same for a scale a host gave; a refused one writes one diagnostics line.
double acceptedScale(double scale, const ScaleRefusalLines& lines) noexcept;

} // namespace DISTRHO
