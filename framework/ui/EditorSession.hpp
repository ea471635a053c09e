// One open editor as a format wrapper drives it: the product's editor (a UIInstance) in a
// platform window that is a child of the host's window, and the 16 ms idle tick that runs the
// editor's idle work, feeds it the values that changed and lets the window handle its input and
// draw. The VST3 view and the CLAP gui are thin adapters over this: they translate host calls,
// the session does the work, so both formats open, size, scale and tick the editor alike.
//
// Who ticks: on Linux the host's timer (CLAP timer support, the VST3 frame's run loop) calls
// tick() every kIdlePeriodMs; on Windows the session runs a timer of its own while it is shown
// (kOwnsTimer), served by the host's message loop.
//
// Left to the wrapper: what the values are (a feed), where edits go (the UIHost), the host's
// own calls and answers, and the diagnostics lines for a host that misbehaves.
//
// Threads: the host's user-interface thread only, one call at a time.
#pragma once

#include "EditorSize.hpp"
#include "UIInstance.hpp"
#include "UIWindow.hpp"

#include <cstdint>
#include <memory>

namespace DISTRHO {

// The format wrapper's side of a session: where the editor gets its values on each tick, and
// who hears that the window went away.
class EditorSessionClient {
public:
    virtual ~EditorSessionClient();
    // Called once per tick, after the editor's own idle work and before the window draws: hand
    // the editor whatever changed since the last tick.
    virtual void feedChangedValues(UIInstance& editor) = 0;
    // The window went away under the editor (the host destroyed its parent); called once, as the
    // last thing the session does in that tick or event pass, from whichever timer runs it. The
    // session has stopped ticking itself and only waits to be closed.
    virtual void windowWentAway() {}
};

struct EditorSessionSetup {
    uintptr_t parent = 0;            // the host's window: an X window id or an HWND
    const char* windowName = "";     // how the window shows in the host's window tree
    UIHost* host = nullptr;          // where edits and size requests go
    EditorSessionClient* client = nullptr; // may be null: nothing is fed on ticks
    double scaleFactor = 0.0;        // kNoScale (or one the editor refuses): the platform's
    double sampleRate = 0.0;
};

class EditorSession {
public:
    static constexpr uint32_t kIdlePeriodMs = 16;
#ifdef _WIN32
    static constexpr bool kOwnsTimer = true;
#else
    static constexpr bool kOwnsTimer = false;
#endif

    // Builds the product's editor (createUI) and its window, hidden. Null when there is no parent
    // or no window can be made there (no display, a parent that does not exist).
    static std::unique_ptr<EditorSession> open(const EditorSessionSetup& setup);
    // The same with another editor factory (tests).
    static std::unique_ptr<EditorSession> open(const EditorSessionSetup& setup, UIInstance::Factory factory);

    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    UIInstance& editor() noexcept { return *fEditor; }
    uintptr_t nativeHandle() const noexcept;
    EditorSize size() const noexcept;
    double scaleFactor() const noexcept;
    // The connection's file descriptor for a host's poll loop, or -1.
    int eventFd() const noexcept;

    void show();
    void hide();
    bool isShown() const noexcept { return fShown; }

    // Host-driven resize to exactly this size (at least 1 x 1): a host fits sizes first.
    void setSize(EditorSize size);
    // A new display scale: the editor hears of it, its minimum and its window grow or shrink by
    // the same ratio. False when the editor does not take the scale (acceptedScale) or it differs
    // from the held one by less than the double epsilon.
    bool setScaleFactor(double scaleFactor);

    // One idle tick: the editor's idle work, the feed, the window's events and drawing. Does
    // nothing once the window is gone.
    void tick();
    // Only the window's pending input (and the drawing it asks for), between ticks: for hosts
    // that watch the window system's connection.
    void handleEvents();
    // The window went away under the editor (its parent was destroyed): the session only waits
    // to be closed.
    bool isWindowGone() const noexcept { return fWindowGone; }

private:
    EditorSession() = default;
    void startOwnTimer();
    void stopOwnTimer();
    // After the window handled its events: notices a window that went away.
    void checkWindow();

    std::unique_ptr<UIInstance> fEditor;
    std::unique_ptr<UIWindow> fWindow;
    EditorSessionClient* fClient = nullptr;
    bool fShown = false;
    bool fWindowGone = false;
    uintptr_t fOwnTimer = 0;
};

} // namespace DISTRHO
