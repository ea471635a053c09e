// The built LV2 module through its binary interface, against the plug-in run directly: the same
// bits with controls changing at block edges (separate and in-place buffers), meters in the
// output ports, nothing allocated or waited for in run, and hosts that break the rules.
#include "Lv2TestHost.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"
#include "RealTimeProbe.hpp"
#include "StderrCapture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace hollowave::testhost;
using hollowave::testsupport::RealTimeCounts;
using hollowave::testsupport::RealTimeProbe;
using hollowave::testsupport::StderrCapture;

namespace {

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 256;
// 40 blocks of 256 frames make 10240 frames, about 0.21 s at 48 kHz. material() is asked for just
// that length, so a test may read blocks 0 to 39 and no further.
constexpr uint32_t kBlocks = 40;

// The module is loaded at the first call and stays loaded until the process ends, because the
// descriptor lies inside it. A null result means that loading failed, so each test asserts on it
// before it makes an instance.
const LV2_Descriptor* descriptor()
{
    static const Lv2ModuleFile module(HOLLOWAVE_LV2_MODULE);
    return module.descriptor();
}

// Built once and shared, so that the module and the reference read the same samples at the same
// frame offset.
const DuckingMaterial& material()
{
    static const DuckingMaterial m = lv2DuckingMaterial(kRate, size_t(kBlock) * kBlocks);
    return m;
}

// The plug-in itself, fed the same material: what the module must give.
struct Reference {
    // Sets the rate but doesn't activate: the test does that itself, after setting any parameters
    // that must be in place from the start.
    explicit Reference(double rate = kRate)
    {
        plugin.setSampleRate(rate);
    }

    // Runs one block from the shared material: block 3 reads frames 768 to 1023. Processing state
    // carries over, so blocks must be run in the same order as on the module. An input marked
    // false is passed as a null pointer; a null connectedInputs means that all are connected.
    void run(uint32_t block, const bool* connectedInputs = nullptr)
    {
        const DuckingMaterial& m = material();
        const float* inputs[kLv2AudioInputs];
        for (uint32_t c = 0; c < kLv2AudioInputs; ++c) {
            const bool connected = connectedInputs == nullptr || connectedInputs[c];
            inputs[c] = connected ? m.channel(c).data() + size_t(block) * kBlock : nullptr;
        }
        // Resized before the pointers are taken below, since a resize may move the samples.
        for (uint32_t c = 0; c < kLv2AudioOutputs; ++c)
            outputs[c].resize(kBlock);
        float* out[kLv2AudioOutputs] = {outputs[0].data(), outputs[1].data()};
        plugin.run(inputs, out, kBlock);
    }

    DISTRHO::PluginInstance plugin;
    std::vector<float> outputs[kLv2AudioOutputs];
};

// Compares with ==, without tolerance: a NaN on either side fails, while 0 and -0 count as equal.
// A mismatch leaves this function at the first differing frame, but the calling test's loop
// carries on with the next block.
void expectSameBlock(Lv2TestInstance& module, const Reference& reference, uint32_t block)
{
    for (uint32_t c = 0; c < kLv2AudioOutputs; ++c)
        for (uint32_t i = 0; i < kBlock; ++i)
            ASSERT_EQ(module.output(c)[i], reference.outputs[c][i])
                << "block " << block << ", channel " << c << ", frame " << i;
}

// Threshold, frequency and mix move every few blocks, as automation would.
void automate(uint32_t block, const std::function<void(uint32_t, float)>& set)
{
    // Blocks 1, 5, 9 and so on. Block 5 sets the threshold to -40 + 5 = -35 and the frequency to
    // 60 + 0 = 60; block 9 sets -40 + 2 = -38 and 60 + 40 = 100. The differing remainders keep the
    // two from moving in step.
    if (block % 4 == 1) {
        set(DISTRHO::kThreshold, -40.0f + float(block % 7));
        set(DISTRHO::kFrequency, 60.0f + 10.0f * float(block % 5));
    }
    // Blocks 3, 11, 19, 27 and 35, giving a mix of 53, 61, 69, 77 and 85. None of them is also a
    // threshold block, so the mix change is heard on its own.
    if (block % 8 == 3)
        set(DISTRHO::kMix, 50.0f + float(block));
}

class Lv2ModuleTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp makes GoogleTest skip the test body, so the tests of this
        // fixture can use the descriptor unchecked.
        ASSERT_NE(descriptor(), nullptr) << "the module did not load";
    }
};

TEST_P(Lv2ModuleTest, ProcessesLikeThePluginWithControlsTakenAtBlockEdges)
{
    const bool inPlace = GetParam();
    Lv2TestInstance module(descriptor(), kRate, kBlock);
    ASSERT_TRUE(module.valid());
    // The buffers are chosen before activation, so the whole run uses the same connections.
    if (inPlace)
        module.connectInPlace();
    module.activate();
    Reference reference;
    reference.plugin.activate();

    for (uint32_t block = 0; block < kBlocks; ++block) {
        // The module finds the value in its port's memory, the reference is told by a call. Both
        // happen before the block runs, so the change takes effect at the same frame on each side.
        automate(block, [&](uint32_t index, float value) {
            module.control(index) = value;
            reference.plugin.setParameterValue(index, value);
        });
        module.fill(material(), size_t(block) * kBlock, kBlock);
        module.run(kBlock);
        reference.run(block);
        // The module has written its result over the input buffers, so it is copied to where
        // expectSameBlock looks. This has to come after run and before the next fill, which
        // overwrites the inputs.
        if (inPlace) {
            for (uint32_t c = 0; c < kLv2AudioOutputs; ++c)
                module.output(c) = module.input(c);
        }
        expectSameBlock(module, reference, block);
        // Relies on the meters standing next to each other in the parameter list, from kInPeak to
        // kReduction.
        for (uint32_t m = DISTRHO::kInPeak; m <= DISTRHO::kReduction; ++m)
            ASSERT_EQ(module.control(m), reference.plugin.getParameterValue(m)) << "meter " << m << ", block " << block;
    }
    // Guards against an empty pass: if nothing ducked, the blocks could match without the gain
    // reduction having been exercised.
    EXPECT_GT(module.control(DISTRHO::kReduction), 0.5f) << "the material must make the plug-in duck";
}

INSTANTIATE_TEST_SUITE_P(Buffers, Lv2ModuleTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "InPlace" : "Separate"; });

// An audio input the host leaves unconnected sounds exactly like one connected to zeros: the
// same audio and the same meters, block after block (the host still gets its line).
TEST(Lv2Module, AnUnconnectedInputSoundsExactlyLikeExplicitZeros)
{
    ASSERT_NE(descriptor(), nullptr);
    // The numbers are audio input ports, used both to disconnect a port and to pick the buffer to
    // clear: 0 and 1 are the main pair, 2 and 3 the sidechain.
    struct Case {
        const char* what;
        std::vector<uint32_t> unconnected;
    } const cases[] = {
        {"sidechain", {2, 3}},
        {"sidechain left", {2}},
        {"main right", {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps what the module writes to stderr out of the test's output; the text isn't checked
        // here.
        StderrCapture capture;
        Lv2TestInstance zeros(descriptor(), kRate, kBlock), missing(descriptor(), kRate, kBlock);
        ASSERT_TRUE(zeros.valid() && missing.valid());
        for (uint32_t port : c.unconnected)
            missing.connect(port, nullptr);
        zeros.activate();
        missing.activate();
        for (uint32_t block = 0; block < 12; ++block) {
            zeros.fill(material(), size_t(block) * kBlock, kBlock);
            missing.fill(material(), size_t(block) * kBlock, kBlock);
            // Needed again for each block, because fill has just written the material into these
            // buffers too.
            for (uint32_t port : c.unconnected)
                std::fill(zeros.input(port).begin(), zeros.input(port).end(), 0.0f);
            zeros.run(kBlock);
            missing.run(kBlock);
            for (uint32_t out = 0; out < kLv2AudioOutputs; ++out)
                ASSERT_EQ(zeros.output(out), missing.output(out)) << "block " << block << ", output " << out;
            for (uint32_t m = DISTRHO::kInPeak; m <= DISTRHO::kReduction; ++m)
                ASSERT_EQ(zeros.control(m), missing.control(m)) << "meter " << m << ", block " << block;
        }
        // Without this, two silent instances would agree with each other and prove nothing.
        EXPECT_GT(zeros.control(DISTRHO::kInPeak), -90.0f) << "the material must reach the plug-in";
    }
}

// A control the host sets to exactly 0 (or -0) from the start, where the default is not 0, is
// taken: whether the host writes it before activating or between activating and the first block.
TEST(Lv2Module, TakesAZeroSetFromTheStartWhereTheDefaultIsNot)
{
    ASSERT_NE(descriptor(), nullptr);
    for (const uint32_t index : {DISTRHO::kMix, DISTRHO::kDepth, DISTRHO::kKeyFilter}) {
        // The precondition of the case: with a default of 0, a module that ignored the host's
        // value would pass as well.
        ASSERT_NE(DISTRHO::kParameterTable[index].defaultValue, 0.0f);
        // The two zeros compare equal but differ in their sign bit, so both are tried.
        for (const float zero : {0.0f, -0.0f}) {
            for (const bool beforeActivation : {true, false}) {
                SCOPED_TRACE(testing::Message() << DISTRHO::kParameterTable[index].symbol << " = " << zero
                                                << (beforeActivation ? ", before activation" : ", after activation"));
                Lv2TestInstance module(descriptor(), kRate, kBlock);
                ASSERT_TRUE(module.valid());
                if (beforeActivation)
                    module.control(index) = zero;
                module.activate();
                // When the value was already written before activation this repeats it. Otherwise
                // it is the first write, and activate() saw the port without it.
                module.control(index) = zero;
                Reference reference, atDefault;
                // Set before activation in both variants, so a zero written after activate() must
                // still sound, from the first frame, as if it had been there all along.
                reference.plugin.setParameterValue(index, zero);
                reference.plugin.activate();
                atDefault.plugin.activate();
                bool differsFromDefault = false;
                for (uint32_t block = 0; block < 12; ++block) {
                    module.fill(material(), size_t(block) * kBlock, kBlock);
                    module.run(kBlock);
                    reference.run(block);
                    atDefault.run(block);
                    expectSameBlock(module, reference, block);
                    // One differing block on either output is enough; the flag then stays set.
                    differsFromDefault = differsFromDefault || reference.outputs[0] != atDefault.outputs[0] ||
                                         reference.outputs[1] != atDefault.outputs[1];
                }
                EXPECT_TRUE(differsFromDefault) << "0 must sound unlike the default for the case to show anything";
            }
        }
    }
}

TEST(Lv2Module, MetersHoldTheirValueFromTheMomentTheyAreConnected)
{
    ASSERT_NE(descriptor(), nullptr);
    Lv2TestInstance module(descriptor(), kRate, kBlock);
    for (uint32_t m = DISTRHO::kInPeak; m <= DISTRHO::kReduction; ++m) {
        // A value that no meter would have as its default, so a port left unwritten on connection
        // shows up. The instance is neither activated nor run here.
        float cell = 12345.0f;
        module.connectControl(m, &cell);
        EXPECT_EQ(cell, DISTRHO::kParameterTable[m].defaultValue) << DISTRHO::kParameterTable[m].symbol;
        // Points the port back to the instance's own memory, because cell goes out of scope at the
        // end of this pass.
        module.connectControl(m, &module.control(m));
    }
}

TEST(Lv2Module, RunAllocatesNothingAndNeverWaits)
{
    if (!RealTimeProbe::available())
        GTEST_SKIP() << "the sanitizers own the allocator in this build";
    ASSERT_NE(descriptor(), nullptr);
    Lv2TestInstance module(descriptor(), kRate, kBlock);
    module.activate();
    RealTimeCounts total;
    for (uint32_t block = 0; block < kBlocks; ++block) {
        automate(block, [&](uint32_t index, float value) { module.control(index) = value; });
        // A bad value too: counting it must not allocate either.
        module.control(DISTRHO::kRatio) = block % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : 1e9f;
        // Filled before the probe starts, so that the host's own work isn't counted; run is the
        // one call between begin and end.
        module.fill(material(), size_t(block) * kBlock, kBlock);
        RealTimeProbe::begin();
        module.run(kBlock);
        const RealTimeCounts counts = RealTimeProbe::end();
        // Summed over all blocks and checked after the loop, so a single allocation in any block
        // fails the test.
        total.heapCalls += counts.heapCalls;
        total.waitingLocks += counts.waitingLocks;
    }
    EXPECT_EQ(total.heapCalls, 0u);
    EXPECT_EQ(total.waitingLocks, 0u);
}

// ---- hosts that break the rules -----------------------------------------------------------

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

struct BadHostCase {
    const char* name;
    const char* condition;  // what the one diagnostics line names
    // Given to the module alone; the reference runs at kRate in every case.
    double rate;
    bool activate;
    // Applied after the host connected everything, before the first run.
    std::function<void(Lv2TestInstance&)> breakHost;
    // The plug-in as the module must then behave (set before activation, as the module reads its
    // control ports when activated); null: as with a correct host.
    std::function<void(DISTRHO::PluginInstance&)> reference;
    // What the reference is fed. It must agree with the ports breakHost disconnects: connect(3,
    // nullptr) goes with {true, true, true, false}.
    bool connectedInputs[kLv2AudioInputs];
    // Output channel 0 is not connected: channel 1 must be silent.
    bool silent;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const BadHostCase& c, std::ostream* os)
{
    *os << c.name;
}

void setControl(uint32_t index, float value, Lv2TestInstance& module)
{
    module.control(index) = value;
}

// Where the reference function is null, the module must sound as with its defaults: so for NaN,
// infinity, an unconnected control and the switch at -1e30. The frequency at 1e30 must instead
// sound like 12000. Port kLv2AudioInputs is output channel 0, since the outputs follow the inputs,
// and kLv2FirstControlPort + kParameterCount is the first index past the last port.
const BadHostCase kBadHostCases[] = {
    {"RunBeforeActivation", "activate() before run()", kRate, false, nullptr, nullptr, {true, true, true, true}, false},
    {"MainInputNotConnected", "audio input ports connected", kRate, true,
     [](Lv2TestInstance& m) { m.connect(0, nullptr); }, nullptr, {false, true, true, true}, false},
    {"SidechainNotConnected", "audio input ports connected", kRate, true,
     [](Lv2TestInstance& m) { m.connect(3, nullptr); }, nullptr, {true, true, true, false}, false},
    {"OutputNotConnected", "audio output ports connected", kRate, true,
     [](Lv2TestInstance& m) { m.connect(kLv2AudioInputs, nullptr); }, nullptr, {true, true, true, true}, true},
    {"ControlNotConnected", "control input ports connected", kRate, true,
     [](Lv2TestInstance& m) { m.connectControl(DISTRHO::kThreshold, nullptr); }, nullptr, {true, true, true, true}, false},
    {"MeterNotConnected", "control output ports connected", kRate, true,
     [](Lv2TestInstance& m) { m.connectControl(DISTRHO::kReduction, nullptr); }, nullptr, {true, true, true, true}, false},
    {"PortBeyondTheLast", "port index < port count", kRate, true,
     [](Lv2TestInstance& m) { m.connect(kLv2FirstControlPort + DISTRHO::kParameterCount, nullptr); }, nullptr,
     {true, true, true, true}, false},
    {"NotANumber", "control input values are finite", kRate, true,
     [](Lv2TestInstance& m) { setControl(DISTRHO::kThreshold, kNaN, m); }, nullptr, {true, true, true, true}, false},
    {"Infinite", "control input values are finite", kRate, true,
     [](Lv2TestInstance& m) { setControl(DISTRHO::kDepth, -kInfinity, m); }, nullptr, {true, true, true, true}, false},
    {"HugeValue", "control input values within their ranges", kRate, true,
     [](Lv2TestInstance& m) { setControl(DISTRHO::kFrequency, 1e30f, m); },
     [](DISTRHO::PluginInstance& p) { p.setParameterValue(DISTRHO::kFrequency, 12000.0f); }, {true, true, true, true},
     false},
    {"HugeNegativeSwitch", "control input values within their ranges", kRate, true,
     [](Lv2TestInstance& m) { setControl(DISTRHO::kMonitor, -1e30f, m); }, nullptr, {true, true, true, true}, false},
    {"SampleRateZero", "sample rate > 0", 0.0, true, nullptr, nullptr, {true, true, true, true}, false},
    {"SampleRateNegative", "sample rate > 0", -44100.0, true, nullptr, nullptr, {true, true, true, true}, false},
    {"SampleRateNotANumber", "sample rate > 0", double(kNaN), true, nullptr, nullptr, {true, true, true, true}, false},
};

class Lv2BadHostTest : public ::testing::TestWithParam<BadHostCase> {};

// Every case: the whole life of an instance writes exactly one diagnostics line naming the
// broken rule, and the connected outputs carry what the plug-in gives for what it was really
// given (an invalid rate runs at the engine's 48000 Hz), or silence.
TEST_P(Lv2BadHostTest, AnswersWithOneLineAndSafeOutput)
{
    const BadHostCase& c = GetParam();
    ASSERT_NE(descriptor(), nullptr);
    Reference reference;
    if (c.reference)
        c.reference(reference.plugin);
    // Activated in every case, also where the host skips activate(): the module must then give the
    // same audio as an activated plug-in.
    reference.plugin.activate();

    StderrCapture capture;
    {
        // Lives in an inner scope so that it is destroyed before the captured text is read; a line
        // written during cleanup counts too.
        Lv2TestInstance module(descriptor(), c.rate, kBlock);
        ASSERT_TRUE(module.valid());
        if (c.breakHost)
            c.breakHost(module);
        if (c.activate)
            module.activate();
        for (uint32_t block = 0; block < 8; ++block) {
            module.fill(material(), size_t(block) * kBlock, kBlock);
            // Filled with ones so that silence has to be written by the module and can't be left
            // over from an earlier block.
            std::fill(module.output(1).begin(), module.output(1).end(), 1.0f);
            module.run(kBlock);
            reference.run(block, c.connectedInputs);
            if (c.silent) {
                for (float sample : module.output(1))
                    ASSERT_EQ(sample, 0.0f) << "block " << block;
            } else {
                expectSameBlock(module, reference, block);
            }
        }
    }
    const std::string text = capture.text();
    // Eight blocks repeat the same breach, yet one line is expected, so a message for each block
    // would fail here.
    EXPECT_EQ(capture.lines(), 1) << text;
    EXPECT_NE(text.find(c.condition), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, Lv2BadHostTest, ::testing::ValuesIn(kBadHostCases),
                         [](const ::testing::TestParamInfo<BadHostCase>& param) { return param.param.name; });

} // namespace
