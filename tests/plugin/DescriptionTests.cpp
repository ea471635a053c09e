// What a host learns of a new instance: identity, ports, parameters, groups, programs.
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>

using namespace DISTRHO;

// The texts are compared whole except the licence, which only has to mention the maker.
TEST(Description, Identity)
{
    PluginInstance instance;
    const PluginDescription& d = instance.description();
    EXPECT_EQ(d.name, "Morvane Hollowave");
    EXPECT_EQ(d.label, "MorvaneHollowave");
    EXPECT_EQ(d.maker, "Morvane");
    EXPECT_EQ(d.homePage, "");
    EXPECT_EQ(d.description,
              "Morvane Hollowave: frequency-selective sidechain ducking, stereo-linked detection and "
              "difference monitoring. 0.1.0 beta.");
    EXPECT_NE(d.license.find("Morvane"), std::string::npos);
    EXPECT_EQ(d.version, 257u);
    EXPECT_EQ(d.uniqueId, int64_t(0x4D764877)); // 'M' 'v' 'H' 'w'
}

TEST(Description, AudioPorts)
{
    struct Expected {
        bool input;
        // Counts within one direction, so the outputs start again at 0. The symbols count from 1:
        // input index 2 is "audio_in_3".
        uint32_t index;
        const char* name;
        const char* symbol;
        uint32_t hints;
        uint32_t group;
    };
    const Expected table[] = {
        {true, 0, "Audio Input 1", "audio_in_1", 0, 0xFFFFFFFDu},
        {true, 1, "Audio Input 2", "audio_in_2", 0, 0xFFFFFFFDu},
        {true, 2, "Sidechain L", "audio_in_3", 2, 0xFFFFFFFFu},
        {true, 3, "Sidechain R", "audio_in_4", 2, 0xFFFFFFFFu},
        {false, 0, "Audio Output 1", "audio_out_1", 0, 0xFFFFFFFDu},
        {false, 1, "Audio Output 2", "audio_out_2", 0, 0xFFFFFFFDu},
    };
    PluginInstance instance;
    const PluginDescription& d = instance.description();
    // The sizes are asserted first because the table's indexes go straight into these vectors.
    ASSERT_EQ(d.audioInputs.size(), 4u);
    ASSERT_EQ(d.audioOutputs.size(), 2u);
    for (const Expected& e : table) {
        const AudioPort& port = e.input ? d.audioInputs[e.index] : d.audioOutputs[e.index];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(port.name, e.name);
        EXPECT_EQ(port.symbol, e.symbol);
        EXPECT_EQ(port.hints, e.hints);
        EXPECT_EQ(port.groupId, e.group);
    }
    // The stereo group is the only one described. The sidechain inputs carry a different group ID
    // and add no entry here.
    ASSERT_EQ(d.portGroups.size(), 1u);
    EXPECT_EQ(d.portGroups[0].groupId, kPortGroupStereo);
    EXPECT_EQ(d.portGroups[0].group.name, "Stereo");
    EXPECT_EQ(d.portGroups[0].group.symbol, "dpf_stereo");
}

TEST(Description, ParametersFollowTheTable)
{
    PluginInstance instance;
    const PluginDescription& d = instance.description();
    // Stops the test on a wrong count, since both loops below index up to 22.
    ASSERT_EQ(d.parameters.size(), 23u);
    for (uint32_t i = 0; i < 23; ++i) {
        const Parameter& p = d.parameters[i];
        const ParameterInfo& info = kParameterTable[i];
        SCOPED_TRACE(info.symbol);
        EXPECT_EQ(p.name, info.name);
        EXPECT_EQ(p.symbol, info.symbol);
        EXPECT_EQ(p.unit, info.unit);
        // Exact comparison works here: the ranges should be the table's values unchanged, with no
        // text conversion in between.
        EXPECT_EQ(p.ranges.min, info.minimum);
        EXPECT_EQ(p.ranges.max, info.maximum);
        EXPECT_EQ(p.ranges.def, info.defaultValue);
        EXPECT_TRUE(p.shortName.empty() && p.description.empty());
        EXPECT_EQ(p.groupId, kPortGroupNone);
        // Parameter 16 is the bypass, the only one with a designation. Moving it in the table
        // means changing this index and its entry in expectedHints.
        EXPECT_EQ(p.designation, i == 16 ? kParameterDesignationBypass : kParameterDesignationNull);
    }
    // Hints: automatable 1, boolean 2, integer 4, output 16.
    const uint32_t expectedHints[23] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 5, 5, 1, 1, 3, 1, 5, 16, 16, 16, 16};
    // The hints are sums of those flags: 5 is automatable plus integer, 3 at index 16 is
    // automatable plus boolean, and the last four are output alone, so not automatable.
    for (uint32_t i = 0; i < 23; ++i)
        EXPECT_EQ(d.parameters[i].hints, expectedHints[i]) << kParameterTable[i].symbol;
    // The lower bound of the widths and the attack is the float nearest to 0.3.
    EXPECT_EQ(d.parameters[1].ranges.min, 0.3f);
    // Widened to double, 0.3f is about 1.2e-8 above 0.3, so this check needs a tolerance where the
    // float comparison does not.
    EXPECT_NEAR(double(d.parameters[1].ranges.min), 0.3, 1e-7);
}

TEST(Description, ProgramNames)
{
    PluginInstance instance;
    const std::vector<std::string> expected = {
        "01 - Kick / 808", "02 - Voz / instrumental", "03 - Snare / instrumentos",
        "04 - Bombeo de banda completa", "05 - Separacion suave", "06 - Inicio neutro"};
    // Comparing whole vectors checks the count and the order as well as the spelling.
    EXPECT_EQ(instance.description().programNames, expected);
}

TEST(Description, TextsArePlainAscii)
{
    PluginInstance instance;
    const PluginDescription& d = instance.description();
    auto ascii = [](const std::string& s) {
        // The bytes must be read as unsigned: where char is signed, a byte such as 0xC3, which
        // starts "ó" in UTF-8, would be negative and never reach 0x80.
        for (unsigned char c : s)
            if (c >= 0x80)
                return false;
        return true;
    };
    // An empty unit passes, as there is no byte to reject.
    for (const Parameter& p : d.parameters)
        EXPECT_TRUE(ascii(p.name) && ascii(p.unit)) << p.symbol;
    for (const std::string& name : d.programNames)
        EXPECT_TRUE(ascii(name)) << name;
}
