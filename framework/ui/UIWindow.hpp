// The platform window that shows a UIInstance: it blits the instance's image, turns the window
// system's pointer input into widget events and reports size changes. On Linux it is an X11
// window (shared-memory images where the server offers them), on Windows a GDI window; on any
// other system create() gives null.
//
// When the pointer leaves the window (no button held), the editor gets a motion to
// (kPointerOutside, kPointerOutside), a point outside the window.
//
// The window never runs a loop of its own: whoever owns it (a host's timer, a viewer's loop)
// calls idle() regularly, which handles pending events and draws when the editor asked for it.
#pragma once

#include "UIInstance.hpp"

#include <cstdint>
#include <memory>

namespace DISTRHO {

constexpr int kPointerOutside = -1;

class UIWindow {
public:
    // A child of parent (an X window id, or an HWND) when parent is not 0, else a top-level
    // window. Either is named title, or the product's name when title is null or empty, so a
    // host's window tree shows what it is. Null when no window can be made (no display, no
    // platform).
    static std::unique_ptr<UIWindow> create(UIInstance& instance, uintptr_t parent,
                                            const char* title);

    virtual ~UIWindow();

    // The native handle (X window id or HWND).
    virtual uintptr_t nativeHandle() const noexcept = 0;

    virtual void show() = 0;
    virtual void hide() = 0;
    // Host-driven resize: the window and the editor take exactly this size.
    virtual void setSize(uint width, uint height) = 0;

    // Handles every pending event and draws what the editor asked for, if the window can be
    // seen; only the parts that changed or were exposed are drawn and shown. Never blocks.
    virtual void idle() = 0;
    // Blocks until an event arrives or timeoutMs passes (a standalone viewer's loop).
    virtual void waitForEvents(int timeoutMs) = 0;
    // A top-level window the user closed.
    virtual bool isClosed() const noexcept = 0;
    // The connection's file descriptor for a host's poll loop, or -1.
    virtual int eventFd() const noexcept { return -1; }
};

} // namespace DISTRHO
