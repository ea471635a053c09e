// hollowave-jack's window: a top-level X11 window holding the editor exactly as the modules open
// it (an EditorSession, its window a child of ours) and, under it, the strip (StripView in a
// window of its own). Edits from the editor go straight into the plug-in's parameter store; the
// meters come back to the editor on each tick; the strip's model takes the ring's blocks.
//
// Threads: the main thread only (the ring is read here, written by the audio thread).
#pragma once

#include "AudioBlockRing.hpp"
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
    // Where the ring's blocks go besides the strip, on each tick (the Learn button's feature
    // reads the material here); empty: nowhere.
    void setBlockListener(std::function<void(const AudioBlock&)> listener);
    // The strip's Learn button: what a click does, and whether it may be clicked (it is drawn
    // disabled until then).
    void setLearnButton(std::function<void()> onClick, bool enabled);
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
