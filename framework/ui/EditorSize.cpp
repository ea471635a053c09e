/*
 * Turns the product's fixed sizes into sizes at a display scale and fits any proposed size to a
 * minimum and its ratio. editorSizeConstraints gets its minimum from scaledEditorSize, and
 * constrainSize can then apply it. Nothing is kept between calls.
 */
#include "EditorSize.hpp"

#include "EditorScale.hpp"

#include <cfloat>
#include <cmath>

namespace DISTRHO {

EditorSize scaledEditorSize(EditorSize size, double scaleFactor) noexcept
{
    if (acceptedScale(scaleFactor) == kNoScale || scaleFactor == 1.0)
        return size;
    return {uint32_t(double(size.width) * scaleFactor), uint32_t(double(size.height) * scaleFactor)};
}

SizeConstraints editorSizeConstraints(double scaleFactor) noexcept
{
    const EditorSize minimum = scaledEditorSize(kEditorMinimumSize, scaleFactor);
    return {minimum.width, minimum.height, kEditorIsResizable};
}

EditorSize constrainSize(EditorSize proposal, const SizeConstraints& constraints) noexcept
{
    // Zero sides go first, so the ratio below never divides by zero.
    uint32_t width = proposal.width < 1 ? 1 : proposal.width;
    uint32_t height = proposal.height < 1 ? 1 : proposal.height;
    const uint32_t minWidth = constraints.minimumWidth;
    const uint32_t minHeight = constraints.minimumHeight;
    if (constraints.keepAspectRatio && minWidth != 0 && minHeight != 0) {
        const double ratio = double(minWidth) / double(minHeight);
        const double proposed = double(width) / double(height);
        // With a minimum of 400 x 300, 800 x 700 is too tall and becomes 800 x 600.
        if (std::fabs(proposed - ratio) >= DBL_EPSILON) {
            // Halves round up: sizes are positive, so this is the nearest whole pixel.
            if (proposed < ratio)
                height = uint32_t(double(width) / ratio + 0.5);
            else
                width = uint32_t(ratio * double(height) + 0.5);
        }
    }
    // Comes after the ratio fit: 300 x 300 first becomes 300 x 225, then both sides rise to 400 x
    // 300.
    if (width < minWidth)
        width = minWidth;
    if (height < minHeight)
        height = minHeight;
    return {width, height};
}

} // namespace DISTRHO
