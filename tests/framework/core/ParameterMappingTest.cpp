/*
 * Pins down the conversions between the three forms a parameter value takes: plain, normalised to
 * 0..1, and text. Tables of cases run through small helpers that format into a buffer and hand
 * back a string, using the real parameter records where possible and a made-up integer record for
 * ranges those lack. The later tests cover what non-finite input turns into, when a host write
 * counts as a change, and how UTF-16 text is narrowed.
 */
#include "MorvaneParameters.hpp"
#include "ParameterMapping.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using namespace DISTRHO;

namespace {

// The product's own description: the rules must hold for the records the wrappers really see.
const Parameter& parameter(uint32_t index)
{
    // Built on the first call and kept until the program ends, so the returned references stay
    // valid across tests. An index beyond the description throws from at().
    static const PluginInstance instance;
    return instance.description().parameters.at(index);
}

std::string textFromNormalized(uint32_t index, double normalized)
{
    char text[128];
    valueTextFromNormalized(parameter(index), normalized, text, sizeof text);
    return text;
}

std::string textFromPlain(const Parameter& p, double plain)
{
    char text[128];
    valueText(p, plain, text, sizeof text);
    return text;
}

Parameter integerParameter(float minimum, float maximum)
{
    Parameter p;
    p.hints = kParameterIsAutomatable | kParameterIsInteger;
    // The default comes first, then minimum and maximum.
    p.ranges = {0.0f, minimum, maximum};
    return p;
}

} // namespace

TEST(ParameterMapping, PrintsTheHostTextsFromNormalisedValues)
{
    // Threshold runs from -60 to 0, so 32/60 gives -60 + 32 = -28. Normalised values outside 0..1
    // are limited first: -3 prints the minimum and 7 the maximum. Integers print without decimals,
    // booleans as 0 or 1 with six.
    const struct {
        uint32_t index;
        double normalized;
        const char* text;
    } cases[] = {
        {kThreshold, 32.0 / 60.0, "-28.000000"},
        {kThreshold, 0.0, "-60.000000"},
        {kThreshold, -3.0, "-60.000000"},
        {kThreshold, 7.0, "0.000000"},
        {kMonitor, 1.0, "2"},
        {kMonitor, 0.25, "1"},   // plain 0.5: halves away from zero
        {kMonitor, 0.2499, "0"},
        {kSource, 0.5, "1"},
        {kBypass, 0.5, "0.000000"}, // the midpoint itself is not above it
        {kBypass, 0.5001, "1.000000"},
        {kMix, 0.255, "25.500000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textFromNormalized(c.index, c.normalized), c.text) << kParameterTable[c.index].symbol << " " << c.normalized;
}

TEST(ParameterMapping, PrintsTheHostTextsFromPlainValues)
{
    EXPECT_EQ(textFromPlain(parameter(kBypass), 1.0), "1.000000");
    EXPECT_EQ(textFromPlain(parameter(kBypass), 0.5), "0.000000");
    EXPECT_EQ(textFromPlain(parameter(kMonitor), 2.0), "2");
    EXPECT_EQ(textFromPlain(parameter(kMonitor), 1.5), "2");
    EXPECT_EQ(textFromPlain(parameter(kWidth), 2.5), "2.500000");
    // Negative halves also round away from zero: -2.5 becomes -3, while -2.49 is nearer to -2.
    EXPECT_EQ(textFromPlain(integerParameter(-5, 5), -2.5), "-3");
    EXPECT_EQ(textFromPlain(integerParameter(-5, 5), -2.49), "-2");

    char shortText[4];
    // The result is the length of the full text, "-28.000000", as with snprintf, although four
    // bytes hold just three characters and the NUL.
    EXPECT_EQ(valueText(parameter(kThreshold), -28.0, shortText, sizeof shortText), 10);
    EXPECT_STREQ(shortText, "-28");
}

TEST(ParameterMapping, ReadsHostTextsAsPlainValues)
{
    // Parsing takes the leading number and ignores what follows. An integer parameter drops the
    // fraction, so "1.7" is 1 and not the 2 that rounding would give. The range is not applied
    // here: 500 stays 500 for a threshold that ends at 0.
    const struct {
        uint32_t index;
        const char* text;
        double plain;
    } cases[] = {
        {kThreshold, "-28.5", -28.5}, {kThreshold, "-28.5 dB", -28.5}, {kThreshold, "abc", 0.0},
        {kMonitor, "1.7", 1.0},       {kMonitor, " 2", 2.0},         {kBypass, "0.75", 0.75},
        {kThreshold, "500", 500.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseValueText(parameter(c.index), c.text), c.plain) << c.text;

    // The VST3 form answers the normalised value, limited to 0..1.
    EXPECT_DOUBLE_EQ(normalizedFromPlain(parameter(kThreshold), parseValueText(parameter(kThreshold), "-28.5")), 31.5 / 60.0);
    EXPECT_EQ(normalizedFromPlain(parameter(kThreshold), parseValueText(parameter(kThreshold), "500")), 1.0);
    EXPECT_EQ(normalizedFromPlain(parameter(kThreshold), -61.0), 0.0);
}

TEST(ParameterMapping, MapsBetweenPlainAndNormalised)
{
    EXPECT_EQ(plainFromNormalized(parameter(kFrequency), 0.0), 30.0);
    EXPECT_EQ(plainFromNormalized(parameter(kFrequency), 1.0), 12000.0);
    // 30 + 0.5 * (12000 - 30) = 6015, a straight line between the ends.
    EXPECT_DOUBLE_EQ(plainFromNormalized(parameter(kFrequency), 0.5), 6015.0);
    // On a range of 0 to 2, 0.74 is plain 1.48 and rounds to 1, while 0.75 is 1.5 and rounds to 2.
    EXPECT_EQ(plainFromNormalized(parameter(kMonitor), 0.74), 1.0);
    EXPECT_EQ(plainFromNormalized(parameter(kMonitor), 0.75), 2.0);
    EXPECT_DOUBLE_EQ(normalizedFromPlain(parameter(kOutput), 0.0), 0.75);

    Parameter flat = integerParameter(3, 3);
    // With minimum equal to maximum the usual formula would divide 0 by 0 and give NaN; the answer
    // has to be 0.
    EXPECT_EQ(normalizedFromPlain(flat, 3.0), 0.0);
}

// What a host gets for a value or text that is no finite number, at every entry, for a
// continuous, an integer and a boolean parameter: never a NaN or an infinity, and for a text
// the same as for any other text that is no number.
TEST(ParameterMapping, NothingNonFiniteReachesTheHost)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), inf, -inf};
    const char* texts[] = {"nan", "NaN", "-nan", "inf", "-inf", "INFINITY"};
    for (const uint32_t index : {uint32_t(kThreshold), uint32_t(kMonitor), uint32_t(kBypass)}) {
        const Parameter& p = parameter(index);
        SCOPED_TRACE(kParameterTable[index].symbol);
        for (const double value : values) {
            SCOPED_TRACE(value);
            const double plain = plainFromNormalized(p, value);
            // Both comparisons are false for NaN, so this form fails on NaN as well as on a value
            // outside the range.
            EXPECT_TRUE(plain >= p.ranges.min && plain <= p.ranges.max) << plain;
            const double normalized = normalizedFromPlain(p, value);
            EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0) << normalized;
            const NormalizedWrite write = applyNormalizedWrite(p, p.ranges.def, value);
            EXPECT_TRUE(write.plain >= p.ranges.min && write.plain <= p.ranges.max) << write.plain;

            // The text of NaN is the minimum's, an infinity's the end it points to.
            const double end = value > 0.0 ? p.ranges.max : p.ranges.min;
            // NaN > 0.0 is false, so both NaNs select the minimum above, as minus infinity does.
            EXPECT_EQ(textFromPlain(p, value), textFromPlain(p, end));
            char text[128];
            valueTextFromNormalized(p, value, text, sizeof text);
            EXPECT_EQ(std::string(text), textFromPlain(p, end));
        }
        const double noNumber = parseValueText(p, "abc");
        for (const char* text : texts) {
            EXPECT_EQ(parseValueText(p, text), noNumber) << text;
            EXPECT_EQ(normalizedFromPlain(p, parseValueText(p, text)), normalizedFromPlain(p, noNumber)) << text;
        }
    }
}

TEST(ParameterMapping, IgnoresWritesThatChangeNothing)
{
    // The normalised place of -28 in -60..0, which is the cached threshold in the last cases.
    const double thresholdDefault = 32.0 / 60.0;
    // A write counts only if it moves the value the parameter would hold. For the threshold a
    // normalised step of 5e-8 is too small, while 2e-7, about 0.000012 in plain terms, goes
    // through.
    const struct {
        uint32_t index;
        float cached;
        double normalized;
        bool changes;
        float plain;
    } cases[] = {
        {kBypass, 0.0f, 0.4, false, 0.0f},
        {kBypass, 0.0f, 0.6, true, 1.0f},
        {kBypass, 1.0f, 0.9, false, 1.0f},
        {kBypass, 1.0f, 0.5, true, 0.0f},
        {kMonitor, 1.0f, 0.6, false, 1.0f},  // plain 1.2 rounds to the cached 1
        {kMonitor, 1.0f, 0.75, true, 2.0f},  // plain 1.5 rounds away to 2
        {kMonitor, 2.0f, 1.5, false, 2.0f},
        {kThreshold, -28.0f, thresholdDefault + 5e-8, false, -28.0f},
        {kThreshold, -28.0f, thresholdDefault + 2e-7, true, float(-28.0 + 60.0 * 2e-7)},
        {kThreshold, -28.0f, 0.0, true, -60.0f},
    };
    for (const auto& c : cases) {
        const NormalizedWrite write = applyNormalizedWrite(parameter(c.index), c.cached, c.normalized);
        EXPECT_EQ(write.changes, c.changes) << kParameterTable[c.index].symbol << " " << c.normalized;
        // The plain value is compared only for writes that count.
        if (write.changes) {
            EXPECT_FLOAT_EQ(write.plain, c.plain) << kParameterTable[c.index].symbol << " " << c.normalized;
        }
    }
}

TEST(ParameterMapping, KeepsOnlyTheAsciiOfHostTexts)
{
    // The two non-ASCII characters are dropped and the rest closes up, so the digits 2 and 8 end
    // up side by side.
    EXPECT_EQ(asciiFromUtf16(u"-2\u00e98\u4e2d.5"), "-28.5");
    const std::u16string longText(300, u'7');
    // Longer text is cut at 127 characters.
    EXPECT_EQ(asciiFromUtf16(longText.c_str()), std::string(127, '7'));
}
