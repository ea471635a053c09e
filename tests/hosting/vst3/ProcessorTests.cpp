// The processor as a host drives it: buses and arrangements, setup, activation, process calls
// with the sidechain on and off, reports back to the host, long blocks, in-place buffers and
// an audio path that allocates nothing.
#include "MorvaneParameters.hpp"
#include "RealTimeProbe.hpp"
#include "TestMaterial.hpp"
#include "Vst3ParameterIds.hpp"
#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace vst3host;
using hollowave::testsupport::vst3Id;

namespace {

constexpr double kRate = 48000.0;
// vst3Id turns the plug-in's parameter index into the identifier the host uses. The two must not
// be mixed: identifiers 0 and 1 carry block size and sample rate, as
// EmptyCallStillSendsPendingReports shows.
constexpr ParamID kKeyPeakId = vst3Id(DISTRHO::kKeyPeak);
constexpr ParamID kReductionId = vst3Id(DISTRHO::kReduction);

// Generates the material from its start up to offset + frames and copies the last stretch, so
// blocks with rising offsets join into one signal: offset 256 with 256 frames makes 512 and copies
// 256 to 511. It fills the main input (channels 0 and 1) and the sidechain (2 and 3) through
// block.pointers, so call it before a test nulls or redirects those.
void fillMaterial(AudioBlock& block, size_t offset = 0)
{
    const size_t frames = size_t(block.frames);
    hollowave::signals::kickOverBass(kRate, offset + frames, 480.0).copyTo(offset, frames, block.pointers);
}

TEST(Vst3Processor, BusesAsHostsSeeThem)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    IComponent* c = pair.component;
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 2);
    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
    // The main buses are active by default and the sidechain is not: a host has to call
    // activateBus before the key is heard. The sidechain is one stereo bus, although its name ends
    // in L.
    struct Expected {
        int32_t dir, index;
        const char* name;
        int32_t busType;
        uint32_t flags;
    } const buses[] = {
        {kInput, 0, "Audio Input", kMain, kDefaultActive},
        {kInput, 1, "Sidechain L", kAux, 0},
        {kOutput, 0, "Audio Output", kMain, kDefaultActive},
    };
    for (const Expected& e : buses) {
        BusInfo info{};
        ASSERT_EQ(c->getBusInfo(kAudio, e.dir, e.index, &info), kResultOk);
        EXPECT_EQ(info.mediaType, kAudio);
        EXPECT_EQ(info.direction, e.dir);
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(ascii(info.name), e.name);
        EXPECT_EQ(info.busType, e.busType);
        EXPECT_EQ(info.flags, e.flags);
        // Zero is not the stereo value, so the check below passes only if the call wrote the
        // arrangement.
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(pair.processor->getBusArrangement(e.dir, e.index, &arrangement), kResultOk);
        EXPECT_EQ(arrangement, kSpeakerStereo);
    }
    EXPECT_EQ(pair.processor->getLatencySamples(), 0u);
    EXPECT_EQ(pair.processor->getTailSamples(), 0u);
    EXPECT_EQ(pair.processor->canProcessSampleSize(kSample32), kResultOk);
    // This query answers kNotImplemented for 64-bit samples, while setupProcessing refuses the
    // same size with kInvalidArgument.
    EXPECT_EQ(pair.processor->canProcessSampleSize(kSample64), kNotImplemented);
    RoutingInfo in{}, out{};
    EXPECT_EQ(c->getRoutingInfo(&in, &out), kNotImplemented);
    EXPECT_EQ(c->setIoMode(0), kNotImplemented);
}

TEST(Vst3Processor, ArrangementsAcceptedAndRefused)
{
    // An arrangement is a mask with one bit per speaker: 0x3F has six bits set, hence six
    // channels.
    constexpr SpeakerArrangement kFivePointOne = 0x3F;
    struct Case {
        const char* what;
        std::vector<SpeakerArrangement> inputs, outputs;
        tresult result;
    } const cases[] = {
        {"stereo main, sidechain, out", {kSpeakerStereo, kSpeakerStereo}, {kSpeakerStereo}, kResultOk},
        {"stereo main and out only", {kSpeakerStereo}, {kSpeakerStereo}, kResultOk},
        {"mono main", {kSpeakerMono}, {kSpeakerMono}, kInternalError},
        {"mono sidechain", {kSpeakerStereo, kSpeakerMono}, {kSpeakerStereo}, kInternalError},
        {"5.1 out", {kSpeakerStereo, kSpeakerStereo}, {kFivePointOne}, kInternalError},
        {"three input buses", {kSpeakerStereo, kSpeakerStereo, kSpeakerStereo}, {kSpeakerStereo}, kInternalError},
    };
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is const, so the call gets writable copies of its arrays.
        std::vector<SpeakerArrangement> in = c.inputs, out = c.outputs;
        EXPECT_EQ(pair.processor->setBusArrangements(in.data(), int32_t(in.size()), out.data(),
                                                     int32_t(out.size())),
                  c.result);
        // Whatever was proposed, the plug-in keeps its stereo layout.
        for (auto [dir, index] : {std::pair{kInput, 0}, std::pair{kInput, 1}, std::pair{kOutput, 0}}) {
            SpeakerArrangement arrangement = 0;
            ASSERT_EQ(pair.processor->getBusArrangement(dir, index, &arrangement), kResultOk);
            EXPECT_EQ(arrangement, kSpeakerStereo);
        }
    }
    SpeakerArrangement stereo = kSpeakerStereo;
    // A well-formed layout that the plug-in does not support gives kInternalError above. A
    // malformed call, with a negative count or a null array for a count of 1, gives
    // kInvalidArgument.
    EXPECT_EQ(pair.processor->setBusArrangements(&stereo, -1, &stereo, 1), kInvalidArgument);
    EXPECT_EQ(pair.processor->setBusArrangements(nullptr, 1, &stereo, 1), kInvalidArgument);
}

// The key's level meter tells whether the detector heard the sidechain buffers.
double keyPeakAfter(PluginPair& pair, int32_t frames)
{
    // A fresh block with the material from its start for each measurement, so the results in
    // SidechainSilentUntilItsBusIsActive differ through the bus state and not through the input.
    AudioBlock block(frames);
    fillMaterial(block);
    EXPECT_EQ(pair.processor->process(&block.data), kResultOk);
    double keyPeak = 0.0;
    block.outChanges.lastValue(kKeyPeakId, keyPeak);
    return keyPeak;
}

TEST(Vst3Processor, SidechainSilentUntilItsBusIsActive)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    // The last argument keeps the sidechain bus off, although its buffers are passed and filled
    // with the key.
    pair.start(512, kRate, false);
    EXPECT_LT(keyPeakAfter(pair, 512), 1e-6);

    // Buses are switched while the component is inactive, so processing and activation are undone
    // in that order, the bus is activated, and the component is made active again. The calls to
    // process that follow run without another setProcessing(1).
    ASSERT_EQ(pair.processor->setProcessing(0), kResultOk);
    ASSERT_EQ(pair.component->setActive(0), kResultOk);
    ASSERT_EQ(pair.component->activateBus(kAudio, kInput, 1, 1), kResultOk);
    ASSERT_EQ(pair.component->setActive(1), kResultOk);
    EXPECT_GT(keyPeakAfter(pair, 512), 0.5);

    // Proposing one input bus switches the sidechain off again, two stereo buses on.
    ASSERT_EQ(pair.component->setActive(0), kResultOk);
    // The array holds two arrangements, and the count passed with it decides how many are
    // proposed. The component stays inactive from here on, yet process must still return kResultOk
    // and follow the new bus state.
    SpeakerArrangement in[2] = {kSpeakerStereo, kSpeakerStereo}, out = kSpeakerStereo;
    ASSERT_EQ(pair.processor->setBusArrangements(in, 1, &out, 1), kResultOk);
    EXPECT_LT(keyPeakAfter(pair, 512), 1e-6);
    ASSERT_EQ(pair.processor->setBusArrangements(in, 2, &out, 1), kResultOk);
    EXPECT_GT(keyPeakAfter(pair, 512), 0.5);
}

TEST(Vst3Processor, ReductionReportedWhenTheKeyDucks)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    // Without a third argument start leaves the sidechain on, which the ducking needs. 4800 frames
    // at 48 kHz put 0.1 seconds of kick into a single block.
    pair.start(4800, kRate);
    AudioBlock block(4800);
    fillMaterial(block);
    ASSERT_EQ(pair.processor->process(&block.data), kResultOk);
    double reduction = 0.0;
    ASSERT_TRUE(block.outChanges.lastValue(kReductionId, reduction));
    EXPECT_GT(reduction, 0.0);
    // Reports carry one position for the whole block: the points of all queues must lie at offset
    // 0, not at the sample where the reduction happened.
    for (const auto& queue : block.outChanges.fQueues)
        for (const auto& point : queue->fPoints)
            EXPECT_EQ(point.first, 0);
}

// Setup marks the block size and rate; even a call with no samples delivers them.
TEST(Vst3Processor, EmptyCallStillSendsPendingReports)
{
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    pair.start(256, kRate);
    AudioBlock block(0);
    // No buses and no arrays at all, as a host may pass when it wants parameters exchanged without
    // audio. The output parameter list stays attached to receive the reports.
    block.data.numInputs = block.data.numOutputs = 0;
    block.data.inputs = block.data.outputs = nullptr;
    ASSERT_EQ(pair.processor->process(&block.data), kResultOk);
    double bufferSize = 0.0, rate = 0.0;
    ASSERT_TRUE(block.outChanges.lastValue(0, bufferSize));
    ASSERT_TRUE(block.outChanges.lastValue(1, rate));
    // Values travel normalised, as fractions of 32768 frames and 384000 Hz: 256 frames become
    // 0.0078125 and 48000 Hz becomes 0.125.
    EXPECT_DOUBLE_EQ(bufferSize, 256.0 / 32768.0);
    EXPECT_DOUBLE_EQ(rate, kRate / 384000.0);
    // Exactly these two: without samples no meter may be reported.
    EXPECT_EQ(block.outChanges.fQueues.size(), 2u);

    // Reported once: the next call has nothing new to say about them.
    block.outChanges.clear();
    ASSERT_EQ(pair.processor->process(&block.data), kResultOk);
    EXPECT_FALSE(block.outChanges.lastValue(0, bufferSize));
}

// However the host leaves the sidechain out, the plug-in hears the very bits of a sidechain bus
// that carries zeros: the same audio and the same meters, block after block.
TEST(Vst3Processor, AMissingSidechainSoundsExactlyLikeExplicitZeros)
{
    struct Case {
        const char* what;
        bool busActive;
        // Changes the block after it is filled. The lambdas capture nothing, so a plain function
        // pointer can hold them.
        void (*leaveOut)(AudioBlock&);
    } const cases[] = {
        {"bus switched off", false, [](AudioBlock&) {}},
        {"no channel list", true, [](AudioBlock& b) { b.inputs[1].channelBuffers32 = nullptr; }},
        {"null channels", true, [](AudioBlock& b) { b.pointers[2] = b.pointers[3] = nullptr; }},
        {"one input bus passed", true, [](AudioBlock& b) { b.data.numInputs = 1; }},
    };
    constexpr int32_t kFrames = 256;
    Module module;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two fresh instances for each case, so both start from the same state and nothing is left
        // over from the case before.
        PluginPair zeros(module), missing(module);
        ASSERT_TRUE(zeros.initialized && missing.initialized);
        zeros.start(kFrames, kRate, true);
        missing.start(kFrames, kRate, c.busActive);
        // Eight blocks of 256 frames make 2048 in a row. The instances carry state from block to
        // block, so a small difference early on has time to show.
        for (int32_t b = 0; b < 8; ++b) {
            AudioBlock withZeros(kFrames), without(kFrames);
            fillMaterial(withZeros, size_t(b) * kFrames);
            fillMaterial(without, size_t(b) * kFrames);
            // Only the explicit block gets its key replaced by zeros. The other keeps the kick in
            // its sidechain buffers, so a plug-in that read them with the bus off or not passed
            // would sound different.
            withZeros.channels[2].assign(kFrames, 0.0f);
            withZeros.channels[3].assign(kFrames, 0.0f);
            // Must follow fillMaterial, which writes through the pointers that some of these cases
            // set to null.
            c.leaveOut(without);
            ASSERT_EQ(zeros.processor->process(&withZeros.data), kResultOk);
            ASSERT_EQ(missing.processor->process(&without.data), kResultOk);
            ASSERT_EQ(withZeros.channels[4], without.channels[4]) << "block " << b;
            ASSERT_EQ(withZeros.channels[5], without.channels[5]) << "block " << b;
            for (ParamID meter = 3 + 19; meter <= kReductionId; ++meter) {
                double expected = 0.0, actual = 0.0;
                const bool sent = withZeros.outChanges.lastValue(meter, expected);
                // Whether a meter was sent has to agree as well, not just its value.
                ASSERT_EQ(without.outChanges.lastValue(meter, actual), sent) << "meter " << meter;
                EXPECT_EQ(expected, actual) << "meter " << meter;
            }
        }
    }
}

// Plays total frames through a new instance with the sidechain off and returns the left output.
// Being new, the instance starts each rendering from the same state, so results can be compared
// sample by sample. total should be a multiple of blockFrames, because the loop runs whole blocks:
// 640 in blocks of 128 is five calls, but 650 would return 768 frames.
std::vector<float> render(Module& module, int32_t maxBlock, int32_t blockFrames, int32_t total, bool inPlace)
{
    PluginPair pair(module);
    pair.start(maxBlock, kRate, false);
    std::vector<float> out;
    for (int32_t done = 0; done < total; done += blockFrames) {
        AudioBlock block(blockFrames);
        fillMaterial(block, size_t(done));
        // The output pointers now lead to the main input buffers, so the result overwrites
        // channels 0 and 1 and must be read from there; channel 4 is no longer written.
        if (inPlace) {
            block.pointers[4] = block.pointers[0];
            block.pointers[5] = block.pointers[1];
        }
        EXPECT_EQ(pair.processor->process(&block.data), kResultOk);
        const float* left = inPlace ? block.channels[0].data() : block.channels[4].data();
        out.insert(out.end(), left, left + blockFrames);
    }
    return out;
}

// A host that breaks its promise and sends a longer block than it set up gets the same audio as
// one that keeps it, and nothing is written past the zero buffer (the sidechain is off, so the
// zero buffer is in use).
TEST(Vst3Processor, BlockLongerThanSetupRunsInPieces)
{
    Module module;
    const std::vector<float> kept = render(module, 128, 128, 640, false);
    // Set up for 128 frames but sent 640 in one call, which equals five pieces of 128, the very
    // blocks of the rendering above.
    const std::vector<float> broken = render(module, 128, 640, 640, false);
    ASSERT_EQ(kept.size(), broken.size());
    for (size_t i = 0; i < kept.size(); ++i)
        ASSERT_EQ(kept[i], broken[i]) << "frame " << i;
}

TEST(Vst3Processor, InPlaceBuffersGiveTheSameAudio)
{
    Module module;
    const std::vector<float> apart = render(module, 256, 256, 1024, false);
    const std::vector<float> inPlace = render(module, 256, 256, 1024, true);
    EXPECT_EQ(apart, inPlace);
}

TEST(Vst3Processor, ProcessAllocatesNothingAndNeverWaits)
{
    using hollowave::testsupport::RealTimeCounts;
    using hollowave::testsupport::RealTimeProbe;
    if (!RealTimeProbe::available())
        GTEST_SKIP() << "the sanitizers own the allocator in this build";

    // The probe must see a heap call made here...
    RealTimeProbe::begin();
    // The volatile pointer keeps the compiler from dropping an allocation that nobody uses. malloc
    // and free count as one heap call each, hence 2.
    void* volatile probe = std::malloc(16);
    std::free(probe);
    ASSERT_EQ(RealTimeProbe::end().heapCalls, 2u);

    // ...and one the module makes with the C++ runtime linked into it: nothing but the
    // factory's own code runs inside this scope.
    Module module;
    // The module has to be loaded before its file can be named to the probe, and watched before
    // the first scope that should count its calls.
    RealTimeProbe::watch(module.file());
    PClassInfo processorClass{};
    ASSERT_EQ(module.factory()->getClassInfo(0, &processorClass), kResultOk);
    void* created = nullptr;
    RealTimeProbe::begin();
    // The result is kept and checked after end(), so that no test macro runs, and perhaps
    // allocates, inside the measured scope.
    const tresult made = module.factory()->createInstance(processorClass.cid, kIidComponent.bytes, &created);
    const RealTimeCounts moduleCheck = RealTimeProbe::end();
    ASSERT_EQ(made, kResultOk);
    static_cast<IComponent*>(created)->release();
    // Creating an object has to allocate. If the probe saw nothing here, the zero expected at the
    // end would prove nothing.
    ASSERT_GT(moduleCheck.heapCalls, 0u);

    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);

    pair.start(512, kRate);
    AudioBlock block(512);
    fillMaterial(block);
    // Changes at the start and at frames 100 and 300 of the 512, plus a bypass switch, bring the
    // handling of parameter changes into the measured calls.
    block.inChanges.queue(vst3Id(DISTRHO::kThreshold)).fPoints = {{0, 0.2}, {100, 0.4}, {300, 0.6}};
    block.inChanges.queue(vst3Id(DISTRHO::kBypass)).fPoints = {{0, 1.0}};
    // The host's own lists are made big enough beforehand, so only the module could allocate.
    for (ParamID id = 0; id < vst3Id(DISTRHO::kParameterCount); ++id)
        block.outChanges.queue(id).fPoints.reserve(8);
    RealTimeCounts total;
    for (int i = 0; i < 8; ++i) {
        // A new first value for each block, from 0.0 to 0.7, so the threshold really changes in
        // each measured call.
        block.inChanges.queue(vst3Id(DISTRHO::kThreshold)).fPoints[0].second = 0.1 * i;
        // Clearing the points keeps the capacity reserved above, so the module's reports fit
        // without the host's lists growing inside the scope.
        for (auto& queue : block.outChanges.fQueues)
            queue->fPoints.clear();
        RealTimeProbe::begin();
        pair.processor->process(&block.data);
        const RealTimeCounts counts = RealTimeProbe::end();
        // Summed over all eight blocks, so a single allocation or waiting lock in any one of them
        // fails the test.
        total.heapCalls += counts.heapCalls;
        total.waitingLocks += counts.waitingLocks;
    }
    EXPECT_EQ(total.heapCalls, 0u);
    EXPECT_EQ(total.waitingLocks, 0u);
}

} // namespace
