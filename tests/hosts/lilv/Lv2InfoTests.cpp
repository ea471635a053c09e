// lilv's lv2info (Debian's lilv-utils) on the built bundle: the ports, in order, with the types,
// symbols, names, ranges and properties the design gives, and the six presets by name. The
// expectations come from the parameter and program tables, so what is checked here is that
// the Turtle says what the plug-in says, as a real LV2 library reads it.
#include "MorvaneParameters.hpp"
#include "PluginInfo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the parser gathered for one port. A field stays empty or zero when lv2info printed no line
// for it.
struct PortListing {
    std::vector<std::string> types;
    std::string symbol, name, properties, group, designation;
    double minimum = 0, maximum = 0, defaultValue = 0;
    // Set by a Minimum line, so a printed minimum of 0 can be told from no range at all.
    bool hasRange = false;
};

struct Listing {
    // The raw output, error messages included, which the tests print when a count is wrong.
    std::string text;
    std::map<int, PortListing> ports;
    std::vector<std::string> presets;
};

std::string trim(const std::string& s)
{
    // A string of blanks alone has no first character to keep, so the result is empty.
    const size_t a = s.find_first_not_of(" \t");
    const size_t b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool lilvToolsInstalled()
{
    return std::system("command -v lv2info >/dev/null 2>&1") == 0;
}

// lv2info with only a folder holding the bundle on LV2_PATH.
Listing runLv2Info()
{
    // Every early return hands back an empty listing. The tests then fail on it rather than skip,
    // since the skip depends only on whether the tool is installed.
    Listing listing;
    char folder[] = "/tmp/hollowave-lv2info-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return listing;
    const std::string dir = folder;
    // The link to the bundle is all the folder holds, so no other installed bundle can answer. The
    // semicolon before rm runs the clean-up even when lv2info fails, and rm removes the link, not
    // the bundle it points to.
    const std::string command = "ln -s '" HOLLOWAVE_LV2_BUNDLE "' '" + dir + "/' && LV2_PATH='" + dir +
                                "' lv2info '" DISTRHO_PLUGIN_LV2_URI "' 2>&1; rm -rf '" + dir + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return listing;
    char buffer[4096];
    // Read to the end before pclose, which waits for the shell and so for the folder's removal.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        listing.text.append(buffer, n);
    pclose(pipe);

    std::istringstream in(listing.text);
    std::string line, key;
    // Stays -1 until the first "Port" line, which marks the lines before it as the plug-in's own.
    int port = -1;
    bool inPresets = false;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.rfind("Port ", 0) == 0) {
            port = std::atoi(t.c_str() + 5);
            // The lookup alone creates the entry, so a port with no readable fields still counts
            // in ports.size().
            listing.ports[port];
            inPresets = false;
            continue;
        }
        const size_t colon = t.find(':');
        const bool keyed = colon != std::string::npos && t.find("://") != colon && line.find('\t') == 0 &&
                           t.rfind("http", 0) != 0 && t.rfind("file", 0) != 0;
        if (keyed) {
            // The key outlives its line, so the unkeyed lines that follow add to the same field.
            // That is how a port gets its second type.
            key = t.substr(0, colon);
            inPresets = key == "Presets" && port < 0;
        }
        const std::string value = keyed ? trim(t.substr(colon + 1)) : t;
        // Must come before the port check below, which skips everything read while port is still
        // -1.
        if (inPresets && !keyed && !value.empty())
            listing.presets.push_back(value);
        if (port < 0 || value.empty())
            continue;
        // Type and Properties can span several lines and are accumulated; for the other fields a
        // later line replaces the earlier value.
        PortListing& p = listing.ports[port];
        if (key == "Type")
            p.types.push_back(value);
        else if (key == "Symbol")
            p.symbol = value;
        else if (key == "Name")
            p.name = value;
        else if (key == "Minimum")
            p.minimum = std::atof(value.c_str()), p.hasRange = true;
        else if (key == "Maximum")
            p.maximum = std::atof(value.c_str());
        else if (key == "Default")
            p.defaultValue = std::atof(value.c_str());
        else if (key == "Properties")
            p.properties += value + " ";
        else if (key == "Group")
            p.group = value;
        else if (key == "Designation")
            p.designation = value;
    }
    return listing;
}

const std::string kLv2 = "http://lv2plug.in/ns/lv2core#";

// Compares the whole URI, so a type of the same name from another namespace does not match.
bool hasType(const PortListing& p, const std::string& type)
{
    for (const std::string& t : p.types)
        if (t == kLv2 + type)
            return true;
    return false;
}

class Lv2InfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // lv2info runs once for the whole suite and the tests share its listing. Without the tool
        // the pointer stays null.
        if (lilvToolsInstalled())
            sListing = new Listing(runLv2Info());
    }
    static void TearDownTestSuite()
    {
        delete sListing;
        sListing = nullptr;
    }
    void SetUp() override
    {
        // Skipping here keeps the test bodies from running, so they can use sListing without a
        // null check.
        if (sListing == nullptr)
            GTEST_SKIP() << "lilv-utils is not installed (scripts/install-deps --hosts)";
    }
    static Listing* sListing;
};
Listing* Lv2InfoTest::sListing = nullptr;

// The key inputs are a stereo group of their own beside the main one (the Turtle declares it the
// main group's sidechain), each channel designated, and still sidechain ports.
TEST_F(Lv2InfoTest, AudioPortsAreMainSidechainAndOutputInOrder)
{
    const std::string uri = DISTRHO_PLUGIN_LV2_URI;
    const std::string pg = "http://lv2plug.in/ns/ext/port-groups#";
    struct Expected {
        int index;
        const char* direction;
        const char* symbol;
        const char* name;
        bool sidechain;
        const char* group;  // the group's fragment
        const char* channel;
    };
    const Expected kAudio[] = {
        {0, "InputPort", "audio_in_1", "Audio Input 1", false, "#dpf_stereo_in", "left"},
        {1, "InputPort", "audio_in_2", "Audio Input 2", false, "#dpf_stereo_in", "right"},
        {2, "InputPort", "audio_in_3", "Sidechain L", true, "#sidechain_in", "left"},
        {3, "InputPort", "audio_in_4", "Sidechain R", true, "#sidechain_in", "right"},
        {4, "OutputPort", "audio_out_1", "Audio Output 1", false, "#dpf_stereo_out", "left"},
        {5, "OutputPort", "audio_out_2", "Audio Output 2", false, "#dpf_stereo_out", "right"},
    };
    // Six audio ports come first, then one control port per parameter. A wrong total stops the
    // test before the lookups by index.
    ASSERT_EQ(sListing->ports.size(), 6u + DISTRHO::kParameterCount) << sListing->text;
    for (const Expected& e : kAudio) {
        const PortListing& p = sListing->ports.at(e.index);
        EXPECT_TRUE(hasType(p, "AudioPort") && hasType(p, e.direction)) << "port " << e.index;
        EXPECT_EQ(p.symbol, e.symbol);
        EXPECT_EQ(p.name, e.name);
        // Comparing the two booleans checks both ways: the key inputs must have the property and
        // the other ports must not.
        EXPECT_EQ(p.properties.find("isSideChain") != std::string::npos, e.sidechain) << "port " << e.index;
        EXPECT_EQ(p.group, uri + e.group) << "port " << e.index;
        EXPECT_EQ(p.designation, pg + e.channel) << "port " << e.index;
    }
}

TEST_F(Lv2InfoTest, ControlPortsFollowTheParameterTable)
{
    for (uint32_t i = 0; i < DISTRHO::kParameterCount; ++i) {
        const DISTRHO::ParameterInfo& row = DISTRHO::kParameterTable[i];
        // Control ports are numbered after the audio ports, so parameter 0 is port 6.
        const PortListing& p = sListing->ports.at(int(6 + i));
        const bool input = i < DISTRHO::kInputParameterCount;
        EXPECT_TRUE(hasType(p, "ControlPort") && hasType(p, input ? "InputPort" : "OutputPort")) << row.symbol;
        EXPECT_EQ(p.symbol, row.symbol);
        EXPECT_EQ(p.name, row.name);
        // Without this, a port with no range would read as 0 and could pass for a parameter whose
        // minimum is 0.
        ASSERT_TRUE(p.hasRange) << row.symbol;
        // lv2info prints six decimals.
        EXPECT_NEAR(p.minimum, row.minimum, 1e-6) << row.symbol;
        // A bound stored as the float 0.3 is about 0.300000012 but prints as 0.300000, a gap of
        // about 1.2e-8 that the tolerance absorbs.
        EXPECT_NEAR(p.maximum, row.maximum, 1e-6) << row.symbol;
        EXPECT_NEAR(p.defaultValue, row.defaultValue, 1e-6) << row.symbol;
        const bool toggled = i == DISTRHO::kBypass;
        const bool integer = i == DISTRHO::kSource || i == DISTRHO::kKeyFilter || i == DISTRHO::kMode ||
                             i == DISTRHO::kMonitor || i == DISTRHO::kLink;
        // The properties were joined into one string, so a search for the URI's fragment finds one
        // in any position. Ports not listed above must lack it.
        EXPECT_EQ(p.properties.find("#toggled") != std::string::npos, toggled) << row.symbol;
        EXPECT_EQ(p.properties.find("#integer") != std::string::npos, integer) << row.symbol;
    }
}

TEST_F(Lv2InfoTest, ListsTheSixFactoryProgramsAsPresets)
{
    // With the count right and the names all different, finding each name also rules out extra
    // presets. Their order is not checked.
    ASSERT_EQ(sListing->presets.size(), size_t(DISTRHO::kProgramCount)) << sListing->text;
    for (const char* name : DISTRHO::kProgramNames)
        EXPECT_NE(std::find(sListing->presets.begin(), sListing->presets.end(), name), sListing->presets.end()) << name;
}

} // namespace
