// hollowave-jack's window: a top-level X11 window holding the editor exactly as the modules open
// it (an EditorSession, its window a child of ours) and, under it, the strip (StripView in a
// window of its own). Edits from the editor go straight into the plug-in's parameter store; the
// meters come back to the editor on each tick; the strip's model and Learn take the ring's
// blocks. A proposal Learn applies reaches the store and the editor alike, one gesture per control.
//
// Threads: the main thread only (the ring is read here, written by the audio thread).
#pragma once

#include "AudioBlockRing.hpp"
#include "LiveLearn.hpp"
#include "PluginInstance.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace hollowave::live {

class LiveWindow {
public:
    static constexpr int kTickMs = 16;

    // Null when no window can be opened (no display).
    static std::unique_ptr<LiveWindow> open(DISTRHO::PluginInstance& instance, uint32_t program,
                                            AudioBlockRing& ring);
    ~LiveWindow();

    // The xruns counted so far, for the strip.
    void setXruns(uint64_t xruns);
    // Learn, as the strip's buttons drive it (listening to the ring's blocks on each tick).
    LiveLearn& learn() noexcept;
    // One tick: the ring into the strip, the meters into the editor, both windows' events and
    // drawing.
    void tick();
    // Waits up to `timeoutMs` for input to any of the windows.
    void waitForEvents(int timeoutMs);
    // The user closed the window.
    bool isClosed() const noexcept;
    // Frames the strip has drawn since the window opened.
    uint64_t stripFramesDrawn() const noexcept;

    struct Parts;

private:
    explicit LiveWindow(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> fParts;
};

} // namespace hollowave::live
