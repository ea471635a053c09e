/*
 * Builds one fixed-size X11 frame with the editor on top and the strip below it, then drives both
 * from repeated calls to tick(). open() wires the parts together and returns a window only when
 * each of them could be made. On a tick the data runs from the ring into the strip's model and
 * Learn, then to the editor and the strip's view, while edits run the other way through
 * StoreEditorHost into the plug-in instance. All of this state sits in Parts, which the callbacks
 * reach by address.
 */
#include "LiveWindow.hpp"

#include "EditorSession.hpp"
#include "MorvaneParameters.hpp"
#include "ProcessFrame.hpp"
#include "StripModel.hpp"
#include "StripView.hpp"
#include "UIWindow.hpp"
#include "WindowScale.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cmath>

namespace hollowave::live {

namespace {

// Edits from the editor: into the plug-in's atomic store, where the next block takes them.
class StoreEditorHost : public DISTRHO::UIHost {
public:
    explicit StoreEditorHost(DISTRHO::PluginInstance& instance) : fInstance(instance) {}
    // Gesture starts and ends are dropped: the instance takes values only. The calls Learn's apply
    // makes here mark the gesture without changing anything.
    void editParameter(uint32_t, bool) override {}
    void setParameterValue(uint32_t index, float value) override { fInstance.setParameterValue(index, value); }

private:
    DISTRHO::PluginInstance& fInstance;
};

// The meters back to the editor, each when it moved by the frame's own rule.
class MeterFeed : public DISTRHO::EditorSessionClient {
public:
    explicit MeterFeed(DISTRHO::PluginInstance& instance) : fInstance(instance)
    {
        // NaN marks a meter that has not been sent yet, so the first pass sends each one whatever
        // its value.
        for (float& value : fShown)
            value = NAN;
    }
    void feedChangedValues(DISTRHO::UIInstance& editor) override
    {
        // Meters are the parameters after the inputs, so the first meter, index
        // kInputParameterCount, uses slot 0 of fShown.
        for (uint32_t i = DISTRHO::kInputParameterCount; i < DISTRHO::kParameterCount; ++i) {
            const float value = fInstance.getParameterValue(i);
            float& shown = fShown[i - DISTRHO::kInputParameterCount];
            // `shown` is the last value sent, not the last one read, so a slow drift adds up until
            // it passes the rule instead of being lost in small steps.
            if (std::isnan(shown) || DISTRHO::ProcessFrame::meterChanged(value, shown)) {
                shown = value;
                editor.parameterChanged(i, value);
            }
        }
    }

private:
    DISTRHO::PluginInstance& fInstance;
    float fShown[DISTRHO::kParameterCount - DISTRHO::kInputParameterCount];
};

// The strip's view is made by UIInstance through a plain factory: these say what it shows.
const StripModel* gStripModel = nullptr;
// open() fills the model pointer and both sizes before it hands createStripView over, because the
// factory dereferences the pointer without a check.
uint32_t gStripWidth = 0;
uint32_t gStripHeight = 0;
DISTRHO::UI* createStripView() { return new StripView(*gStripModel, gStripWidth, gStripHeight); }

} // namespace

// Lives on the heap so that its address stays the same when open() moves the ownership into the
// LiveWindow; the editor's setup and the lambdas below keep pointers into it. The instance and the
// ring are only referenced and must outlive it.
struct LiveWindow::Parts {
    DISTRHO::PluginInstance& instance;
    AudioBlockRing& ring;
    Display* display = nullptr;
    Window frame = 0;
    Atom deleteWindow = 0;
    bool closed = false;
    StoreEditorHost host;
    MeterFeed feed;
    std::unique_ptr<DISTRHO::EditorSession> editor;
    StripModel stripModel;
    std::unique_ptr<DISTRHO::UIInstance> strip;
    std::unique_ptr<DISTRHO::UIWindow> stripWindow;
    uint64_t xruns = 0;
    LiveLearn learn;

    Parts(DISTRHO::PluginInstance& plugin, AudioBlockRing& blocks)
        : instance(plugin), ring(blocks), host(plugin), feed(plugin)
    {
    }
    ~Parts()
    {
        // The order matters: the strip's window goes before the UIInstance it was made from, both
        // children before the frame, and the frame before its connection. The model and Learn are
        // members, so they die after this body, when the view that reads them is gone. A
        // half-built Parts also ends here when open() gives up early.
        stripWindow.reset();
        strip.reset();
        editor.reset();
        if (display != nullptr) {
            if (frame != 0)
                XDestroyWindow(display, frame);
            XCloseDisplay(display);
        }
    }
    // The cast holds because createStripView is the only factory given to `strip`; `strip` must
    // already exist.
    StripView& stripView() { return static_cast<StripView&>(strip->ui()); }
};

std::unique_ptr<LiveWindow> LiveWindow::open(DISTRHO::PluginInstance& instance, uint32_t program,
                                             AudioBlockRing& ring)
{
    auto parts = std::make_unique<Parts>(instance, ring);
    parts->display = XOpenDisplay(nullptr);
    if (parts->display == nullptr)
        return nullptr;
    Display* display = parts->display;
    const double scale = DISTRHO::windowScaleFactor(0);
    const int screen = DefaultScreen(display);
    // The frame starts at 1 by 1 because its real size depends on the editor's, known only once
    // the session is open. It is resized before it is mapped.
    parts->frame = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, 0,
                                       BlackPixel(display, screen));
    XStoreName(display, parts->frame, "Morvane Hollowave (JACK)");
    // With this protocol registered, the close button sends a ClientMessage that tick() can read;
    // otherwise the window manager may simply cut the connection.
    parts->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, parts->frame, &parts->deleteWindow, 1);
    XSelectInput(display, parts->frame, StructureNotifyMask);

    DISTRHO::EditorSessionSetup setup;
    setup.parent = uintptr_t(parts->frame);
    setup.windowName = "Morvane Hollowave";
    setup.host = &parts->host;
    setup.client = &parts->feed;
    setup.scaleFactor = scale;
    setup.sampleRate = instance.getSampleRate();
    parts->editor = DISTRHO::EditorSession::open(setup);
    if (!parts->editor)
        return nullptr;
    DISTRHO::UIInstance& editor = parts->editor->editor();
    // The program goes first and the values after it, so the editor ends on what the instance
    // holds now, even where that differs from the program.
    editor.programLoaded(program);
    for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i)
        editor.parameterChanged(i, instance.getParameterValue(i));
    const DISTRHO::EditorSize editorSize = parts->editor->size();

    gStripModel = &parts->stripModel;
    gStripWidth = editorSize.width;
    gStripHeight = uint32_t(std::lround(StripView::kBaseHeight * scale));
    DISTRHO::UISetup stripSetup;
    stripSetup.scaleFactor = 1.0; // the view scales itself to the editor's width
    parts->strip = std::make_unique<DISTRHO::UIInstance>(stripSetup, createStripView);
    parts->strip->setSize(gStripWidth, gStripHeight);
    parts->stripWindow = DISTRHO::UIWindow::create(*parts->strip, uintptr_t(parts->frame), "Hollowave strip");
    if (!parts->stripWindow)
        return nullptr;
    // Learn: a click starts listening on the current values, or applies a proposal; each
    // control it changes is one gesture, into the store and the editor alike.
    Parts* p = parts.get();
    // The host's setParameterValue writes to the instance alone, so the editor is told separately;
    // without that its knob would keep showing the old value.
    p->learn.setApply([p](uint32_t index, float value) {
        p->host.editParameter(index, true);
        p->host.setParameterValue(index, value);
        p->editor->editor().parameterChanged(index, value);
        p->host.editParameter(index, false);
    });
    // The values and the rate are fetched at the moment of the click, so Learn starts from the
    // current settings and not from those at opening.
    p->stripView().setLearn(
        &p->learn,
        [p] { p->learn.click([p](uint32_t i) { return p->instance.getParameterValue(i); }, p->instance.getSampleRate()); },
        [p] { p->learn.drop(); });
    // Set before the window is shown, so the first drawing uses the real settings and not the
    // defaults of StripSettings.
    parts->stripModel.setSettings(
        readStripSettings([&](uint32_t i) { return instance.getParameterValue(i); }, instance.getSampleRate()));

    // A fixed size: the editor at its size, the strip under it.
    const uint32_t width = editorSize.width;
    const uint32_t height = editorSize.height + gStripHeight;
    XResizeWindow(display, parts->frame, width, height);
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    // Equal minimum and maximum sizes ask the window manager to refuse resizing.
    hints.min_width = hints.max_width = int(width);
    hints.min_height = hints.max_height = int(height);
    XSetWMNormalHints(display, parts->frame, &hints);
    // Window ids are valid across connections to the same server, so this display can move the
    // strip's window. With an editor 600 high and a strip of 200, the frame is 800 high and the
    // strip starts at y = 600.
    XMoveWindow(display, Window(parts->stripWindow->nativeHandle()), 0, int(editorSize.height));
    XMapWindow(display, parts->frame);
    XFlush(display);
    parts->editor->show();
    parts->stripWindow->show();
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<LiveWindow>(new LiveWindow(std::move(parts)));
}

LiveWindow::LiveWindow(std::unique_ptr<Parts> parts) : fParts(std::move(parts)) {}

// Defined here because the header only declares Parts, and destroying the unique_ptr needs the
// full type.
LiveWindow::~LiveWindow() = default;

void LiveWindow::setXruns(uint64_t xruns) { fParts->xruns = xruns; }

LiveLearn& LiveWindow::learn() noexcept { return fParts->learn; }

void LiveWindow::tick()
{
    Parts& p = *fParts;
    // XNextEvent blocks on an empty queue, hence the XPending test before each call.
    while (XPending(p.display) > 0) {
        XEvent event;
        XNextEvent(p.display, &event);
        // Only a flag is set: the window stays up until its owner sees isClosed() and destroys it.
        if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == p.deleteWindow)
            p.closed = true;
    }
    // Read once per tick, so all blocks taken in this tick are measured with the same settings.
    const StripSettings settings = readStripSettings(
        [&](uint32_t i) { return p.instance.getParameterValue(i); }, p.instance.getSampleRate());
    // The model is brought up to date before the view's update(), so new versions are noticed in
    // this same tick.
    p.stripModel.consume(p.ring, settings, [&p](const AudioBlock& block) { p.learn.feed(block); });
    p.stripModel.setCounters(p.xruns, p.ring.dropped());
    p.editor->tick();
    p.stripView().update();
    p.stripWindow->idle();
}

void LiveWindow::waitForEvents(int timeoutMs)
{
    Parts& p = *fParts;
    pollfd fds[3];
    nfds_t count = 0;
    // A part without a descriptor reports a negative number and is left out of the wait.
    for (const int fd : {ConnectionNumber(p.display), p.editor->eventFd(), p.stripWindow->eventFd()})
        if (fd >= 0)
            fds[count++] = {fd, POLLIN, 0};
    // Requests still in Xlib's buffer would otherwise sit there for the whole wait.
    XFlush(p.display);
    poll(fds, count, timeoutMs);
}

bool LiveWindow::isClosed() const noexcept { return fParts->closed; }

uint64_t LiveWindow::stripFramesDrawn() const noexcept { return fParts->stripView().framesDrawn(); }

} // namespace hollowave::live
