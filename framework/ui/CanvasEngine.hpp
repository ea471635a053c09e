// The machinery behind DGL::NanoVG: the state stack, the path in device space, the stroker and
// the coverage rasteriser, and the text engine. Internal to framework/ui.
#pragma once

#include "CoverageRaster.hpp"
#include "NanoVG.hpp"
#include "TextEngine.hpp"

#include <cstdint>
#include <vector>

namespace DGL {

class RasterImage;

NanoVG::Paint solidPaint(const Color& color) noexcept;
NanoVG::Paint makeLinearGradient(float sx, float sy, float ex, float ey, const Color& icol,
                                 const Color& ocol) noexcept;
NanoVG::Paint makeBoxGradient(float x, float y, float w, float h, float r, float f,
                              const Color& icol, const Color& ocol) noexcept;
NanoVG::Paint makeRadialGradient(float cx, float cy, float inr, float outr, const Color& icol,
                                 const Color& ocol) noexcept;

struct CanvasState {
    float xform[6];
    NanoVG::Paint fill;
    NanoVG::Paint stroke;
    float strokeWidth;
    float miterLimit;
    int lineJoin;
    int lineCap;
    float alpha;
    int fontId;
    float fontSize;
    int textAlign;
};

struct PathPoint {
    float x, y;
};

struct SubPath {
    uint32_t first;
    uint32_t count;
    bool closed;
    int winding; // NanoVG::Winding
};

class CanvasEngine {
public:
    explicit CanvasEngine(bool antiAlias);
    ~CanvasEngine();

    // Draws only inside the parts, which must not overlap (at most kMaxClips are kept).
    void beginFrame(RasterImage& target, const PixelRect* parts, int count);
    void endFrame();

    CanvasState& state() noexcept { return fStates[fStateCount - 1]; }
    const CanvasState& state() const noexcept { return fStates[fStateCount - 1]; }
    void save();
    void restore();
    void reset();

    void resetTransform();
    void premultiply(const float t[6]);
    void rotate(float angle);
    void skew(float angleX, float angleY);
    NanoVG::Paint bindPaint(const NanoVG::Paint& paint) const;

    void beginPath();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    void quadTo(float cx, float cy, float x, float y);
    void arcTo(float x1, float y1, float x2, float y2, float radius);
    void closePath();
    void pathWinding(int dir);
    void arc(float cx, float cy, float r, float a0, float a1, int dir);
    void rect(float x, float y, float w, float h);
    void roundedRect(float x, float y, float w, float h, float r);
    void ellipse(float cx, float cy, float rx, float ry);
    void fill();
    void stroke();

    TextEngine& text() noexcept { return fText; }
    float drawText(float x, float y, const char* string, const char* end);
    float measureText(float x, float y, const char* string, const char* end, float bounds[4]);

private:
    static constexpr int kMaxStates = 32;
    static constexpr int kMaxClips = 16;

    struct Box {
        float minX, minY, maxX, maxY;
    };

    // A path command as given, with the transform current then (v: x, y for a move or line;
    // both control points and the end for a curve; centre, radii, start and sweep for an arc).
    struct PathCommand {
        enum Kind : uint8_t { kMove, kLine, kBezier, kArc, kClose, kWinding } kind;
        bool join;
        int winding;
        float xform[6];
        float v[6];
    };

    void record(PathCommand::Kind kind, const float* values, int count, bool join = false,
                int winding = 0);
    void reach(float x, float y) noexcept;
    void flatten();
    void ellipticalArc(float cx, float cy, float rx, float ry, float a0, float da, bool join);

    void addDevicePoint(float x, float y);
    void startSubPath(const float* t, float x, float y);
    void userLineTo(const float* t, float x, float y);
    void flattenBezier(const float* t, const float* v);
    void flattenArc(const float* t, float cx, float cy, float rx, float ry, float a0, float da,
                    bool join);
    static float deviceScale(const float* t) noexcept;
    bool hasCurrentPoint() const noexcept;
    void strokeSubPath(const SubPath& sub, float halfWidth, const CanvasState& s);
    PixelPaint pixelPaint(const NanoVG::Paint& paint, float alphaScale) const;
    static Box boundsOf(const std::vector<PathPoint>& points) noexcept;
    static bool reaches(const Box& box, float margin, const PixelRect& part) noexcept;
    static Box textBox(const TextEngine::Layout& layout, float advance) noexcept;
    bool reachesAnyPart(const Box& box, float margin) const noexcept;

    bool fAntiAlias;
    RasterImage* fTarget = nullptr;
    CanvasState fStates[kMaxStates];
    int fStateCount = 1;

    std::vector<PathCommand> fCommands;
    size_t fFlattened = 0; // commands already turned into points
    Box fReach{1e30f, 1e30f, -1e30f, -1e30f}; // around everything the commands can draw
    std::vector<PathPoint> fPoints;
    std::vector<SubPath> fSubPaths;
    bool fHasCommands = false;
    float fCommandX = 0.0f, fCommandY = 0.0f; // user space, for arcTo and quadTo

    std::vector<PathPoint> fSideA, fSideB; // one stroke side at a time
    std::vector<PathPoint> fOutline;       // the stroke's closed outlines, one after another
    std::vector<uint32_t> fOutlineEnds;
    CoverageRaster fRaster;
    TextEngine fText;
    PixelRect fClips[kMaxClips];
    int fClipCount = 0;
    PixelRect fClipBounds; // around all parts
};

} // namespace DGL
