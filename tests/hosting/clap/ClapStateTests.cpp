// The state extension of the built module, through the host's stream objects: the exact default
// bytes, loads with their rescan request, and hosts whose streams move a few bytes at a time or
// fail.
#include "ClapModuleFixture.hpp"
#include "MorvaneParameters.hpp"
#include "SavedStateFiles.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace hollowave::testhost;

namespace {

std::vector<unsigned char> stateOf(const std::vector<std::string>& strings)
{
    std::vector<unsigned char> bytes;
    for (const std::string& s : strings) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    bytes.push_back(0xFE);
    bytes.push_back(0);
    return bytes;
}

const std::vector<std::string> kDefaultStrings = {
    "__dpf_program__", "0", "__dpf_parameters_begin__",
    "frequency", "80", "width", "2.5", "threshold", "-28", "ratio", "4", "depth", "6",
    "attack", "2", "hold", "25", "release", "140", "key_frequency", "80", "key_width", "2.5",
    "source", "0", "key_filter", "1", "mode", "0", "monitor", "0", "mix", "100", "output", "0",
    "bypass", "0", "key_gain", "0", "link", "1", "__dpf_parameters_end__"};

class ClapStateTest : public ClapModuleFixture {
protected:
    void SetUp() override
    {
        ClapModuleFixture::SetUp();
        if (HasFatalFailure())
            return;
        plugin = std::make_unique<PluginHandle>(factory, host);
        ASSERT_NE(plugin->state(), nullptr);
    }

    void TearDown() override
    {
        plugin.reset();
        ClapModuleFixture::TearDown();
    }

    RecordingHost host;
    std::unique_ptr<PluginHandle> plugin;
};

TEST_F(ClapStateTest, ANewInstanceSavesTheDefaultBytes)
{
    for (uint64_t chunk : {UINT64_MAX, uint64_t(10), uint64_t(1)}) {
        bool ok = false;
        const std::vector<unsigned char> bytes = saveState(*plugin, ok, chunk);
        EXPECT_TRUE(ok);
        EXPECT_EQ(bytes.size(), 264u);
        EXPECT_EQ(bytes, stateOf(kDefaultStrings)) << "chunk " << chunk;
    }
}

TEST_F(ClapStateTest, ALoadAppliesTheValuesAndAsksForARescanOfValuesAndTexts)
{
    std::vector<std::string> strings = kDefaultStrings;
    strings[1] = "3";       // program 3, full band
    strings[8] = "-40.5";   // threshold
    strings[30] = "2";      // monitor
    for (uint64_t chunk : {UINT64_MAX, uint64_t(1)}) {
        host.rescans.clear();
        ASSERT_TRUE(loadState(*plugin, stateOf(strings), chunk));
        ASSERT_EQ(host.rescans.size(), 1u);
        EXPECT_EQ(host.rescans[0], 3u);
        EXPECT_EQ(plugin->value(DISTRHO::kThreshold), -40.5);
        EXPECT_EQ(plugin->value(DISTRHO::kMonitor), 2.0);
        // The stream's own values win over the program's: mode is written as 0.
        EXPECT_EQ(plugin->value(DISTRHO::kMode), 0.0);

        bool ok = false;
        EXPECT_EQ(saveState(*plugin, ok), stateOf(strings));
        EXPECT_TRUE(ok);
    }
}

TEST_F(ClapStateTest, ShortAndFailingStreams)
{
    // Empty: refused, nothing changes, no rescan.
    EXPECT_FALSE(loadState(*plugin, {}));
    // Program entry and section start only: accepted and the program loaded, but no rescan.
    std::vector<unsigned char> partial = stateOf({"__dpf_program__", "3", "__dpf_parameters_begin__"});
    partial.resize(partial.size() - 2);
    EXPECT_TRUE(loadState(*plugin, partial));
    EXPECT_EQ(plugin->value(DISTRHO::kMode), 1.0);
    EXPECT_TRUE(host.rescans.empty());
    // The program pair after the section: refused.
    EXPECT_FALSE(loadState(*plugin, stateOf({"__dpf_parameters_begin__", "__dpf_parameters_end__",
                                             "__dpf_program__", "1"})));
    EXPECT_TRUE(host.rescans.empty());

    // Streams that fail or take nothing.
    for (int64_t answer : {int64_t(-1), int64_t(0)}) {
        clap_ostream_t out{};
        out.ctx = &answer;
        out.write = [](const clap_ostream_t* s, const void*, uint64_t) { return *static_cast<int64_t*>(s->ctx); };
        EXPECT_FALSE(plugin->state()->save(plugin->plugin(), &out)) << answer;
        clap_istream_t in{};
        in.ctx = &answer;
        in.read = [](const clap_istream_t* s, void*, uint64_t) { return *static_cast<int64_t*>(s->ctx); };
        EXPECT_FALSE(plugin->state()->load(plugin->plugin(), &in)) << answer;
    }
    EXPECT_FALSE(plugin->state()->save(plugin->plugin(), nullptr));
    EXPECT_FALSE(plugin->state()->load(plugin->plugin(), nullptr));
}

TEST_F(ClapStateTest, AHostWithoutParamsExtensionStillLoads)
{
    RecordingHost bare;
    bare.offer.params = false;
    PluginHandle p(factory, bare);
    EXPECT_TRUE(loadState(p, stateOf(kDefaultStrings)));
    EXPECT_TRUE(bare.rescans.empty());
}

// The saved states kept as test files: each loads (also a byte at a time) and saves back byte for
// byte, its program among them.
TEST_F(ClapStateTest, SavedStatesFromTheFieldLoadAndSaveBackByteForByte)
{
    const auto files = hollowave::testsupport::savedStateFiles(HOLLOWAVE_SAVED_STATES);
    ASSERT_GE(files.size(), size_t(DISTRHO::kProgramCount)) << HOLLOWAVE_SAVED_STATES;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        for (uint64_t chunk : {UINT64_MAX, uint64_t(1)}) {
            PluginHandle fresh(factory, host);
            ASSERT_TRUE(loadState(fresh, file.bytes, chunk));
            bool ok = false;
            EXPECT_EQ(saveState(fresh, ok), file.bytes);
            EXPECT_TRUE(ok);
        }
    }
}

} // namespace
