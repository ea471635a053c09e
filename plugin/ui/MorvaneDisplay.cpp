// The editor's frame: the whole panel drawn from fValues, fProgram and fHoverIndex, back to front,
// in design units under one scale. Nothing is cached between frames and nothing is allocated:
// numbers go into fixed stack buffers, every other text is a constant.
#include "MorvaneUI.hpp"

#include "MorvaneMapping.hpp"
#include "MorvaneTexts.hpp"

namespace DISTRHO {

namespace {

// The three pair with ALIGN_MIDDLE, so a text's y is its vertical centre. repaintText relies on
// that when it places its box half a font size above the anchor.
constexpr int kAlignLeft = DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_MIDDLE;
constexpr int kAlignCenter = DGL::NanoVG::ALIGN_CENTER | DGL::NanoVG::ALIGN_MIDDLE;
constexpr int kAlignRight = DGL::NanoVG::ALIGN_RIGHT | DGL::NanoVG::ALIGN_MIDDLE;

// Two outlines of 14 points each: the letter M over a wave, the maker's mark.
struct EmblemPoint {
    float x;
    float y;
};

constexpr EmblemPoint kEmblemUpper[14] = {
    {0, 0},    {30, 0},    {55, 55},  {80, 0},   {110, 0}, {110, 150}, {85, 150},
    {85, 62},  {64, 108},  {46, 108}, {25, 62},  {25, 150}, {0, 150},  {-10, 75},
};

// The first seven points run left to right along the top edge and the last seven return along the
// bottom, so closing the outline makes a band. Reordering them would make it cross itself.
constexpr EmblemPoint kEmblemWave[14] = {
    {-15, 160}, {10, 175},  {35, 190}, {55, 195}, {75, 190}, {100, 175}, {124, 160},
    {124, 185}, {100, 200}, {75, 212}, {55, 217}, {35, 212}, {10, 200},  {-15, 185},
};

// One closed outline: move to the first point, a line to each of the other thirteen.
void addOutline(DGL::NanoVG& vg, const EmblemPoint (&points)[14])
{
    // Starts a fresh path; without it the wave's fill would cover the M again in the wave's
    // colours. The path is left unpainted for the caller to fill.
    vg.beginPath();
    vg.moveTo(points[0].x, points[0].y);
    for (uint32_t i = 1; i < 14; ++i)
        vg.lineTo(points[i].x, points[i].y);
    vg.closePath();
}

} // namespace

// Sets size, colour and alignment but not the font face, which onNanoDisplay must have selected
// earlier in the frame.
void MorvaneUI::drawText(float x, float y, float size, const DGL::Color& color, int align, const char* label)
{
    fontSize(size);
    fillColor(color);
    textAlign(align);
    text(x, y, label, nullptr);
}

// A radius of 0 gives square corners, as the page background uses. NanoVG limits the radius to
// half the shorter side, so a meter bar one unit long still draws with a corner of 2.
void MorvaneUI::fillRoundedRect(float left, float top, float width, float height, float radius,
                                const DGL::Color& color)
{
    beginPath();
    roundedRect(left, top, width, height, radius);
    fillColor(color);
    fill();
}

void MorvaneUI::drawRule(float y)
{
    beginPath();
    moveTo(kRuleLeft, y);
    lineTo(kRuleRight, y);
    strokeColor(toColor(kRuleColor));
    strokeWidth(1.0f);
    stroke();
}

void MorvaneUI::drawEmblem(float x, float y)
{
    save();
    // Translating before scaling keeps x and y in design units; the other way round, an x of 48
    // would land at 17.28.
    translate(x, y);
    scale(0.36f, 0.36f);

    addOutline(*this, kEmblemUpper);
    // NanoVG applies the current transform when the paint is set, so the gradient's points are in
    // the emblem's own units and this must follow the translate and scale.
    fillPaint(linearGradient(0.0f, 0.0f, 95.0f, 180.0f, toColor(kEmblemFirstStart), toColor(kEmblemFirstEnd)));
    fill();

    addOutline(*this, kEmblemWave);
    fillPaint(linearGradient(0.0f, 115.0f, 20.0f, 220.0f, fColorText, toColor(kEmblemSecondEnd)));
    fill();

    restore();
}

void MorvaneUI::drawButton(float left, float top, float width, const char* label, bool highlighted)
{
    fillRoundedRect(left, top, width, kButtonHeight, kButtonCorner,
                    toColor(highlighted ? kButtonHighlightColor : kButtonColor));
    drawText(left + width / 2.0f, top + kButtonHeight / 2.0f, 10.0f, highlighted ? fColorAccent : fColorText,
             kAlignCenter, label);
}

void MorvaneUI::drawKnob(const KnobSpec& knob)
{
    const uint32_t index = static_cast<uint32_t>(knob.index);
    const float x = knob.x;
    const float y = knob.y;
    const float r = knob.radius;
    // With the table's radii only the frequency knob, at 72, passes this test.
    const bool large = r > kLargeKnobRadius;
    const float travel = toNormalized(index, fValues[index]);
    // While the detector follows the zone its own band controls do nothing, and say so.
    const bool idle = fValues[kLink] > 0.5f && (index == kKeyFrequency || index == kKeyWidth);

    beginPath();
    arc(x, y, r, kKnobArcStart, kKnobArcEnd, CW);
    strokeColor(toColor(kRuleColor));
    strokeWidth(large ? 7.0f : 4.0f);
    stroke();

    // Below a thousandth of the travel, about 0.27 degrees, only the track shows. A travel of 0.5
    // ends the arc at 2.356 + 2.356 = 4.712, straight up. The stroke keeps the width set for the
    // track.
    if (static_cast<double>(travel) > 0.001) {
        beginPath();
        arc(x, y, r, kKnobArcStart, kKnobArcStart + travel * kKnobArcSweep, CW);
        strokeColor(idle ? fColorMuted : fColorAccent);
        stroke();
    }

    beginPath();
    // The body stops 9 units inside the arc's centre line, leaving a gap even beside the heavy
    // arc, which reaches 3.5 units inward.
    circle(x, y, r - 9.0f);
    fillPaint(linearGradient(x, y - r, x, y + r, toColor(kKnobBodyTopColor), toColor(kKnobBodyBottomColor)));
    fill();

    char value[kKnobTextSize];
    // No suffix, because the caption already carries the unit where there is one.
    formatFixed(value, sizeof(value), fValues[index], knobDecimals(knob.index), "");
    drawText(x, y, large ? 33.0f : 16.0f, fColorText, kAlignCenter, value);
    drawText(x, y + r + 21.0f, 10.0f, fColorMuted, kAlignCenter, knob.caption);
}

// The text shows the value as it is, while the bar is limited to its track: at width 220, -18 dB
// fills (72 - 18) / 72 = 0.75, or 165 units. A reduction of 6 dB fills a third of its 18 dB range.
void MorvaneUI::drawMeter(float left, float top, float width, const char* caption, float valueDb, bool reduction)
{
    drawText(left, top, kMeterCaptionSize, fColorMuted, kAlignLeft, caption);

    char value[kMeterTextSize];
    formatDecibels(value, valueDb);
    drawText(left + width, top, kMeterValueSize, fColorText, kAlignRight, value);

    fillRoundedRect(left, top + kMeterBarOffset, width, kMeterBarHeight, kMeterCorner, toColor(kRuleColor));
    // A level above 0 dB already has a full bar, so only the colour tells it apart. Reduction is
    // excluded because its normal values are positive. repaintMeter repeats this test to decide
    // when the whole bar needs redrawing.
    const bool over = !reduction && valueDb > 0.0f;
    fillRoundedRect(left, top + kMeterBarOffset, meterBarLength(width, valueDb, reduction), kMeterBarHeight,
                    kMeterCorner, over ? toColor(kMeterOverColor) : fColorAccent);
}

const char* MorvaneUI::helpLineText() const noexcept
{
    // The qualifier is needed: inside the class the member's name hides the free function.
    return DISTRHO::helpLineText(fHoverIndex, fValues);
}

void MorvaneUI::onNanoDisplay()
{
    save();
    // The axes scale separately, matching toDesign and toPixelBox; at 900 x 650 both factors are
    // 0.833. Changing this alone would shift hits and repaint areas away from the drawing.
    scale(static_cast<float>(getWidth()) / kDesignWidth, static_cast<float>(getHeight()) / kDesignHeight);
    fontFace(kFontName);

    fillRoundedRect(kPageRect.left, kPageRect.top, kPageRect.width, kPageRect.height, 0.0f, toColor(kPageColor));
    fillRoundedRect(kPanelRect.left, kPanelRect.top, kPanelRect.width, kPanelRect.height, kPanelCorner,
                    toColor(kPanelColor));

    drawEmblem(kEmblemX, kEmblemY);

    drawText(112.0f, 52.0f, 27.0f, fColorText, kAlignLeft, "Morvane");
    drawText(112.0f, 80.0f, 10.0f, fColorMuted, kAlignLeft, "FREQUENCY SIDECHAIN PROCESSOR");
    drawText(1025.0f, 50.0f, 23.0f, fColorAccent, kAlignRight, "Hollowave");
    // The project's version (CMakeLists.txt), as every module reports it.
    drawText(1025.0f, 78.0f, 10.0f, fColorMuted, kAlignRight, HOLLOWAVE_VERSION_TEXT " / BETA");

    drawRule(kUpperRuleY);

    // The loop counter is both table row and ButtonId, so kButtonTable must keep the enum's order
    // or labels would land on the wrong buttons.
    for (uint32_t b = 0; b < kButtonCount; ++b) {
        const ButtonSpec& button = kButtonTable[b];
        const ButtonLabel label = buttonLabel(static_cast<ButtonId>(b), fValues, fProgram);
        drawButton(button.left, button.top, button.width, label.text, label.highlighted);
    }

    // Must precede the knobs: the two zone knobs and the slogan lie on this opaque card and would
    // be hidden by it.
    fillRoundedRect(kZoneCardRect.left, kZoneCardRect.top, kZoneCardRect.width, kZoneCardRect.height,
                    kZoneCardCorner, toColor(kZoneCardColor));

    char reduction[kMeterTextSize];
    // Formatted from the same value and by the same function as the reduction meter, so both show
    // the same text; repaintMeter refreshes the two together on that basis.
    formatDecibels(reduction, fValues[kReduction]);
    drawText(kReadoutX, 250.0f, 11.0f, fColorMuted, kAlignCenter, "ESPACIO CREADO");
    drawText(kReadoutValueSpot.x, kReadoutValueSpot.y, kReadoutValueSpot.size, fColorAccent, kAlignCenter,
             reduction);
    drawText(kReadoutStatusSpot.x, kReadoutStatusSpot.y, kReadoutStatusSpot.size, fColorMuted, kAlignCenter,
             readoutStatusText(fValues));

    for (const KnobSpec& knob : fKnobs)
        drawKnob(knob);

    drawText(170.0f, 590.0f, 10.0f, fColorMuted, kAlignCenter, "Haz espacio sin perder el conjunto.");

    // Matched to kMeterTable by position, so reordering either needs the same change in the other.
    const char* const meterCaptions[kMeterCount] = {"ENTRADA", "SALIDA", detectorMeterCaption(fValues), "REDUCCION"};
    for (uint32_t m = 0; m < kMeterCount; ++m) {
        const MeterSpec& meter = kMeterTable[m];
        drawMeter(meter.left, kMeterCaptionY, meter.width, meterCaptions[m], fValues[meter.index],
                  meter.index == kReduction);
    }

    drawRule(kLowerRuleY);

    drawText(kHelpLineSpot.x, kHelpLineSpot.y, kHelpLineSpot.size, fColorMuted, kAlignLeft, helpLineText());

    restore();
}

} // namespace DISTRHO
