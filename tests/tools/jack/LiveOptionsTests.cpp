// hollowave-jack's command line: what it takes, and the one line it answers a mistake with.
#include "LiveOptions.hpp"
#include "MorvaneParameters.hpp"

#include <gtest/gtest.h>

using namespace hollowave::live;

namespace {

// Parses one long command line and checks the resulting fields, then parses an empty one for the
// defaults.
TEST(LiveOptions, TakesEveryOptionInOrder)
{
    // --connect and --set appear twice because they accumulate in the order given. Each is split
    // at the equals sign, so "main_l=player:out_1" gives our port main_l and the other port
    // player:out_1, colon included.
    const LiveParseResult r = parseLiveOptions({"--name", "duck", "--server", "studio", "--connect",
                                                "main_l=player:out_1", "--connect", "out_r=system:playback_2",
                                                "--program", "3", "--set", "threshold=-20", "--set", "mix=50",
                                                "--state", "s.state", "--no-gui"});
    // Has to stop the test on failure, since the next line dereferences the options.
    ASSERT_TRUE(r.options) << r.error;
    const LiveOptions& o = *r.options;
    EXPECT_EQ(o.clientName, "duck");
    EXPECT_EQ(o.serverName, "studio");
    ASSERT_EQ(o.connections.size(), 2u);
    EXPECT_EQ(o.connections[0].ourPort, "main_l");
    EXPECT_EQ(o.connections[0].otherPort, "player:out_1");
    EXPECT_EQ(o.connections[1].otherPort, "system:playback_2");
    EXPECT_EQ(o.program, 3u);
    ASSERT_EQ(o.settings.size(), 2u);
    // The symbol "mix" has been resolved to its parameter index, and its text to a number.
    EXPECT_EQ(o.settings[1].index, DISTRHO::kMix);
    EXPECT_EQ(o.settings[1].value, 50.0f);
    EXPECT_EQ(o.statePath, "s.state");
    EXPECT_FALSE(o.window);

    const LiveParseResult plain = parseLiveOptions({});
    ASSERT_TRUE(plain.options);
    EXPECT_EQ(plain.options->clientName, "hollowave");
    EXPECT_TRUE(plain.options->window);
    EXPECT_TRUE(plain.options->connections.empty());
}

// Pairs faulty arguments with a fragment of the expected error. An empty port after the equals
// sign gets the same answer as a missing sign, and program 6 is the first number past the range 0
// to 5.
TEST(LiveOptions, AnswersMistakesWithOneLine)
{
    const struct {
        std::vector<std::string> arguments;
        const char* saying;
    } cases[] = {
        {{"--connect", "main_x=player:out_1"}, "not one of our ports"},
        {{"--connect", "main_l"}, "PORT=OTHER"},
        {{"--connect", "main_l="}, "PORT=OTHER"},
        {{"--program", "6"}, "0 to 5"},
        {{"--set", "reduction=3"}, "is a meter"},
        {{"--set", "ratio=x"}, "must be a number"},
        {{"--name"}, "needs a client name"},
        {{"--state"}, "needs a file"},
        {{"extra"}, "unknown argument"},
    };
    for (const auto& c : cases) {
        const LiveParseResult r = parseLiveOptions(c.arguments);
        EXPECT_FALSE(r.options) << c.arguments[0];
        // Only a fragment is searched for, so the wording around it may change without breaking
        // the test.
        EXPECT_NE(r.error.find(c.saying), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

} // namespace
