// Hosts that break the rules: calls out of order, null pointers, unknown identifiers, negative
// counts, 64-bit requests. Each gets its result code and one diagnostics line; nothing crashes.
#include "MorvaneParameters.hpp"
#include "Vst3ParameterIds.hpp"
#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vst3host;
using hollowave::testsupport::vst3Id;
using DISTRHO::kFrequency;
using DISTRHO::kThreshold;
using DISTRHO::kRatio;
using DISTRHO::kBypass;
using DISTRHO::kParameterCount;

namespace {

// One step of a table: the call is stored and not made, so that expectEachReportsOnce can begin
// capturing before it runs.
struct Call {
    const char* what;
    std::function<tresult()> call;
    tresult result;
};

// Makes the calls in table order on the same objects, so a step sees what earlier ones left
// behind. Each has its own capture, so a line is charged to the call that wrote it, and both
// silence and a second line fail.
void expectEachReportsOnce(const std::vector<Call>& calls)
{
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        StderrCapture capture;
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(capture.lines(), 1) << capture.text();
    }
}

// The call under test stands in the argument list, so it has finished before this body runs.
// getLatencySamples then serves as the main-thread call that writes the pending line, and the
// result passes through unchanged.
tresult afterFlush(IAudioProcessor* processor, tresult result)
{
    processor->getLatencySamples();
    return result;
}

// The lambdas keep raw interface pointers and references to block and stream, so the caller's
// objects must outlive the returned table. The list serves both before initialize and after
// terminate, since the same result is expected in either state.
std::vector<Call> callsNeedingAnInstance(PluginPair& pair, AudioBlock& block, MemoryStream& stream)
{
    IComponent* c = pair.component;
    IAudioProcessor* p = pair.processor;
    IEditController* e = pair.controller;
    // Static because the lambdas use these without capturing them and run after this function has
    // returned.
    static ProcessSetup setup{kRealtimeMode, kSample32, 512, 48000.0};
    static SpeakerArrangement stereo = kSpeakerStereo;
    static BusInfo bus;
    static ParameterInfo info;
    return {
        {"setActive", [c] { return c->setActive(1); }, kNotInitialized},
        {"setupProcessing", [p] { return p->setupProcessing(&setup); }, kNotInitialized},
        // The audio thread only counts; the next main-thread call writes the line.
        {"setProcessing", [p] { return afterFlush(p, p->setProcessing(1)); }, kNotInitialized},
        {"process", [p, &block] { return afterFlush(p, p->process(&block.data)); }, kNotInitialized},
        {"getBusInfo", [c] { return c->getBusInfo(kAudio, kInput, 0, &bus); }, kNotInitialized},
        {"activateBus", [c] { return c->activateBus(kAudio, kInput, 1, 1); }, kNotInitialized},
        {"setBusArrangements", [p] { return p->setBusArrangements(&stereo, 1, &stereo, 1); }, kNotInitialized},
        {"getState", [c, &stream] { return c->getState(&stream); }, kNotInitialized},
        {"setState", [c, &stream] { return c->setState(&stream); }, kNotInitialized},
        {"terminate", [c] { return c->terminate(); }, kNotInitialized},
        {"getParameterInfo", [e] { return e->getParameterInfo(0, &info); }, kNotInitialized},
        {"setParamNormalized", [e] { return e->setParamNormalized(vst3Id(kFrequency), 0.5); }, kNotInitialized},
        {"setComponentState", [e, &stream] { return e->setComponentState(&stream); }, kNotInitialized},
    };
}

TEST(Vst3Robustness, CallsBeforeInitialize)
{
    Module module;
    PluginPair pair(module, false);
    ASSERT_NE(pair.controller, nullptr);
    AudioBlock block(64);
    MemoryStream stream;
    expectEachReportsOnce(callsNeedingAnInstance(pair, block, stream));
    // Counts have no result code to return, so an uninitialized half answers 0, where an
    // initialized processor reports two audio inputs.
    EXPECT_EQ(pair.component->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(pair.controller->getParameterCount(), 0);
}

TEST(Vst3Robustness, CallsAfterTerminate)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    // Both halves have to be terminated, because the table calls the processor and the controller
    // alike.
    ASSERT_EQ(pair.component->terminate(), kResultOk);
    ASSERT_EQ(pair.controller->terminate(), kResultOk);
    // The test has ended both halves itself, so the pair's own record is brought in line; one more
    // terminate would get kNotInitialized, as the table shows.
    pair.initialized = false;
    AudioBlock block(64);
    MemoryStream stream;
    expectEachReportsOnce(callsNeedingAnInstance(pair, block, stream));
}

TEST(Vst3Robustness, BadArgumentsGetTheirResultAndOneLine)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    IComponent* c = pair.component;
    IAudioProcessor* p = pair.processor;
    IEditController* e = pair.controller;
    Message unknown("someone-elses-message");
    // Static for the same reason as in callsNeedingAnInstance: the lambdas name these without
    // capturing them.
    static ProcessSetup wide{kRealtimeMode, kSample64, 512, 48000.0};
    static ProcessSetup noFrames{kRealtimeMode, kSample32, -5, 48000.0};
    static BusInfo bus;
    static SpeakerArrangement stereo = kSpeakerStereo;
    // The missing buses are the first past the end: the inputs are 0 and 1, so 2 is missing, and
    // the one output is 0, so 1 is. A second initialize is refused with kNotInitialized, the code
    // also used for calls that come too early.
    expectEachReportsOnce({
        {"64-bit setup", [p] { return p->setupProcessing(&wide); }, kInvalidArgument},
        {"negative block size", [p] { return p->setupProcessing(&noFrames); }, kInvalidArgument},
        {"null setup", [p] { return p->setupProcessing(nullptr); }, kInvalidArgument},
        {"bus media type", [c] { return c->getBusInfo(7, kInput, 0, &bus); }, kInvalidArgument},
        {"bus direction", [c] { return c->getBusInfo(kAudio, 3, 0, &bus); }, kInvalidArgument},
        {"negative bus", [c] { return c->getBusInfo(kAudio, kInput, -1, &bus); }, kInvalidArgument},
        {"missing bus", [c] { return c->getBusInfo(kAudio, kOutput, 1, &bus); }, kInvalidArgument},
        {"event bus info", [c] { return c->getBusInfo(kEvent, kInput, 0, &bus); }, kInvalidArgument},
        {"activate missing bus", [c] { return c->activateBus(kAudio, kInput, 2, 1); }, kInvalidArgument},
        {"negative arrangement count", [p] { return p->setBusArrangements(&stereo, -2, &stereo, 1); }, kInvalidArgument},
        {"processor message", [&pair, &unknown] { return pair.componentPoint->notify(&unknown); }, kNotImplemented},
        {"controller message", [&pair, &unknown] { return pair.controllerPoint->notify(&unknown); }, kNotImplemented},
        {"unknown parameter value", [e] { return e->setParamNormalized(1000, 0.5); }, kInvalidArgument},
        {"normalised out of range", [e] { return e->setParamNormalized(vst3Id(kThreshold), -0.5); }, kInvalidArgument},
        {"second initialize", [c, &pair] { return c->initialize(&pair.host); }, kNotInitialized},
    });
    // Kept out of the table because it succeeds: activating an event bus gives kResultOk although
    // the processor counts no event buses, while getBusInfo refuses the same bus.
    EXPECT_EQ(c->activateBus(kEvent, kInput, 0, 1), kResultOk);
}

TEST(Vst3Robustness, HostileProcessData)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    pair.start(256, 48000.0);
    IAudioProcessor* p = pair.processor;
    {
        // One capture spans both calls: process itself must write nothing, since it runs on the
        // audio thread, and the line appears with the next main-thread call.
        StderrCapture capture;
        EXPECT_EQ(p->process(nullptr), kInvalidArgument);
        EXPECT_EQ(capture.lines(), 0);
        p->getLatencySamples();
        EXPECT_EQ(capture.lines(), 1);
    }
    {
        AudioBlock block(256);
        // Only the declared sample size changes; the buffers still hold 32-bit floats.
        block.data.symbolicSampleSize = kSample64;
        StderrCapture capture;
        EXPECT_EQ(afterFlush(p, p->process(&block.data)), kInvalidArgument);
        EXPECT_EQ(capture.lines(), 1);
    }
    // Unlike the two calls above, these blocks are damaged but tolerated: process must return
    // kResultOk and leave finite samples in the output.
    struct Case {
        const char* what;
        std::function<void(AudioBlock&)> spoil;
    } const cases[] = {
        {"no input array", [](AudioBlock& b) { b.data.inputs = nullptr; }},
        {"no output array", [](AudioBlock& b) { b.data.outputs = nullptr; }},
        {"null channel list", [](AudioBlock& b) { b.inputs[0].channelBuffers32 = nullptr; b.outputs[0].channelBuffers32 = nullptr; }},
        {"null channels", [](AudioBlock& b) { b.pointers[1] = nullptr; b.pointers[4] = nullptr; }},
        {"negative bus counts", [](AudioBlock& b) { b.data.numInputs = -3; b.data.numOutputs = -1; }},
        {"negative channel counts", [](AudioBlock& b) { b.inputs[1].numChannels = -2; b.outputs[0].numChannels = -1; }},
        {"negative samples", [](AudioBlock& b) { b.data.numSamples = -64; }},
        {"no parameter lists", [](AudioBlock& b) { b.data.inputParameterChanges = nullptr; b.data.outputParameterChanges = nullptr; }},
        {"negative queue count", [](AudioBlock& b) { b.inChanges.fCountOverride = -7; }},
        {"queue count past the list", [](AudioBlock& b) { b.inChanges.queue(vst3Id(kThreshold)).fPoints = {{0, 0.5}}; b.inChanges.fCountOverride = 40; }},
        {"empty queue", [](AudioBlock& b) { b.inChanges.queue(vst3Id(kThreshold)); }},
        {"negative offsets and wild values", [](AudioBlock& b) {
             // Offsets before the block and far past its 256 frames, with values outside 0 to 1 on
             // both sides.
             b.inChanges.queue(vst3Id(kThreshold)).fPoints = {{-20, 7.0}, {9999, -3.0}};
             // Not a number fails every ordinary comparison, so a plain range check written as two
             // comparisons can let it through to the audio.
             b.inChanges.queue(vst3Id(kRatio)).fPoints = {{0, std::nan("")}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioBlock block(256);
        // Set before spoil, while the block is whole; the cases then damage just the pointers,
        // counts and lists around these samples.
        for (auto& channel : block.channels)
            channel.assign(channel.size(), 0.25f);
        c.spoil(block);
        EXPECT_EQ(p->process(&block.data), kResultOk);
        // Channels 4 and 5 are the output. They are read from the block's own storage, so the
        // check also works where a case took the output pointers away.
        for (int out = 4; out < 6; ++out)
            for (float sample : block.channels[out])
                ASSERT_TRUE(std::isfinite(sample));
    }
}

// An identifier past the last parameter is reported and ends the walk of that list.
TEST(Vst3Robustness, UnknownParameterInQueueEndsTheWalk)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    pair.start(256, 48000.0);
    AudioBlock block(256);
    // kParameterCount is one past the last index, hence the first unknown identifier. The bypass
    // change is queued behind it on purpose, as something the walk must not reach.
    block.inChanges.queue(vst3Id(kParameterCount)).fPoints = {{0, 0.5}};
    block.inChanges.queue(vst3Id(kBypass)).fPoints = {{0, 1.0}};
    StderrCapture capture;
    EXPECT_EQ(afterFlush(pair.processor, pair.processor->process(&block.data)), kResultOk);
    // Met before and after the block, written once with its count.
    EXPECT_EQ(capture.lines(), 1) << capture.text();
    // Matches the wording of the diagnostics line and its count, so a change to either has to be
    // made here too.
    EXPECT_NE(capture.text().find("rindex < fVst3ParameterCount\" (2 times)"), std::string::npos);
    // The saved state shows where the walk ended: had it skipped just the unknown entry, the
    // queued 1.0 would have switched bypass on.
    EXPECT_EQ(savedValue(pair.component, "bypass"), "0");
}

} // namespace
