// The snapshot tool's command line and the viewer's report reader.
#include "MeterReport.hpp"
#include "SnapshotOptions.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace hollowave;

namespace {

// Puts a program name in front, as a real argv has, so the cases list only the options. The list
// is taken by value and the caller's stays unchanged. No null pointer follows the last argument,
// so the parser has to stop at argc.
bool parse(std::vector<const char*> args, SnapshotOptions& options, std::string& error)
{
    args.insert(args.begin(), "hollowave-snapshot");
    return parseSnapshotOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(SnapshotOptions, FullCommandLine)
{
    SnapshotOptions o;
    std::string error;
    ASSERT_TRUE(parse({"-o", "a.png", "--size", "1080x650", "--set", "frequency=600", "--set", "in_peak=-36",
                       "--program", "3", "--hover", "2"},
                      o, error))
        << error;
    EXPECT_EQ(o.output, "a.png");
    EXPECT_EQ(o.width, 1080u);
    EXPECT_EQ(o.height, 650u);
    // Settings keep the order of the command line, with symbols already resolved to parameter
    // indices: frequency is 0, in_peak is 19.
    ASSERT_EQ(o.settings.size(), 2u);
    EXPECT_EQ(o.settings[0].index, 0u);
    EXPECT_FLOAT_EQ(o.settings[0].value, 600.0f);
    EXPECT_EQ(o.settings[1].index, 19u);
    EXPECT_FLOAT_EQ(o.settings[1].value, -36.0f);
    EXPECT_EQ(o.program, 3);
    EXPECT_EQ(o.hover, 2);
}

TEST(SnapshotOptions, DefaultsAndRefusals)
{
    SnapshotOptions o;
    std::string error;
    ASSERT_TRUE(parse({"-o", "b.png"}, o, error));
    EXPECT_EQ(o.width, 900u);
    EXPECT_EQ(o.height, 650u);
    // -1 means that no program or hovered knob was asked for, as 0 is a valid parameter index.
    EXPECT_EQ(o.program, -1);
    EXPECT_EQ(o.hover, -1);

    // Covers an empty command line, an option without its value, a size without height or with a
    // zero side, an unknown symbol, text and infinity as values, numbers out of range and an
    // unknown option.
    const std::vector<std::vector<const char*>> bad = {
        {},
        {"-o"},
        {"-o", "x.png", "--size", "900"},
        {"-o", "x.png", "--size", "0x650"},
        {"-o", "x.png", "--set", "nope=1"},
        {"-o", "x.png", "--set", "frequency=abc"},
        {"-o", "x.png", "--set", "frequency=inf"},
        {"-o", "x.png", "--program", "6"},
        {"-o", "x.png", "--hover", "13"}, // monitor has no knob
        {"-o", "x.png", "--bogus", "1"},
    };
    for (const auto& args : bad) {
        SnapshotOptions r;
        EXPECT_FALSE(parse(args, r, error)) << (args.empty() ? "(none)" : args.back());
        EXPECT_FALSE(error.empty());
    }
}

TEST(MeterReport, ReadsRowsAndSkipsTheHeader)
{
    std::istringstream in("block,in_peak,out_peak,key_peak,reduction\r\n"
                          "0,-12.5,-14,-6.25,3.5\r\n"
                          "\n"
                          "1, -90 ,-90,-90,0,extra\n"
                          "2,garbage\n"
                          "3,-1,-2,-3,4");
    const MeterReport report = readMeterReport(in);
    // Of the six lines, the header and the blank one are skipped without being counted, and
    // "2,garbage" is the one rejected. Line endings with a carriage return, spaces around a
    // number, a surplus field and a missing final newline are all accepted. Frames are stored in
    // reading order, so block 3 becomes frames[2].
    ASSERT_EQ(report.frames.size(), 3u);
    EXPECT_FLOAT_EQ(report.frames[0].inPeak, -12.5f);
    EXPECT_FLOAT_EQ(report.frames[0].outPeak, -14.0f);
    EXPECT_FLOAT_EQ(report.frames[0].keyPeak, -6.25f);
    EXPECT_FLOAT_EQ(report.frames[0].reduction, 3.5f);
    EXPECT_FLOAT_EQ(report.frames[1].inPeak, -90.0f);
    EXPECT_FLOAT_EQ(report.frames[2].reduction, 4.0f);
    EXPECT_EQ(report.rejectedLines, 1);
}

// The first line is skipped only when it is a header; a row of numbers there counts as data.
TEST(MeterReport, FileWithoutHeader)
{
    std::istringstream in("0,-1,-2,-3,4\n");
    EXPECT_EQ(readMeterReport(in).frames.size(), 1u);
}

} // namespace
