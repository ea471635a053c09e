// The editor's frame: the whole panel drawn from fValues, fProgram and fHoverIndex, back to front,
// in design units under one scale. Nothing is cached between frames and nothing is allocated:
// numbers go into fixed stack buffers, every other text is a constant.
#include "MorvaneUI.hpp"

#include "MorvaneMapping.hpp"
#include "MorvaneTexts.hpp"

namespace DISTRHO {

namespace {

constexpr const char* kFontName = "__dpf_dejavusans_ttf__";

constexpr int kAlignLeft = DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_MIDDLE;
constexpr int kAlignCenter = DGL::NanoVG::ALIGN_CENTER | DGL::NanoVG::ALIGN_MIDDLE;
constexpr int kAlignRight = DGL::NanoVG::ALIGN_RIGHT | DGL::NanoVG::ALIGN_MIDDLE;

DGL::Color toColor(Rgb c) { return DGL::Color(c.r, c.g, c.b); }

// Two outlines of 14 points each: the letter M over a wave, the maker's mark.
struct EmblemPoint {
    float x;
    float y;
};

constexpr EmblemPoint kEmblemUpper[14] = {
    {0, 0},    {30, 0},    {55, 55},  {80, 0},   {110, 0}, {110, 150}, {85, 150},
    {85, 62},  {64, 108},  {46, 108}, {25, 62},  {25, 150}, {0, 150},  {-10, 75},
};

constexpr EmblemPoint kEmblemWave[14] = {
    {-15, 160}, {10, 175},  {35, 190}, {55, 195}, {75, 190}, {100, 175}, {124, 160},
    {124, 185}, {100, 200}, {75, 212}, {55, 217}, {35, 212}, {10, 200},  {-15, 185},
};

} // namespace

void MorvaneUI::drawText(float x, float y, float size, const DGL::Color& color, int align, const char* label)
{
    fontSize(size);
    fillColor(color);
    textAlign(align);
    text(x, y, label, nullptr);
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
    translate(x, y);
    scale(0.36f, 0.36f);

    beginPath();
    moveTo(kEmblemUpper[0].x, kEmblemUpper[0].y);
    for (uint32_t i = 1; i < 14; ++i)
        lineTo(kEmblemUpper[i].x, kEmblemUpper[i].y);
    closePath();
    fillPaint(linearGradient(0.0f, 0.0f, 95.0f, 180.0f, toColor(kEmblemFirstStart), toColor(kEmblemFirstEnd)));
    fill();

    beginPath();
    moveTo(kEmblemWave[0].x, kEmblemWave[0].y);
    for (uint32_t i = 1; i < 14; ++i)
        lineTo(kEmblemWave[i].x, kEmblemWave[i].y);
    closePath();
    fillPaint(linearGradient(0.0f, 115.0f, 20.0f, 220.0f, fColorText, toColor(kEmblemSecondEnd)));
    fill();

    restore();
}

void MorvaneUI::drawButton(float left, float top, float width, const char* label, bool highlighted)
{
    beginPath();
    roundedRect(left, top, width, kButtonHeight, kButtonCorner);
    fillColor(toColor(highlighted ? kButtonHighlightColor : kButtonColor));
    fill();
    drawText(left + width / 2.0f, top + kButtonHeight / 2.0f, 10.0f, highlighted ? fColorAccent : fColorText,
             kAlignCenter, label);
}

void MorvaneUI::drawKnob(const KnobSpec& knob)
{
    const uint32_t index = static_cast<uint32_t>(knob.index);
    const float x = knob.x;
    const float y = knob.y;
    const float r = knob.radius;
    const bool large = r > kLargeKnobRadius;
    const float travel = toNormalized(index, fValues[index]);
    // While the detector follows the zone its own band controls do nothing, and say so.
    const bool idle = fValues[kLink] > 0.5f && (index == kKeyFrequency || index == kKeyWidth);

    beginPath();
    arc(x, y, r, kKnobArcStart, kKnobArcEnd, CW);
    strokeColor(toColor(kRuleColor));
    strokeWidth(large ? 7.0f : 4.0f);
    stroke();

    if (static_cast<double>(travel) > 0.001) {
        beginPath();
        arc(x, y, r, kKnobArcStart, kKnobArcStart + travel * kKnobArcSweep, CW);
        strokeColor(idle ? fColorMuted : fColorAccent);
        stroke();
    }

    beginPath();
    circle(x, y, r - 9.0f);
    fillPaint(linearGradient(x, y - r, x, y + r, toColor(kKnobBodyTopColor), toColor(kKnobBodyBottomColor)));
    fill();

    char value[kKnobTextSize];
    formatFixed(value, sizeof(value), fValues[index], knobDecimals(knob.index), "");
    drawText(x, y, large ? 33.0f : 16.0f, fColorText, kAlignCenter, value);
    drawText(x, y + r + 21.0f, 10.0f, fColorMuted, kAlignCenter, knob.caption);
}

void MorvaneUI::drawMeter(float left, float top, float width, const char* caption, float valueDb, bool reduction)
{
    drawText(left, top, 10.0f, fColorMuted, kAlignLeft, caption);

    char value[kMeterTextSize];
    formatFixed(value, sizeof(value), valueDb, 1, " dB");
    drawText(left + width, top, 11.0f, fColorText, kAlignRight, value);

    beginPath();
    roundedRect(left, top + kMeterBarOffset, width, kMeterBarHeight, kMeterCorner);
    fillColor(toColor(kRuleColor));
    fill();

    const bool over = !reduction && valueDb > 0.0f;
    beginPath();
    roundedRect(left, top + kMeterBarOffset, meterBarLength(width, valueDb, reduction), kMeterBarHeight,
                kMeterCorner);
    fillColor(over ? toColor(kMeterOverColor) : fColorAccent);
    fill();
}

const char* MorvaneUI::helpLineText() const noexcept
{
    return DISTRHO::helpLineText(fHoverIndex, fValues);
}

void MorvaneUI::onNanoDisplay()
{
    save();
    scale(static_cast<float>(getWidth()) / kDesignWidth, static_cast<float>(getHeight()) / kDesignHeight);
    fontFace(kFontName);

    beginPath();
    roundedRect(kPageRect.left, kPageRect.top, kPageRect.width, kPageRect.height, 0.0f);
    fillColor(toColor(kPageColor));
    fill();

    beginPath();
    roundedRect(kPanelRect.left, kPanelRect.top, kPanelRect.width, kPanelRect.height, kPanelCorner);
    fillColor(toColor(kPanelColor));
    fill();

    drawEmblem(kEmblemX, kEmblemY);

    drawText(112.0f, 52.0f, 27.0f, fColorText, kAlignLeft, "Morvane");
    drawText(112.0f, 80.0f, 10.0f, fColorMuted, kAlignLeft, "FREQUENCY SIDECHAIN PROCESSOR");
    drawText(1025.0f, 50.0f, 23.0f, fColorAccent, kAlignRight, "Hollowave");
    drawText(1025.0f, 78.0f, 10.0f, fColorMuted, kAlignRight, "0.1.1 / BETA");

    drawRule(kUpperRuleY);

    for (uint32_t b = 0; b < kButtonCount; ++b) {
        const ButtonSpec& button = kButtonTable[b];
        const ButtonLabel label = buttonLabel(static_cast<ButtonId>(b), fValues, fProgram);
        drawButton(button.left, button.top, button.width, label.text, label.highlighted);
    }

    beginPath();
    roundedRect(kZoneCardRect.left, kZoneCardRect.top, kZoneCardRect.width, kZoneCardRect.height,
                kZoneCardCorner);
    fillColor(toColor(kZoneCardColor));
    fill();

    char reduction[kMeterTextSize];
    formatFixed(reduction, sizeof(reduction), fValues[kReduction], 1, " dB");
    drawText(kReadoutX, 250.0f, 11.0f, fColorMuted, kAlignCenter, "ESPACIO CREADO");
    drawText(kReadoutX, 288.0f, 25.0f, fColorAccent, kAlignCenter, reduction);
    drawText(kReadoutX, 323.0f, 9.0f, fColorMuted, kAlignCenter, readoutStatusText(fValues));

    for (const KnobSpec& knob : fKnobs)
        drawKnob(knob);

    drawText(170.0f, 590.0f, 10.0f, fColorMuted, kAlignCenter, "Haz espacio sin perder el conjunto.");

    drawMeter(kMeterTable[0].left, kMeterCaptionY, kMeterTable[0].width, "ENTRADA", fValues[kInPeak], false);
    drawMeter(kMeterTable[1].left, kMeterCaptionY, kMeterTable[1].width, "SALIDA", fValues[kOutPeak], false);
    drawMeter(kMeterTable[2].left, kMeterCaptionY, kMeterTable[2].width, detectorMeterCaption(fValues),
              fValues[kKeyPeak], false);
    drawMeter(kMeterTable[3].left, kMeterCaptionY, kMeterTable[3].width, "REDUCCION", fValues[kReduction], true);

    drawRule(kLowerRuleY);

    drawText(45.0f, 731.0f, 10.0f, fColorMuted, kAlignLeft, helpLineText());

    restore();
}

} // namespace DISTRHO
