#include "DiagnosticsLog.hpp"
#include "ParameterCache.hpp"

#include <gtest/gtest.h>

#include <thread>

using namespace DISTRHO;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The audio thread publishes rising meter values while the editor's idle work takes them: the
// editor never sees a value go back, and it ends up with the last one.
TEST(ParameterCacheConcurrency, ChangedValuesArriveInOrderAndComplete)
{
    constexpr int kSteps = 20000;
    ParameterCache cache(4);
    std::thread audio([&cache] {
        for (int step = 1; step <= kSteps; ++step) {
            cache.setValueChanged(2, float(step));
            cache.markForReport(3);
        }
    });
    float last = 0.0f;
    bool finished = false;
    while (!finished) {
        float value;
        if (cache.takeChanged(2, value)) {
            ASSERT_GE(value, last);
            last = value;
        }
        finished = last == float(kSteps);
        cache.takeReportMark(3);
    }
    audio.join();
    EXPECT_EQ(last, float(kSteps));
}

TEST(AudioThreadDiagnosticsConcurrency, CountsEveryCheckFromTwoThreads)
{
    static const char kCondition[] = "busIndex >= 0";
    AudioThreadDiagnostics diagnostics;
    auto note = [&diagnostics] {
        for (int i = 0; i < 5000; ++i)
            diagnostics.noteFailedCheck(kCondition);
    };
    std::thread first(note), second(note);
    first.join();
    second.join();
    CaptureStderr();
    diagnostics.flush();
    EXPECT_EQ(GetCapturedStderr(), "[dpf] check failed on the audio thread: \"busIndex >= 0\" (10000 times)\n");
}
