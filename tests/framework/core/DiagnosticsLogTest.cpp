/*
 * Checks the exact text of the diagnostics by capturing stderr around each call. DiagnosticsLog
 * writes its line at once, to stderr or, while an environment variable is set, to a temporary
 * file. AudioThreadDiagnostics only counts failed checks and writes its totals on flush. Each
 * CaptureStderr needs its GetCapturedStderr before the next capture starts.
 */
#include "DiagnosticsLog.hpp"
#include "StderrCapture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace DISTRHO;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {
// A file that cannot be opened yields an empty text, so the caller's search fails as an ordinary
// expectation.
std::string fileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(DiagnosticsLog, WritesOnePrefixedLinePerFailedCheck)
{
    CaptureStderr();
    const int bufferSize = 1;
    EXPECT_TRUE(HOLLOWAVE_CHECK(bufferSize >= 1));
    // Has to stay directly above the failing check, whose own line number is part of the expected
    // text.
    const int checkLine = __LINE__ + 1;
    EXPECT_FALSE(HOLLOWAVE_CHECK(bufferSize >= 2));
    DiagnosticsLog::failedCheck("read > 0");
    DiagnosticsLog::line("unknown msg '%s'", "x");
    const std::string text = GetCapturedStderr();
    EXPECT_EQ(text, "[dpf] check failed: \"bufferSize >= 2\" (DiagnosticsLogTest.cpp:" +
                        std::to_string(checkLine) + ")\n"
                    "[dpf] check failed: \"read > 0\"\n"
                    "[dpf] unknown msg 'x'\n");
}

TEST(DiagnosticsLog, CutsOverlongLinesButKeepsTheLineEnd)
{
    const std::string longText(5000, 'a');
    CaptureStderr();
    DiagnosticsLog::line("%s", longText.c_str());
    const std::string text = GetCapturedStderr();
    ASSERT_GE(text.size(), 2u);
    EXPECT_LT(text.size(), 1100u);
    EXPECT_EQ(text.substr(0, 7), "[dpf] a");
    EXPECT_EQ(text.back(), '\n');
    // The first line end is also the last character, so the cut text is still one line.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

TEST(DiagnosticsLog, CaptureSendsLinesToTheFixedTemporaryFileInstead)
{
    const std::string path = DiagnosticsLog::captureFilePath();
    EXPECT_NE(path.find("morvane-hollowave-diagnostics.log"), std::string::npos);
    // The file's path is fixed, so it may hold lines from other runs; the process id and random
    // number make this one recognisable.
    const std::string marker = "capture marker " + std::to_string(std::rand()) + " " + std::to_string(::getpid());

    hollowave::testsupport::setEnvironment("DPF_CAPTURE_CONSOLE_OUTPUT", "1");
    CaptureStderr();
    DiagnosticsLog::line("%s", marker.c_str());
    const std::string onStderr = GetCapturedStderr();
    // Cleared before the expectations, so that a failure among them cannot leave later output
    // going to the file.
    hollowave::testsupport::clearEnvironment("DPF_CAPTURE_CONSOLE_OUTPUT");

    EXPECT_EQ(onStderr, "");
    EXPECT_NE(fileText(path).find("[dpf] " + marker + "\n"), std::string::npos);

    // Shows that the variable is not read just once: output returns to stderr as soon as it is
    // cleared.
    CaptureStderr();
    DiagnosticsLog::line("after capture");
    EXPECT_EQ(GetCapturedStderr(), "[dpf] after capture\n");
}

TEST(AudioThreadDiagnostics, CountsChecksAndWritesThemOnFlush)
{
    AudioThreadDiagnostics diagnostics;
    CaptureStderr();
    diagnostics.noteFailedCheck("rindex < fVst3ParameterCount");
    diagnostics.noteFailedCheck("rindex < fVst3ParameterCount");
    diagnostics.noteFailedCheck("frames > 0");
    diagnostics.noteFailedCheck("rindex < fVst3ParameterCount");
    EXPECT_EQ(GetCapturedStderr(), ""); // nothing is written from the audio thread

    CaptureStderr();
    diagnostics.flush();
    // The second flush adds nothing, because the first one reset the counts.
    diagnostics.flush();
    EXPECT_EQ(GetCapturedStderr(),
              "[dpf] check failed on the audio thread: \"rindex < fVst3ParameterCount\" (3 times)\n"
              "[dpf] check failed on the audio thread: \"frames > 0\" (1 times)\n");
}

TEST(AudioThreadDiagnostics, CountsConditionsBeyondItsSlotsTogether)
{
    // Two more conditions than there are slots. The rows hold equal text at different addresses,
    // so they fill separate slots only because conditions are told apart by address. Static
    // storage keeps those addresses valid until the flush.
    static const char kConditions[AudioThreadDiagnostics::kSlotCount + 2][8] = {};
    AudioThreadDiagnostics diagnostics;
    for (const auto& condition : kConditions)
        diagnostics.noteFailedCheck(condition);
    CaptureStderr();
    diagnostics.flush();
    const std::string text = GetCapturedStderr();
    // The conditions that found no slot are reported as a bare count, without their text.
    EXPECT_NE(text.find("checks failed on the audio thread: 2 more\n"), std::string::npos);
}
