// The host's window of a Linux VST3 host, for editor tests under a private Xvfb server: a real
// X11 window to embed into, what the X server knows of the editor's window, and pointer input
// through xdotool while the frame's run loop keeps ticking (TestRunLoop::run, defined here: it
// polls the registered descriptors).
#pragma once

#include "Vst3EditorHost.hpp"

// GoogleTest (in Vst3EditorHost.hpp) before Xlib: Xlib defines None, Bool and Status as macros.
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace vst3host {

// The host's window the editor embeds into: a top-level window (at (0, 0) unless told), mapped.
class HostWindow {
public:
    HostWindow(Display* display, unsigned width, unsigned height, int x = 0, int y = 0);
    ~HostWindow();
    Window id() const noexcept { return fWindow; }
    void* parent() const noexcept { return reinterpret_cast<void*>(uintptr_t(fWindow)); }
    // The plug-in's windows inside it.
    std::vector<Window> children() const;
    // Forgets the window without destroying it (a test destroyed it itself).
    void forget() noexcept { fWindow = 0; }

private:
    Display* fDisplay;
    Window fWindow = 0;
};

struct WindowState {
    bool exists = false;
    bool viewable = false;
    int width = 0;
    int height = 0;
};
WindowState windowState(Display* display, Window window);

// Runs xdotool with the arguments while the run loop keeps ticking, so the editor sees the input
// as it happens; true when xdotool succeeded.
bool xdotoolWhileRunning(TestRunLoop& loop, const std::vector<std::string>& arguments);

} // namespace vst3host
