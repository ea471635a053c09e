// The X11 window: one connection of its own per window (so a plug-in's window never shares
// state with the host's toolkit), an XImage the canvas picture is copied into, put with MIT-SHM
// when the server is local and offers it, else with XPutImage. Input arrives as X events and
// goes to the UIInstance as widget events; X's buttons 2 (middle) and 3 (right) are swapped to
// the framework's numbering (2 right, 3 middle), wheel buttons 4 to 7 become scroll events.
#include "UIWindow.hpp"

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
        attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask |
                                ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                                KeyPressMask | KeyReleaseMask;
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
        } else {
            fDeleteWindow = XInternAtom(fDisplay, "WM_DELETE_WINDOW", False);
            XSetWMProtocols(fDisplay, fWindow, &fDeleteWindow, 1);
            XStoreName(fDisplay, fWindow, title != nullptr ? title : "");
            setSizeHints();
        }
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
        X11ErrorTrap trap(fDisplay);
        while (XPending(fDisplay) > 0) {
            XEvent event;
            XNextEvent(fDisplay, &event);
            handle(event);
        }
        if (!fGone && (fInstance.needsRepaint() || fExposed))
            draw();
        // A window destroyed with its parent may still have been drawn to before its
        // DestroyNotify arrived: the trap took that error.
        if (trap.failed() && !windowExists())
            fGone = true;
    }

    void waitForEvents(int timeoutMs) override
    {
        if (XPending(fDisplay) > 0)
            return;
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
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                fExposed = true;
            break;
        case ConfigureNotify:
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
        // An exposure alone shows the last picture again; only a repaint request draws anew.
        const bool fresh = fInstance.needsRepaint() || fInstance.image().getWidth() != fWidth ||
                           fInstance.image().getHeight() != fHeight;
        fExposed = false;
        const DGL::RasterImage& picture = fresh ? fInstance.render() : fInstance.image();
        const uint w = picture.getWidth(), h = picture.getHeight();
        if (w == 0 || h == 0 || !ensureImage(w, h))
            return;
        const bool direct = fImage->bits_per_pixel == 32 && fImage->byte_order == LSBFirst;
        for (uint y = 0; y < h; ++y) {
            const uint32_t* src = picture.row(y);
            char* dst = fImage->data + size_t(y) * size_t(fImage->bytes_per_line);
            if (direct)
                std::memcpy(dst, src, size_t(w) * 4);
            else
                for (uint x = 0; x < w; ++x)
                    XPutPixel(fImage, int(x), int(y), src[x] & 0xffffffu);
        }
        if (fShmInUse)
            XShmPutImage(fDisplay, fWindow, fGC, fImage, 0, 0, 0, 0, w, h, False);
        else
            XPutImage(fDisplay, fWindow, fGC, fImage, 0, 0, 0, 0, w, h);
        XFlush(fDisplay);
    }

    bool ensureImage(uint w, uint h)
    {
        if (fImage != nullptr && uint(fImage->width) == w && uint(fImage->height) == h)
            return true;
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
        return true;
    }

    void destroyImage()
    {
        if (fImage == nullptr)
            return;
        if (fShmInUse) {
            XShmDetach(fDisplay, &fShm);
            XSync(fDisplay, False);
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
    bool fChild = false;
    bool fClosed = false;
    bool fExposed = false;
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
