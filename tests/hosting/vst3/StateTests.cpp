// Saved state through the host's streams on both objects, the reports after a state read, and
// parameter queues whose effect the state and the meters show.
#include "MorvaneParameters.hpp"
#include "SavedStateFiles.hpp"
#include "Vst3ParameterIds.hpp"
#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace vst3host;
using namespace hollowave::testsupport;
using DISTRHO::kWidth;
using DISTRHO::kThreshold;
using DISTRHO::kMonitor;
using DISTRHO::kMix;
using DISTRHO::kOutPeak;

namespace {

const std::vector<std::string> kDefaultStrings = {
    "__dpf_program__", "0", "__dpf_parameters_begin__",
    "frequency", "80", "width", "2.5", "threshold", "-28", "ratio", "4", "depth", "6", "attack", "2",
    "hold", "25", "release", "140", "key_frequency", "80", "key_width", "2.5", "source", "0",
    "key_filter", "1", "mode", "0", "monitor", "0", "mix", "100", "output", "0", "bypass", "0",
    "key_gain", "0", "link", "1", "__dpf_parameters_end__"};

TEST(Vst3State, NewInstanceSavesTheDefaultStream)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    const std::vector<uint8_t> expected = stateStream(kDefaultStrings);
    ASSERT_EQ(expected.size(), 264u);
    EXPECT_EQ(savedState(pair.component), expected);
    // A host stream that takes ten bytes per call still receives every byte in order.
    MemoryStream slow;
    slow.fLimitPerCall = 10;
    ASSERT_EQ(pair.component->getState(&slow), kResultOk);
    EXPECT_EQ(slow.fBytes, expected);
    EXPECT_EQ(slow.fCalls, 27);
}

TEST(Vst3State, RestoredOnProcessorAndController)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    std::vector<std::string> strings = kDefaultStrings;
    strings[1] = "3";
    strings[6] = "1.5";   // width
    strings[8] = "-40";   // threshold
    strings[32] = "50";   // mix
    strings[30] = "2";    // monitor
    MemoryStream stream(stateStream(strings));
    stream.fLimitPerCall = 1;
    ASSERT_EQ(pair.component->setState(&stream), kResultOk);
    EXPECT_EQ(savedState(pair.component), stateStream(strings));

    MemoryStream again(stateStream(strings));
    ASSERT_EQ(pair.controller->setComponentState(&again), kResultOk);
    EXPECT_DOUBLE_EQ(pair.controller->getParamNormalized(kVst3ProgramId), 0.6);
    EXPECT_NEAR(pair.controller->getParamNormalized(vst3Id(kWidth)), (1.5 - 0.3) / (4 - 0.3), 1e-7);
    EXPECT_DOUBLE_EQ(pair.controller->getParamNormalized(vst3Id(kThreshold)), 20.0 / 60.0);
    EXPECT_DOUBLE_EQ(pair.controller->getParamNormalized(vst3Id(kMonitor)), 1.0);
    EXPECT_DOUBLE_EQ(pair.controller->getParamNormalized(vst3Id(kMix)), 0.5);
    EXPECT_EQ(pair.controller->getState(&again), kNotImplemented);
}

// The next block tells the host every value the stream set, with what the store then holds.
TEST(Vst3State, ReportedToTheHostAfterAStateRead)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    pair.start(256, 48000.0);
    AudioBlock flush(0);
    ASSERT_EQ(pair.processor->process(&flush.data), kResultOk);

    MemoryStream stream(stateStream({"__dpf_program__", "0", "__dpf_parameters_begin__", "width", "1.5",
                                     "threshold", "50", "in_peak", "3", "nonsense", "1",
                                     "__dpf_parameters_end__"}));
    ASSERT_EQ(pair.component->setState(&stream), kResultOk);
    AudioBlock block(0);
    ASSERT_EQ(pair.processor->process(&block.data), kResultOk);
    double width = -1.0, threshold = -1.0;
    ASSERT_TRUE(block.outChanges.lastValue(vst3Id(kWidth), width));
    ASSERT_TRUE(block.outChanges.lastValue(vst3Id(kThreshold), threshold));
    EXPECT_NEAR(width, (1.5 - 0.3) / (4 - 0.3), 1e-7);
    EXPECT_EQ(threshold, 1.0);  // 50 dB clamped to the top of the range
    EXPECT_EQ(block.outChanges.fQueues.size(), 2u);
}

TEST(Vst3State, FailedReadsAnswerInVst3Terms)
{
    class FailingStream final : public HostObject<IBStream> {
    public:
        FailingStream() : HostObject(kIidBStream) {}
        tresult read(void*, int32_t, int32_t*) override { return kResultFalse; }
        tresult write(void*, int32_t, int32_t*) override { return kResultFalse; }
        tresult seek(int64_t, int32_t, int64_t*) override { return kResultOk; }
        tresult tell(int64_t*) override { return kResultOk; }
    };
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    {
        MemoryStream empty;
        StderrCapture capture;
        EXPECT_EQ(pair.component->setState(&empty), kInternalError);
        EXPECT_EQ(capture.lines(), 1);
    }
    {
        // Ends after the program: it stays loaded, the call fails.
        MemoryStream cut(std::vector<uint8_t>{'_', '_', 'd', 'p', 'f', '_', 'p', 'r', 'o', 'g', 'r', 'a',
                                              'm', '_', '_', 0, '3', 0});
        EXPECT_EQ(pair.component->setState(&cut), kInternalError);
        EXPECT_EQ(savedValue(pair.component, "mode"), "1");
        EXPECT_EQ(savedValue(pair.component, "__dpf_program__"), "3");
    }
    FailingStream failing;
    EXPECT_EQ(pair.component->setState(&failing), kResultFalse);
    EXPECT_EQ(pair.component->getState(&failing), kResultFalse);
    EXPECT_EQ(pair.controller->setComponentState(&failing), kResultFalse);
    EXPECT_EQ(pair.component->setState(nullptr), kInvalidArgument);
}

// One block, a loud sine only in its last 112 frames; the output gain's queue has points at 0,
// 100 and 300. The value at 0 (-18 dB) shapes this block, the one at 300 (-6 dB) is in place
// after it, and the one at 100 (+6 dB) never counts.
TEST(Vst3State, QueuePointsAtTheBlockEdges)
{
    constexpr ParamID kOutputId = vst3Id(DISTRHO::kOutput);
    constexpr ParamID kOutPeakId = vst3Id(kOutPeak);
    auto run = [](std::vector<std::pair<int32_t, double>> points, std::string& savedOutput) {
        Module module;
        PluginPair pair(module);
        pair.start(512, 48000.0, false);
        AudioBlock block(512);
        for (int32_t i = 400; i < 512; ++i)
            block.channels[0][size_t(i)] = block.channels[1][size_t(i)] = float(0.5 * std::sin(0.1 * i));
        if (!points.empty())
            block.inChanges.queue(kOutputId).fPoints = points;
        EXPECT_EQ(pair.processor->process(&block.data), kResultOk);
        double outPeak = 0.0;
        block.outChanges.lastValue(kOutPeakId, outPeak);
        savedOutput = savedValue(pair.component, "output");
        return -90.0 + 114.0 * outPeak;
    };
    std::string untouched, queued, late;
    const double plainPeak = run({}, untouched);
    const double queuedPeak = run({{0, 0.0}, {100, 1.0}, {300, 0.5}}, queued);
    const double latePeak = run({{64, 0.0}}, late);
    EXPECT_EQ(untouched, "0");
    EXPECT_EQ(queued, "-6");
    EXPECT_LT(queuedPeak, plainPeak - 3.0);
    EXPECT_EQ(late, "-18");
    EXPECT_DOUBLE_EQ(latePeak, plainPeak);
}

// The saved states kept as test files: the processor loads each (also a byte at a time) and saves
// it back byte for byte; the controller reads its program from it.
TEST(Vst3State, SavedStatesFromTheFieldLoadAndSaveBackByteForByte)
{
    const auto files = savedStateFiles(HOLLOWAVE_SAVED_STATES);
    ASSERT_GE(files.size(), size_t(DISTRHO::kProgramCount)) << HOLLOWAVE_SAVED_STATES;
    Module module;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<uint8_t> bytes(file.bytes.begin(), file.bytes.end());
        const std::vector<std::string> strings = savedStateStrings(file.bytes);
        ASSERT_GE(strings.size(), 2u);
        for (int32_t limit : {0, 1}) {
            PluginPair pair(module);
            ASSERT_TRUE(pair.initialized);
            MemoryStream stream(bytes);
            stream.fLimitPerCall = limit;
            ASSERT_EQ(pair.component->setState(&stream), kResultOk);
            EXPECT_EQ(savedState(pair.component), bytes);
            MemoryStream forController(bytes);
            ASSERT_EQ(pair.controller->setComponentState(&forController), kResultOk);
            EXPECT_EQ(pair.controller->normalizedParamToPlain(2, pair.controller->getParamNormalized(2)),
                      std::stod(strings[1]));
        }
    }
}

} // namespace
