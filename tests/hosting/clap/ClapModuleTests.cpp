// The built Morvane-Hollowave.clap as a host sees it: entry, factory, ports, parameters,
// processing, meters and robustness against careless hosts. Everything goes through the binary
// interface of the module file; nothing of the plug-in is linked.
#include "ClapModuleFixture.hpp"
#include "MorvaneParameters.hpp"
#include "RealTimeProbe.hpp"
#include "StderrCapture.hpp"
#include "TestMaterial.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

using namespace hollowave::testhost;
using namespace hollowave::testsupport;

namespace {

using DISTRHO::kFrequency;
using DISTRHO::kWidth;
using DISTRHO::kThreshold;
using DISTRHO::kSource;
using DISTRHO::kMonitor;
using DISTRHO::kMix;
using DISTRHO::kBypass;
using DISTRHO::kLink;
using DISTRHO::kInPeak;
using DISTRHO::kReduction;
using DISTRHO::kParameterCount;  // the first id past the last parameter
// Used both to activate the plug-in and to generate the test signals, so that the two agree on the
// sample rate.
constexpr double kRate = 48000.0;

// Kick on the sidechain, bass on the main input: material that makes the plug-in duck.
void fillDuckingMaterial(StereoBuffers& buffers, size_t offset = 0)
{
    // The signal is generated from its start up to offset + n and only the last n frames are
    // copied. Calls with offsets 0, 256 and 512 therefore yield one continuous signal cut into
    // blocks of 256.
    const size_t n = buffers.frames();
    hollowave::signals::kickOverBass(kRate, offset + n).copyTo(offset, n, buffers.inputs());
}

class ClapModuleTest : public ClapModuleFixture {
protected:
    // GoogleTest makes a new fixture object for each test, so the counts of requests start at
    // zero. The member also outlives the plug-in handles, which are local to the test bodies.
    RecordingHost host;
};

TEST_F(ClapModuleTest, EntryAnswersOnlyThePluginFactoryAndCountsItsInits)
{
    EXPECT_EQ(entry().clap_version.major, 1u);
    EXPECT_EQ(entry().clap_version.minor, 1u);
    EXPECT_EQ(entry().clap_version.revision, 1u);
    EXPECT_EQ(entry().get_factory("clap.preset-discovery-factory"), nullptr);
    EXPECT_EQ(entry().get_factory(nullptr), nullptr);

    // A second init and its deinit leave the module initialised for the first.
    ASSERT_TRUE(entry().init(HOLLOWAVE_CLAP_MODULE));
    entry().deinit();
    EXPECT_NE(entry().get_factory("clap.plugin-factory"), nullptr);
    EXPECT_NE(factory->get_plugin_descriptor(factory, 0), nullptr);
}

TEST_F(ClapModuleTest, FactoryHoldsOneDescriptor)
{
    EXPECT_EQ(factory->get_plugin_count(factory), 1u);
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);

    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->clap_version.major, 1u);
    EXPECT_EQ(d->clap_version.minor, 1u);
    EXPECT_EQ(d->clap_version.revision, 1u);
    EXPECT_STREQ(d->id, "audio.morvane.hollowave");
    EXPECT_STREQ(d->name, "Morvane Hollowave");
    EXPECT_STREQ(d->vendor, "Morvane");
    // The fields without content must be empty strings and not null: EXPECT_STREQ tells the two
    // apart, and a host may read them without checking.
    EXPECT_STREQ(d->url, "");
    EXPECT_STREQ(d->manual_url, "");
    EXPECT_STREQ(d->support_url, "");
    EXPECT_STREQ(d->version, "");
    EXPECT_STREQ(d->description, "Morvane Hollowave: frequency-selective sidechain ducking, stereo-linked "
                                 "detection and difference monitoring. 0.1.0 beta.");
    const char* expected[] = {"audio-effect", "compressor", "equalizer", "stereo"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_STREQ(d->features[i], expected[i]);
    // The feature list has no length of its own. The null pointer after the fourth entry is what
    // tells a host where to stop.
    EXPECT_EQ(d->features[4], nullptr);
}

TEST_F(ClapModuleTest, FactoryCreatesOnlyItsOwnIdForAUsableHost)
{
    // An id one letter short, the right one in capitals, an empty one and a foreign one: only an
    // exact match may create a plug-in.
    for (const char* id : {"audio.morvane.hollowav", "AUDIO.MORVANE.HOLLOWAVE", "", "com.other.plugin"})
        EXPECT_EQ(factory->create_plugin(factory, host.host(), id), nullptr) << id;
    EXPECT_EQ(factory->create_plugin(factory, host.host(), nullptr), nullptr);
    EXPECT_EQ(factory->create_plugin(factory, nullptr, "audio.morvane.hollowave"), nullptr);

    // A pre-release host (major version 0) is refused at init.
    RecordingHost old;
    // The version is changed before create_plugin, so the plug-in sees the old host from the first
    // moment.
    const_cast<clap_host_t*>(old.host())->clap_version = {0, 9, 0};
    const clap_plugin_t* plugin = factory->create_plugin(factory, old.host(), "audio.morvane.hollowave");
    // Creation still succeeds and the refusal comes from init. The host therefore owns an object
    // that it has to destroy although init failed.
    ASSERT_NE(plugin, nullptr);
    EXPECT_FALSE(plugin->init(plugin));
    plugin->destroy(plugin);

    PluginHandle good(factory, host);
    ASSERT_NE(good.plugin(), nullptr);
    EXPECT_STREQ(good.plugin()->desc->id, "audio.morvane.hollowave");
    // Extensions the plug-in does not offer are answered with null, which a host reads as not
    // supported.
    EXPECT_EQ(good.plugin()->get_extension(good.plugin(), "clap.latency"), nullptr);
    EXPECT_EQ(good.plugin()->get_extension(good.plugin(), "clap.note-ports"), nullptr);
}

TEST_F(ClapModuleTest, AudioPortsGatherMainSidechainAndOutput)
{
    PluginHandle p(factory, host);
    ASSERT_NE(p.ports(), nullptr);
    ASSERT_EQ(p.ports()->count(p.plugin(), true), 2u);
    ASSERT_EQ(p.ports()->count(p.plugin(), false), 1u);

    // One port as the host should see it. A null type stands for a port without a type, which the
    // plug-in may report as a null pointer or as an empty string.
    struct Row {
        bool input;
        uint32_t index;
        clap_id id;
        const char* name;
        uint32_t flags;
        const char* type;
        clap_id pair;
    };
    // The main input and the main output name each other as in-place pair through the id they
    // share, so a host may use one buffer for both. The sidechain's 4294967295 is CLAP's invalid
    // id, meaning no pair. Flag 1 marks the main port.
    const Row rows[] = {
        {true, 0, 2147483645u, "Audio Input", 1, "stereo", 2147483645u},
        {true, 1, 536870912u, "Sidechain L", 0, nullptr, 4294967295u},
        {false, 0, 2147483645u, "Audio Output", 1, "stereo", 2147483645u},
    };
    for (const Row& row : rows) {
        clap_audio_port_info_t info;
        // The struct is filled with a pattern first. A field that the plug-in leaves unwritten
        // then shows up instead of passing as a zero that happened to be there.
        std::memset(&info, 0x5a, sizeof(info));
        ASSERT_TRUE(p.ports()->get(p.plugin(), row.index, row.input, &info));
        SCOPED_TRACE(row.name);
        EXPECT_EQ(info.id, row.id);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_EQ(info.flags, row.flags);
        EXPECT_EQ(info.channel_count, 2u);
        if (row.type == nullptr)
            EXPECT_TRUE(info.port_type == nullptr || info.port_type[0] == '\0');
        else
            EXPECT_STREQ(info.port_type, row.type);
        EXPECT_EQ(info.in_place_pair, row.pair);
    }
    clap_audio_port_info_t info;
    // One past the last port in each direction: there are two inputs but one output, so index 1 is
    // already refused for outputs.
    EXPECT_FALSE(p.ports()->get(p.plugin(), 2, true, &info));
    EXPECT_FALSE(p.ports()->get(p.plugin(), 1, false, &info));
}

TEST_F(ClapModuleTest, ParameterInfoFollowsTheHints)
{
    PluginHandle p(factory, host);
    ASSERT_NE(p.params(), nullptr);
    ASSERT_EQ(p.params()->count(p.plugin()), 23u);

    struct Row {
        uint32_t index;
        uint32_t flags;
        const char* name;
        const char* module;
        double min, max, def;
    };
    // The flags are CLAP's bits: 0x20 can be automated, 0x01 moves in steps, 0x10 is the bypass
    // and 0x08 is read-only. Bypass has the first three together, 0x31, and the meters only 0x08.
    // The width's minimum is written 0.3f because the expected value is the float widened to
    // double, which differs from 0.3.
    const Row rows[] = {
        {kFrequency, 0x20, "Frecuencia", "frequency", 30, 12000, 80},
        {kWidth, 0x20, "Anchura", "width", 0.3f, 4, 2.5},
        {kThreshold, 0x20, "Umbral", "threshold", -60, 0, -28},
        {kSource, 0x21, "Fuente", "source", 0, 1, 0},
        {kMonitor, 0x21, "Escucha", "monitor", 0, 2, 0},
        {kMix, 0x20, "Original / efecto", "mix", 0, 100, 100},
        {kBypass, 0x31, "Bypass", "dpf_bypass", 0, 1, 0},
        {kLink, 0x21, "Vincular detector", "link", 0, 1, 1},
        {kInPeak, 0x08, "Entrada pico", "in_peak", -90, 24, -90},
        {kReduction, 0x08, "Reduccion", "reduction", 0, 18, 0},
    };
    for (const Row& row : rows) {
        clap_param_info_t info;
        std::memset(&info, 0x5a, sizeof(info));
        ASSERT_TRUE(p.params()->get_info(p.plugin(), row.index, &info));
        SCOPED_TRACE(row.module);
        // Ids equal indices here, which is why the tests use the parameter constants for both.
        EXPECT_EQ(info.id, row.index);
        EXPECT_EQ(info.flags, row.flags);
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_STREQ(info.name, row.name);
        EXPECT_STREQ(info.module, row.module);
        EXPECT_EQ(info.min_value, row.min);
        EXPECT_EQ(info.max_value, row.max);
        EXPECT_EQ(info.default_value, row.def);
        // A plug-in that has just been created must already hold the default it announces.
        EXPECT_EQ(p.value(row.index), row.def);
    }
    clap_param_info_t info;
    EXPECT_FALSE(p.params()->get_info(p.plugin(), kParameterCount, &info));
    double value = 0;
    EXPECT_FALSE(p.params()->get_value(p.plugin(), kParameterCount, &value));
}

TEST_F(ClapModuleTest, ValueTextsBothWays)
{
    PluginHandle p(factory, host);
    struct Row {
        clap_id id;
        double value;
        const char* text;
    };
    // On/off and stepped parameters are snapped before they are printed: 0.7 becomes 1 and 0.3
    // becomes 0 for bypass, 1.5 becomes 2 and 0.49 becomes 0 for the monitor. The monitor prints
    // as an integer, while bypass keeps six decimals like the continuous ones.
    const Row rows[] = {
        {kBypass, 1.0, "1.000000"}, {kBypass, 0.7, "1.000000"}, {kBypass, 0.3, "0.000000"},
        {kMonitor, 2.0, "2"},       {kMonitor, 1.5, "2"},       {kMonitor, 0.49, "0"},
        {kFrequency, 80.0, "80.000000"}, {kThreshold, -28.5, "-28.500000"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(p.text(row.id, row.value), row.text) << row.id << " " << row.value;
    EXPECT_EQ(p.text(kFrequency, 1234.5, 5), "1234");  // cut to the host's buffer, terminated
    EXPECT_EQ(p.text(kParameterCount, 1.0), "<refused>");

    struct Parse {
        clap_id id;
        const char* text;
        double value;
    };
    // Reading a text is not the reverse of the rounding above: "1.7" gives 1 for the stepped
    // monitor, its integer part. A text that is no number gives 0 and still succeeds, even for the
    // frequency, whose range starts at 30.
    const Parse parses[] = {
        {kMonitor, "2", 2.0},     {kMonitor, "1.7", 1.0},     {kFrequency, "440.25", 440.25},
        {kThreshold, "-12", -12.0}, {kFrequency, "abc", 0.0},
    };
    for (const Parse& parse : parses) {
        // Starts at -1, which none of the texts stands for, so an answer that was not written is
        // noticed.
        double value = -1;
        ASSERT_TRUE(p.params()->text_to_value(p.plugin(), parse.id, parse.text, &value));
        EXPECT_EQ(value, parse.value) << parse.text;
    }
    double value = 0;
    EXPECT_FALSE(p.params()->text_to_value(p.plugin(), kParameterCount, "1", &value));
}

// A text that exactly fills the host's buffer, with its terminator or without: nothing is
// written past the buffer, and the text is terminated within it and cut to fit.
TEST_F(ClapModuleTest, ValueTextsThatExactlyFillTheBufferStayInsideIt)
{
    PluginHandle p(factory, host);
    const struct {
        clap_id id;
        double value;
        std::string full;
    } rows[] = {{kFrequency, 80.0, "80.000000"}, {kMonitor, 2.0, "2"}, {kThreshold, -28.5, "-28.500000"}};
    for (const auto& row : rows) {
        // The first size holds the text and its terminator exactly; the second is one byte short
        // and costs the last character. For "2" in a single byte only the terminator fits, so an
        // empty text is expected.
        for (const size_t size : {row.full.size() + 1, row.full.size()}) {
            SCOPED_TRACE(testing::Message() << row.full << " in " << size << " bytes");
            // Eight guard bytes follow the size told to the plug-in and must still be 'G'
            // afterwards. Since the whole buffer starts as 'G', a terminator found in it was
            // written by the call.
            std::vector<char> buffer(size + 8, 'G');
            ASSERT_TRUE(p.params()->value_to_text(p.plugin(), row.id, row.value, buffer.data(), uint32_t(size)));
            EXPECT_EQ(std::string(buffer.begin() + std::ptrdiff_t(size), buffer.end()), std::string(8, 'G'));
            const auto end = std::find(buffer.begin(), buffer.begin() + std::ptrdiff_t(size), '\0');
            ASSERT_NE(end, buffer.begin() + std::ptrdiff_t(size)) << "not terminated";
            // size - 1 characters fit beside the terminator. With the larger size that is the full
            // text, so one expression serves both cases.
            EXPECT_EQ(std::string(buffer.begin(), end), row.full.substr(0, size - 1));
        }
    }
}

// NaN and infinities from the host, as values or as texts: what comes back is always a finite
// value (a text that is no number reads as any other does) and a text without "nan" or "inf".
TEST_F(ClapModuleTest, NothingNonFiniteComesBackFromValueTexts)
{
    PluginHandle p(factory, host);
    const double inf = std::numeric_limits<double>::infinity();
    // The ids run without gaps from 0 to kParameterCount - 1, so this covers the meters as well as
    // the controls.
    for (clap_id id = 0; id < kParameterCount; ++id) {
        SCOPED_TRACE(DISTRHO::kParameterTable[id].symbol);
        for (const double value : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
            std::string text = p.text(id, value);
            // Lower case first, so that spellings such as "NaN" or "Inf" are found by the same
            // search.
            for (char& c : text)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(text.find("nan"), std::string::npos) << text;
            EXPECT_EQ(text.find("inf"), std::string::npos) << text;
        }
        // What "abc" gives is the yardstick for the texts below. NaN is not equal to itself, so
        // the comparison would also fail if both answers were NaN.
        double noNumber = -1;
        ASSERT_TRUE(p.params()->text_to_value(p.plugin(), id, "abc", &noNumber));
        for (const char* text : {"nan", "NaN", "inf", "-inf"}) {
            double value = -1;
            ASSERT_TRUE(p.params()->text_to_value(p.plugin(), id, text, &value));
            EXPECT_EQ(value, noNumber) << text;
        }
    }
}

// Runs one 512-frame block of ducking material with a threshold event at `time` (or none).
std::vector<float> blockWithThresholdEvent(const clap_plugin_factory_t* factory, int time)
{
    // Host, plug-in and buffers are new in each call, so two results differ only through the time
    // or the absence of the event.
    RecordingHost host;
    PluginHandle p(factory, host);
    p.activate(kRate, 1, 512);
    StereoBuffers buffers(512);
    fillDuckingMaterial(buffers);
    InputEvents in;
    if (time >= 0)
        in.addParamValue(uint32_t(time), kThreshold, -60.0);
    OutputEvents out;
    clap_process_t process = buffers.process(in.list(), out.list());
    EXPECT_EQ(p.process(process), 1);
    // The left channel followed by the right, 1024 samples in all. Indices below 512 are therefore
    // frames of the left channel.
    std::vector<float> result = buffers.output(0);
    result.insert(result.end(), buffers.output(1).begin(), buffers.output(1).end());
    return result;
}

TEST_F(ClapModuleTest, AParameterEventActsOnTheWholeBlock)
{
    const std::vector<float> atStart = blockWithThresholdEvent(factory, 0);
    const std::vector<float> at200 = blockWithThresholdEvent(factory, 200);
    const std::vector<float> none = blockWithThresholdEvent(factory, -1);
    // Exact equality is intended: the time of a parameter event inside a block makes no
    // difference, and an event at 200 acts from frame 0 like one at 0.
    EXPECT_EQ(at200, atStart);
    // The lower threshold ducks harder before sample 200 already.
    double differenceBefore200 = 0;
    for (size_t i = 0; i < 200; ++i)
        differenceBefore200 += std::fabs(double(atStart[i]) - double(none[i]));
    EXPECT_GT(differenceBefore200, 1e-3);
}

TEST_F(ClapModuleTest, ZeroFrameCallsApplyEventsButSendNoMeters)
{
    PluginHandle p(factory, host);
    p.activate(kRate, 1, 256);
    StereoBuffers buffers(256);
    fillDuckingMaterial(buffers);
    // The outputs carry a value that the signal is not expected to produce, so a call that wrote
    // to them would be noticed.
    buffers.fillOutputs(7.0f);
    InputEvents in;
    // The time 100 lies outside a block of no frames, yet the value must be taken over.
    in.addParamValue(100, kThreshold, -40.0);
    OutputEvents out;
    clap_process_t process = buffers.process(in.list(), out.list());
    // Only the count is set to zero. The buffers keep their ducking material, so a plug-in that
    // processed them anyway would move the input meter away from -90.
    process.frames_count = 0;
    EXPECT_EQ(p.process(process), 1);
    EXPECT_EQ(p.value(kThreshold), -40.0);
    EXPECT_EQ(out.count(), 0u);
    EXPECT_EQ(buffers.output(0)[0], 7.0f);
    EXPECT_EQ(p.value(kInPeak), -90.0);

    // Null buffers and event lists are fine when there is nothing to process.
    clap_process_t bare{};
    EXPECT_EQ(p.process(bare), 1);
}

TEST_F(ClapModuleTest, MetersAreSentAtTheLastFrameOnlyWhenTheyChange)
{
    PluginHandle p(factory, host);
    p.activate(kRate, 1, 512);
    StereoBuffers buffers(512);
    OutputEvents out;

    // Once silence has settled the meters, further silence has nothing to report.
    clap_process_t process = buffers.process(nullptr, out.list());
    // The first silent block may still report meters on their way to rest. The list is emptied and
    // the same block repeated, and that second one must send nothing.
    ASSERT_EQ(p.process(process), 1);
    out.clear();
    ASSERT_EQ(p.process(process), 1);
    EXPECT_EQ(out.count(), 0u);

    fillDuckingMaterial(buffers);
    ASSERT_EQ(p.process(process), 1);
    // Four meters, one event each. The ASSERT matters because the loop below pairs event i with
    // the parameter kInPeak + i.
    ASSERT_EQ(out.count(), 4u);
    for (uint32_t i = 0; i < out.count(); ++i) {
        const clap_event_param_value_t& event = out.paramValueAt(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(event.header.size, sizeof(clap_event_param_value_t));
        // 511 is the last frame of a block of 512, as event times count from 0. The meters
        // describe the whole block, so their values belong to its end.
        EXPECT_EQ(event.header.time, 511u);
        EXPECT_EQ(event.header.space_id, 0u);
        EXPECT_EQ(event.header.type, 5u);
        EXPECT_EQ(event.header.flags, 1u);
        EXPECT_EQ(event.param_id, kInPeak + i);
        // What the host was told and what it can ask for must be the same number, without any
        // rounding between them.
        EXPECT_EQ(event.value, p.value(kInPeak + i));
        EXPECT_EQ(event.note_id, 0);
    }
    EXPECT_GT(p.value(kReduction), 0.0);

    // The same settled meters again, through a host that keeps no output list.
    clap_process_t withoutOutput = buffers.process(nullptr, nullptr);
    EXPECT_EQ(p.process(withoutOutput), 1);
    out.clear();
    // The process struct made at the start still points at these buffers, so emptying them is
    // enough to reuse it.
    std::fill(buffers.main(0).begin(), buffers.main(0).end(), 0.0f);
    std::fill(buffers.main(1).begin(), buffers.main(1).end(), 0.0f);
    std::fill(buffers.sidechain(0).begin(), buffers.sidechain(0).end(), 0.0f);
    std::fill(buffers.sidechain(1).begin(), buffers.sidechain(1).end(), 0.0f);
    ASSERT_EQ(p.process(process), 1);
    // Input and detector peaks drop to the floor; output and reduction change as the gain recovers.
    EXPECT_GE(out.count(), 2u);
    for (uint32_t i = 0; i < out.count(); ++i)
        EXPECT_EQ(out.at(i).time, 511u);
}

TEST_F(ClapModuleTest, WrongChannelCountsFailAndLeaveTheOutputsAlone)
{
    PluginHandle p(factory, host);
    p.activate(kRate, 1, 64);
    // A description of what a careless host passes, written over a well-formed process struct.
    // Each case differs from the plug-in's own layout in one entry.
    struct Layout {
        const char* what;
        uint32_t mainChannels, sidechainChannels, inputPorts, outputChannels, outputPorts;
    };
    const Layout layouts[] = {
        {"mono sidechain", 2, 1, 2, 2, 1},
        {"three main channels", 3, 2, 2, 2, 1},
        {"mono output", 2, 2, 2, 1, 1},
        {"no output port", 2, 2, 2, 2, 0},
        {"no inputs at all", 2, 2, 0, 2, 1},
    };
    std::vector<float> spare(64, 0.25f);
    // The case of three channels needs valid pointers beyond the two that the buffers have. All
    // four lead to one spare channel of 64 samples, the length of the block.
    float* spares[4] = {spare.data(), spare.data(), spare.data(), spare.data()};
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        StereoBuffers buffers(64);
        fillDuckingMaterial(buffers);
        buffers.fillOutputs(7.0f);
        // The struct refers to the port descriptions inside buffers, so the counts changed after
        // this call are the ones the plug-in sees.
        clap_process_t process = buffers.process(nullptr, nullptr);
        buffers.inputPorts[0].channel_count = layout.mainChannels;
        buffers.inputPorts[1].channel_count = layout.sidechainChannels;
        if (layout.mainChannels > 2)
            buffers.inputPorts[0].data32 = spares;
        // A count of one is accepted, with the sidechain taken as silent, as a later test shows.
        // With none the main input is missing as well, and the block has to fail.
        process.audio_inputs_count = layout.inputPorts;
        buffers.outputPorts[0].channel_count = layout.outputChannels;
        process.audio_outputs_count = layout.outputPorts;
        // 0 is CLAP's error status. A failed block must not have begun writing either, so all
        // samples of both outputs are compared with the value set before.
        EXPECT_EQ(p.process(process), 0);
        for (uint32_t c = 0; c < 2; ++c)
            for (float sample : buffers.output(c))
                ASSERT_EQ(sample, 7.0f);
    }
}

TEST_F(ClapModuleTest, FailedChecksAreReportedOnTheErrorOutputButNeverFromTheAudioThread)
{
    clearEnvironment("DPF_CAPTURE_CONSOLE_OUTPUT");  // lines go to the error output, not to a file
    StderrCapture factoryCapture;
    // There is a single plug-in at index 0, so 7 fails the check whose condition is then looked
    // for in the text. The factory writes its line at once, unlike process() below.
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 7), nullptr);
    const std::string factoryLines = factoryCapture.text();
    EXPECT_NE(factoryLines.find("[dpf] "), std::string::npos) << factoryLines;
    EXPECT_NE(factoryLines.find("index == 0"), std::string::npos) << factoryLines;

    PluginHandle p(factory, host);
    p.activate(kRate, 1, 64);
    StereoBuffers buffers(64);
    clap_process_t process = buffers.process(nullptr, nullptr);
    // The struct already made refers to this port, so the change turns the next two blocks into
    // failing ones.
    buffers.inputPorts[1].channel_count = 1;  // a mono sidechain
    StderrCapture processCapture;
    EXPECT_EQ(p.process(process), 0);
    EXPECT_EQ(p.process(process), 0);
    // Counted during the block, written once the main thread has the plug-in again.
    EXPECT_EQ(processCapture.text(), "");
    // A new capture separates what deactivate() writes from what the blocks wrote, which has to be
    // nothing.
    StderrCapture mainThreadCapture;
    p.deactivate();
    const std::string lines = mainThreadCapture.text();
    EXPECT_NE(lines.find("[dpf] "), std::string::npos) << lines;
    EXPECT_NE(lines.find("channel counts"), std::string::npos) << lines;
}

// Two plug-ins with equal settings but unequal pasts: one has played three blocks, the other none.
// If the restart really clears the engine, both must give the same samples for the next block.
TEST_F(ClapModuleTest, ResetAsksForARestartThatResetsTheEngine)
{
    PluginHandle fresh(factory, host);
    PluginHandle used(factory, host);
    fresh.activate(kRate, 1, 256);
    used.activate(kRate, 1, 256);
    StereoBuffers buffers(256);
    fillDuckingMaterial(buffers, 0);
    clap_process_t process = buffers.process(nullptr, nullptr);
    for (int i = 0; i < 3; ++i)
        used.process(process);

    used.plugin()->reset(used.plugin());
    // reset() clears nothing by itself as far as the host can tell; it asks for a restart. The
    // deactivate and activate below are the host's answer, played here by the test.
    EXPECT_EQ(host.restartRequests, 1u);
    used.deactivate();
    used.activate(kRate, 1, 256);

    used.process(process);
    // This has to be a copy, because the other plug-in writes its result into the same buffers.
    const std::vector<float> afterRestart = buffers.output(0);
    fresh.process(process);
    EXPECT_EQ(afterRestart, buffers.output(0));
}

// Qtractor passes only the main port; the plug-in then hears a silent key, exactly as a host
// that passes a silent sidechain port. So does a host that passes the port without its channels,
// whether the detector listens to the main input or to the key.
TEST_F(ClapModuleTest, AHostWithoutTheSidechainPortGetsASilentKey)
{
    using LeaveOut = void (*)(clap_process_t&, StereoBuffers&);
    // The port description is still there behind the count of one, with the kick in its channels.
    // A plug-in that ignored the count would read it and differ from the silent reference.
    const LeaveOut mainPortAlone = [](clap_process_t& p, StereoBuffers&) { p.audio_inputs_count = 1; };
    // Here the count stays at two and the port keeps its two channels by number, but there is no
    // array of channel pointers to follow.
    const LeaveOut noChannels = [](clap_process_t&, StereoBuffers& b) { b.inputPorts[1].data32 = nullptr; };
    struct Case {
        const char* what;
        double source;  // the detector listens to the main input (1) or to the key (0)
        LeaveOut leaveOut;
    } const cases[] = {
        {"main port alone, detector on the main input", 1.0, mainPortAlone},
        {"main port alone, detector on the key", 0.0, mainPortAlone},
        {"sidechain port without channels, detector on the main input", 1.0, noChannels},
        {"sidechain port without channels, detector on the key", 0.0, noChannels},
    };
    for (const Case& leaveOut : cases) {
        SCOPED_TRACE(leaveOut.what);
        PluginHandle withPort(factory, host), withoutPort(factory, host);
        for (PluginHandle* p : {&withPort, &withoutPort}) {
            p->activate(kRate, 1, 256);
            InputEvents in;
            in.addParamValue(0, kSource, leaveOut.source);
            // A single frame is enough to carry the detector's setting into both plug-ins. It is
            // sent to both alike, so their states stay equal before the comparison begins.
            StereoBuffers warm(1);
            clap_process_t process = warm.process(in.list(), nullptr);
            ASSERT_EQ(p->process(process), 1);
        }
        // The blocks continue one signal and the plug-ins keep their state from one to the next,
        // so a small difference in the detectors would have eight blocks in which to show.
        for (int block = 0; block < 8; ++block) {
            StereoBuffers a(256), b(256);
            fillDuckingMaterial(a, size_t(block) * 256);
            fillDuckingMaterial(b, size_t(block) * 256);
            // Only the reference has its key silenced. The other keeps the kick in its buffers, so
            // equal outputs mean that this key was not heard.
            for (uint32_t c = 0; c < 2; ++c)
                std::fill(a.sidechain(c).begin(), a.sidechain(c).end(), 0.0f);
            clap_process_t pa = a.process(nullptr, nullptr);
            clap_process_t pb = b.process(nullptr, nullptr);
            leaveOut.leaveOut(pb, b);
            ASSERT_EQ(withPort.process(pa), 1);
            ASSERT_EQ(withoutPort.process(pb), 1);
            for (uint32_t c = 0; c < 2; ++c)
                ASSERT_EQ(a.output(c), b.output(c)) << "block " << block;
            // The meter ids are consecutive from kInPeak to kReduction, so the loop takes in the
            // detector's meters as well as the audio.
            for (clap_id meter = kInPeak; meter <= kReduction; ++meter)
                ASSERT_EQ(withPort.value(meter), withoutPort.value(meter)) << "block " << block;
        }
    }
}

TEST_F(ClapModuleTest, BlocksLongerThanTheActivatedMaximumAreProcessed)
{
    PluginHandle shortMax(factory, host);
    PluginHandle longMax(factory, host);
    // The block below has 4096 frames, 128 times the maximum announced here, while the other
    // plug-in was promised exactly that length.
    shortMax.activate(kRate, 1, 32);
    longMax.activate(kRate, 1, 4096);
    StereoBuffers buffers(4096);
    fillDuckingMaterial(buffers);
    clap_process_t process = buffers.process(nullptr, nullptr);
    ASSERT_EQ(shortMax.process(process), 1);
    const std::vector<float> fromShort = buffers.output(1);
    ASSERT_EQ(longMax.process(process), 1);
    // The samples must be identical and not just close: however the long block is worked through,
    // its division must not be audible in the result.
    EXPECT_EQ(fromShort, buffers.output(1));
}

TEST_F(ClapModuleTest, ProcessBeforeActivateActivatesOnDemand)
{
    PluginHandle p(factory, host);
    StereoBuffers buffers(128);
    fillDuckingMaterial(buffers);
    buffers.fillOutputs(7.0f);
    clap_process_t process = buffers.process(nullptr, nullptr);
    EXPECT_EQ(p.process(process), 1);
    // The outputs were filled with 7 before, so a different sample shows that the block was really
    // processed and not merely accepted.
    EXPECT_NE(buffers.output(0)[10], 7.0f);
    EXPECT_GT(p.value(kInPeak), -90.0);
}

TEST_F(ClapModuleTest, CarelessEventsAreSkipped)
{
    PluginHandle p(factory, host);
    p.activate(kRate, 1, 128);
    StereoBuffers buffers(128);
    fillDuckingMaterial(buffers);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // Each rejected threshold has its own value, so if one gets through, the number in the failure
    // message tells which event it was. The arguments after the value are size, space and type;
    // 56, 0 and 5 make a proper parameter event.
    InputEvents in;
    in.addParamValue(0, kThreshold, -50.0, 48);                     // wrong size
    in.addParamValue(0, kThreshold, -51.0, 56, 7);                  // another space
    in.addParamValue(0, kThreshold, -52.0, 56, 0, 6);               // modulation
    in.addParamValue(0, kThreshold, -53.0, 56, 0, 99);              // unknown type
    in.addParamValue(0, kParameterCount, -54.0);                    // past the last parameter
    in.addParamValue(0, 0xFFFFFFFFu, -55.0);
    // NaN and infinity arrive in events that are otherwise well formed, so the value itself has to
    // be examined.
    in.addParamValue(0, kThreshold, nan);
    in.addParamValue(0, kThreshold, inf);
    in.addParamValue(0, kThreshold, 1e300);
    in.addParamValue(0, kFrequency, -1e300);                        // beyond float: ignored
    const unsigned char midi[24] = {24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0x90, 60, 100};
    in.addRaw(midi, sizeof(midi));
    const unsigned char tiny[16] = {4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0};
    in.addRaw(tiny, sizeof(tiny));
    // It comes last on purpose: the events before it must be skipped one by one without ending the
    // walk through the list. 1.6 is rounded to step 2.
    in.addParamValue(0, kMonitor, 1.6);                             // a good one among them

    OutputEvents out;
    clap_process_t process = buffers.process(in.list(), out.list());
    EXPECT_EQ(p.process(process), 1);
    // Still the default of -28 dB. Values out of reach are ignored and not clamped, or the
    // threshold would now stand at one of its limits.
    EXPECT_EQ(p.value(kThreshold), -28.0);
    EXPECT_EQ(p.value(kFrequency), 80.0);
    EXPECT_EQ(p.value(kMonitor), 2.0);
    for (uint32_t c = 0; c < 2; ++c)
        for (float sample : buffers.output(c))
            ASSERT_TRUE(std::isfinite(sample));

    // An input list without functions, and flush with nothing at all.
    clap_input_events_t broken{};
    process.in_events = &broken;
    EXPECT_EQ(p.process(process), 1);
    p.params()->flush(p.plugin(), nullptr, nullptr);
    EXPECT_EQ(p.plugin()->process(p.plugin(), nullptr), 0);
}

TEST_F(ClapModuleTest, HostileSamplesNeverComeOutNonFinite)
{
    PluginHandle p(factory, host);
    p.activate(kRate, 1, 256);
    StereoBuffers buffers(256);
    hollowave::signals::hostileSamples(256).copyTo(0, 256, buffers.inputs());
    clap_process_t process = buffers.process(nullptr, nullptr);
    // The same input is processed four times, because a bad value caught in a filter or envelope
    // would come out in a later block.
    for (int block = 0; block < 4; ++block) {
        ASSERT_EQ(p.process(process), 1);
        for (uint32_t c = 0; c < 2; ++c)
            for (float sample : buffers.output(c))
                ASSERT_TRUE(std::isfinite(sample));
    }
    // Null input channels read as silence.
    buffers.inputPorts[1].data32 = nullptr;
    EXPECT_EQ(p.process(process), 1);
    for (float sample : buffers.output(0))
        ASSERT_TRUE(std::isfinite(sample));
    // Null output channels cannot take a block.
    buffers.outputPorts[0].data32 = nullptr;
    EXPECT_EQ(p.process(process), 0);
}

TEST_F(ClapModuleTest, ProcessAllocatesNothingAndNeverWaits)
{
    if (!RealTimeProbe::available())
        GTEST_SKIP() << "the sanitizers own the allocator in this build";

    // The probe itself must see what it is meant to catch.
    RealTimeProbe::begin();
    // The volatile pointer keeps the compiler from removing a malloc whose memory is freed unused.
    // The pair must count as exactly two calls.
    void* volatile probe = std::malloc(16);
    std::free(probe);
    const RealTimeCounts selfCheck = RealTimeProbe::end();
    ASSERT_EQ(selfCheck.heapCalls, 2u);

    // ...and what the module does through its own copy of malloc and the mutex calls.
    RealTimeProbe::watch(sModule->file());
    RealTimeProbe::begin();
    // Creating a plug-in has to allocate, so a count of zero here would mean that the probe does
    // not see into the module, and the zeros at the end would prove nothing.
    PluginHandle p(factory, host);
    entry().get_factory("clap.plugin-factory");
    const RealTimeCounts moduleCheck = RealTimeProbe::end();
    ASSERT_GT(moduleCheck.heapCalls, 0u);
    // Whether a mutex taken without contention can be seen depends on the probe, so this part of
    // its self-check applies only where it can.
    if (RealTimeProbe::seesUncontendedLocks()) {
        ASSERT_GT(moduleCheck.waitingLocks, 0u);
    }

    p.activate(kRate, 1, 256);
    StereoBuffers buffers(256);
    InputEvents in;
    // Eight events at frames 0 to 210, inside the block of 256, for the parameters 0 to 7 with
    // values from 0 to 3.5. The blocks then run with parameter changes and not only with audio.
    for (uint32_t i = 0; i < 8; ++i)
        in.addParamValue(i * 30, i, 0.5 * i);
    OutputEvents out;
    clap_process_t process = buffers.process(in.list(), out.list());
    RealTimeCounts total;
    for (size_t block = 0; block < 20; ++block) {
        // Generating the signal and emptying the list are the test's own work and are done before
        // the probe starts, so only the plug-in's calls are meant to be counted.
        fillDuckingMaterial(buffers, block * 256);
        out.clear();
        RealTimeProbe::begin();
        p.process(process);
        // flush is measured together with process because a host may call it on the audio thread
        // too, where the same rules hold.
        p.params()->flush(p.plugin(), in.list(), out.list());
        const RealTimeCounts counts = RealTimeProbe::end();
        // The counts are added up over all blocks, so a single allocation in one of them, such as
        // the first after activation, is enough to fail the test.
        total.heapCalls += counts.heapCalls;
        total.waitingLocks += counts.waitingLocks;
    }
    EXPECT_EQ(total.heapCalls, 0u);
    EXPECT_EQ(total.waitingLocks, 0u);
}

} // namespace
