// The host's side of an embedded editor on the platform the tests run on, for scenarios written
// once for Linux (X11 on a private Xvfb server) and Windows (Win32 under wine): the screen, a
// window of the host's to embed into, the host's window-system events, what the editor's window
// shows and pointer input to it. The format's own loop (a CLAP host's timers, a VST3 run loop)
// stays with the format's test host.
#pragma once

#include "WindowPixels.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace hollowave::testsupport {

// The screen the suite's editors show on, the platform's scale left out (editors open at their
// base size). Linux: a private Xvfb server with a screen of `geometry` ("WxHxD"), started here and
// ended with the object. Windows: the display wine already runs on, whose size the test's
// command sets (XVFB_SCREEN for cmake/with-xvfb); `geometry` is what the scenario needs of it.
class EditorScreen {
public:
    explicit EditorScreen(const char* geometry);
    ~EditorScreen();
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

    // False when there is nothing to show on: the tests skip.
    bool available() const noexcept { return fAvailable; }

private:
    struct Server;
    std::unique_ptr<Server> fServer;
    bool fAvailable = false;
};

// One step of the pointer over the editor's window: a move to (x, y) in the window's pixels, or
// the first button pressed or released where the pointer is.
struct PointerStep {
    enum Kind { kMove, kPress, kRelease };
    Kind kind;
    int x = 0;
    int y = 0;
};

// A window of the host's on the screen of the living EditorScreen: made and shown at (x, y) with
// the given size, destroyed with the object.
class EditorHostWindow {
public:
    EditorHostWindow(int width, int height, int x, int y);
    ~EditorHostWindow();
    EditorHostWindow(const EditorHostWindow&) = delete;
    EditorHostWindow& operator=(const EditorHostWindow&) = delete;

    // The parent handed to the plug-in: an X window id or an HWND.
    uintptr_t handle() const noexcept { return fHandle; }
    // The windows directly inside it (the editor's).
    std::vector<uintptr_t> children() const;
    // The editor's window: the one child, or 0.
    uintptr_t editor() const;

    // What the editor's window shows over width x height from its top left corner; empty when
    // it cannot be read (gone, or smaller than that).
    WindowPixels editorPixels(int width, int height) const;

    // Pixels of the editor's window that differ from the picture, or -1 when it cannot be read.
    template <class Picture>
    int mismatches(const Picture& picture) const
    {
        return countMismatches(editorPixels(int(picture.getWidth()), int(picture.getHeight())), picture);
    }

    // Sends the steps to the editor's window as the window system delivers pointer input, calling
    // turn() (one pass of the host's loop) while they are on their way and at least once after;
    // true when they were sent.
    bool pointer(const std::vector<PointerStep>& steps, const std::function<void()>& turn) const;

private:
    struct Native;
    std::unique_ptr<Native> fNative;
    uintptr_t fHandle = 0;
};

// The host's window-system events for about `ms` milliseconds. On Windows these are the thread's
// messages, which serve the editors' windows and their window timers; on Linux each editor has
// a connection of its own, served by the format's loop, so the host only waits.
void pumpHostEvents(int ms);
// The same until done() holds or timeoutMs pass; returns done().
bool pumpHostEventsUntil(const std::function<bool()>& done, int timeoutMs = 2000);

} // namespace hollowave::testsupport
