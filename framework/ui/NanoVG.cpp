// The NanoVG calls, each handed to the engine that keeps the state, builds the path and draws.
#include "NanoVG.hpp"

#include "CanvasEngine.hpp"
#include "RasterImage.hpp"

namespace DGL {

// Starts as opaque black at both ends under the identity transform. The feather is 1, not 0,
// because shading a gradient divides by the feather.
NanoVG::Paint::Paint() noexcept
    : xform{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}, extent{0.0f, 0.0f}, radius(0.0f), feather(1.0f),
      innerColor(0.0f, 0.0f, 0.0f, 1.0f), outerColor(0.0f, 0.0f, 0.0f, 1.0f), imageId(0)
{
}

// Looks at the antialias bit alone; the other create flags change nothing here.
NanoVG::NanoVG(int flags) : fEngine(new CanvasEngine((flags & CREATE_ANTIALIAS) != 0)) {}

// Defined here because deleting the engine needs the full CanvasEngine type, which the header only
// forward-declares.
NanoVG::~NanoVG() = default;

void NanoVG::beginFrame(RasterImage& target)
{
    // All three overloads end in the engine's list-of-parts call; the whole image is passed as one
    // part that covers its bounds.
    const PixelRect whole = target.bounds();
    fEngine->beginFrame(target, &whole, 1);
}
void NanoVG::beginFrame(RasterImage& target, const PixelRect& clip)
{
    fEngine->beginFrame(target, &clip, 1);
}
void NanoVG::beginFrame(RasterImage& target, const PixelRect* parts, int count)
{
    // Parts and count go on unchecked, so the caller keeps to the header's limit and avoids
    // overlaps.
    fEngine->beginFrame(target, parts, count);
}
// Makes the same engine call as endFrame, so the two can be swapped freely.
void NanoVG::cancelFrame() { fEngine->endFrame(); }
void NanoVG::endFrame() { fEngine->endFrame(); }

void NanoVG::save() { fEngine->save(); }
void NanoVG::restore() { fEngine->restore(); }
void NanoVG::reset() { fEngine->reset(); }

// Replaces the whole stroke paint, so a gradient set earlier is gone. A plain colour needs no
// binding to the transform.
void NanoVG::strokeColor(const Color& color) { fEngine->state().stroke = solidPaint(color); }
void NanoVG::strokeColor(int red, int green, int blue, int alpha)
{
    // The argument types choose the overload: integers default to an alpha of 255, floats to 1.0f.
    // Mixing both in one call is ambiguous and does not compile.
    strokeColor(Color(red, green, blue, alpha));
}
void NanoVG::strokeColor(float red, float green, float blue, float alpha)
{
    strokeColor(Color(red, green, blue, alpha));
}
void NanoVG::strokePaint(const Paint& paint) { fEngine->state().stroke = fEngine->bindPaint(paint); }
void NanoVG::fillColor(const Color& color) { fEngine->state().fill = solidPaint(color); }
void NanoVG::fillColor(int red, int green, int blue, int alpha)
{
    fillColor(Color(red, green, blue, alpha));
}
void NanoVG::fillColor(float red, float green, float blue, float alpha)
{
    fillColor(Color(red, green, blue, alpha));
}
// Since the paint is bound now, a translate made afterwards moves later paths but not this
// gradient.
void NanoVG::fillPaint(const Paint& paint) { fEngine->state().fill = fEngine->bindPaint(paint); }
void NanoVG::miterLimit(float limit) { fEngine->state().miterLimit = limit; }
void NanoVG::strokeWidth(float size) { fEngine->state().strokeWidth = size; }
void NanoVG::lineCap(LineCap cap) { fEngine->state().lineCap = cap; }
void NanoVG::lineJoin(LineCap join) { fEngine->state().lineJoin = join; }
void NanoVG::globalAlpha(float alpha) { fEngine->state().alpha = alpha; }

void NanoVG::resetTransform() { fEngine->resetTransform(); }
void NanoVG::transform(float a, float b, float c, float d, float e, float f)
{
    // Maps x to a * x + c * y + e and y to b * x + d * y + f. Premultiplying makes the newest
    // transform act on points first: after translate(10, 0) and scale(2, 2), the point (3, 0)
    // lands at 16, not 26.
    const float t[6] = {a, b, c, d, e, f};
    fEngine->premultiply(t);
}
void NanoVG::translate(float x, float y)
{
    const float t[6] = {1.0f, 0.0f, 0.0f, 1.0f, x, y};
    fEngine->premultiply(t);
}
void NanoVG::rotate(float angle) { fEngine->rotate(angle); }
void NanoVG::skewX(float angle) { fEngine->skew(angle, 0.0f); }
void NanoVG::skewY(float angle) { fEngine->skew(0.0f, angle); }
void NanoVG::scale(float x, float y)
{
    const float t[6] = {x, 0.0f, 0.0f, y, 0.0f, 0.0f};
    fEngine->premultiply(t);
}
void NanoVG::currentTransform(float xform[6])
{
    // Copies six floats out, so the caller's array must have room for them; changing the copy
    // leaves the state alone.
    for (int i = 0; i < 6; ++i)
        xform[i] = fEngine->state().xform[i];
}

NanoVG::Paint NanoVG::linearGradient(float sx, float sy, float ex, float ey, const Color& icol,
                                     const Color& ocol)
{
    // The three gradient makers only build a value; nothing is drawn with it until fillPaint or
    // strokePaint sets it.
    return makeLinearGradient(sx, sy, ex, ey, icol, ocol);
}
NanoVG::Paint NanoVG::boxGradient(float x, float y, float w, float h, float r, float f,
                                  const Color& icol, const Color& ocol)
{
    return makeBoxGradient(x, y, w, h, r, f, icol, ocol);
}
NanoVG::Paint NanoVG::radialGradient(float cx, float cy, float inr, float outr,
                                     const Color& icol, const Color& ocol)
{
    return makeRadialGradient(cx, cy, inr, outr, icol, ocol);
}

void NanoVG::beginPath() { fEngine->beginPath(); }
void NanoVG::moveTo(float x, float y) { fEngine->moveTo(x, y); }
void NanoVG::lineTo(float x, float y) { fEngine->lineTo(x, y); }
void NanoVG::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    fEngine->bezierTo(c1x, c1y, c2x, c2y, x, y);
}
void NanoVG::quadTo(float cx, float cy, float x, float y) { fEngine->quadTo(cx, cy, x, y); }
void NanoVG::arcTo(float x1, float y1, float x2, float y2, float radius)
{
    fEngine->arcTo(x1, y1, x2, y2, radius);
}
void NanoVG::closePath() { fEngine->closePath(); }
// The header's Solidity overload arrives here by number, which works because SOLID equals CCW (1)
// and HOLE equals CW (2).
void NanoVG::pathWinding(Winding dir) { fEngine->pathWinding(int(dir)); }
void NanoVG::arc(float cx, float cy, float r, float a0, float a1, Winding dir)
{
    fEngine->arc(cx, cy, r, a0, a1, int(dir));
}
void NanoVG::rect(float x, float y, float w, float h) { fEngine->rect(x, y, w, h); }
void NanoVG::roundedRect(float x, float y, float w, float h, float r)
{
    fEngine->roundedRect(x, y, w, h, r);
}
void NanoVG::ellipse(float cx, float cy, float rx, float ry) { fEngine->ellipse(cx, cy, rx, ry); }
void NanoVG::circle(float cx, float cy, float r) { fEngine->ellipse(cx, cy, r, r); }
void NanoVG::fill() { fEngine->fill(); }
void NanoVG::stroke() { fEngine->stroke(); }

NanoVG::FontId NanoVG::createFontFromMemory(const char* name, const unsigned char* data,
                                            unsigned dataSize, bool freeData)
{
    return fEngine->text().addFont(name, data, dataSize, freeData);
}
NanoVG::FontId NanoVG::findFont(const char* name) { return fEngine->text().findFont(name); }
void NanoVG::fontSize(float size) { fEngine->state().fontSize = size; }
// Looks the name up on each call and stores the result as it comes; keeping the id and using
// fontFaceId avoids the lookup.
void NanoVG::fontFace(const char* font) { fEngine->state().fontId = fEngine->text().findFont(font); }
void NanoVG::fontFaceId(FontId font) { fEngine->state().fontId = font; }
void NanoVG::textAlign(Align align) { fEngine->state().textAlign = int(align); }
// Combined flags land here, since ALIGN_CENTER | ALIGN_MIDDLE is the int 18. The value replaces
// both directions, so setting ALIGN_TOP alone drops an earlier ALIGN_RIGHT.
void NanoVG::textAlign(int align) { fEngine->state().textAlign = align; }
float NanoVG::text(float x, float y, const char* string, const char* end)
{
    return fEngine->drawText(x, y, string, end);
}
float NanoVG::textBounds(float x, float y, const char* string, const char* end, float bounds[4])
{
    return fEngine->measureText(x, y, string, end, bounds);
}

bool NanoVG::loadSharedResources()
{
    // Nothing here selects the font, so a fontFace call still has to choose it before text is
    // drawn.
    return fEngine->text().loadBuiltinFont();
}

} // namespace DGL
