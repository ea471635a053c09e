// DGL::NanoVG: the vector drawing context of the editor, with NanoVG's call shapes and meaning
// (paths built in user space and transformed as they are added, sub-paths filled by the non-zero
// rule after each is turned to its own winding, arcs in radians measured from +x toward +y with
// NanoVG's direction rules, strokes with butt caps and miter joins unless told otherwise, a state
// stack of 32, linear-gradient paints, text laid out by size and alignment flags).
//
// Drawing is done in software with anti-aliasing into a RasterImage given to beginFrame, so the
// pixels are the same on every platform and can be tested. Fonts are TrueType data kept in
// memory; loadSharedResources() registers the built-in DejaVu Sans under
// "__dpf_dejavusans_ttf__".
//
// Left to the caller: one context draws on one thread at a time; a frame is beginFrame, drawing
// calls, endFrame. Calls outside a frame only change state. Once a context has drawn a frame at
// a size, further frames at that size allocate no memory.
#pragma once

#include "Color.hpp"
#include "Widget.hpp"

#include <memory>

namespace DGL {

class RasterImage;
class CanvasEngine;
struct PixelRect;

class NanoVG {
public:
    enum CreateFlags {
        CREATE_ANTIALIAS = 1 << 0,
        CREATE_STENCIL_STROKES = 1 << 1,
        CREATE_DEBUG = 1 << 2,
    };

    enum Align {
        // Horizontal: the default is ALIGN_LEFT.
        ALIGN_LEFT = 1 << 0,
        ALIGN_CENTER = 1 << 1,
        ALIGN_RIGHT = 1 << 2,
        // Vertical: the default is ALIGN_BASELINE.
        ALIGN_TOP = 1 << 3,
        ALIGN_MIDDLE = 1 << 4,
        ALIGN_BOTTOM = 1 << 5,
        ALIGN_BASELINE = 1 << 6,
    };

    enum LineCap {
        BUTT,
        ROUND,
        SQUARE,
        BEVEL,
        MITER,
    };

    enum Solidity {
        SOLID = 1, // counter-clockwise
        HOLE = 2,  // clockwise
    };

    enum Winding {
        CCW = 1, // solid shapes
        CW = 2,  // holes
    };

    typedef int FontId;

    // A fill or stroke paint: a solid colour or a gradient, in the user space that was current
    // when it was made; fillPaint/strokePaint bind it to the transform current at that call.
    struct Paint {
        float xform[6];
        float extent[2];
        float radius;
        float feather;
        Color innerColor;
        Color outerColor;
        int imageId;

        Paint() noexcept;
    };

    explicit NanoVG(int flags = CREATE_ANTIALIAS);
    virtual ~NanoVG();

    NanoVG(const NanoVG&) = delete;
    NanoVG& operator=(const NanoVG&) = delete;

    // Frame. beginFrame resets the state stack and draws into target until endFrame; the
    // image keeps whatever it held, so a frame paints over the previous one. With a clip only
    // the pixels inside it are drawn, exactly as a frame without one would draw them, and
    // shapes and texts entirely outside it cost little more than building their paths.
    void beginFrame(RasterImage& target);
    void beginFrame(RasterImage& target, const PixelRect& clip);
    // The same with several parts at once, which must not overlap (up to 16).
    void beginFrame(RasterImage& target, const PixelRect* parts, int count);
    void cancelFrame();
    void endFrame();

    // State.
    void save();
    void restore();
    void reset();

    // Render styles.
    void strokeColor(const Color& color);
    void strokeColor(int red, int green, int blue, int alpha = 255);
    void strokeColor(float red, float green, float blue, float alpha = 1.0f);
    void strokePaint(const Paint& paint);
    void fillColor(const Color& color);
    void fillColor(int red, int green, int blue, int alpha = 255);
    void fillColor(float red, float green, float blue, float alpha = 1.0f);
    void fillPaint(const Paint& paint);
    void miterLimit(float limit);
    void strokeWidth(float size);
    void lineCap(LineCap cap = BUTT);
    void lineJoin(LineCap join = MITER);
    void globalAlpha(float alpha);

    // Transforms, applied to what is added after them.
    void resetTransform();
    void transform(float a, float b, float c, float d, float e, float f);
    void translate(float x, float y);
    void rotate(float angle);
    void skewX(float angle);
    void skewY(float angle);
    void scale(float x, float y);
    void currentTransform(float xform[6]);

    // Paints.
    Paint linearGradient(float sx, float sy, float ex, float ey, const Color& icol,
                         const Color& ocol);
    Paint boxGradient(float x, float y, float w, float h, float r, float f, const Color& icol,
                      const Color& ocol);
    Paint radialGradient(float cx, float cy, float inr, float outr, const Color& icol,
                         const Color& ocol);

    // Paths.
    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void arcTo(float x1, float y1, float x2, float y2, float radius);
    void closePath();
    void pathWinding(Winding dir);
    void pathWinding(Solidity solidity) { pathWinding(Winding(int(solidity))); }
    void arc(float cx, float cy, float r, float a0, float a1, Winding dir);
    void rect(float x, float y, float w, float h);
    void roundedRect(float x, float y, float w, float h, float r);
    void ellipse(float cx, float cy, float rx, float ry);
    void circle(float cx, float cy, float r);
    void fill();
    void stroke();

    // Text.
    FontId createFontFromMemory(const char* name, const unsigned char* data, unsigned dataSize,
                                bool freeData);
    FontId findFont(const char* name);
    void fontSize(float size);
    void fontFace(const char* font);
    void fontFaceId(FontId font);
    void textAlign(Align align);
    void textAlign(int align);
    // Draws a text (UTF-8, up to end or its NUL) and gives the x where the next text would go.
    float text(float x, float y, const char* string, const char* end = nullptr);
    // Advance of the text, and its box as xmin, ymin, xmax, ymax in bounds when not null.
    float textBounds(float x, float y, const char* string, const char* end, float bounds[4]);

    // Registers the built-in DejaVu Sans as "__dpf_dejavusans_ttf__" unless a font of that
    // name exists already; true when the font is there afterwards.
    bool loadSharedResources();

private:
    std::unique_ptr<CanvasEngine> fEngine;
};

// A widget that draws with its own NanoVG context: onNanoDisplay runs inside a frame.
template <class BaseWidget>
class NanoBaseWidget : public BaseWidget, public NanoVG {
public:
    template <typename... Args>
    explicit NanoBaseWidget(Args&&... args)
        : BaseWidget(static_cast<Args&&>(args)...), NanoVG(CREATE_ANTIALIAS)
    {
    }

protected:
    virtual void onNanoDisplay() = 0;

private:
    void onDisplay() override { onNanoDisplay(); }
};

typedef NanoBaseWidget<TopLevelWidget> NanoTopLevelWidget;

} // namespace DGL
