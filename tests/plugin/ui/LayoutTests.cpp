// The editor's arithmetic and texts without a canvas: value mappings, hit testing, meter bars,
// number texts, labels and the help line.
#include "MorvaneMapping.hpp"
#include "MorvaneTexts.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace DISTRHO;

namespace {

// A full value array as the text functions expect it, with meters included as well as inputs.
// Cases build a fresh one and overwrite only the entries they are about, so nothing carries over
// between rows.
struct DefaultValues {
    float values[kParameterCount];
    DefaultValues()
    {
        for (uint32_t i = 0; i < kParameterCount; ++i)
            values[i] = kParameterTable[i].defaultValue;
    }
};

TEST(UiMapping, TravelOfKnownValues)
{
    // Frequency is logarithmic, so its middle is the geometric mean of the ends: the square root
    // of 30 * 12000 is 600. The threshold is linear: (-28 + 60) / 60 = 0.5333.
    struct Case {
        uint32_t index;
        float value;
        float normalized;
    } cases[] = {
        {kFrequency, 80.0f, 0.1637f}, {kFrequency, 600.0f, 0.5f},  {kAttack, 2.0f, 0.3266f},
        {kRelease, 140.0f, 0.5267f},  {kThreshold, -28.0f, 0.5333f}, {kMix, 100.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(toNormalized(c.index, c.value), c.normalized, 1e-4f) << kParameterTable[c.index].symbol;
        // The way back starts from a position rounded to four decimals, and that error scales with
        // the value on a logarithmic range, hence a tolerance that is partly relative.
        EXPECT_NEAR(fromNormalized(c.index, c.normalized), c.value, std::fabs(c.value) * 2e-4f + 2e-3f)
            << kParameterTable[c.index].symbol;
    }
}

TEST(UiMapping, EndsOfEveryRangeMapToEndsOfTravel)
{
    // Covers the inputs only; the meters are not set by a knob's travel.
    for (uint32_t i = 0; i < kInputParameterCount; ++i) {
        const ParameterInfo& info = kParameterTable[i];
        EXPECT_NEAR(toNormalized(i, info.minimum), 0.0f, 1e-6f) << info.symbol;
        EXPECT_NEAR(toNormalized(i, info.maximum), 1.0f, 1e-6f) << info.symbol;
        // Where the minimum is 0 the tolerance is 0 too, so that end must come back exactly.
        EXPECT_NEAR(fromNormalized(i, 0.0f), info.minimum, std::fabs(info.minimum) * 1e-6f) << info.symbol;
        EXPECT_NEAR(fromNormalized(i, 1.0f), info.maximum, std::fabs(info.maximum) * 1e-5f) << info.symbol;
    }
}

TEST(UiMapping, ToDesignScalesEachAxisOnItsOwn)
{
    // Half the window in each direction is half the 1080 by 780 design: 450 / 900 * 1080 = 540 and
    // 325 / 650 * 780 = 390.
    const DesignPoint base = toDesign(450.0, 325.0, 900.0, 650.0);
    EXPECT_FLOAT_EQ(base.x, 540.0f);
    EXPECT_FLOAT_EQ(base.y, 390.0f);
    // Here x keeps its value while y grows by 780 / 650 = 1.2, which a shared factor could not
    // give.
    const DesignPoint stretched = toDesign(1080.0, 650.0, 1080.0, 650.0);
    EXPECT_FLOAT_EQ(stretched.x, 1080.0f);
    EXPECT_FLOAT_EQ(stretched.y, 780.0f);
}

TEST(UiMapping, KnobHitDiscIsTenUnitsWiderThanTheArc)
{
    // The frequency disc has a radius of 82: 81.9 units from the centre still hits, and 82 itself
    // does not. Ratio is probed just inside a smaller disc, at 45.9.
    struct Case {
        float x;
        float y;
        int32_t index;
    } cases[] = {
        {170.0f, 320.0f, kFrequency},
        {170.0f + 81.9f, 320.0f, kFrequency},
        {170.0f + 82.0f, 320.0f, -1}, // the disc is open at its edge
        {550.0f, 290.0f - 45.9f, kRatio},
        {630.0f, 290.0f, -1}, // the gap between ratio and depth
        {920.0f, 565.0f + 41.0f, kOutput},
        {30.0f, 30.0f, -1},
    };
    for (const Case& c : cases) {
        const KnobSpec* knob = knobAt(kKnobTable, c.x, c.y);
        // knobAt returns null where no knob is hit, which is turned into -1 to compare with the
        // table.
        EXPECT_EQ(knob ? knob->index : -1, c.index) << c.x << "," << c.y;
    }
}

TEST(UiMapping, MeterBarLengths)
{
    // Level bars run from -72 to 0 dB, so -36 fills half of 220. Reduction bars run from 0 to 18
    // dB, so 9 fills half of 240. Results are held between 1 and the full width, so a silent meter
    // still shows a sliver, and NaN must also give 1.
    struct Case {
        float width;
        float value;
        bool reduction;
        float length;
    } cases[] = {
        {220.0f, -90.0f, false, 1.0f},  {220.0f, -36.0f, false, 110.0f}, {220.0f, 0.0f, false, 220.0f},
        {220.0f, 0.5f, false, 220.0f},  {240.0f, 9.0f, true, 120.0f},    {240.0f, 18.0f, true, 240.0f},
        {240.0f, 30.0f, true, 240.0f},  {240.0f, 0.0f, true, 1.0f},      {220.0f, NAN, false, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(meterBarLength(c.width, c.value, c.reduction), c.length) << c.value;
}

TEST(UiTexts, ValueTextsFollowTheKnobFormats)
{
    // Decimals come from the knob, not from the value: ratio 4 reads "4.0" and mix 100 reads
    // "100". Formatting rounds and does not cut, so 1599.6 without decimals reads "1600".
    struct Case {
        int32_t index;
        float value;
        const char* text;
    } cases[] = {
        {kFrequency, 80.0f, "80"}, {kThreshold, -28.0f, "-28"}, {kRatio, 4.0f, "4.0"},
        {kOutput, 0.0f, "0.0"},    {kMix, 100.0f, "100"},       {kWidth, 2.5f, "2.5"},
        {kAttack, 2.0f, "2.0"},    {kFrequency, 1599.6f, "1600"},
    };
    for (const Case& c : cases) {
        char text[kKnobTextSize];
        formatFixed(text, sizeof(text), c.value, knobDecimals(c.index), "");
        EXPECT_STREQ(text, c.text) << kParameterTable[c.index].symbol;
    }
}

TEST(UiTexts, MeterAndReadoutTexts)
{
    // A small negative value keeps its sign after rounding: -0.04 reads "-0.0 dB".
    struct Case {
        float value;
        const char* text;
    } cases[] = {{-90.0f, "-90.0 dB"}, {9.0f, "9.0 dB"}, {0.0f, "0.0 dB"}, {0.5f, "0.5 dB"}, {-0.04f, "-0.0 dB"}};
    for (const Case& c : cases) {
        char text[kMeterTextSize];
        formatFixed(text, sizeof(text), c.value, 1, " dB");
        EXPECT_STREQ(text, c.text);
    }
}

TEST(UiTexts, NumberTextsIgnoreADecimalCommaLocale)
{
    // setlocale returns null when the locale is not available, and the case is then skipped
    // because it could prove nothing.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char text[kMeterTextSize];
    formatFixed(text, sizeof(text), -36.25f, 1, " dB");
    // The locale belongs to the whole process, so it is put back before the check; a failure then
    // cannot leave it set for later tests.
    std::setlocale(LC_ALL, "C");
    // -36.25 is held exactly in binary, so this is a true tie and rounds to the even digit, 2.
    EXPECT_STREQ(text, "-36.2 dB");
}

TEST(UiTexts, HugeValuesAreCutToTheBufferLikeSnprintf)
{
    char text[kMeterTextSize];
    // The number has 39 digits before the decimal point, so the text cannot fit. It must fill the
    // buffer up to the last byte, which is kept for the terminator, and lose its tail, not its
    // sign.
    formatFixed(text, sizeof(text), -3.0e38f, 1, " dB");
    EXPECT_EQ(std::string(text).size(), kMeterTextSize - 1);
    EXPECT_EQ(text[0], '-');
}

TEST(UiTexts, ButtonLabelsAndHighlights)
{
    // Text and highlight are decided separately. Source 0 and source 0.5 share the sidechain text,
    // but only the exact 0 is highlighted; monitor 0.5 likewise takes the text of mode 1 without
    // its highlight.
    struct Case {
        ButtonId button;
        uint32_t index;
        float value;
        const char* text;
        bool highlighted;
    } cases[] = {
        {kButtonBypass, kBypass, 1.0f, "BYPASS / ORIGINAL", false},
        {kButtonBypass, kBypass, 0.0f, "ACTIVO", true},
        {kButtonSource, kSource, 1.0f, "FUENTE: INTERNA", false},
        {kButtonSource, kSource, 0.0f, "FUENTE: SIDECHAIN", true},
        {kButtonKeyFilter, kKeyFilter, 1.0f, "DETECTOR: FILTRADO", true},
        {kButtonKeyFilter, kKeyFilter, 0.0f, "DETECTOR: COMPLETO", false},
        {kButtonLink, kLink, 1.0f, "DETECTOR VINCULADO", true},
        {kButtonLink, kLink, 0.0f, "DETECTOR LIBRE", false},
        {kButtonMode, kMode, 1.0f, "BANDA COMPLETA", false},
        {kButtonMode, kMode, 0.0f, "ZONA SELECTIVA", true},
        {kButtonMonitor, kMonitor, 0.0f, "ESCUCHA: NORMAL", false},
        {kButtonMonitor, kMonitor, 1.0f, "ESCUCHA: SIDECHAIN", true},
        {kButtonMonitor, kMonitor, 2.0f, "ESCUCHA: LO QUITADO", true},
        {kButtonMonitor, kMonitor, 0.5f, "ESCUCHA: SIDECHAIN", false},
        {kButtonSource, kSource, 0.5f, "FUENTE: SIDECHAIN", false},
    };
    for (const Case& c : cases) {
        DefaultValues d;
        d.values[c.index] = c.value;
        const ButtonLabel label = buttonLabel(c.button, d.values, 0);
        EXPECT_STREQ(label.text, c.text) << c.value;
        EXPECT_EQ(label.highlighted, c.highlighted) << c.text;
    }
    DefaultValues d;
    // The program index counts from 0 and the label from 1, so index 5 is shown as 06.
    EXPECT_STREQ(buttonLabel(kButtonProgram, d.values, 5).text, "06 - Inicio neutro");
    EXPECT_FALSE(buttonLabel(kButtonProgram, d.values, 5).highlighted);
}

TEST(UiTexts, StatusAndDetectorCaption)
{
    DefaultValues d;
    // Exactly -80 still counts as no control signal.
    d.values[kKeyPeak] = -80.0f;
    EXPECT_STREQ(readoutStatusText(d.values), "ESPERANDO CONTROL");
    // The smallest float above -80 already counts as received, which pins the comparison as
    // strict.
    d.values[kKeyPeak] = std::nextafter(-80.0f, 0.0f);
    EXPECT_STREQ(readoutStatusText(d.values), "CONTROL RECIBIDO");
    EXPECT_STREQ(detectorMeterCaption(d.values), "SIDECHAIN");
    d.values[kSource] = 1.0f;
    EXPECT_STREQ(detectorMeterCaption(d.values), "CONTROL INTERNO");
}

TEST(UiTexts, HelpLineFollowsHoverSourceAndDetector)
{
    const std::string usage = "Inserta en la pista que cede espacio y envia la pista protagonista al sidechain.";
    const std::string warning =
        "Sin senal sidechain audible: revisa el envio externo en tu DAW. No se reduce sin control.";
    // The last field is a prefix of the expected text. Ratio and output have no text of their own
    // and fall back to the warning or the usage line, while a control with its own text shows it
    // even when the warning would be due. The warning needs the external source and a key peak
    // below -80; at -80 itself the usage line appears.
    struct Case {
        int32_t hover;
        float source;
        float keyPeak;
        std::string starts;
    } cases[] = {
        {-1, 0.0f, -90.0f, warning},       {-1, 0.0f, -79.0f, usage},        {-1, 1.0f, -90.0f, usage},
        {-1, 0.0f, -80.0f, usage},         {kRatio, 0.0f, -90.0f, warning},  {kRatio, 0.0f, -20.0f, usage},
        {kOutput, 1.0f, -90.0f, usage},    {kFrequency, 0.0f, -90.0f, "ZONA:"},
        {kWidth, 0.0f, -90.0f, "ANCHURA:"}, {kThreshold, 0.0f, -90.0f, "UMBRAL:"},
        {kDepth, 0.0f, -90.0f, "MAXIMO:"}, {kRelease, 0.0f, -90.0f, "RECUPERACION:"},
        {kKeyFrequency, 0.0f, -90.0f, "DETECTOR:"}, {kKeyWidth, 0.0f, -90.0f, "DETECTOR:"},
        {kMix, 0.0f, -90.0f, "EFECTO:"}, {kMonitor, 0.0f, -90.0f, "ESCUCHA:"},
    };
    for (const Case& c : cases) {
        DefaultValues d;
        d.values[kSource] = c.source;
        d.values[kKeyPeak] = c.keyPeak;
        const std::string text = helpLineText(c.hover, d.values);
        // Compares only as many characters as the prefix has. A text shorter than the prefix
        // counts as different and fails.
        EXPECT_EQ(text.compare(0, c.starts.size(), c.starts), 0) << c.hover << ": " << text;
    }
}

// Every theme role against the colour the design gives it, written out here: the pixel tests
// read the roles from the editor's own table, so only this catches a typo in that table.
TEST(UiTheme, EveryRoleWearsItsDesignedColour)
{
    struct Case {
        const char* role;
        Rgb actual;
        Rgb designed;
    } cases[] = {
        {"page background", kPageColor, {11, 18, 27}},
        {"panel", kPanelColor, {17, 26, 38}},
        {"zone card", kZoneCardColor, {21, 34, 47}},
        {"rules and tracks", kRuleColor, {42, 55, 70}},
        {"button", kButtonColor, {27, 37, 49}},
        {"button, highlighted", kButtonHighlightColor, {34, 66, 79}},
        {"knob body, top", kKnobBodyTopColor, {37, 51, 66}},
        {"knob body, bottom", kKnobBodyBottomColor, {16, 24, 34}},
        {"meter bar above 0 dB", kMeterOverColor, {249, 130, 115}},
        {"emblem, first gradient start", kEmblemFirstStart, {249, 250, 251}},
        {"emblem, first gradient end", kEmblemFirstEnd, {116, 125, 137}},
        {"emblem, second gradient end", kEmblemSecondEnd, {109, 117, 126}},
        {"main text", kTextColor, {235, 241, 246}},
        {"secondary text", kMutedColor, {147, 161, 178}},
        {"accent", kAccentColor, {100, 215, 244}},
    };
    // The channels are cast to int so that a failure prints them as decimal numbers.
    for (const Case& c : cases)
        EXPECT_TRUE(c.actual == c.designed) << c.role << " is " << int(c.actual.r) << ", " << int(c.actual.g)
                                            << ", " << int(c.actual.b);
}

} // namespace
