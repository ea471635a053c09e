#include "DecimalCommaLocale.hpp"
#include "MorvaneParameters.hpp"
#include "NumberText.hpp"
#include "ParameterMapping.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace DISTRHO;

namespace {
std::string printed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", value);
    return text;
}
} // namespace

using CLocaleForms = DecimalCommaLocale;

// The saved state's number texts ignore the locale on every thread, while the process really is
// in a decimal-comma locale (the locale-following forms show it).
TEST_F(CLocaleForms, PrintAndReadWithAPointInADecimalCommaLocale)
{
    EXPECT_EQ(printed(2.5), "2,5");
    EXPECT_EQ(parseDecimalReal("2,5"), 2.5);
    const auto cForms = [] {
        char text[32];
        printCReal(0.300000011920929, text, sizeof text);
        return std::string(text) + " " + std::to_string(parseCReal("2.75") == 2.75);
    };
    EXPECT_EQ(cForms(), "0.300000011921 1");
    std::string otherThread;
    std::thread([&] { otherThread = cForms(); }).join();
    EXPECT_EQ(otherThread, "0.300000011921 1");
}

TEST(NumberText, PrintsTheCLocaleGeneralFormWithTwelveDigits)
{
    for (double value : {0.0, -28.0, 2.5, 0.300000011920929, 1e-7, 123456789012345.0, -1e300, 140.0}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.12g", value);  // the C locale: nothing switched here
        char text[64];
        EXPECT_EQ(printCReal(value, text, sizeof text), std::string(expected).size());
        EXPECT_STREQ(text, expected);
    }
    char small[4];
    EXPECT_EQ(printCReal(-28.125, small, sizeof small), 3u);
    EXPECT_STREQ(small, "-28");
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

// Both readers agree with strtod in the C locale, the locale-free one without consulting it.
TEST(NumberText, ReadsTheLeadingRealOrZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"2.50", 2.5}, {" -3e2x", -300.0}, {"abc", 0.0}, {"", 0.0}, {"2,5", 2.0}, {".5", 0.5},
        {"0.300000011921", 0.300000011921}, {"+7.5", 7.5}, {"+-1", 0.0}, {"-", 0.0}, {"\t1e3", 1000.0},
        {"1e-400", 0.0}, {"-0.0001e-330", -0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseDecimalReal(c.text), c.value) << c.text;
        EXPECT_EQ(parseCReal(c.text), c.value) << c.text;
    }
    // The saved state keeps what is no finite number (the store ignores it); a host text reads
    // it as 0, as hosts must get back a value they can use.
    const struct {
        const char* text;
        double stateValue;
    } nonFinite[] = {{"1e400", inf}, {"-1e400", -inf}, {"inf", inf}, {"-inf", -inf}, {"infinity", inf}};
    for (const auto& c : nonFinite) {
        EXPECT_EQ(parseCReal(c.text), c.stateValue) << c.text;
        EXPECT_EQ(parseDecimalReal(c.text), 0.0) << c.text;
    }
    for (const char* text : {"nan", "NaN", "-nan", " nan(0x1)"}) {
        EXPECT_TRUE(std::isnan(parseCReal(text))) << text;
        EXPECT_EQ(parseDecimalReal(text), 0.0) << text;
    }
}

namespace {

// Writes a text into a caller's buffer of `size` bytes, as a host hands one over.
using TextWriter = std::function<void(char* out, size_t size)>;

// A buffer of `size` bytes followed by guard bytes: the writer must stay inside, terminate
// within it and keep the part of `full` that fits.
::testing::AssertionResult fitsInBuffer(const TextWriter& write, size_t size, const std::string& full)
{
    constexpr size_t kGuard = 8;
    constexpr char kGuardByte = '\x5a';
    std::vector<char> buffer(size + kGuard, '\x7f');
    std::fill(buffer.begin() + std::ptrdiff_t(size), buffer.end(), kGuardByte);
    write(buffer.data(), size);
    for (size_t i = size; i < buffer.size(); ++i)
        if (buffer[i] != kGuardByte)
            return ::testing::AssertionFailure() << "byte " << i - size << " past a " << size << "-byte buffer written";
    const auto nul = std::find(buffer.begin(), buffer.begin() + std::ptrdiff_t(size), '\0');
    if (nul == buffer.begin() + std::ptrdiff_t(size))
        return ::testing::AssertionFailure() << "no terminator within a " << size << "-byte buffer";
    const std::string kept(buffer.begin(), nul);
    if (kept != full.substr(0, size - 1))
        return ::testing::AssertionFailure() << "kept \"" << kept << "\" of \"" << full << "\" in " << size << " bytes";
    return ::testing::AssertionSuccess();
}

const Parameter& productParameter(uint32_t index)
{
    static const PluginInstance instance;
    return instance.description().parameters.at(index);
}

} // namespace

// Every writer of number texts, given a buffer that the text fills exactly with its terminator
// and one that it fills without: nothing beyond the buffer, terminated, cut to fit.
TEST(NumberText, TextsThatExactlyFillTheBufferStayInsideIt)
{
    const struct {
        const char* what;
        std::string full;
        TextWriter write;
    } writers[] = {
        {"C-locale real", "-28.125", [](char* out, size_t size) { printCReal(-28.125, out, size); }},
        {"C-locale real, 6 digits", "0.3", [](char* out, size_t size) { printCReal(0.300000011920929, out, size, 6); }},
        {"continuous value text", "-28.500000",
         [](char* out, size_t size) { valueText(productParameter(kThreshold), -28.5, out, size); }},
        {"integer value text", "2", [](char* out, size_t size) { valueText(productParameter(kMonitor), 1.5, out, size); }},
        {"boolean value text", "1.000000",
         [](char* out, size_t size) { valueText(productParameter(kBypass), 0.9, out, size); }},
        {"value text from normalised", "12000.000000",
         [](char* out, size_t size) { valueTextFromNormalized(productParameter(kFrequency), 1.0, out, size); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        EXPECT_TRUE(fitsInBuffer(w.write, w.full.size() + 1, w.full));
        EXPECT_TRUE(fitsInBuffer(w.write, w.full.size(), w.full));
    }
}

TEST(NumberText, NarrowsBeyondFloatRangeToInfinity)
{
    EXPECT_EQ(narrowToFloat(1e300), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrowToFloat(-1e300), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrowToFloat(0.1), 0.1f);
    EXPECT_EQ(narrowToFloat(-28.0), -28.0f);
    EXPECT_TRUE(std::isnan(narrowToFloat(std::numeric_limits<double>::quiet_NaN())));
}
