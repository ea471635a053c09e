// DGL::Widget, the drawing surface an editor derives from, with the event records it receives,
// and DGL::TopLevelWidget, the widget that fills a whole window: its size, scale factor and
// geometry constraints.
//
// Positions in events are window pixels with (0, 0) at the top left and y growing downwards.
// Mouse buttons are numbered 1 primary (left), 2 secondary (right), 3 middle, 4 and up extra.
// A scroll delta of 1 is one notch of a standard wheel; y is positive when the wheel turns away
// from the user, x positive to the right.
//
// The widget only records what it is asked; the UIInstance that hosts it (offscreen or in a
// window) delivers events, draws frames and passes repaint requests on.
#pragma once

#include "Geometry.hpp"

#include <cstdint>

namespace DISTRHO {
class UI;
class UIInstance;
}

namespace DGL {

enum Modifier {
    kModifierShift = 1 << 0,
    kModifierControl = 1 << 1,
    kModifierAlt = 1 << 2,
    kModifierSuper = 1 << 3,
};

enum ScrollDirection {
    kScrollUp,
    kScrollDown,
    kScrollLeft,
    kScrollRight,
    kScrollSmooth,
};

class TopLevelWidget;

class Widget {
public:
    struct BaseEvent {
        uint mod = 0;   // Modifier flags
        uint flags = 0;
        uint time = 0;  // milliseconds, from the window system's clock
    };

    struct MouseEvent : BaseEvent {
        uint button = 0;
        bool press = false;
        Point<double> pos;
        Point<double> absolutePos;
    };

    struct MotionEvent : BaseEvent {
        Point<double> pos;
        Point<double> absolutePos;
    };

    struct ScrollEvent : BaseEvent {
        Point<double> pos;
        Point<double> absolutePos;
        Point<double> delta;
        ScrollDirection direction = kScrollSmooth;
    };

    struct ResizeEvent {
        Size<uint> size;
        Size<uint> oldSize;
    };

    Widget(uint width, uint height) noexcept;
    virtual ~Widget();

    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    uint getWidth() const noexcept { return fSize.getWidth(); }
    uint getHeight() const noexcept { return fSize.getHeight(); }
    const Size<uint>& getSize() const noexcept { return fSize; }

    // Asks for a new frame soon; cheap, and any number of requests before the frame give one.
    virtual void repaint() noexcept;

protected:
    virtual void onDisplay() = 0;
    // Handlers answer whether they used the event.
    virtual bool onMouse(const MouseEvent& ev);
    virtual bool onMotion(const MotionEvent& ev);
    virtual bool onScroll(const ScrollEvent& ev);
    virtual void onResize(const ResizeEvent& ev);

private:
    friend class TopLevelWidget;
    friend class DISTRHO::UIInstance;

    Size<uint> fSize;
};

class TopLevelWidget : public Widget {
public:
    // The size is multiplied by the scale factor that the hosting window was created with.
    TopLevelWidget(uint width, uint height) noexcept;
    ~TopLevelWidget() override;

    // Display scale factor: 1 for 96 dpi, 1.5 for 144 dpi, and so on.
    double getScaleFactor() const noexcept { return fScaleFactor; }

    // Asks the host for a new window size; a host may refuse or give another size.
    void setSize(uint width, uint height);

    // Minimum size (window pixels) and whether resizing keeps the minimum size's aspect ratio.
    // automaticallyScale is accepted for compatibility; drawing here is always at window
    // pixels, so it changes nothing. resizeNowIfAutoScaling likewise.
    void setGeometryConstraints(uint minimumWidth, uint minimumHeight,
                                bool keepAspectRatio = false, bool automaticallyScale = false,
                                bool resizeNowIfAutoScaling = true);

    uint getMinimumWidth() const noexcept { return fMinimumWidth; }
    uint getMinimumHeight() const noexcept { return fMinimumHeight; }
    bool isAspectRatioKept() const noexcept { return fKeepAspectRatio; }

    void repaint() noexcept override;
    // Asks for a new frame in which only this part (window pixels) changed: the window redraws
    // and shows just that part, unless a full repaint is asked for as well. What the part does
    // not cover must look as it did in the last frame.
    void repaint(const Rectangle<uint>& rect) noexcept;

private:
    friend class DISTRHO::UI;
    friend class DISTRHO::UIInstance;

    DISTRHO::UIInstance* fInstance;
    double fScaleFactor;
    uint fMinimumWidth = 0;
    uint fMinimumHeight = 0;
    bool fKeepAspectRatio = false;
};

} // namespace DGL
