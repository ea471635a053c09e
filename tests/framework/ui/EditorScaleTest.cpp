// The one rule for a display scale from a host or the platform: what the editor takes, what it
// answers with "no scale" instead, and the one diagnostics line a host's refused value gets.
#include "EditorScale.hpp"
#include "StderrCapture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace DISTRHO;

constexpr ScaleRefusalLines kLines{"probe(%g) not above zero", "probe(%g) outside %g..%g"};

TEST(EditorScale, TakesFiniteScalesWithinTheRangeAndAnswersNoScaleOtherwise)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        double scale;
        double accepted;
        const char* why;  // what the logging form's one diagnostics line says, or null
    } cases[] = {
        {1.0, 1.0, nullptr},
        {1.5, 1.5, nullptr},
        {5.0 / 6.0, 5.0 / 6.0, nullptr},
        {kSmallestEditorScale, kSmallestEditorScale, nullptr},
        {kLargestEditorScale, kLargestEditorScale, nullptr},
        {0.0, kNoScale, "not above zero"},
        {-0.0, kNoScale, "not above zero"},
        {-1.0, kNoScale, "not above zero"},
        {-kInfinity, kNoScale, "not above zero"},
        {std::nan(""), kNoScale, "not above zero"},
        {std::numeric_limits<double>::denorm_min(), kNoScale, "outside 0.25..6"},
        {std::nextafter(kSmallestEditorScale, 0.0), kNoScale, "outside 0.25..6"},
        {std::nextafter(kLargestEditorScale, 7.0), kNoScale, "outside 0.25..6"},
        {96.0, kNoScale, "outside 0.25..6"},  // a dpi handed over as a scale
        {kInfinity, kNoScale, "outside 0.25..6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        std::string silent, logged;
        int loggedLines = 0;
        double quietAnswer = 0.0, loggedAnswer = 0.0;
        {
            hollowave::testsupport::StderrCapture capture;
            quietAnswer = acceptedScale(c.scale);
            silent = capture.text();
        }
        {
            hollowave::testsupport::StderrCapture capture;
            loggedAnswer = acceptedScale(c.scale, kLines);
            logged = capture.text();
            loggedLines = capture.lines();
        }
        EXPECT_EQ(quietAnswer, c.accepted);
        EXPECT_EQ(loggedAnswer, c.accepted);
        EXPECT_EQ(silent, "");
        EXPECT_EQ(loggedLines, c.why != nullptr ? 1 : 0) << logged;
        if (c.why != nullptr) {
            EXPECT_EQ(logged.rfind("[dpf] probe(", 0), 0u) << logged;
            EXPECT_NE(logged.find(c.why), std::string::npos) << logged;
        }
    }
}

} // namespace
