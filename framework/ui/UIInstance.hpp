// One editor as the framework drives it: created through createUI() (or a given factory) for a
// UIHost, then fed values and input events, resized (constrainSize fits a proposal to the
// editor's constraints) and drawn into its own image. Windows, format wrappers, the snapshot
// tool and the tests hold a UIInstance and never call the editor's hooks themselves.
//
// Everything here runs on the editor's thread (the host's user-interface thread), one call at a
// time. Event positions are window pixels.
#pragma once

#include "DamageRegion.hpp"
#include "EditorSize.hpp"
#include "RasterImage.hpp"
#include "UI.hpp"

#include <cstdint>
#include <memory>

namespace DISTRHO {

// What the editor sends out. A format wrapper turns these into host calls; a test records them.
class UIHost {
public:
    virtual ~UIHost();

    virtual void editParameter(uint32_t index, bool started) = 0;
    virtual void setParameterValue(uint32_t index, float value) = 0;
    // The editor asked for a frame; the instance also keeps the request (needsRepaint).
    virtual void repaintRequested();
    // The editor asked for another window size (it only asks; setSize applies sizes).
    virtual void sizeRequested(uint width, uint height);
};

struct UISetup {
    UIHost* host = nullptr;   // may be null: edits then go nowhere
    double scaleFactor = 0.0; // kNoScale (or one the editor refuses): defaultScaleFactor()
    double sampleRate = 0.0;
};

// The scale factor a new editor gets when the host gives none: DPF_SCALE_FACTOR read as a
// decimal number with a point and raised to at least 1 when set, else 1; 1 as well when the
// editor does not take the value (EditorScale.hpp). An editor in a window
// asks the platform before falling back to 1 (windowScaleFactor, WindowScale.hpp).
double defaultScaleFactor() noexcept;

class UIInstance {
public:
    typedef UI* (*Factory)();

    // Creates the product's editor with createUI().
    explicit UIInstance(const UISetup& setup);
    // Creates the editor with another factory (tests, tools).
    UIInstance(const UISetup& setup, Factory factory);
    ~UIInstance();

    UIInstance(const UIInstance&) = delete;
    UIInstance& operator=(const UIInstance&) = delete;

    UI& ui() noexcept { return *fUI; }

    uint getWidth() const noexcept;
    uint getHeight() const noexcept;
    double getScaleFactor() const noexcept;
    uint getMinimumWidth() const noexcept;
    uint getMinimumHeight() const noexcept;
    bool isAspectRatioKept() const noexcept;
    // The editor's own minimum and ratio, as it set them.
    SizeConstraints sizeConstraints() const noexcept;

    // Fits a proposed size to the editor's constraints (the one rule in EditorSize.hpp).
    void constrainSize(uint& width, uint& height) const noexcept;

    // Host- or window-driven resize to exactly this size (at least 1 x 1); the editor hears of
    // it through its resize hooks and a repaint follows. Sizes are not constrained here.
    void setSize(uint width, uint height);

    // Values in.
    void parameterChanged(uint32_t index, float value);
    void programLoaded(uint32_t index);
    void setSampleRate(double sampleRate);
    void setScaleFactor(double scaleFactor);
    void focus(bool focus, int mode = 0);
    void idle();

    // Input events; each answers whether the editor used it.
    bool mouseEvent(const DGL::Widget::MouseEvent& ev);
    bool motionEvent(const DGL::Widget::MotionEvent& ev);
    bool scrollEvent(const DGL::Widget::ScrollEvent& ev);
    // The same, built from plain numbers.
    bool mouse(uint button, bool press, double x, double y, uint mod = 0);
    bool motion(double x, double y, uint mod = 0);
    bool scroll(double x, double y, double dx, double dy, uint mod = 0);

    // Whether the editor asked for a frame since the last render.
    bool needsRepaint() const noexcept { return !fDamage.empty(); }
    // Draws one frame at the current size into the instance's image, which starts each frame
    // opaque black, and returns it.
    const DGL::RasterImage& render();
    // Draws only what the editor said changed since the last render (everything after a resize
    // or a full repaint request) and gives those parts of image(), in pixels, for a window to
    // show. The image then equals what render() would give; empty when nothing was asked for.
    const DGL::DamageRegion& renderChanges();
    const DGL::RasterImage& image() const noexcept { return fImage; }
    // render() and write the image as PNG; false when the file cannot be written.
    bool renderToPng(const char* path);

private:
    friend class DGL::TopLevelWidget;
    friend class UI;

    void create(const UISetup& setup, Factory factory);
    void repaintRequested() noexcept;
    void repaintRequested(const DGL::Rectangle<uint>& rect) noexcept;
    // The hooks are the widget's protected members; reaching them through the base keeps them
    // callable whatever access a product gives its overrides.
    DGL::Widget& widget() noexcept { return *fUI; }

    UIHost* fHost = nullptr;
    std::unique_ptr<UI> fUI;
    DGL::RasterImage fImage;
    DGL::DamageRegion fDamage;  // asked for since the last render
    DGL::DamageRegion fChanged; // drawn by the last renderChanges
};

} // namespace DISTRHO
