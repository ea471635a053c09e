/*
 * Pins down how numbers become text and text becomes numbers: a scope that gives the calling
 * thread a decimal point while its surroundings use a comma, and the helpers that round, parse and
 * narrow. The locale test runs on a fixture that supplies the comma and watches the separator
 * through printed. The table tests hold the results for text without a number and for values out
 * of range.
 */
#include "DecimalCommaLocale.hpp"
#include "NumberText.hpp"
#include "NumericLocale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>

using namespace DISTRHO;

namespace {
// snprintf takes the separator from the calling thread's locale, and %.12g drops trailing zeros,
// so 2.5 differs between locales in that one character.
std::string printed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}
} // namespace

using CNumericLocale = DecimalCommaLocale;

TEST_F(CNumericLocale, SwitchesTheCallingThreadOnlyAndRestoresIt)
{
    EXPECT_EQ(printed(2.5), "2,5");
    {
        ScopedCNumericLocale scope;
        EXPECT_EQ(printed(2.5), "2.5");
        EXPECT_EQ(parseDecimalReal("2.5"), 2.5);
        {
            ScopedCNumericLocale nested;
            EXPECT_EQ(printed(0.25), "0.25");
        }
        // The inner scope must put back the point it found, not the comma from outside.
        EXPECT_EQ(printed(2.5), "2.5");

        // A process-wide switch would make this thread print a point as well.
        std::string otherThread;
        std::thread([&otherThread] { otherThread = printed(2.5); }).join();
        EXPECT_EQ(otherThread, "2,5");
    }
    EXPECT_EQ(printed(2.5), "2,5");
    EXPECT_EQ(parseDecimalReal("2,5"), 2.5);
}

TEST(NumberText, RoundsHalvesAwayFromZeroWithinInt32)
{
    const struct {
        double value;
        int32_t rounded;
    } cases[] = {
        {2.5, 3}, {-2.5, -3}, {1.49, 1}, {-0.4, 0}, {0.5, 1}, {1e20, INT32_MAX}, {-1e20, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0}, {std::numeric_limits<double>::infinity(), INT32_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfAway(c.value), c.rounded) << c.value;
}

TEST(NumberText, ReadsTheLeadingIntegerOrZero)
{
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"5", 5}, {"  -12abc", -12}, {"+7", 7}, {"1.7", 1}, {"abc", 0}, {"", 0}, {"-", 0}, {"- 3", 0},
        {"\t\n42", 42}, {"2147483647", INT32_MAX}, {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-99999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimalInteger(c.text), c.value) << c.text;
}

TEST(NumberText, ReadsTheLeadingRealOrZero)
{
    // Parsing follows the thread's locale; with the point in force, "2,5" stops at the comma and
    // reads 2.
    ScopedCNumericLocale scope;
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2.50", 2.5}, {" -3e2x", -300.0}, {"abc", 0.0}, {"", 0.0}, {"2,5", 2.0}, {".5", 0.5},
        {"0.300000011921", 0.300000011921},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimalReal(c.text), c.value) << c.text;
}

TEST(NumberText, NarrowsBeyondFloatRangeToInfinity)
{
    EXPECT_EQ(narrowToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrowToFloat(0.1), 0.1f);
    EXPECT_EQ(narrowToFloat(-28.0), -28.0f);
    EXPECT_TRUE(std::isnan(narrowToFloat(std::numeric_limits<double>::quiet_NaN())));
}
