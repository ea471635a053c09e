// The fixture of the CLAP editor tests: the module entered once a suite, a private Xvfb server,
// a host window for each test, and the host's main loop, pictures and pointer input.
#pragma once

#include "ClapEditorInput.hpp"
#include "ClapEditorPicture.hpp"
#include "ClapTestHost.hpp"

// GoogleTest before Xlib: Xlib defines None, Bool and Status as macros.
#include <gtest/gtest.h>

#include "MorvaneLayout.hpp"
#include "WindowPicture.hpp"
#include "XvfbServer.hpp"

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace hollowave::testhost::gui {

// Where a point of the editor's design space lies in its window at the opening size, as xdotool
// takes it ("x y").
inline std::string windowPoint(float designX, float designY)
{
    return std::to_string(editorPixel(designX)) + " " + std::to_string(editorPixel(designY));
}

class ClapGuiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { startSuite("1600x1200x24"); }

    // The module and a private server with a screen of `screen` ("WxHxD"), the platform's scale
    // left out.
    static void startSuite(const char* screen)
    {
        unsetenv("DPF_SCALE_FACTOR");
        sServer = new hollowave_test::XvfbServer(screen);
        sModule = new EnteredClapModule(HOLLOWAVE_CLAP_MODULE);
    }

    static void TearDownTestSuite()
    {
        delete sModule;
        delete sServer;
    }

    void SetUp() override
    {
        ASSERT_NE(sModule->entry(), nullptr) << sModule->error();
        if (sServer->display() == nullptr)
            GTEST_SKIP() << "no Xvfb server could be started";
        Display* d = sServer->display();
        fParent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1500, 1100, 0, 0, 0x404040);
        XMapRaised(d, fParent);
        XSync(d, False);
    }

    void TearDown() override
    {
        if (fParent != 0) {
            XDestroyWindow(sServer->display(), fParent);
            XSync(sServer->display(), False);
        }
    }

    static Display* display() { return sServer->display(); }

    // The one child of a window (the editor's window inside a host's), or 0.
    static Window childOf(Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display(), window, &root, &parent, &children, &count);
        const Window child = count == 1 ? children[0] : 0;
        if (children != nullptr)
            XFree(children);
        return child;
    }

    // The editor's window: the one child of the host's window.
    Window editorWindow() const { return childOf(fParent); }

    unsigned childCount() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display(), fParent, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return count;
    }

    // Runs the host's main loop (16 ms apart) until the condition holds or two seconds pass.
    static bool runUntil(RecordingHost& host, const clap_plugin_t* plugin, const std::function<bool()>& done)
    {
        for (int i = 0; i < 125; ++i) {
            host.runMainLoopOnce(plugin);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        return false;
    }

    // Ten passes of the loop: time for a first frame or a resize to land.
    static void settle(RecordingHost& host, const clap_plugin_t* plugin)
    {
        for (int i = 0; i < 10; ++i) {
            host.runMainLoopOnce(plugin);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    // The editor as it should look: the product's editor drawn offscreen with the plug-in's
    // values, compared pixel for pixel with what the X server holds for the editor's window.
    static int mismatchesAgainstOffscreen(Window window, const PluginHandle& plugin, double scale = 1.0)
    {
        const auto reference = referenceEditor(plugin, scale);
        return hollowave_test::windowMismatches(display(), window, reference->render());
    }

    static void xdotool(const std::string& arguments)
    {
        const std::string command = "xdotool " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    inline static hollowave_test::XvfbServer* sServer = nullptr;
    inline static EnteredClapModule* sModule = nullptr;
    Window fParent = 0;
};

} // namespace hollowave::testhost::gui
