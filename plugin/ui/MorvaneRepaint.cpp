// Which parts of the panel a value change redraws. Meters move many times a second while the rest
// of the panel stands still, so a meter asks only for its own strip and the texts that read its
// value; every other change redraws the whole panel. A value that is already shown, bit for bit,
// asks for nothing.
//
// The areas are generous (they hold the texts as measured with the font, old and new, plus a
// margin): an area that is too large costs a few pixels, one that is too small leaves a stale
// picture.
#include "MorvaneUI.hpp"

#include "MorvaneMapping.hpp"
#include "MorvaneTexts.hpp"

#include <cstring>

namespace DISTRHO {

namespace {

constexpr const char* kFontName = "__dpf_dejavusans_ttf__";

// Around each measured text: glyphs overhang their advance a little, and the baseline is
// snapped to whole pixels.
constexpr float kTextMargin = 3.0f;

bool sameBits(float a, float b) noexcept
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

const MeterSpec* meterOf(uint32_t index) noexcept
{
    for (const MeterSpec& meter : kMeterTable)
        if (meter.index == static_cast<int32_t>(index))
            return &meter;
    return nullptr;
}

} // namespace

void MorvaneUI::repaintArea(DGL::DamageRegion& areas, const Rect& area)
{
    const PixelBox box = toPixelBox(area, getWidth(), getHeight());
    areas.add(DGL::PixelRect{int(box.x), int(box.y), int(box.x + box.width), int(box.y + box.height)});
}

// The areas of one change, merged where they lie close, reach the framework as few requests.
void MorvaneUI::requestRepaint(const DGL::DamageRegion& areas)
{
    for (int i = 0; i < areas.count(); ++i) {
        const DGL::PixelRect& r = areas[i];
        repaint(DGL::Rectangle<uint>(uint(r.x0), uint(r.y0), uint(r.x1 - r.x0), uint(r.y1 - r.y0)));
    }
}

// The box of a text as the frame draws it, measured in design units with the same font and size.
void MorvaneUI::repaintText(DGL::DamageRegion& areas, const TextSpot& spot, int align, const char* text)
{
    fontFace(kFontName);
    fontSize(spot.size);
    textAlign(ALIGN_LEFT | ALIGN_MIDDLE);
    const float advance = textBounds(0.0f, 0.0f, text, nullptr, nullptr);
    float left = spot.x;
    if (align & ALIGN_CENTER)
        left -= advance * 0.5f;
    else if (align & ALIGN_RIGHT)
        left -= advance;
    repaintArea(areas, {left - kTextMargin, spot.y - spot.size * 0.5f - kTextMargin, advance + 2.0f * kTextMargin,
                 spot.size + 2.0f * kTextMargin});
}

void MorvaneUI::repaintHelpLine(DGL::DamageRegion& areas, const char* previous)
{
    repaintText(areas, kHelpLineSpot, ALIGN_LEFT, previous);
    repaintText(areas, kHelpLineSpot, ALIGN_LEFT, helpLineText());
}

void MorvaneUI::repaintHover(const char* previousHelpLine)
{
    DGL::DamageRegion areas;
    repaintHelpLine(areas, previousHelpLine);
    requestRepaint(areas);
}

// The meter's caption line and bar, its value text before and after, and for the reduction the
// large readout, for the detector level the readout status and the help line when they change.
void MorvaneUI::repaintMeter(DGL::DamageRegion& areas, uint32_t index, float previous)
{
    const MeterSpec& meter = *meterOf(index);
    const float captionTop = kMeterCaptionY - kMeterValueSize * 0.5f - kTextMargin;
    repaintArea(areas, {meter.left - kTextMargin, captionTop, meter.width + 2.0f * kTextMargin,
                 kMeterCaptionY + kMeterBarOffset + kMeterBarHeight + kTextMargin - captionTop});

    char before[kMeterTextSize];
    char after[kMeterTextSize];
    formatFixed(before, sizeof(before), previous, 1, " dB");
    formatFixed(after, sizeof(after), fValues[index], 1, " dB");
    const TextSpot valueSpot = {meter.left + meter.width, kMeterCaptionY, kMeterValueSize};
    repaintText(areas, valueSpot, ALIGN_RIGHT, before);
    repaintText(areas, valueSpot, ALIGN_RIGHT, after);

    if (index == kReduction) {
        repaintText(areas, kReadoutValueSpot, ALIGN_CENTER, before);
        repaintText(areas, kReadoutValueSpot, ALIGN_CENTER, after);
    }
    if (index == kKeyPeak) {
        float old[kParameterCount];
        std::memcpy(old, fValues, sizeof(old));
        old[kKeyPeak] = previous;
        const char* const statusBefore = readoutStatusText(old);
        if (statusBefore != readoutStatusText(fValues)) {
            repaintText(areas, kReadoutStatusSpot, ALIGN_CENTER, statusBefore);
            repaintText(areas, kReadoutStatusSpot, ALIGN_CENTER, readoutStatusText(fValues));
        }
        const char* const helpBefore = DISTRHO::helpLineText(fHoverIndex, old);
        if (helpBefore != helpLineText())
            repaintHelpLine(areas, helpBefore);
    }
}

void MorvaneUI::repaintChange(uint32_t index, float previous)
{
    if (sameBits(previous, fValues[index]))
        return;
    if (meterOf(index) == nullptr) {
        repaint();
        return;
    }
    DGL::DamageRegion areas;
    repaintMeter(areas, index, previous);
    requestRepaint(areas);
}

} // namespace DISTRHO
