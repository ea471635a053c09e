// The editor's arithmetic: window pixels to design units, parameter values to knob travel and
// back, which knob is under a point, how long a meter bar is. Pure functions in single precision,
// shared by drawing and interaction so that what is drawn is what is hit.
#pragma once

#include "MorvaneLayout.hpp"

#include <cmath>

namespace DISTRHO {

struct DesignPoint {
    float x;
    float y;
};

// Each axis on its own: a host that imposes another aspect ratio stretches the drawing, and the
// pointer must be stretched back the same way.
inline DesignPoint toDesign(double x, double y, double windowWidth, double windowHeight) noexcept
{
    return {static_cast<float>(x * kDesignWidth / windowWidth),
            static_cast<float>(y * kDesignHeight / windowHeight)};
}

// Window pixels that hold everything drawn inside a design area: the area under the window's two
// scale factors, widened to whole pixels and by one more on every side (anti-aliased edges reach
// into the pixels they pass through), cut to the window.
struct PixelBox {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
};

inline PixelBox toPixelBox(Rect area, uint32_t windowWidth, uint32_t windowHeight) noexcept
{
    const double sx = windowWidth / static_cast<double>(kDesignWidth);
    const double sy = windowHeight / static_cast<double>(kDesignHeight);
    const auto edge = [](double v, uint32_t limit) {
        if (!(v > 0.0))
            return 0u;
        return v >= limit ? limit : static_cast<uint32_t>(v);
    };
    const uint32_t x0 = edge(std::floor(area.left * sx) - 1.0, windowWidth);
    const uint32_t y0 = edge(std::floor(area.top * sy) - 1.0, windowHeight);
    const uint32_t x1 = edge(std::ceil((area.left + area.width) * sx) + 1.0, windowWidth);
    const uint32_t y1 = edge(std::ceil((area.top + area.height) * sy) + 1.0, windowHeight);
    return {x0, y0, x1 > x0 ? x1 - x0 : 0u, y1 > y0 ? y1 - y0 : 0u};
}

// Frequencies and the two time constants are felt in ratios, so their knobs travel in logarithms.
constexpr bool isLogarithmicParameter(uint32_t index) noexcept
{
    return index == kFrequency || index == kAttack || index == kRelease || index == kKeyFrequency;
}

// Knob travel 0 to 1 of a value. Clamps nothing: a value outside the range lies outside 0 to 1.
inline float toNormalized(uint32_t index, float value) noexcept
{
    const ParameterInfo& info = kParameterTable[index];
    if (isLogarithmicParameter(index))
        return std::log(value / info.minimum) / std::log(info.maximum / info.minimum);
    return (value - info.minimum) / (info.maximum - info.minimum);
}

// Inverse of toNormalized; the caller clamps the travel before and the value after.
inline float fromNormalized(uint32_t index, float normalized) noexcept
{
    const ParameterInfo& info = kParameterTable[index];
    if (isLogarithmicParameter(index))
        return info.minimum * std::pow(info.maximum / info.minimum, normalized);
    return info.minimum + (info.maximum - info.minimum) * normalized;
}

// Upper bound first, then lower, as every write of the editor does.
inline float clampToRange(uint32_t index, float value) noexcept
{
    const ParameterInfo& info = kParameterTable[index];
    value = std::fmin(value, info.maximum);
    return std::fmax(value, info.minimum);
}

// The first knob of the table whose hit disc holds the point, or nullptr.
inline const KnobSpec* knobAt(const KnobSpec (&knobs)[kKnobCount], float x, float y) noexcept
{
    for (const KnobSpec& knob : knobs) {
        const float dx = x - knob.x;
        const float dy = y - knob.y;
        const float reach = knob.radius + kKnobHitMargin;
        if (dx * dx + dy * dy < reach * reach)
            return &knob;
    }
    return nullptr;
}

// The knob arc runs 270 degrees clockwise from the lower left over the top to the lower right.
constexpr float kKnobArcStart = 2.3561945f; // 3 pi / 4
constexpr float kKnobArcEnd = 7.0685835f;   // 9 pi / 4
constexpr float kKnobArcSweep = 4.712389f;  // 3 pi / 2

// Bars are never shorter than one unit, so an idle meter still shows where it starts. A value that
// is not a number reads as the floor.
inline float meterBarLength(float width, float valueDb, bool reduction) noexcept
{
    float fraction = reduction ? valueDb / kReductionRangeDb : (valueDb + kMeterRangeDb) / kMeterRangeDb;
    if (!(fraction > 0.0f))
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    return std::fmax(1.0f, width * fraction);
}

} // namespace DISTRHO
