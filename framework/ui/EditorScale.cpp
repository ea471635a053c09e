#include "EditorScale.hpp"

#include "DiagnosticsLog.hpp"

namespace DISTRHO {

double acceptedScale(double scale) noexcept
{
    // Written so that NaN fails both comparisons; infinity and denormals fall outside the range.
    return scale >= kSmallestEditorScale && scale <= kLargestEditorScale ? scale : kNoScale;
}

double acceptedScale(double scale, const ScaleRefusalLines& lines) noexcept
{
    const double accepted = acceptedScale(scale);
    if (accepted != kNoScale)
        return accepted;
    if (scale > 0.0)
        DiagnosticsLog::line(lines.outOfRange, scale, kSmallestEditorScale, kLargestEditorScale);
    else
        DiagnosticsLog::line(lines.notAboveZero, scale);
    return kNoScale;
}

} // namespace DISTRHO
