// The controller as hosts and generic editors use it: the 26 exported parameters, the
// normalised mapping with its snapping, the texts both ways, and the program change.
#include "MorvaneParameters.hpp"
#include "Vst3ParameterIds.hpp"
#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace vst3host;
using namespace hollowave::testsupport;
using DISTRHO::kFrequency;
using DISTRHO::kThreshold;
using DISTRHO::kDepth;
using DISTRHO::kSource;
using DISTRHO::kKeyFilter;
using DISTRHO::kMode;
using DISTRHO::kMonitor;
using DISTRHO::kBypass;
using DISTRHO::kReduction;
using DISTRHO::kParameterCount;

namespace {

// One row of what the controller must report. Flags are the VST3 ParameterInfo bits: 1 can
// automate, 2 read only, 8 list, 0x10 hidden, 0x8000 program change, 0x10000 bypass. So 0x8019 is
// a hidden, automatable list that changes programs. stepCount is the number of positions minus
// one, with 0 for a continuous parameter.
struct ExpectedParameter {
    const char* title;
    const char* units;
    int32_t flags;
    int32_t stepCount;
    double defaultNormalized;
};

// Defaults of the plug-in's own parameters: (default - minimum) / (maximum - minimum) in float.
double unitOf(float def, float min, float max)
{
    // The division runs in float and only its result widens to double. EXPECT_DOUBLE_EQ allows
    // just 4 units in the last place, so 32/60 worked out in double would not match a default that
    // was computed in float.
    return double((def - min) / (max - min));
}

// The row number is also the parameter id, so order matters: the block size, rate and program
// entries come first and the plug-in's own parameters follow. The 0.0 defaults of the first two
// rows are placeholders that the test does not compare.
const ExpectedParameter kExpected[26] = {
    {"Buffer Size", "frames", 0x12, 32767, 0.0},
    {"Sample Rate", "frames", 0x12, 0, 0.0},
    {"Current Program", "", 0x8019, 5, 0.0},
    {"Frecuencia", "Hz", 1, 0, unitOf(80, 30, 12000)},
    {"Anchura", "oct", 1, 0, unitOf(2.5f, 0.3f, 4)},
    {"Umbral", "dB", 1, 0, unitOf(-28, -60, 0)},
    {"Ratio", ":1", 1, 0, unitOf(4, 1, 12)},
    {"Reduccion maxima", "dB", 1, 0, unitOf(6, 0, 18)},
    {"Ataque", "ms", 1, 0, unitOf(2, 0.3f, 100)},
    {"Mantener", "ms", 1, 0, unitOf(25, 0, 250)},
    {"Recuperacion", "ms", 1, 0, unitOf(140, 10, 1500)},
    {"Detector frecuencia", "Hz", 1, 0, unitOf(80, 30, 12000)},
    {"Detector anchura", "oct", 1, 0, unitOf(2.5f, 0.3f, 4)},
    {"Fuente", "", 1, 1, 0.0},
    {"Filtrar detector", "", 1, 1, 1.0},
    {"Alcance", "", 1, 1, 0.0},
    {"Escucha", "", 1, 2, 0.0},
    {"Original / efecto", "%", 1, 0, 1.0},
    {"Salida", "dB", 1, 0, unitOf(0, -18, 6)},
    {"Bypass", "", 0x10001, 1, 0.0},
    {"Ganancia detector", "dB", 1, 0, 0.5},
    {"Vincular detector", "", 1, 1, 1.0},
    {"Entrada pico", "dB", 2, 0, 0.0},
    {"Salida pico", "dB", 2, 0, 0.0},
    {"Sidechain pico", "dB", 2, 0, 0.0},
    {"Reduccion", "dB", 2, 0, 0.0},
};

// GoogleTest builds a new fixture for each test, so a program change or a parameter write in one
// test cannot reach the next.
class Vst3Controller : public ::testing::Test {
protected:
    // Must stay declared before pair: members are built in this order and destroyed in reverse, so
    // the instance is gone before the module it came from.
    Module module;
    PluginPair pair{module};
    IEditController& controller() { return *pair.controller; }

    // Uses EXPECT because ASSERT returns without a value and would not compile in a function that
    // returns a string. After a refusal the caller still gets a string, read from the zeroed
    // buffer if nothing was written to it.
    std::string text(ParamID id, double normalized)
    {
        String128 buffer = {};
        EXPECT_EQ(controller().getParamStringByValue(id, normalized, buffer), kResultOk);
        return ascii(buffer);
    }
};

TEST_F(Vst3Controller, TwentySixParametersWithFlagsStepsAndDefaults)
{
    ASSERT_TRUE(pair.initialized);
    ASSERT_EQ(controller().getParameterCount(), 26);
    for (int32_t index = 0; index < 26; ++index) {
        SCOPED_TRACE(index);
        ParameterInfo info{};
        ASSERT_EQ(controller().getParameterInfo(index, &info), kResultOk);
        const ExpectedParameter& e = kExpected[index];
        EXPECT_EQ(info.id, ParamID(index));
        EXPECT_EQ(ascii(info.title), e.title);
        // The first two entries repeat their title as the short title, the program entry has its
        // own, and the plug-in's own parameters leave it empty.
        EXPECT_EQ(ascii(info.shortTitle), index < 2 ? e.title : index == 2 ? "Program" : "");
        EXPECT_EQ(ascii(info.units), e.units);
        EXPECT_EQ(info.flags, e.flags);
        EXPECT_EQ(info.stepCount, e.stepCount);
        // The block size and rate default to what the instance was made with.
        if (index < 2)
            EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, controller().getParamNormalized(ParamID(index)));
        else
            EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, e.defaultNormalized);
        EXPECT_EQ(info.unitId, 0);
    }
    ParameterInfo info{};
    // The first index past the end and a negative one must both be refused.
    EXPECT_EQ(controller().getParameterInfo(26, &info), kInvalidArgument);
    EXPECT_EQ(controller().getParameterInfo(-1, &info), kInvalidArgument);
}

TEST_F(Vst3Controller, NormalisedMappingSnapsSwitches)
{
    ASSERT_TRUE(pair.initialized);
    // plain is the value after scaling and snapping. Program 0.55 gives 0.55 * 5 = 2.75, which
    // snaps to 3. Monitor has three positions, so 0.74 * 2 = 1.48 gives 1 and 0.75 * 2 = 1.5 gives
    // 2. At exactly 0.5 the two switches differ: bypass stays at 0 while source already gives 1.
    struct Case {
        ParamID id;
        double normalized;
        double plain;
    } const cases[] = {
        {kVst3BufferSizeId, 0.5, 16384.0}, {kVst3SampleRateId, 0.125, 48000.0}, {kVst3ProgramId, 0.6, 3.0},
        {kVst3ProgramId, 0.55, 3.0},       {vst3Id(kThreshold), 32.0 / 60.0, -28.0},
        {vst3Id(kThreshold), 0.0, -60.0},  {vst3Id(kThreshold), 1.0, 0.0},
        {vst3Id(kBypass), 0.5, 0.0},       {vst3Id(kBypass), 0.5001, 1.0},
        {vst3Id(kMonitor), 0.25, 1.0},     {vst3Id(kMonitor), 0.74, 1.0},     {vst3Id(kMonitor), 0.75, 2.0},
        {vst3Id(kSource), 0.5, 1.0},       {vst3Id(kSource), 0.49, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.normalized);
        EXPECT_NEAR(controller().normalizedParamToPlain(c.id, c.normalized), c.plain, 1e-9);
    }
    EXPECT_DOUBLE_EQ(controller().plainParamToNormalized(vst3Id(kThreshold), -28.0), 32.0 / 60.0);
    // Plain values outside -60 to 0 dB are clamped to the ends of the range instead of being
    // refused.
    EXPECT_EQ(controller().plainParamToNormalized(vst3Id(kThreshold), 50.0), 1.0);
    EXPECT_EQ(controller().plainParamToNormalized(vst3Id(kThreshold), -100.0), 0.0);
    // The divisor is 32768, one more than the step count of 32767 reported for this parameter.
    EXPECT_DOUBLE_EQ(controller().plainParamToNormalized(kVst3BufferSizeId, 512.0), 512.0 / 32768.0);
    EXPECT_DOUBLE_EQ(controller().plainParamToNormalized(kVst3ProgramId, 4.0), 0.8);
}

TEST_F(Vst3Controller, TextsForValues)
{
    ASSERT_TRUE(pair.initialized);
    EXPECT_EQ(text(vst3Id(kThreshold), 32.0 / 60.0), "-28.000000");
    // Monitor prints a bare position number, while bypass, also a switch, prints with six decimals
    // like the continuous parameters.
    EXPECT_EQ(text(vst3Id(kMonitor), 1.0), "2");
    EXPECT_EQ(text(vst3Id(kBypass), 1.0), "1.000000");
    // Program numbers count from zero but their names count from one: 0.6 * 5 = 3 is the program
    // named 04.
    EXPECT_EQ(text(kVst3ProgramId, 0.6), "04 - Bombeo de banda completa");
    EXPECT_EQ(text(kVst3ProgramId, 0.0), "01 - Kick / 808");
    EXPECT_EQ(text(kVst3SampleRateId, 0.125), "48000");
    EXPECT_EQ(text(kVst3BufferSizeId, 0.5), "16384");
    String128 buffer = {};
    // Normalised values outside 0 to 1 are refused here, unlike out-of-range plain values, which
    // are clamped.
    EXPECT_EQ(controller().getParamStringByValue(vst3Id(kThreshold), 1.5, buffer), kInvalidArgument);
    EXPECT_EQ(controller().getParamStringByValue(vst3Id(kThreshold), -0.1, buffer), kInvalidArgument);
    EXPECT_EQ(controller().getParamStringByValue(vst3Id(kParameterCount), 0.5, buffer), kInvalidArgument);
}

TEST_F(Vst3Controller, ValuesForTexts)
{
    ASSERT_TRUE(pair.initialized);
    // Program names must match in full, so the shortened name is refused. Numbers are clamped (50
    // dB gives 1.0), and monitor drops the fraction: 1.7 becomes position 1, or 0.5, where
    // rounding would give 1.0. Text without a number is accepted and lands at the bottom of the
    // range.
    struct Case {
        ParamID id;
        const char* text;
        tresult result;
        double normalized;
    } const cases[] = {
        {kVst3ProgramId, "03 - Snare / instrumentos", kResultOk, 0.4},
        {kVst3ProgramId, "03 - Snare", kInvalidArgument, 0.0},
        {kVst3SampleRateId, "96000", kResultOk, 0.25},
        {kVst3BufferSizeId, "8192", kResultOk, 0.25},
        {vst3Id(kThreshold), "-28", kResultOk, 32.0 / 60.0},
        {vst3Id(kThreshold), "50", kResultOk, 1.0},
        {vst3Id(kMonitor), "1.7", kResultOk, 0.5},
        {vst3Id(kFrequency), "abc", kResultOk, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts outside the valid range, so a call that reports success without writing a result
        // fails the comparison below.
        double normalized = -1.0;
        auto text = utf16(c.text);
        EXPECT_EQ(controller().getParamValueByString(c.id, text.data(), &normalized), c.result);
        if (c.result == kResultOk) {
            EXPECT_NEAR(normalized, c.normalized, 1e-12);
        }
    }
    // Characters outside ASCII are dropped before reading.
    std::vector<char16> accented = {u'-', u'2', 0x00E9, u'8', 0};
    // Dropping the accented letter leaves -28, hence 32/60. A reader that stopped at the letter
    // would see -2 and give 58/60.
    double normalized = 0.0;
    EXPECT_EQ(controller().getParamValueByString(vst3Id(kThreshold), accented.data(), &normalized), kResultOk);
    EXPECT_NEAR(normalized, 32.0 / 60.0, 1e-12);
}

// NaN and infinities from the host at every entry of the normalised mapping and the texts, for
// every exported parameter (the block size, rate and program entries too): whatever the
// controller answers is a finite value within its range, or a refusal.
TEST_F(Vst3Controller, NothingNonFiniteReachesTheHost)
{
    ASSERT_TRUE(pair.initialized);
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf};
    // The bound comes from the controller, so a parameter added later is covered without editing
    // this test.
    for (ParamID id = 0; id < ParamID(controller().getParameterCount()); ++id) {
        SCOPED_TRACE(id);
        for (const double value : values) {
            SCOPED_TRACE(value);
            EXPECT_TRUE(std::isfinite(controller().normalizedParamToPlain(id, value)));
            const double normalized = controller().plainParamToNormalized(id, value);
            // NaN fails both comparisons, so this range check also rejects a non-finite result.
            EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0) << normalized;
            String128 buffer = {};
            EXPECT_EQ(controller().getParamStringByValue(id, value, buffer), kInvalidArgument);
        }
        for (const char* text : {"nan", "NaN", "inf", "-inf"}) {
            SCOPED_TRACE(text);
            double normalized = 0.25;
            auto utf = utf16(text);
            // Either outcome passes, refusal or acceptance, but an accepted text must leave a
            // value within the range.
            if (controller().getParamValueByString(id, utf.data(), &normalized) == kResultOk) {
                EXPECT_TRUE(normalized >= 0.0 && normalized <= 1.0) << normalized;
            }
        }
    }
}

TEST_F(Vst3Controller, ProgramChangeLoadsAndAsksForRestart)
{
    ASSERT_TRUE(pair.initialized);
    ASSERT_EQ(controller().setParamNormalized(kVst3ProgramId, 0.6), kResultOk);
    // Stops the test here if the list is empty, since the next line reads its first element. It
    // also requires exactly one restart request for the whole program, not one per parameter.
    ASSERT_EQ(pair.handler.fRestarts.size(), 1u);
    EXPECT_EQ(pair.handler.fRestarts[0], kParamValuesChanged);
    EXPECT_DOUBLE_EQ(controller().getParamNormalized(kVst3ProgramId), 0.6);
    // Program 3: full band, unfiltered detector, 8 dB depth, 100 Hz.
    EXPECT_EQ(controller().getParamNormalized(vst3Id(kMode)), 1.0);
    // The default is 1.0, so 0.0 can only come from the program. The mode, depth and frequency
    // checked here also differ from their defaults.
    EXPECT_EQ(controller().getParamNormalized(vst3Id(kKeyFilter)), 0.0);
    // The tolerance is about float precision, wide enough for a value that passed through a float
    // on its way to the normalised range.
    EXPECT_NEAR(controller().getParamNormalized(vst3Id(kDepth)), 8.0 / 18.0, 1e-7);
    EXPECT_EQ(text(vst3Id(kFrequency), controller().getParamNormalized(vst3Id(kFrequency))), "100.000000");
}

TEST_F(Vst3Controller, ParameterWritesKeepTheCache)
{
    ASSERT_TRUE(pair.initialized);
    ASSERT_EQ(controller().setParamNormalized(vst3Id(kThreshold), 0.25), kResultOk);
    EXPECT_DOUBLE_EQ(controller().getParamNormalized(vst3Id(kThreshold)), 0.25);
    // Meters come back from the processor through the host and are only cached.
    ASSERT_EQ(controller().setParamNormalized(vst3Id(kReduction), 0.5), kResultOk);
    EXPECT_DOUBLE_EQ(controller().getParamNormalized(vst3Id(kReduction)), 0.5);
    // Switches are snapped before they are cached: 0.8 * 2 = 1.6 goes to position 2, which reads
    // back as 1.0 and not 0.8.
    ASSERT_EQ(controller().setParamNormalized(vst3Id(kMonitor), 0.8), kResultOk);
    EXPECT_EQ(controller().getParamNormalized(vst3Id(kMonitor)), 1.0);
    EXPECT_EQ(controller().setParamNormalized(vst3Id(kThreshold), 1.5), kInvalidArgument);
    EXPECT_EQ(controller().setParamNormalized(vst3Id(kParameterCount), 0.5), kInvalidArgument);
    // The refused write of 1.5 above must leave the earlier value in place, neither clamped to 1.0
    // nor reset.
    EXPECT_DOUBLE_EQ(controller().getParamNormalized(vst3Id(kThreshold)), 0.25);
    EXPECT_EQ(controller().setState(nullptr), kNotImplemented);
    EXPECT_EQ(controller().getState(nullptr), kNotImplemented);
}

} // namespace
