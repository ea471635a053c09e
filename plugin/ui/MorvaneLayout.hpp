// Where everything of the editor sits and which colours it wears, in the fixed 1080 x 780 design
// space that every frame is scaled from. Pure data: the drawing, the hit tests and the tests all
// read these tables, so a control is never drawn in one place and clicked in another.
#pragma once

#include "MorvaneParameters.hpp"

#include <cstdint>

namespace DISTRHO {

constexpr float kDesignWidth = 1080.0f;

// The one font face, the framework's built-in DejaVu Sans, by the name it is registered under.
constexpr const char* kFontName = "__dpf_dejavusans_ttf__";
constexpr float kDesignHeight = 780.0f;

// The window's base and minimum sizes (PluginInfo.hpp) share the design's 18:13 aspect ratio.

struct KnobSpec {
    int32_t index;
    float x;
    float y;
    float radius;
    const char* caption;
};

constexpr uint32_t kKnobCount = 13;

// Table order is both the drawing order and the hit-test order: the first knob that matches wins.
constexpr KnobSpec kKnobTable[kKnobCount] = {
    {kFrequency, 170.0f, 320.0f, 72.0f, "ZONA / Hz"},
    {kWidth, 170.0f, 490.0f, 38.0f, "ANCHURA / oct"},
    {kThreshold, 390.0f, 290.0f, 36.0f, "UMBRAL / dB"},
    {kRatio, 550.0f, 290.0f, 36.0f, "RATIO"},
    {kDepth, 710.0f, 290.0f, 36.0f, "MAXIMO / dB"},
    {kAttack, 390.0f, 430.0f, 36.0f, "ATAQUE / ms"},
    {kHold, 550.0f, 430.0f, 36.0f, "MANTENER / ms"},
    {kRelease, 710.0f, 430.0f, 36.0f, "RECUPERACION / ms"},
    {kKeyFrequency, 390.0f, 565.0f, 32.0f, "DETECTOR / Hz"},
    {kKeyWidth, 550.0f, 565.0f, 32.0f, "DETECTOR / oct"},
    {kKeyGain, 710.0f, 565.0f, 32.0f, "GANANCIA SC / dB"},
    {kMix, 920.0f, 430.0f, 36.0f, "EFECTO / %"},
    {kOutput, 920.0f, 565.0f, 32.0f, "SALIDA / dB"},
};

// The knob that shows a parameter, or nullptr for the switches, bypass and the meters.
constexpr const KnobSpec* findKnob(int32_t index) noexcept
{
    for (const KnobSpec& knob : kKnobTable)
        if (knob.index == index)
            return &knob;
    return nullptr;
}

// A knob whose arc is wider than this gets the heavy arc and the large value text.
constexpr float kLargeKnobRadius = 50.0f;
// The hit disc reaches this far beyond the arc, so the caption-free ring around a knob grabs it.
constexpr float kKnobHitMargin = 10.0f;

struct Rect {
    float left;
    float top;
    float width;
    float height;
};

constexpr float kButtonHeight = 32.0f;

enum ButtonId : uint32_t {
    kButtonProgram,
    kButtonBypass,
    kButtonSource,
    kButtonKeyFilter,
    kButtonLink,
    kButtonMode,
    kButtonMonitor,
    kButtonCount,
};

struct ButtonSpec {
    float left;
    float top;
    float width;
    int32_t index; // the switch the button shows; -1 for the program selector
};

// Drawing order; the first row is the program selector and bypass, the second the five switches.
constexpr ButtonSpec kButtonTable[kButtonCount] = {
    {45.0f, 130.0f, 695.0f, -1},
    {770.0f, 130.0f, 265.0f, kBypass},
    {45.0f, 180.0f, 220.0f, kSource},
    {280.0f, 180.0f, 170.0f, kKeyFilter},
    {465.0f, 180.0f, 170.0f, kLink},
    {650.0f, 180.0f, 180.0f, kMode},
    {845.0f, 180.0f, 190.0f, kMonitor},
};

constexpr float kFirstButtonRowTop = 130.0f;
constexpr float kSecondButtonRowTop = 180.0f;

constexpr Rect kPageRect = {0.0f, 0.0f, kDesignWidth, kDesignHeight};
constexpr Rect kPanelRect = {18.0f, 18.0f, 1044.0f, 744.0f};
constexpr Rect kZoneCardRect = {45.0f, 238.0f, 250.0f, 375.0f};
constexpr float kPanelCorner = 18.0f;
constexpr float kZoneCardCorner = 14.0f;
constexpr float kButtonCorner = 6.0f;
constexpr float kMeterCorner = 2.0f;

constexpr float kRuleLeft = 45.0f;
constexpr float kRuleRight = 1035.0f;
constexpr float kUpperRuleY = 111.0f;
constexpr float kLowerRuleY = 706.0f;

struct MeterSpec {
    float left;
    float width;
    int32_t index;
};

constexpr uint32_t kMeterCount = 4;
constexpr float kMeterCaptionY = 655.0f;
// The bar sits this far below the caption line, this thick.
constexpr float kMeterBarOffset = 14.0f;
constexpr float kMeterBarHeight = 5.0f;
// Level meters show -72 dB to 0 dB linearly in decibels; the reduction meter 0 to 18 dB.
constexpr float kMeterRangeDb = 72.0f;
constexpr float kReductionRangeDb = 18.0f;

constexpr MeterSpec kMeterTable[kMeterCount] = {
    {45.0f, 220.0f, kInPeak},
    {295.0f, 220.0f, kOutPeak},
    {545.0f, 220.0f, kKeyPeak},
    {795.0f, 240.0f, kReduction},
};

constexpr float kReadoutX = 920.0f;

// The texts that change while the editor runs: their anchors and font sizes, read by the drawing
// and by what a value change asks to redraw. Every text is vertically centred on its anchor.
struct TextSpot {
    float x;
    float y;
    float size;
};

constexpr TextSpot kReadoutValueSpot = {kReadoutX, 288.0f, 25.0f};
constexpr TextSpot kReadoutStatusSpot = {kReadoutX, 323.0f, 9.0f};
constexpr TextSpot kHelpLineSpot = {45.0f, 731.0f, 10.0f}; // left-aligned
constexpr float kMeterCaptionSize = 10.0f;
constexpr float kMeterValueSize = 11.0f; // right-aligned at the meter's right end
constexpr float kEmblemX = 48.0f;
constexpr float kEmblemY = 32.0f;

// Theme colours, 0 to 255 per channel; every colour of the editor is opaque.
struct Rgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

constexpr bool operator==(Rgb a, Rgb b) noexcept { return a.r == b.r && a.g == b.g && a.b == b.b; }

constexpr Rgb kPageColor = {11, 18, 27};
constexpr Rgb kPanelColor = {17, 26, 38};
constexpr Rgb kZoneCardColor = {21, 34, 47};
constexpr Rgb kRuleColor = {42, 55, 70};
constexpr Rgb kButtonColor = {27, 37, 49};
constexpr Rgb kButtonHighlightColor = {34, 66, 79};
constexpr Rgb kKnobBodyTopColor = {37, 51, 66};
constexpr Rgb kKnobBodyBottomColor = {16, 24, 34};
constexpr Rgb kMeterOverColor = {249, 130, 115};
constexpr Rgb kEmblemFirstStart = {249, 250, 251};
constexpr Rgb kEmblemFirstEnd = {116, 125, 137};
constexpr Rgb kEmblemSecondEnd = {109, 117, 126};
constexpr Rgb kTextColor = {235, 241, 246};
constexpr Rgb kMutedColor = {147, 161, 178};
constexpr Rgb kAccentColor = {100, 215, 244};

} // namespace DISTRHO
