// Opening and closing the editor on the host's user-interface thread while its audio thread
// keeps processing: the two share nothing but what the host carries between them, so
// ThreadSanitizer must find nothing, and the audio keeps coming.
#include "DemoSignals.hpp"
#include "MorvaneParameters.hpp"
#include "Vst3ParameterIds.hpp"
#include "Vst3X11Host.hpp"
#include "XvfbServer.hpp"

#include <atomic>
#include <cstdlib>
#include <thread>

using namespace vst3host;
using hollowave::testsupport::vst3Id;

namespace {

TEST(Vst3EditorConcurrency, OpenAndCloseWhileTheAudioThreadProcesses)
{
    unsetenv("DPF_SCALE_FACTOR");
    hollowave_test::XvfbServer server;
    if (server.display() == nullptr)
        GTEST_SKIP() << "Xvfb could not be started";
    Module module;
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    pair.start(64, 48000.0);
    HostWindow window(server.display(), 1200, 900);
    TestFrame frame;

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        AudioBlock block(64);
        const auto kick = hollowave::signals::kickPattern(48000.0, 64 * 64, 120.0);
        for (size_t i = 0; i < 64; ++i)
            block.channels[2][i] = block.channels[3][i] = kick[i * 7 % kick.size()];
        while (!stop.load()) {
            block.outChanges.clear();
            if (pair.processor->process(&block.data) == kResultOk)
                ++blocks;
        }
    });

    // The host's user-interface thread: editors come and go, ticked by the run loop, and the
    // meters the audio thread reported reach the controller as a host passes them on.
    for (int round = 0; round < 20; ++round) {
        IPlugView* view = pair.controller->createView("editor");
        ASSERT_NE(view, nullptr);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(window.parent(), "X11EmbedWindowID"), kResultTrue);
        for (int tick = 0; tick < 3; ++tick) {
            pair.controller->setParamNormalized(vst3Id(DISTRHO::kKeyPeak), 0.01 * (round + tick));
            frame.runLoop.tickTimers();
        }
        view->removed();
        view->setFrame(nullptr);
        view->release();
    }
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_TRUE(window.children().empty());
}

} // namespace
