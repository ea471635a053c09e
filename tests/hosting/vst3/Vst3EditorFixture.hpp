// The fixture of the VST3 editor tests: a module, a processor and controller pair, a host
// window on a private Xvfb server (one a suite) and a frame with its run loop, with the steps a
// Linux host takes to open and close a view.
#pragma once

#include "Vst3X11Host.hpp"
#include "WindowPicture.hpp"
#include "XvfbServer.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace vst3host {

constexpr double kRate = 48000.0;

inline hollowave_test::XvfbServer* gServer = nullptr;

// A suite's private server with a screen of `screen` ("WxHxD"), the platform's scale left out.
inline void startEditorServer(const char* screen)
{
    unsetenv("DPF_SCALE_FACTOR");
    gServer = new hollowave_test::XvfbServer(screen);
}

inline void stopEditorServer()
{
    delete gServer;
    gServer = nullptr;
}

// Members are public: the misbehaving-host table's cases reach into the fixture.
class Vst3Editor : public ::testing::Test {
public:
    static void SetUpTestSuite() { startEditorServer("1600x1200x24"); }
    static void TearDownTestSuite() { stopEditorServer(); }

    void SetUp() override
    {
        if (gServer->display() == nullptr)
            GTEST_SKIP() << "Xvfb could not be started";
        pair = std::make_unique<PluginPair>(module);
        ASSERT_TRUE(pair->initialized);
        window = std::make_unique<HostWindow>(display(), 1500, 1100);
    }

    void TearDown() override
    {
        if (view != nullptr)
            closeView();
        pair.reset();
    }

    Display* display() const { return gServer->display(); }
    IEditController& controller() { return *pair->controller; }
    std::vector<SentMessage>& sent() { return pair->host.fSent; }

    IPlugView* makeView()
    {
        view = controller().createView("editor");
        return view;
    }

    // The order Ardour uses: frame, two size queries, can-resize, attach.
    tresult openView()
    {
        if (view == nullptr && makeView() == nullptr)
            return kInternalError;
        view->setFrame(&frame);
        ViewRect rect{};
        view->getSize(&rect);
        view->getSize(&rect);
        view->canResize();
        return view->attached(window->parent(), "X11EmbedWindowID");
    }

    void closeView()
    {
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }

    Window editorWindow() const
    {
        const std::vector<Window> children = window->children();
        return children.size() == 1 ? children[0] : 0;
    }

    // Pixels of the editor's window that differ from the picture, or -1 when it cannot be read.
    int mismatchesWithEditorWindow(const DGL::RasterImage& expected) const
    {
        return hollowave_test::windowMismatches(display(), editorWindow(), expected);
    }

    IPlugViewContentScaleSupport* scaleFace()
    {
        return queryAs<IPlugViewContentScaleSupport>(view, kIidPlugViewContentScaleSupport);
    }

    Module module;
    std::unique_ptr<PluginPair> pair;
    std::unique_ptr<HostWindow> window;
    TestFrame frame;
    IPlugView* view = nullptr;
};

inline std::string pixel(double designUnits)
{
    return std::to_string(windowPixels(designUnits));
}

} // namespace vst3host
