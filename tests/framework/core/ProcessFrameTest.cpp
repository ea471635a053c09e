// The process frame's rules, the ones every format inherits: host buffers placed on ports bus by
// bus, a missing input read as silence with the very bits of explicit zeros (through the real
// plug-in), a missing output written into scratch with long blocks run in pieces, one line for a
// host that never activated, the meter-change threshold at its edge, and a run that allocates
// nothing.
#include "MorvaneParameters.hpp"
#include "DemoSignals.hpp"
#include "ProcessFrame.hpp"
#include "RealTimeProbe.hpp"
#include "StderrCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

using namespace DISTRHO;
using hollowave::testsupport::RealTimeProbe;
using hollowave::testsupport::StderrCapture;

namespace {

// The cases below are written for four inputs, the main pair on ports 0 and 1 and the sidechain on
// 2 and 3, and for two outputs.
constexpr uint32_t kInputs = DISTRHO_PLUGIN_NUM_INPUTS;
constexpr uint32_t kOutputs = DISTRHO_PLUGIN_NUM_OUTPUTS;

// A plug-in that shows what the frame hands it: each run's channel pointers and length, the sum
// of each input's samples, and one meter (parameter 1) whose value the test sets.
class RecordingPlugin final : public Plugin {
public:
    // Pointers are kept to tell buffers apart and to see how far they moved. The samples
    // themselves are summed during the run, so a check does not depend on what the buffers hold
    // later.
    struct Run {
        const float* inputs[kInputs];
        float* outputs[kOutputs];
        uint32_t frames;
        float inputSums[kInputs];
    };

    // Two parameters, no programs and no states.
    RecordingPlugin() : Plugin(2, 0, 0) {}

    // Recording stops at the reserved capacity, so a test must call reserve() first; without it
    // nothing is recorded at all.
    std::vector<Run> runs;
    int activations = 0;
    float meter = 0.0f;

protected:
    const char* getLabel() const override { return "recording"; }
    const char* getMaker() const override { return "tests"; }
    const char* getLicense() const override { return "none"; }
    uint32_t getVersion() const override { return 1; }
    int64_t getUniqueId() const override { return 1; }
    void initParameter(uint32_t index, Parameter& parameter) override
    {
        parameter.name = index == 0 ? "control" : "meter";
        // The output hint is what makes parameter 1 a meter; parameter 0 must not be published as
        // one.
        parameter.hints = index == 0 ? kParameterIsAutomatable : kParameterIsOutput;
    }
    float getParameterValue(uint32_t index) const override { return index == 1 ? meter : 0.0f; }
    void setParameterValue(uint32_t index, float value) override
    {
        // Writes to the control are dropped, and it always reads 0.
        if (index == 1)
            meter = value;
    }
    void activate() override { ++activations; }
    // Inputs are summed before any output is written, so a buffer serving as both would still show
    // its incoming samples. Each output is filled with its port number plus one, which lets a test
    // tell from the samples which port wrote them.
    void run(const float** inputs, float** outputs, uint32_t frames) override
    {
        Run run{};
        run.frames = frames;
        for (uint32_t p = 0; p < kInputs; ++p) {
            run.inputs[p] = inputs[p];
            for (uint32_t i = 0; i < frames; ++i)
                run.inputSums[p] += inputs[p][i];
        }
        for (uint32_t p = 0; p < kOutputs; ++p) {
            run.outputs[p] = outputs[p];
            for (uint32_t i = 0; i < frames; ++i)
                outputs[p][i] = float(p + 1);
        }
        // The check keeps push_back within the reserved storage, so recording never reallocates
        // during a run; further runs are processed but not recorded.
        if (runs.size() < runs.capacity())
            runs.push_back(run);
    }
};

// Members are built in the order they are declared: the instance takes the plug-in pointer, and
// the frame refers to the instance and the diagnostics, so it has to come after both and is
// destroyed before them. The fixture never deletes the plug-in; its pointer is kept to look
// inside.
struct RecordingFixture {
    RecordingFixture() : plugin(new RecordingPlugin), instance(plugin), frame(instance, diagnostics)
    {
        plugin->runs.reserve(16);
        instance.activate();
        // Sets the length of the frame's own buffers to 64, the piece length that the scratch test
        // counts on.
        frame.prepare(64);
        // Inputs of 1.0 make each sum equal the number of frames read. The 200 samples outlast the
        // longest block of 150, so an output written too far shows in its tail.
        for (uint32_t c = 0; c < kInputs; ++c)
            inputs[c].assign(200, 1.0f);
        for (uint32_t c = 0; c < kOutputs; ++c)
            outputs[c].assign(200, 0.0f);
    }
    const float* input(uint32_t c) const { return inputs[c].data(); }

    RecordingPlugin* plugin;
    PluginInstance instance;
    AudioThreadDiagnostics diagnostics;
    ProcessFrame frame;
    std::vector<float> inputs[kInputs];
    std::vector<float> outputs[kOutputs];
};

// How a host hands over its buses, and which ports then read the host's buffers: the rest must
// read the zero buffer.
TEST(ProcessFrame, PlacesHostBuffersOnPortsAndReadsTheRestAsSilence)
{
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and get the
        // fixture as an argument.
        void (*connect)(RecordingFixture&);
        bool fromHost[kInputs];
    } const cases[] = {
        {"every bus", [](RecordingFixture& f) {
             const float* main[2] = {f.input(0), f.input(1)};
             const float* side[2] = {f.input(2), f.input(3)};
             f.frame.connectInputs(0, 2, main, 2);
             f.frame.connectInputs(2, 2, side, 2);
         }, {true, true, true, true}},
        {"main bus alone", [](RecordingFixture& f) {
             const float* main[2] = {f.input(0), f.input(1)};
             f.frame.connectInputs(0, 2, main, 2);
         }, {true, true, false, false}},
        {"sidechain without its channel list", [](RecordingFixture& f) {
             const float* main[2] = {f.input(0), f.input(1)};
             f.frame.connectInputs(0, 2, main, 2);
             // The host announces two channels but gives no list; both ports must stay silent and
             // the null list must not be read.
             f.frame.connectInputs(2, 2, nullptr, 2);
         }, {true, true, false, false}},
        {"a host bus with one channel fewer", [](RecordingFixture& f) {
             const float* side[2] = {f.input(2), f.input(3)};
             // The list has two entries but the host counts one, so port 3 must not take the
             // second.
             f.frame.connectInputs(2, 2, side, 1);
         }, {false, false, true, false}},
        {"a null channel", [](RecordingFixture& f) {
             const float* main[2] = {nullptr, f.input(1)};
             f.frame.connectInputs(0, 2, main, 2);
         }, {false, true, false, false}},
        {"ports past the last are ignored", [](RecordingFixture& f) {
             const float* all[6] = {f.input(0), f.input(1), f.input(2), f.input(3), f.input(0), f.input(1)};
             // Channels 4 and 5 have no port and are dropped. The next call starts past the last
             // port, so none of its channels may land anywhere, not even by wrapping round to port
             // 0.
             f.frame.connectInputs(0, 6, all, 6);
             f.frame.connectInputs(kInputs, 2, all, 2);
         }, {true, true, true, true}},
        {"one channel at a time", [](RecordingFixture& f) {
             for (uint32_t c = 0; c < kInputs; ++c)
                 f.frame.connectInput(c, c == 1 ? nullptr : f.input(c));
         }, {true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each case, so no connection carries over from the one before.
        RecordingFixture f;
        float* outs[kOutputs] = {f.outputs[0].data(), f.outputs[1].data()};
        // With both outputs present and 50 frames within the 64 prepared, the block runs in one
        // piece, which the single recorded run below relies on.
        f.frame.connectOutputs(0, kOutputs, outs, kOutputs);
        c.connect(f);
        bool all = true;
        for (bool fromHost : c.fromHost)
            all = all && fromHost;
        // The frame counts its inputs as complete only when no port is left without a host buffer.
        EXPECT_EQ(f.frame.inputsComplete(), all);
        f.frame.run(50);
        ASSERT_EQ(f.plugin->runs.size(), 1u);
        const RecordingPlugin::Run& run = f.plugin->runs[0];
        for (uint32_t p = 0; p < kInputs; ++p) {
            SCOPED_TRACE(p);
            ASSERT_NE(run.inputs[p], nullptr);
            // A connected port must see the host's own buffer and not a copy; any other port must
            // see some other, non-null buffer.
            EXPECT_EQ(run.inputs[p] == f.input(p), c.fromHost[p]);
            // 50 frames of 1.0 sum to 50, while a silent port sums to exactly 0.
            EXPECT_EQ(run.inputSums[p], c.fromHost[p] ? 50.0f : 0.0f);
        }
    }
}

// The real plug-in with ducking material: a port without a buffer must give exactly the bits of
// one fed explicit zeros, on the audio and on the meters.
TEST(ProcessFrame, AMissingInputGivesTheBitsOfExplicitZeros)
{
    constexpr double kRate = 48000.0;
    constexpr uint32_t kBlock = 256;
    constexpr uint32_t kBlocks = 12;
    const auto bass = hollowave::signals::bassLine(kRate, kBlock * kBlocks);
    const auto kick = hollowave::signals::kickPattern(kRate, kBlock * kBlocks);
    const std::vector<float> zeros(kBlock * kBlocks, 0.0f);
    // Left and right share one signal in each pair, so taking away a single channel is what makes
    // the sides differ.
    const std::vector<float>* material[kInputs] = {&bass, &bass, &kick, &kick};

    struct Case {
        const char* what;
        bool missing[kInputs];
        float detectMain;
    } const cases[] = {
        {"sidechain", {false, false, true, true}, 0.0f},
        {"sidechain right", {false, false, false, true}, 0.0f},
        {"main left, detector on the main input", {true, false, false, false}, 1.0f},
        {"every input", {true, true, true, true}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> out[2][kOutputs];
        std::vector<float> meters[2];
        // Pass 0 feeds real buffers of zeros and pass 1 null pointers for the same ports;
        // everything else is identical.
        for (int missing = 0; missing < 2; ++missing) {
            PluginInstance plugin;
            AudioThreadDiagnostics diagnostics;
            ProcessFrame frame(plugin, diagnostics);
            plugin.setSampleRate(kRate);
            plugin.setParameterValue(kSource, c.detectMain);
            plugin.activate();
            // The frame's buffers are as long as a block, so a missing input does not split the
            // run.
            ASSERT_TRUE(frame.prepare(kBlock));
            for (uint32_t b = 0; b < kBlocks; ++b) {
                for (uint32_t p = 0; p < kInputs; ++p) {
                    const std::vector<float>& source = c.missing[p] ? zeros : *material[p];
                    frame.connectInput(p, missing != 0 && c.missing[p] ? nullptr : source.data() + b * kBlock);
                }
                for (uint32_t p = 0; p < kOutputs; ++p) {
                    // Growing the vector may move its storage, so the output pointer is taken
                    // again after each resize. Earlier blocks are kept and the whole signal can be
                    // compared at the end.
                    out[missing][p].resize(size_t(b + 1) * kBlock);
                    frame.connectOutput(p, out[missing][p].data() + b * kBlock);
                }
                frame.run(kBlock);
                // Meters are collected after every block, so a difference that later fades still
                // shows.
                frame.forEachMeter([&](uint32_t, float value) { meters[missing].push_back(value); });
            }
        }
        for (uint32_t p = 0; p < kOutputs; ++p)
            EXPECT_EQ(out[0][p], out[1][p]) << "output " << p;
        EXPECT_EQ(meters[0], meters[1]);
        auto sounds = [](const std::vector<float>& channel) {
            return std::any_of(channel.begin(), channel.end(), [](float s) { return s != 0.0f; });
        };
        // Two silent outputs would also compare equal and prove nothing. Sound is expected as long
        // as one main channel is fed: with only the left missing the right still carries the bass,
        // and with every input missing the output must be silent.
        const bool audible = sounds(out[0][0]) || sounds(out[0][1]);
        EXPECT_EQ(audible, !c.missing[0] || !c.missing[1]) << "the material must reach the plug-in";
    }
}

// An output without a buffer writes into scratch; a block longer than the frame's buffers then
// runs in pieces of their length, each with the host's buffers moved on.
TEST(ProcessFrame, AMissingOutputWritesIntoScratchInPiecesOfItsLength)
{
    RecordingFixture f;
    for (uint32_t c = 0; c < kInputs; ++c)
        f.frame.connectInput(c, f.input(c));
    f.frame.connectOutput(1, f.outputs[1].data());
    EXPECT_FALSE(f.frame.outputsComplete());
    // For a missing output the frame reports null and does not reveal its scratch buffer.
    EXPECT_EQ(f.frame.output(0), nullptr);
    EXPECT_EQ(f.frame.output(1), f.outputs[1].data());
    f.frame.run(150);
    ASSERT_EQ(f.plugin->runs.size(), 3u);
    // 150 frames with buffers of 64 make 64 + 64 + 22.
    const uint32_t pieces[] = {64, 64, 22};
    uint32_t done = 0;
    for (size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const RecordingPlugin::Run& run = f.plugin->runs[r];
        EXPECT_EQ(run.frames, pieces[r]);
        // Host pointers advance by the frames already done: 0, 64, then 128.
        EXPECT_EQ(run.inputs[2], f.input(2) + done);
        EXPECT_EQ(run.outputs[1], f.outputs[1].data() + done);
        EXPECT_EQ(run.outputs[0], f.plugin->runs[0].outputs[0]) << "the one scratch buffer";
        done += run.frames;
    }
    // Port 1 writes 2.0. Frames 150 to 199 lie past the block and must keep their 0.
    for (uint32_t i = 0; i < 200; ++i)
        ASSERT_EQ(f.outputs[1][i], i < 150 ? 2.0f : 0.0f) << i;

    // With every buffer there, the same block runs whole, however long.
    f.plugin->runs.clear();
    f.frame.connectOutput(0, f.outputs[0].data());
    // Emptying the record keeps its capacity, so this run is still recorded.
    f.frame.run(150);
    ASSERT_EQ(f.plugin->runs.size(), 1u);
    EXPECT_EQ(f.plugin->runs[0].frames, 150u);
}

TEST(ProcessFrame, AHostThatNeverActivatedGetsTheLineOnce)
{
    // Sends the diagnostics to standard error, where the capture below looks for them.
    hollowave::testsupport::clearEnvironment("DPF_CAPTURE_CONSOLE_OUTPUT");
    auto* plugin = new RecordingPlugin;
    plugin->runs.reserve(4);
    PluginInstance instance(plugin);
    AudioThreadDiagnostics diagnostics;
    // Neither activate() nor prepare() is called here and no input is connected; the frame has to
    // cope with all three on its own.
    ProcessFrame frame(instance, diagnostics);
    std::vector<float> buffer(32, 0.0f);
    for (uint32_t p = 0; p < kOutputs; ++p)
        frame.connectOutput(p, buffer.data());

    StderrCapture capture;
    frame.run(0);
    EXPECT_FALSE(instance.isActive()) << "nothing to run, nothing to activate";
    frame.run(32);
    frame.run(32);
    // False because the first run with frames has already activated the plug-in.
    EXPECT_FALSE(frame.activateIfNeeded());
    EXPECT_TRUE(instance.isActive());
    EXPECT_EQ(plugin->activations, 1);
    EXPECT_EQ(plugin->runs.size(), 2u);
    // The line waits in the diagnostics object until flush(), which keeps the write out of run().
    // Two runs still leave just one line.
    EXPECT_EQ(capture.lines(), 0) << "never written from the audio thread";
    diagnostics.flush();
    EXPECT_EQ(capture.lines(), 1) << capture.text();
    EXPECT_NE(capture.text().find("activate() before run()"), std::string::npos) << capture.text();
}

// The meter (parameter 1) against the value the cache holds, at an entry offset as the VST3
// wrapper keeps them: a change of exactly the epsilon counts, one a step below does not, and
// neither does a value that is not a number.
TEST(ProcessFrame, AMeterCountsAsChangedFromTheSinglePrecisionEpsilonOn)
{
    // The largest float below the epsilon, one representable step away.
    const float belowEpsilon = std::nextafter(FLT_EPSILON, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A comparison with NaN is false whichever side holds it, so neither NaN case counts as a
    // change.
    struct Case {
        float published, now;
        bool changed;
    } const cases[] = {
        {0.0f, 0.0f, false},
        {0.0f, FLT_EPSILON, true},
        {0.0f, belowEpsilon, false},
        {0.0f, -FLT_EPSILON, true},
        {-90.0f, -89.0f, true},
        {1.0f, nan, false},
        {nan, 1.0f, false},
    };
    // Parameter i sits at cache entry 3 + i, so the meter uses entry 4 and the cache needs five
    // entries.
    constexpr uint32_t kFirstEntry = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.published << " -> " << c.now);
        EXPECT_EQ(ProcessFrame::meterChanged(c.now, c.published), c.changed);
        RecordingFixture f;
        ParameterCache cache(kFirstEntry + 2);
        cache.setValue(kFirstEntry + 1, c.published);
        // Set directly on the plug-in, so the frame finds the new value only by asking for it.
        f.plugin->meter = c.now;
        std::vector<std::pair<uint32_t, float>> published;
        // The callback gets the parameter index, 1, and not the cache entry, 4.
        f.frame.publishChangedMeters(cache, kFirstEntry, [&](uint32_t index, float value) {
            published.emplace_back(index, value);
        });
        float flagged = 0.0f;
        // Publishing also flags the entry in the cache, with the new value, so the editor side can
        // pick it up later.
        EXPECT_EQ(cache.takeChanged(kFirstEntry + 1, flagged), c.changed);
        EXPECT_FALSE(cache.takeChanged(kFirstEntry, flagged)) << "the control is no meter";
        ASSERT_EQ(published.size(), c.changed ? 1u : 0u);
        if (c.changed) {
            EXPECT_EQ(published[0].first, 1u);
            EXPECT_EQ(published[0].second, c.now);
            EXPECT_EQ(flagged, c.now);
        }
    }
}

TEST(ProcessFrame, RunAllocatesNothingAndNeverWaits)
{
    if (!RealTimeProbe::available())
        GTEST_SKIP() << "the sanitizers own the allocator in this build";
    PluginInstance plugin;
    AudioThreadDiagnostics diagnostics;
    ProcessFrame frame(plugin, diagnostics);
    // Done before the probe starts, since setting up buffers may allocate; the same goes for the
    // signal, the output and the cache below.
    ASSERT_TRUE(frame.prepare(128));
    const auto kick = hollowave::signals::kickPattern(48000.0, 1000);
    std::vector<float> out(1000);
    ParameterCache cache(plugin.parameterCount());
    float sink = 0.0f;

    // No test assertion stands between begin() and end(), because an assertion could allocate and
    // spoil the counts.
    RealTimeProbe::begin();
    // Lazy activation, a missing sidechain and output, pieces, and the meters.
    frame.disconnectAll();
    // Ports 2 and 3 and output 0 stay without a buffer. The 1000 frames therefore run as seven
    // pieces of 128 and one of 104.
    frame.connectInput(0, kick.data());
    frame.connectInput(1, kick.data());
    frame.connectOutput(1, out.data());
    frame.run(1000);
    frame.publishChangedMeters(cache, 0, [&sink](uint32_t, float value) { sink += value; });
    const auto counts = RealTimeProbe::end();
    EXPECT_EQ(counts.heapCalls, 0u);
    EXPECT_EQ(counts.waitingLocks, 0u);
    EXPECT_NE(sink, 0.0f) << "the meters must have moved";
    // Writes out the line about the late activation, after the counts have been taken.
    diagnostics.flush();
}

} // namespace
