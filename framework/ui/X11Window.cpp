// The X11 window: one connection of its own per window (so a plug-in's window never shares
// state with the host's toolkit), an XImage the canvas picture is copied into, put with MIT-SHM
// when the server is local and offers it, else with XPutImage. Input arrives as X events and
// goes to the UIInstance as widget events; X's buttons 2 (middle) and 3 (right) are swapped to
// the framework's numbering (2 right, 3 middle), wheel buttons 4 to 7 become scroll events.
//
// Only the parts of the picture that changed are drawn and put. Nothing is drawn while the
// window cannot be seen: hosts hide an editor by unmapping it or one of its ancestors and keep it
// attached, so the window watches its own and its ancestors' mapping (and whether it is fully
// covered); what changed meanwhile is drawn when it shows again.
#include "UIWindow.hpp"

#include "PluginInfo.hpp"
#include "X11ErrorTrap.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>

namespace DISTRHO {

namespace {

// Set while attaching shared memory: a remote server answers the attach with an error, which
// must not end the program.
bool gShmAttachFailed = false;

int catchShmError(Display*, XErrorEvent*)
{
    gShmAttachFailed = true;
    return 0;
}

uint modifiersOf(unsigned state) noexcept
{
    uint mod = 0;
    if (state & ShiftMask)
        mod |= DGL::kModifierShift;
    if (state & ControlMask)
        mod |= DGL::kModifierControl;
    if (state & Mod1Mask)
        mod |= DGL::kModifierAlt;
    if (state & Mod4Mask)
        mod |= DGL::kModifierSuper;
    return mod;
}

class X11Window final : public UIWindow {
public:
    X11Window(UIInstance& instance, Display* display) : fInstance(instance), fDisplay(display) {}

    ~X11Window() override
    {
        {
            X11ErrorTrap trap(fDisplay);
            destroyImage();
            if (fGC != nullptr)
                XFreeGC(fDisplay, fGC);
            if (fWindow != 0 && !fGone)
                XDestroyWindow(fDisplay, fWindow);
            if (fColormap != 0)
                XFreeColormap(fDisplay, fColormap);
        }
        XCloseDisplay(fDisplay);
    }

    // A parent that does not exist (any more) fails here rather than in the server's error
    // handler.
    bool open(uintptr_t parent, const char* title)
    {
        X11ErrorTrap trap(fDisplay);
        return openWindow(parent, title) && !trap.failed();
    }

    bool openWindow(uintptr_t parent, const char* title)
    {
        const int screen = DefaultScreen(fDisplay);
        XVisualInfo info;
        if (!XMatchVisualInfo(fDisplay, screen, 24, TrueColor, &info) &&
            !XMatchVisualInfo(fDisplay, screen, 32, TrueColor, &info))
            return false;
        if (info.red_mask != 0xff0000 || info.green_mask != 0xff00 || info.blue_mask != 0xff)
            return false;
        fVisual = info.visual;
        fDepth = info.depth;
        const Window parentWindow = parent != 0 ? Window(parent) : RootWindow(fDisplay, screen);
        fColormap = XCreateColormap(fDisplay, parentWindow, fVisual, AllocNone);
        XSetWindowAttributes attributes;
        std::memset(&attributes, 0, sizeof(attributes));
        attributes.colormap = fColormap;
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        attributes.event_mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask |
                                ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                LeaveWindowMask | FocusChangeMask | KeyPressMask | KeyReleaseMask;
        fWidth = fInstance.getWidth();
        fHeight = fInstance.getHeight();
        fWindow = XCreateWindow(fDisplay, parentWindow, 0, 0, fWidth, fHeight, 0, fDepth,
                                InputOutput, fVisual,
                                CWColormap | CWBackPixel | CWBorderPixel | CWEventMask,
                                &attributes);
        if (fWindow == 0)
            return false;
        fGC = XCreateGC(fDisplay, fWindow, 0, nullptr);
        fChild = parent != 0;
        if (fChild) {
            // XEmbed information, for hosts that embed by that protocol: version 0, mapped.
            const Atom xembed = XInternAtom(fDisplay, "_XEMBED_INFO", False);
            const unsigned long xembedInfo[2] = {0, 1};
            XChangeProperty(fDisplay, fWindow, xembed, xembed, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(xembedInfo), 2);
            watchAncestors();
        } else {
            fDeleteWindow = XInternAtom(fDisplay, "WM_DELETE_WINDOW", False);
            XSetWMProtocols(fDisplay, fWindow, &fDeleteWindow, 1);
            setSizeHints();
        }
        setName(title != nullptr && *title != '\0' ? title : DISTRHO_PLUGIN_NAME);
        fShmAvailable = XShmQueryExtension(fDisplay) == True;
        return true;
    }

    uintptr_t nativeHandle() const noexcept override { return uintptr_t(fWindow); }

    void show() override
    {
        if (fGone)
            return;
        X11ErrorTrap trap(fDisplay);
        if (fChild)
            XMapWindow(fDisplay, fWindow);
        else
            XMapRaised(fDisplay, fWindow);
        XFlush(fDisplay);
    }

    void hide() override
    {
        if (fGone)
            return;
        X11ErrorTrap trap(fDisplay);
        XUnmapWindow(fDisplay, fWindow);
        XFlush(fDisplay);
    }

    void setSize(uint width, uint height) override
    {
        width = width < 1 ? 1 : width;
        height = height < 1 ? 1 : height;
        fWidth = width;
        fHeight = height;
        fInstance.setSize(width, height);
        if (fGone)
            return;
        X11ErrorTrap trap(fDisplay);
        XResizeWindow(fDisplay, fWindow, width, height);
        XFlush(fDisplay);
    }

    void idle() override
    {
        if (fGone)
            return;
        // Every call on this connection is made inside a trap, so the tick's own needs no round
        // trip: an error it causes surfaces in this trap or the next one.
        X11ErrorTrap trap(fDisplay, false);
        while (XPending(fDisplay) > 0) {
            XEvent event;
            XNextEvent(fDisplay, &event);
            handle(event);
        }
        if (!fGone && (fInstance.needsRepaint() || fExposed))
            draw();
        // A window destroyed with its parent may still have been drawn to before its
        // DestroyNotify arrived: the trap took that error.
        if (trap.failedSoFar() && !windowExists())
            fGone = true;
    }

    void waitForEvents(int timeoutMs) override
    {
        if (fGone)
            return;
        {
            // Reading the connection may bring in an error of an earlier tick.
            X11ErrorTrap trap(fDisplay, false);
            if (XPending(fDisplay) > 0)
                return;
        }
        pollfd fd{ConnectionNumber(fDisplay), POLLIN, 0};
        poll(&fd, 1, timeoutMs);
    }

    // A top-level window the user closed, or a child destroyed with its parent.
    bool isClosed() const noexcept override { return fClosed || fGone; }
    int eventFd() const noexcept override { return ConnectionNumber(fDisplay); }

private:
    void setSizeHints()
    {
        XSizeHints* hints = XAllocSizeHints();
        if (hints == nullptr)
            return;
        hints->flags = PSize;
        hints->width = int(fWidth);
        hints->height = int(fHeight);
        const uint minW = fInstance.getMinimumWidth(), minH = fInstance.getMinimumHeight();
        if (minW != 0 && minH != 0) {
            hints->flags |= PMinSize;
            hints->min_width = int(minW);
            hints->min_height = int(minH);
            if (fInstance.isAspectRatioKept()) {
                hints->flags |= PAspect;
                hints->min_aspect.x = hints->max_aspect.x = int(minW);
                hints->min_aspect.y = hints->max_aspect.y = int(minH);
            }
        }
        XSetWMNormalHints(fDisplay, fWindow, hints);
        XFree(hints);
    }

    void handle(const XEvent& event)
    {
        if (fShmInUse && event.type == fShmCompletion) {
            if (fShmPending > 0)
                --fShmPending;
            return;
        }
        switch (event.type) {
        case Expose:
            fExposedParts.add(DGL::PixelRect{event.xexpose.x, event.xexpose.y,
                                             event.xexpose.x + event.xexpose.width,
                                             event.xexpose.y + event.xexpose.height});
            if (event.xexpose.count == 0)
                fExposed = true;
            break;
        case MapNotify:
        case UnmapNotify:
            updateViewable();
            break;
        case ReparentNotify:
            watchAncestors();
            updateViewable();
            break;
        case VisibilityNotify:
            fCovered = event.xvisibility.state == VisibilityFullyObscured;
            break;
        case ConfigureNotify:
            // Ancestors report their own changes here too.
            if (event.xconfigure.window != fWindow)
                break;
            if (uint(event.xconfigure.width) != fWidth || uint(event.xconfigure.height) != fHeight) {
                fWidth = uint(event.xconfigure.width);
                fHeight = uint(event.xconfigure.height);
                fInstance.setSize(fWidth, fHeight);
            }
            break;
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& b = event.xbutton;
            const bool press = event.type == ButtonPress;
            if (b.button >= 4 && b.button <= 7) {
                if (!press)
                    break;
                const double dx = b.button == 6 ? -1.0 : (b.button == 7 ? 1.0 : 0.0);
                const double dy = b.button == 4 ? 1.0 : (b.button == 5 ? -1.0 : 0.0);
                DGL::Widget::ScrollEvent ev;
                fill(ev, b.x, b.y, b.state, b.time);
                ev.delta = DGL::Point<double>(dx, dy);
                ev.direction = b.button == 4   ? DGL::kScrollUp
                               : b.button == 5 ? DGL::kScrollDown
                               : b.button == 6 ? DGL::kScrollLeft
                                               : DGL::kScrollRight;
                fInstance.scrollEvent(ev);
                break;
            }
            DGL::Widget::MouseEvent ev;
            fill(ev, b.x, b.y, b.state, b.time);
            ev.button = b.button == 2 ? 3 : (b.button == 3 ? 2 : (b.button > 7 ? b.button - 4 : b.button));
            ev.press = press;
            fInstance.mouseEvent(ev);
            break;
        }
        case MotionNotify: {
            DGL::Widget::MotionEvent ev;
            fill(ev, event.xmotion.x, event.xmotion.y, event.xmotion.state, event.xmotion.time);
            fInstance.motionEvent(ev);
            break;
        }
        case LeaveNotify: {
            // The pointer went elsewhere: the editor learns it as a move to a point outside, so
            // whatever it shows for the point under the pointer goes. Not while a button is
            // held: the drag keeps the pointer (and its motions) until the release.
            const XCrossingEvent& c = event.xcrossing;
            if (c.mode != NotifyNormal || (c.state & (Button1Mask | Button2Mask | Button3Mask)) != 0)
                break;
            DGL::Widget::MotionEvent ev;
            fill(ev, kPointerOutside, kPointerOutside, c.state, c.time);
            fInstance.motionEvent(ev);
            break;
        }
        case FocusIn:
        case FocusOut:
            fInstance.focus(event.type == FocusIn);
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == fWindow)
                fGone = true;
            break;
        case ClientMessage:
            if (!fChild && Atom(event.xclient.data.l[0]) == fDeleteWindow) {
                fClosed = true;
                hide();
            }
            break;
        default:
            break;
        }
    }

    template <typename Event>
    static void fill(Event& ev, int x, int y, unsigned state, Time time)
    {
        ev.mod = modifiersOf(state);
        ev.time = uint(time);
        ev.pos = DGL::Point<double>(x, y);
        ev.absolutePos = ev.pos;
    }

    void draw()
    {
        // Hidden or covered: what changed stays asked for, and the server exposes the window
        // when it shows again. The same while the server still reads the last frame's image.
        if (!fViewable || fCovered || fShmPending > 0)
            return;
        const DGL::DamageRegion& changed = fInstance.renderChanges();
        const DGL::RasterImage& picture = fInstance.image();
        const uint w = picture.getWidth(), h = picture.getHeight();
        if (w == 0 || h == 0)
            return;
        bool newImage = false;
        if (!ensureImage(w, h, newImage))
            return;
        // Everything the server lost or that changed, once; a new image gets the whole picture.
        DGL::DamageRegion parts = fExposedParts;
        for (int i = 0; i < changed.count(); ++i)
            parts.add(changed[i]);
        if (newImage)
            parts.addAll();
        parts.limitTo(w, h);
        fExposedParts.clear();
        fExposed = false;
        for (int i = 0; i < parts.count(); ++i)
            put(picture, parts[i]);
        XFlush(fDisplay);
    }

    void put(const DGL::RasterImage& picture, const DGL::PixelRect& part)
    {
        const bool direct = fImage->bits_per_pixel == 32 && fImage->byte_order == LSBFirst;
        const size_t bytes = size_t(part.x1 - part.x0) * 4;
        for (int y = part.y0; y < part.y1; ++y) {
            const uint32_t* src = picture.row(uint(y));
            if (direct) {
                std::memcpy(fImage->data + size_t(y) * size_t(fImage->bytes_per_line) + size_t(part.x0) * 4,
                            src + part.x0, bytes);
            } else {
                for (int x = part.x0; x < part.x1; ++x)
                    XPutPixel(fImage, x, y, src[x] & 0xffffffu);
            }
        }
        const uint pw = uint(part.x1 - part.x0), ph = uint(part.y1 - part.y0);
        if (fShmInUse) {
            // The server reads the shared image when it gets to the request: the next frame
            // waits for its answer before writing there again.
            XShmPutImage(fDisplay, fWindow, fGC, fImage, part.x0, part.y0, part.x0, part.y0, pw, ph,
                         True);
            ++fShmPending;
        } else
            XPutImage(fDisplay, fWindow, fGC, fImage, part.x0, part.y0, part.x0, part.y0, pw, ph);
    }

    // The name a host's window tree shows: WM_NAME, and _NET_WM_NAME in UTF-8 for tools that
    // read that one.
    void setName(const char* name)
    {
        XStoreName(fDisplay, fWindow, name);
        const Atom netName = XInternAtom(fDisplay, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
        XChangeProperty(fDisplay, fWindow, netName, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name), int(std::strlen(name)));
    }

    // Map and unmap events of every ancestor up to the root: a host hides its editor by
    // unmapping its own windows, which leaves this one mapped but unviewable without an event
    // of its own.
    void watchAncestors()
    {
        Window current = fWindow;
        for (;;) {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(fDisplay, current, &root, &parent, &children, &count))
                break;
            if (children != nullptr)
                XFree(children);
            if (parent == 0 || parent == root)
                break;
            XSelectInput(fDisplay, parent, StructureNotifyMask);
            current = parent;
        }
    }

    void updateViewable()
    {
        XWindowAttributes attributes;
        fViewable = XGetWindowAttributes(fDisplay, fWindow, &attributes) != 0 &&
                    attributes.map_state == IsViewable;
    }

    bool ensureImage(uint w, uint h, bool& created)
    {
        if (fImage != nullptr && uint(fImage->width) == w && uint(fImage->height) == h)
            return true;
        created = true;
        destroyImage();
        if (fShmAvailable && createShmImage(w, h))
            return true;
        char* data = static_cast<char*>(std::malloc(size_t(w) * h * 4));
        if (data == nullptr)
            return false;
        fImage = XCreateImage(fDisplay, fVisual, uint(fDepth), ZPixmap, 0, data, w, h, 32, 0);
        if (fImage == nullptr) {
            std::free(data);
            return false;
        }
        return true;
    }

    bool createShmImage(uint w, uint h)
    {
        fImage = XShmCreateImage(fDisplay, fVisual, uint(fDepth), ZPixmap, nullptr, &fShm, w, h);
        if (fImage == nullptr)
            return false;
        fShm.shmid = shmget(IPC_PRIVATE, size_t(fImage->bytes_per_line) * h, IPC_CREAT | 0600);
        if (fShm.shmid < 0) {
            XDestroyImage(fImage);
            fImage = nullptr;
            fShmAvailable = false;
            return false;
        }
        fShm.shmaddr = fImage->data = static_cast<char*>(shmat(fShm.shmid, nullptr, 0));
        fShm.readOnly = False;
        XSync(fDisplay, False);
        gShmAttachFailed = false;
        XErrorHandler previous = XSetErrorHandler(catchShmError);
        XShmAttach(fDisplay, &fShm);
        XSync(fDisplay, False);
        XSetErrorHandler(previous);
        shmctl(fShm.shmid, IPC_RMID, nullptr);
        if (gShmAttachFailed || fShm.shmaddr == reinterpret_cast<char*>(-1)) {
            if (fShm.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(fShm.shmaddr);
            fImage->data = nullptr;
            XDestroyImage(fImage);
            fImage = nullptr;
            fShmAvailable = false;
            return false;
        }
        fShmInUse = true;
        fShmCompletion = XShmGetEventBase(fDisplay) + ShmCompletion;
        return true;
    }

    void destroyImage()
    {
        if (fImage == nullptr)
            return;
        if (fShmInUse) {
            XShmDetach(fDisplay, &fShm);
            // Every put is answered by now; their answers are no longer waited for.
            XSync(fDisplay, False);
            fShmPending = 0;
            shmdt(fShm.shmaddr);
            fImage->data = nullptr;
            fShmInUse = false;
        }
        XDestroyImage(fImage);
        fImage = nullptr;
    }

    bool windowExists()
    {
        X11ErrorTrap trap(fDisplay);
        XWindowAttributes attributes;
        return XGetWindowAttributes(fDisplay, fWindow, &attributes) != 0 && !trap.failed();
    }

    UIInstance& fInstance;
    Display* fDisplay;
    Window fWindow = 0;
    Colormap fColormap = 0;
    Visual* fVisual = nullptr;
    int fDepth = 24;
    GC fGC = nullptr;
    XImage* fImage = nullptr;
    XShmSegmentInfo fShm{};
    bool fShmAvailable = false;
    bool fShmInUse = false;
    int fShmCompletion = -1; // event type of the server's answer to a put
    int fShmPending = 0;     // puts not yet answered
    bool fChild = false;
    bool fClosed = false;
    bool fExposed = false;
    bool fViewable = false; // mapped, with every ancestor mapped
    bool fCovered = false;  // fully covered by other windows
    DGL::DamageRegion fExposedParts;
    bool fGone = false;
    Atom fDeleteWindow = 0;
    uint fWidth = 0, fHeight = 0;
};

} // namespace

std::unique_ptr<UIWindow> UIWindow::create(UIInstance& instance, uintptr_t parent,
                                           const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    std::unique_ptr<X11Window> window(new X11Window(instance, display));
    if (!window->open(parent, title))
        return nullptr;
    return window;
}

} // namespace DISTRHO
