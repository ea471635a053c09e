// The built bundle's plug-in description, read as plain text the way a host's parser would see
// each port: index, symbol, direction and kind, and for every control port the default, minimum
// and maximum, all against the one parameter table. Hosts take these from the Turtle alone, so
// a wrong number here is a wrong knob in every LV2 host.
#include "MorvaneParameters.hpp"
#include "PluginInfo.hpp"
#include "SavedStateFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TurtlePort {
    std::string block;  // the port's own statements, up to the bracket that closes it

    bool has(const std::string& text) const { return block.find(text) != std::string::npos; }

    // The object of `predicate` (quotes taken off), or "<missing>".
    std::string value(const std::string& predicate) const
    {
        const size_t at = block.find(predicate + " ");
        if (at == std::string::npos)
            return "<missing>";
        const size_t begin = at + predicate.size() + 1;
        size_t end = block.find_first_of(";\n", begin);
        if (end == std::string::npos)
            end = block.size();
        std::string object = block.substr(begin, end - begin);
        while (!object.empty() && object.back() == ' ')
            object.pop_back();
        if (object.size() >= 2 && object.front() == '"' && object.back() == '"')
            object = object.substr(1, object.size() - 2);
        return object;
    }
};

std::string bundleFile(const std::string& name)
{
    std::ifstream in(HOLLOWAVE_LV2_BUNDLE "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string pluginTurtle()
{
    return bundleFile(DISTRHO_PLUGIN_FILE_NAME ".ttl");
}

// Every port of the lv2:port list, in the order written: each starts with its type statement.
std::vector<TurtlePort> ports(const std::string& turtle)
{
    std::vector<size_t> starts;
    for (const char* type : {"a lv2:InputPort", "a lv2:OutputPort"})
        for (size_t at = turtle.find(type); at != std::string::npos; at = turtle.find(type, at + 1))
            starts.push_back(at);
    std::sort(starts.begin(), starts.end());
    std::vector<TurtlePort> found;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t next = i + 1 < starts.size() ? starts[i + 1] : turtle.size();
        const size_t close = turtle.find("\n    ]", starts[i]);
        found.push_back({turtle.substr(starts[i], std::min(next, close) - starts[i])});
    }
    return found;
}

::testing::AssertionResult readsAs(const std::string& text, float expected)
{
    float value = 0.0f;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size())
        return ::testing::AssertionFailure() << "\"" << text << "\" is no number";
    if (value != expected)
        return ::testing::AssertionFailure() << text << " is not " << expected;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(Lv2Turtle, AudioPortsComeFirstInHostOrder)
{
    const std::vector<TurtlePort> all = ports(pluginTurtle());
    ASSERT_EQ(all.size(), 6u + DISTRHO::kParameterCount) << "the bundle's Turtle was not read";
    const struct {
        const char* symbol;
        bool input;
        const char* mark;  // what tells the channel apart to a host
    } audio[] = {
        {"audio_in_1", true, "lv2:designation pg:left"},  {"audio_in_2", true, "lv2:designation pg:right"},
        {"audio_in_3", true, "lv2:isSideChain"},          {"audio_in_4", true, "lv2:isSideChain"},
        {"audio_out_1", false, "lv2:designation pg:left"}, {"audio_out_2", false, "lv2:designation pg:right"},
    };
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(audio[i].symbol);
        const TurtlePort& port = all[i];
        EXPECT_TRUE(port.has(audio[i].input ? "a lv2:InputPort, lv2:AudioPort" : "a lv2:OutputPort, lv2:AudioPort"));
        EXPECT_EQ(port.value("lv2:index"), std::to_string(i));
        EXPECT_EQ(port.value("lv2:symbol"), audio[i].symbol);
        EXPECT_TRUE(port.has(audio[i].mark));
    }
}

TEST(Lv2Turtle, ControlPortsCarryTheParameterTable)
{
    const std::vector<TurtlePort> all = ports(pluginTurtle());
    ASSERT_EQ(all.size(), 6u + DISTRHO::kParameterCount) << "the bundle's Turtle was not read";
    for (uint32_t i = 0; i < DISTRHO::kParameterCount; ++i) {
        const DISTRHO::ParameterInfo& row = DISTRHO::kParameterTable[i];
        SCOPED_TRACE(row.symbol);
        const TurtlePort& port = all[6 + i];
        EXPECT_TRUE(port.has(DISTRHO::isMeterParameter(i) ? "a lv2:OutputPort, lv2:ControlPort"
                                                           : "a lv2:InputPort, lv2:ControlPort"));
        EXPECT_EQ(port.value("lv2:index"), std::to_string(6 + i));
        EXPECT_EQ(port.value("lv2:symbol"), row.symbol);
        EXPECT_TRUE(readsAs(port.value("lv2:default"), row.defaultValue));
        EXPECT_TRUE(readsAs(port.value("lv2:minimum"), row.minimum));
        EXPECT_TRUE(readsAs(port.value("lv2:maximum"), row.maximum));
    }
}

// The key inputs are a stereo group of their own, the main input group's sidechain, and stay
// marked as sidechain ports: hosts that route a key by port groups find it, and hosts that only
// read lv2:isSideChain see what they saw before.
TEST(Lv2Turtle, TheKeyInputsAreAStereoGroupThatIsTheMainInputsSidechain)
{
    const std::string turtle = pluginTurtle();
    const std::vector<TurtlePort> all = ports(turtle);
    ASSERT_GE(all.size(), 6u) << "the bundle's Turtle was not read";
    const std::string mainGroup = all[0].value("pg:group");
    const std::string keyGroup = all[2].value("pg:group");
    ASSERT_NE(mainGroup, "<missing>");
    ASSERT_NE(keyGroup, "<missing>");
    EXPECT_NE(keyGroup, mainGroup);
    EXPECT_EQ(all[1].value("pg:group"), mainGroup);
    EXPECT_EQ(all[3].value("pg:group"), keyGroup);
    for (const uint32_t key : {2u, 3u}) {
        EXPECT_TRUE(all[key].has("lv2:portProperty lv2:isSideChain")) << key;
        EXPECT_EQ(all[key].value("lv2:designation"), key == 2 ? "pg:left" : "pg:right");
    }

    const size_t at = turtle.find("\n" + keyGroup + "\n");
    ASSERT_NE(at, std::string::npos) << "the key group is not described";
    const std::string block = turtle.substr(at, turtle.find(" .\n", at) - at);
    EXPECT_NE(block.find("a pg:InputGroup, pg:StereoGroup"), std::string::npos) << block;
    EXPECT_NE(block.find("pg:sideChainOf " + mainGroup), std::string::npos) << block;
    EXPECT_NE(block.find("lv2:symbol \"sidechain_in\""), std::string::npos) << block;
}

// LV2 hosts keep control port values, not the plug-in's saved state, and a factory program is a
// preset of the bundle: each factory program's saved state kept as a test file holds, symbol for
// symbol, the values of the preset of its program. (The states other hosts saved hold edited
// values, which no preset has.)
TEST(Lv2Turtle, SavedStatesOfTheProgramsMatchTheirPresets)
{
    const std::string presets = bundleFile("presets.ttl");
    auto files = hollowave::testsupport::savedStateFiles(HOLLOWAVE_SAVED_STATES);
    files.erase(std::remove_if(files.begin(), files.end(), [](const auto& file) { return file.name.rfind("program-", 0) != 0; }),
                files.end());
    ASSERT_EQ(files.size(), size_t(DISTRHO::kProgramCount)) << HOLLOWAVE_SAVED_STATES;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::vector<std::string> strings = hollowave::testsupport::savedStateStrings(file.bytes);
        ASSERT_GE(strings.size(), 4u);
        char number[32];
        std::snprintf(number, sizeof number, ":preset:%02d>", std::stoi(strings[1]) + 1);
        const size_t begin = presets.find(number);
        ASSERT_NE(begin, std::string::npos) << "no preset for program " << strings[1];
        const std::string block = presets.substr(begin, presets.find(" .\n", begin) - begin);
        size_t pairs = 0;
        for (size_t i = 3; i + 1 < strings.size() && strings[i] != "__dpf_parameters_end__"; i += 2, ++pairs) {
            const size_t at = block.find("lv2:symbol \"" + strings[i] + "\" ;\n        pset:value ");
            ASSERT_NE(at, std::string::npos) << strings[i];
            const std::string value = TurtlePort{block.substr(at)}.value("pset:value");
            EXPECT_TRUE(readsAs(value, std::stof(strings[i + 1]))) << strings[i];
        }
        EXPECT_EQ(pairs, size_t(DISTRHO::kInputParameterCount));
    }
}
