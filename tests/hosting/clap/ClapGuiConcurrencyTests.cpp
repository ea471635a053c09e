// Opening, using and closing the editor on the main thread while another thread processes, as
// every host does: run under ThreadSanitizer, this shows that the editor and the audio thread
// share only what is meant to be shared (the queue under its lock, the atomic cache and store).
#include "ClapTestHost.hpp"
#include "MorvaneParameters.hpp"

// GoogleTest before Xlib: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "XvfbServer.hpp"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace hollowave::testhost;

TEST(ClapGuiConcurrency, EditorOpensEditsAndClosesWhileAnotherThreadProcesses)
{
    unsetenv("DPF_SCALE_FACTOR");
    hollowave_test::XvfbServer server;
    if (server.display() == nullptr)
        GTEST_SKIP() << "no Xvfb server could be started";
    ClapModule module(HOLLOWAVE_CLAP_MODULE);
    ASSERT_NE(module.entry(), nullptr) << module.error();
    ASSERT_TRUE(module.entry()->init(HOLLOWAVE_CLAP_MODULE));
    {
        Display* d = server.display();
        const Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1000, 800, 0, 0, 0);
        XMapRaised(d, parent);
        XSync(d, False);

        RecordingHost host(kEditorHost);
        PluginHandle plugin(*module.entry(), host);
        ASSERT_TRUE(plugin.plugin()->activate(plugin.plugin(), 48000.0, 64, 64));

        std::atomic<bool> running{true};
        std::atomic<uint32_t> gestures{0};
        std::thread audio([&] {
            StereoBuffers buffers(64);
            OutputEvents out;
            InputEvents in;
            float level = 0.0f;
            while (running.load()) {
                level = level > 0.9f ? 0.0f : level + 0.01f;
                for (uint32_t c = 0; c < 2; ++c)
                    std::fill(buffers.main(c).begin(), buffers.main(c).end(), level);
                in.clear();
                in.addParamValue(0, DISTRHO::kThreshold, -20.0 - 10.0 * level);
                out.clear();
                clap_process_t p = buffers.process(in.list(), out.list());
                plugin.plugin()->process(plugin.plugin(), &p);
                for (uint32_t i = 0; i < out.count(); ++i)
                    gestures += out.at(i).type == 7;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });

        for (int cycle = 0; cycle < 12; ++cycle) {
            ASSERT_TRUE(plugin.open(parent)) << cycle;
            for (int tick = 0; tick < 4; ++tick) {
                host.runMainLoopOnce(plugin.plugin());
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
            if (cycle % 4 == 0) {
                Window root = 0, up = 0, *children = nullptr;
                unsigned count = 0;
                XQueryTree(d, parent, &root, &up, &children, &count);
                const Window editor = count == 1 ? children[0] : 0;
                if (children != nullptr)
                    XFree(children);
                // The bypass button, clicked twice so the sound is left as it was.
                const std::string click = "xdotool mousemove --window " + std::to_string(editor) + " 750 122 click --repeat 2 1";
                EXPECT_EQ(std::system(click.c_str()), 0);
                for (int tick = 0; tick < 6; ++tick) {
                    host.runMainLoopOnce(plugin.plugin());
                    std::this_thread::sleep_for(std::chrono::milliseconds(16));
                }
            }
            plugin.close();
        }
        // Let the audio thread take what the last edits left.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = false;
        audio.join();
        EXPECT_EQ(gestures.load(), 6u) << "three double clicks, each click one gesture";
        plugin.plugin()->deactivate(plugin.plugin());
        XDestroyWindow(d, parent);
        XSync(d, False);
    }
    module.entry()->deinit();
}

} // namespace
