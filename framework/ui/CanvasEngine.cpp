#include "CanvasEngine.hpp"

#include "RasterImage.hpp"

#include <algorithm>
#include <cmath>

namespace DGL {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Curves are flattened to chords that stray at most this far (device pixels) from the curve;
// small enough that the flattening never shows in the anti-aliased edge.
constexpr float kTolerance = 0.02f;
// Points closer than this (device pixels) are one point, as NanoVG merges them.
constexpr float kDistanceTolerance = 0.01f;
constexpr float kLargeExtent = 1e5f;

void identity(float t[6]) noexcept
{
    t[0] = 1.0f; t[1] = 0.0f; t[2] = 0.0f; t[3] = 1.0f; t[4] = 0.0f; t[5] = 0.0f;
}

// t = t * s: s applied after t.
void multiply(float t[6], const float s[6]) noexcept
{
    const float t0 = t[0] * s[0] + t[1] * s[2];
    const float t2 = t[2] * s[0] + t[3] * s[2];
    const float t4 = t[4] * s[0] + t[5] * s[2] + s[4];
    t[1] = t[0] * s[1] + t[1] * s[3];
    t[3] = t[2] * s[1] + t[3] * s[3];
    t[5] = t[4] * s[1] + t[5] * s[3] + s[5];
    t[0] = t0;
    t[2] = t2;
    t[4] = t4;
}

bool invert(float inv[6], const float t[6]) noexcept
{
    const double det = double(t[0]) * t[3] - double(t[2]) * t[1];
    if (det > -1e-6 && det < 1e-6) {
        identity(inv);
        return false;
    }
    const double invdet = 1.0 / det;
    inv[0] = float(t[3] * invdet);
    inv[2] = float(-t[2] * invdet);
    inv[4] = float((double(t[2]) * t[5] - double(t[3]) * t[4]) * invdet);
    inv[1] = float(-t[1] * invdet);
    inv[3] = float(t[0] * invdet);
    inv[5] = float((double(t[1]) * t[4] - double(t[0]) * t[5]) * invdet);
    return true;
}

void apply(const float t[6], float x, float y, float& dx, float& dy) noexcept
{
    dx = x * t[0] + y * t[2] + t[4];
    dy = x * t[1] + y * t[3] + t[5];
}

float averageScale(const float t[6]) noexcept
{
    const float sx = std::sqrt(t[0] * t[0] + t[2] * t[2]);
    const float sy = std::sqrt(t[1] * t[1] + t[3] * t[3]);
    return (sx + sy) * 0.5f;
}

// Chords per radian that keep a circle of this radius (device pixels) within the tolerance.
int arcSegments(float radius, float sweep) noexcept
{
    if (!(radius > kTolerance) || !std::isfinite(radius) || !std::isfinite(sweep))
        return 1;
    const float step = 2.0f * std::acos(1.0f - kTolerance / radius);
    const float n = std::ceil(std::fabs(sweep) / step);
    return int(std::min(std::max(n, 1.0f), 4096.0f));
}

float clampf(float v, float lo, float hi) noexcept
{
    return v < lo ? lo : (v > hi ? hi : v);
}

NanoVG::Paint gradientPaint(const Color& icol, const Color& ocol) noexcept
{
    NanoVG::Paint p;
    p.innerColor = icol;
    p.outerColor = ocol;
    return p;
}

} // namespace

NanoVG::Paint solidPaint(const Color& color) noexcept
{
    return gradientPaint(color, color);
}

NanoVG::Paint makeLinearGradient(float sx, float sy, float ex, float ey, const Color& icol,
                                 const Color& ocol) noexcept
{
    NanoVG::Paint p = gradientPaint(icol, ocol);
    float dx = ex - sx;
    float dy = ey - sy;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > 0.0001f) {
        dx /= d;
        dy /= d;
    } else {
        dx = 0.0f;
        dy = 1.0f;
    }
    p.xform[0] = dy;
    p.xform[1] = -dx;
    p.xform[2] = dx;
    p.xform[3] = dy;
    p.xform[4] = sx - dx * kLargeExtent;
    p.xform[5] = sy - dy * kLargeExtent;
    p.extent[0] = kLargeExtent;
    p.extent[1] = kLargeExtent + d * 0.5f;
    p.radius = 0.0f;
    p.feather = std::max(1.0f, d);
    return p;
}

NanoVG::Paint makeBoxGradient(float x, float y, float w, float h, float r, float f,
                              const Color& icol, const Color& ocol) noexcept
{
    NanoVG::Paint p = gradientPaint(icol, ocol);
    p.xform[4] = x + w * 0.5f;
    p.xform[5] = y + h * 0.5f;
    p.extent[0] = w * 0.5f;
    p.extent[1] = h * 0.5f;
    p.radius = r;
    p.feather = std::max(1.0f, f);
    return p;
}

NanoVG::Paint makeRadialGradient(float cx, float cy, float inr, float outr, const Color& icol,
                                 const Color& ocol) noexcept
{
    NanoVG::Paint p = gradientPaint(icol, ocol);
    const float r = (inr + outr) * 0.5f;
    p.xform[4] = cx;
    p.xform[5] = cy;
    p.extent[0] = r;
    p.extent[1] = r;
    p.radius = r;
    p.feather = std::max(1.0f, outr - inr);
    return p;
}

CanvasEngine::CanvasEngine(bool antiAlias) : fAntiAlias(antiAlias)
{
    fPoints.reserve(4096);
    fSubPaths.reserve(64);
    fSideA.reserve(4096);
    fSideB.reserve(4096);
    fOutline.reserve(8192);
    fOutlineEnds.reserve(64);
    fCommands.reserve(256);
    reset();
}

CanvasEngine::~CanvasEngine() = default;

void CanvasEngine::beginFrame(RasterImage& target, const PixelRect* parts, int count)
{
    fTarget = &target;
    fRaster.prepare(target.getWidth(), target.getHeight());
    fClipCount = 0;
    fClipBounds = PixelRect{};
    for (int i = 0; i < count && fClipCount < kMaxClips; ++i) {
        const PixelRect part = parts[i].clippedTo(target.getWidth(), target.getHeight());
        if (part.empty())
            continue;
        fClips[fClipCount++] = part;
        fClipBounds = fClipBounds.unitedWith(part);
    }
    fStateCount = 1;
    reset();
    beginPath();
}

void CanvasEngine::endFrame()
{
    fTarget = nullptr;
}

void CanvasEngine::save()
{
    if (fStateCount >= kMaxStates)
        return;
    fStates[fStateCount] = fStates[fStateCount - 1];
    ++fStateCount;
}

void CanvasEngine::restore()
{
    if (fStateCount <= 1)
        return;
    --fStateCount;
}

void CanvasEngine::reset()
{
    CanvasState& s = state();
    identity(s.xform);
    s.fill = solidPaint(Color(255, 255, 255, 255));
    s.stroke = solidPaint(Color(0, 0, 0, 255));
    s.strokeWidth = 1.0f;
    s.miterLimit = 10.0f;
    s.lineJoin = NanoVG::MITER;
    s.lineCap = NanoVG::BUTT;
    s.alpha = 1.0f;
    s.fontId = 0;
    s.fontSize = 16.0f;
    s.textAlign = NanoVG::ALIGN_LEFT | NanoVG::ALIGN_BASELINE;
}

void CanvasEngine::resetTransform()
{
    identity(state().xform);
}

void CanvasEngine::premultiply(const float t[6])
{
    float m[6];
    for (int i = 0; i < 6; ++i)
        m[i] = t[i];
    multiply(m, state().xform);
    for (int i = 0; i < 6; ++i)
        state().xform[i] = m[i];
}

void CanvasEngine::rotate(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float t[6] = {c, s, -s, c, 0.0f, 0.0f};
    premultiply(t);
}

void CanvasEngine::skew(float angleX, float angleY)
{
    const float t[6] = {1.0f, std::tan(angleY), std::tan(angleX), 1.0f, 0.0f, 0.0f};
    premultiply(t);
}

NanoVG::Paint CanvasEngine::bindPaint(const NanoVG::Paint& paint) const
{
    NanoVG::Paint bound = paint;
    multiply(bound.xform, state().xform);
    return bound;
}

// Path building. Commands are recorded with the transform current when they are given, so a
// transform set after a point does not move it, and with a box around everything they can draw.
// They are flattened to device points only when a fill or stroke reaches a part of the frame
// being drawn: a frame drawn in small parts builds the outlines of the shapes it draws, not of
// all of them. Flattening replays the commands in order, so the points are the same either way.

void CanvasEngine::beginPath()
{
    fPoints.clear();
    fSubPaths.clear();
    fCommands.clear();
    fFlattened = 0;
    fReach = Box{1e30f, 1e30f, -1e30f, -1e30f};
    fHasCommands = false;
}

void CanvasEngine::record(PathCommand::Kind kind, const float* values, int count, bool join,
                          int winding)
{
    PathCommand c;
    c.kind = kind;
    c.join = join;
    c.winding = winding;
    for (int i = 0; i < 6; ++i) {
        c.xform[i] = state().xform[i];
        c.v[i] = i < count ? values[i] : 0.0f;
    }
    fCommands.push_back(c);
}

void CanvasEngine::reach(float x, float y) noexcept
{
    float dx, dy;
    apply(state().xform, x, y, dx, dy);
    fReach.minX = std::min(fReach.minX, dx);
    fReach.minY = std::min(fReach.minY, dy);
    fReach.maxX = std::max(fReach.maxX, dx);
    fReach.maxY = std::max(fReach.maxY, dy);
}

void CanvasEngine::flatten()
{
    for (; fFlattened < fCommands.size(); ++fFlattened) {
        const PathCommand& c = fCommands[fFlattened];
        switch (c.kind) {
        case PathCommand::kMove:
            startSubPath(c.xform, c.v[0], c.v[1]);
            break;
        case PathCommand::kLine:
            userLineTo(c.xform, c.v[0], c.v[1]);
            break;
        case PathCommand::kBezier:
            flattenBezier(c.xform, c.v);
            break;
        case PathCommand::kArc:
            flattenArc(c.xform, c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], c.join);
            break;
        case PathCommand::kClose:
            if (!fSubPaths.empty())
                fSubPaths.back().closed = true;
            break;
        case PathCommand::kWinding:
            if (!fSubPaths.empty())
                fSubPaths.back().winding = c.winding;
            break;
        }
    }
}

bool CanvasEngine::hasCurrentPoint() const noexcept
{
    return !fSubPaths.empty() && fSubPaths.back().count > 0;
}

void CanvasEngine::startSubPath(const float* t, float x, float y)
{
    SubPath sub;
    sub.first = uint32_t(fPoints.size());
    sub.count = 0;
    sub.closed = false;
    sub.winding = NanoVG::CCW;
    fSubPaths.push_back(sub);
    float dx, dy;
    apply(t, x, y, dx, dy);
    addDevicePoint(dx, dy);
}

void CanvasEngine::addDevicePoint(float x, float y)
{
    if (fSubPaths.empty())
        return;
    SubPath& sub = fSubPaths.back();
    if (sub.count > 0) {
        const PathPoint& last = fPoints.back();
        if (std::fabs(last.x - x) < kDistanceTolerance && std::fabs(last.y - y) < kDistanceTolerance)
            return;
    }
    fPoints.push_back(PathPoint{x, y});
    ++sub.count;
}

void CanvasEngine::userLineTo(const float* t, float x, float y)
{
    float dx, dy;
    apply(t, x, y, dx, dy);
    addDevicePoint(dx, dy);
}

void CanvasEngine::moveTo(float x, float y)
{
    const float v[2] = {x, y};
    record(PathCommand::kMove, v, 2);
    reach(x, y);
    fHasCommands = true;
    fCommandX = x;
    fCommandY = y;
}

void CanvasEngine::lineTo(float x, float y)
{
    const float v[2] = {x, y};
    record(PathCommand::kLine, v, 2);
    reach(x, y);
    fHasCommands = true;
    fCommandX = x;
    fCommandY = y;
}

void CanvasEngine::bezierTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    const float v[6] = {c1x, c1y, c2x, c2y, x, y};
    record(PathCommand::kBezier, v, 6);
    // The curve stays within its control points' hull; its start is a point already reached.
    reach(c1x, c1y);
    reach(c2x, c2y);
    reach(x, y);
    fHasCommands = true;
    fCommandX = x;
    fCommandY = y;
}

void CanvasEngine::flattenBezier(const float* t, const float* v)
{
    if (!hasCurrentPoint())
        return;
    const PathPoint p0 = fPoints.back();
    float p1x, p1y, p2x, p2y, p3x, p3y;
    apply(t, v[0], v[1], p1x, p1y);
    apply(t, v[2], v[3], p2x, p2y);
    apply(t, v[4], v[5], p3x, p3y);
    const float ddx = std::max(std::fabs(p0.x - 2 * p1x + p2x), std::fabs(p1x - 2 * p2x + p3x));
    const float ddy = std::max(std::fabs(p0.y - 2 * p1y + p2y), std::fabs(p1y - 2 * p2y + p3y));
    const float dd = std::sqrt(ddx * ddx + ddy * ddy);
    const float segments = std::ceil(std::sqrt(0.75f * dd / kTolerance));
    const int n = std::isfinite(segments) ? int(clampf(segments, 1.0f, 1024.0f)) : 1;
    for (int i = 1; i <= n; ++i) {
        const float u = float(i) / float(n);
        const float w = 1.0f - u;
        const float b0 = w * w * w, b1 = 3 * w * w * u, b2 = 3 * w * u * u, b3 = u * u * u;
        addDevicePoint(b0 * p0.x + b1 * p1x + b2 * p2x + b3 * p3x,
                       b0 * p0.y + b1 * p1y + b2 * p2y + b3 * p3y);
    }
}

void CanvasEngine::quadTo(float cx, float cy, float x, float y)
{
    const float x0 = fCommandX, y0 = fCommandY;
    bezierTo(x0 + 2.0f / 3.0f * (cx - x0), y0 + 2.0f / 3.0f * (cy - y0),
             x + 2.0f / 3.0f * (cx - x), y + 2.0f / 3.0f * (cy - y), x, y);
}

void CanvasEngine::arcTo(float x1, float y1, float x2, float y2, float radius)
{
    if (!fHasCommands)
        return;
    const float x0 = fCommandX, y0 = fCommandY;
    const auto same = [](float ax, float ay, float bx, float by) {
        return std::fabs(ax - bx) < kDistanceTolerance && std::fabs(ay - by) < kDistanceTolerance;
    };
    // Degenerate corners become straight lines, as NanoVG draws them.
    float d0x = x0 - x1, d0y = y0 - y1, d1x = x2 - x1, d1y = y2 - y1;
    const float l0 = std::sqrt(d0x * d0x + d0y * d0y), l1 = std::sqrt(d1x * d1x + d1y * d1y);
    if (same(x0, y0, x1, y1) || same(x1, y1, x2, y2) || radius < kDistanceTolerance ||
        l0 <= 0.0f || l1 <= 0.0f) {
        lineTo(x1, y1);
        return;
    }
    d0x /= l0; d0y /= l0; d1x /= l1; d1y /= l1;
    const float a = std::acos(clampf(d0x * d1x + d0y * d1y, -1.0f, 1.0f));
    const float d = radius / std::tan(a / 2.0f);
    if (d > 10000.0f || !std::isfinite(d)) {
        lineTo(x1, y1);
        return;
    }
    float cx, cy, a0, a1;
    int dir;
    if (d1x * d0y - d0x * d1y > 0.0f) { // the corner turns clockwise on screen
        cx = x1 + d0x * d + d0y * radius;
        cy = y1 + d0y * d + -d0x * radius;
        a0 = std::atan2(d0x, -d0y);
        a1 = std::atan2(-d1x, d1y);
        dir = NanoVG::CW;
    } else {
        cx = x1 + d0x * d + -d0y * radius;
        cy = y1 + d0y * d + d0x * radius;
        a0 = std::atan2(-d0x, d0y);
        a1 = std::atan2(d1x, -d1y);
        dir = NanoVG::CCW;
    }
    arc(cx, cy, radius, a0, a1, dir);
}

void CanvasEngine::closePath()
{
    record(PathCommand::kClose, nullptr, 0);
    fHasCommands = true;
}

void CanvasEngine::pathWinding(int dir)
{
    record(PathCommand::kWinding, nullptr, 0, false, dir);
    fHasCommands = true;
}

float CanvasEngine::deviceScale(const float* t) noexcept
{
    const float sx = std::sqrt(t[0] * t[0] + t[1] * t[1]);
    const float sy = std::sqrt(t[2] * t[2] + t[3] * t[3]);
    return std::max(sx, sy);
}

// An arc of an ellipse from angle a0 through the sweep da (radians, +x toward +y), joined to the
// current sub-path with a line when join is set, else a new sub-path. It reaches no further
// than the ellipse's box under the transform.
void CanvasEngine::ellipticalArc(float cx, float cy, float rx, float ry, float a0, float da,
                                 bool join)
{
    const float v[6] = {cx, cy, rx, ry, a0, da};
    record(PathCommand::kArc, v, 6, join);
    const float* t = state().xform;
    float dx, dy;
    apply(t, cx, cy, dx, dy);
    const float ex = std::fabs(t[0] * rx) + std::fabs(t[2] * ry);
    const float ey = std::fabs(t[1] * rx) + std::fabs(t[3] * ry);
    fReach.minX = std::min(fReach.minX, dx - ex);
    fReach.minY = std::min(fReach.minY, dy - ey);
    fReach.maxX = std::max(fReach.maxX, dx + ex);
    fReach.maxY = std::max(fReach.maxY, dy + ey);
}

// The points of an arc: as many chords as keep it within the flattening tolerance.
void CanvasEngine::flattenArc(const float* t, float cx, float cy, float rx, float ry, float a0,
                              float da, bool join)
{
    const int n = arcSegments(std::max(std::fabs(rx), std::fabs(ry)) * deviceScale(t), da);
    // The points in between by turning the previous one through each step (in double precision,
    // so the drift over thousands of steps stays far below the flattening tolerance); the two
    // ends from the angles themselves, so closed shapes close exactly.
    const double step = double(da) / double(n);
    const double turnCos = std::cos(step), turnSin = std::sin(step);
    double c = std::cos(a0), sn = std::sin(a0);
    for (int i = 0; i <= n; ++i) {
        float x, y;
        if (i == 0 || i == n) {
            const float a = a0 + da * float(i) / float(n);
            x = cx + std::cos(a) * rx;
            y = cy + std::sin(a) * ry;
        } else {
            x = cx + float(c) * rx;
            y = cy + float(sn) * ry;
        }
        const double nextCos = c * turnCos - sn * turnSin;
        sn = sn * turnCos + c * turnSin;
        c = nextCos;
        if (i == 0 && !join)
            startSubPath(t, x, y);
        else if (i == 0 && !hasCurrentPoint())
            startSubPath(t, x, y);
        else
            userLineTo(t, x, y);
    }
}

void CanvasEngine::arc(float cx, float cy, float r, float a0, float a1, int dir)
{
    // NanoVG's sweep rules: clockwise sweeps are made positive, counter-clockwise ones negative,
    // and a sweep of a full turn or more draws exactly one full circle.
    float da = a1 - a0;
    if (dir == NanoVG::CW) {
        if (std::fabs(da) >= kPi * 2.0f)
            da = kPi * 2.0f;
        else
            while (da < 0.0f)
                da += kPi * 2.0f;
    } else {
        if (std::fabs(da) >= kPi * 2.0f)
            da = -kPi * 2.0f;
        else
            while (da > 0.0f)
                da -= kPi * 2.0f;
    }
    ellipticalArc(cx, cy, r, r, a0, da, fHasCommands);
    fHasCommands = true;
    fCommandX = cx + std::cos(a0 + da) * r;
    fCommandY = cy + std::sin(a0 + da) * r;
}

void CanvasEngine::rect(float x, float y, float w, float h)
{
    moveTo(x, y);
    lineTo(x, y + h);
    lineTo(x + w, y + h);
    lineTo(x + w, y);
    closePath();
}

void CanvasEngine::roundedRect(float x, float y, float w, float h, float r)
{
    if (r < 0.1f) {
        rect(x, y, w, h);
        return;
    }
    const float halfW = std::fabs(w) * 0.5f, halfH = std::fabs(h) * 0.5f;
    const float sw = w < 0.0f ? -1.0f : 1.0f, sh = h < 0.0f ? -1.0f : 1.0f;
    const float rx = std::min(r, halfW) * sw, ry = std::min(r, halfH) * sh;
    // The same outline as NanoVG: down the left side, along the bottom, up the right side, back
    // along the top, with quarter ellipses at the corners.
    moveTo(x, y + ry);
    lineTo(x, y + h - ry);
    const float q = kPi * 0.5f;
    const float turn = sw * sh > 0.0f ? -q : q;
    ellipticalArc(x + rx, y + h - ry, std::fabs(rx), std::fabs(ry), sw > 0 ? kPi : 0.0f, turn, true);
    lineTo(x + w - rx, y + h);
    ellipticalArc(x + w - rx, y + h - ry, std::fabs(rx), std::fabs(ry), q * sh, turn, true);
    lineTo(x + w, y + ry);
    ellipticalArc(x + w - rx, y + ry, std::fabs(rx), std::fabs(ry), sw > 0 ? 0.0f : kPi, turn, true);
    lineTo(x + rx, y);
    ellipticalArc(x + rx, y + ry, std::fabs(rx), std::fabs(ry), -q * sh, turn, true);
    closePath();
}

void CanvasEngine::ellipse(float cx, float cy, float rx, float ry)
{
    // From the leftmost point through the bottom, as NanoVG's ellipse runs.
    ellipticalArc(cx, cy, rx, ry, kPi, -2.0f * kPi, false);
    closePath();
    fHasCommands = true;
    fCommandX = cx - rx;
    fCommandY = cy;
}

PixelPaint CanvasEngine::pixelPaint(const NanoVG::Paint& paint, float alphaScale) const
{
    PixelPaint out;
    const auto premultiplied = [alphaScale](const Color& c, float dst[4]) {
        const float a = clampf(c.alpha * alphaScale, 0.0f, 1.0f);
        dst[0] = a * 255.0f;
        dst[1] = clampf(c.red, 0.0f, 1.0f) * a * 255.0f;
        dst[2] = clampf(c.green, 0.0f, 1.0f) * a * 255.0f;
        dst[3] = clampf(c.blue, 0.0f, 1.0f) * a * 255.0f;
    };
    premultiplied(paint.innerColor, out.color);
    premultiplied(paint.outerColor, out.outer);
    if (paint.innerColor == paint.outerColor) {
        out.kind = PixelPaint::kSolid;
        return out;
    }
    float inv[6];
    invert(inv, paint.xform);
    if (paint.extent[0] >= kLargeExtent && paint.radius == 0.0f) {
        // Linear gradient: the paint's y axis runs along the gradient, offset by the large
        // extent; t is affine in the device position.
        const float half = paint.extent[1] - paint.extent[0];
        const float f = paint.feather;
        out.kind = PixelPaint::kLinear;
        out.tx = inv[1] / f;
        out.ty = inv[3] / f;
        out.t0 = (inv[5] - kLargeExtent - half + f * 0.5f) / f;
        return out;
    }
    out.kind = PixelPaint::kGeneral;
    for (int i = 0; i < 6; ++i)
        out.inverse[i] = inv[i];
    out.extent[0] = paint.extent[0];
    out.extent[1] = paint.extent[1];
    out.radius = paint.radius;
    out.feather = paint.feather;
    return out;
}

CanvasEngine::Box CanvasEngine::boundsOf(const std::vector<PathPoint>& points) noexcept
{
    Box b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const PathPoint& q : points) {
        b.minX = std::min(b.minX, q.x);
        b.minY = std::min(b.minY, q.y);
        b.maxX = std::max(b.maxX, q.x);
        b.maxY = std::max(b.maxY, q.y);
    }
    return b;
}

// Whether anything within margin (device pixels) of the box can reach the part. Anti-aliasing
// reaches the pixels an edge passes through, so a pixel of slack on each side.
bool CanvasEngine::reaches(const Box& b, float margin, const PixelRect& part) noexcept
{
    return b.minX - margin < float(part.x1) + 1.0f && b.maxX + margin > float(part.x0) - 1.0f &&
           b.minY - margin < float(part.y1) + 1.0f && b.maxY + margin > float(part.y0) - 1.0f;
}

bool CanvasEngine::reachesAnyPart(const Box& b, float margin) const noexcept
{
    if (!reaches(b, margin, fClipBounds))
        return false;
    for (int c = 0; c < fClipCount; ++c)
        if (reaches(b, margin, fClips[c]))
            return true;
    return false;
}

void CanvasEngine::fill()
{
    if (fTarget == nullptr)
        return;
    if (!reachesAnyPart(fReach, 0.0f))
        return;
    flatten();
    const Box box = boundsOf(fPoints);
    if (!reachesAnyPart(box, 0.0f))
        return;
    const CanvasState& s = state();
    const PixelPaint paint = pixelPaint(s.fill, s.alpha);
    for (int c = 0; c < fClipCount; ++c) {
        if (!reaches(box, 0.0f, fClips[c]))
            continue;
        fRaster.setClip(fClips[c]);
        fRaster.beginShape(box.minX, box.minY, box.maxX, box.maxY);
        for (const SubPath& sub : fSubPaths) {
            if (sub.count < 3)
                continue;
            const PathPoint* p = fPoints.data() + sub.first;
            // Each sub-path is turned to its own winding before the non-zero rule applies:
            // solid ones one way, holes the other, whatever direction they were drawn in.
            double area = 0.0;
            for (uint32_t i = 0, j = sub.count - 1; i < sub.count; j = i++)
                area += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
            const bool solid = sub.winding != NanoVG::CW;
            const float direction = (area > 0.0) == solid ? 1.0f : -1.0f;
            for (uint32_t i = 0, j = sub.count - 1; i < sub.count; j = i++)
                fRaster.addLine(p[j].x, p[j].y, p[i].x, p[i].y, direction);
        }
        fRaster.composite(*fTarget, paint, fAntiAlias);
    }
}

void CanvasEngine::stroke()
{
    if (fTarget == nullptr)
        return;
    const CanvasState& s = state();
    const float width = clampf(s.strokeWidth * averageScale(s.xform), 0.0f, 200.0f);
    if (!(width > 0.0f))
        return;
    // A miter reaches at most the miter limit times the half width from its corner, a square
    // cap the half width times the square root of two.
    const float reachMargin = width * 0.5f * std::max(s.miterLimit, 1.5f);
    if (!reachesAnyPart(fReach, reachMargin))
        return;
    flatten();
    if (!reachesAnyPart(boundsOf(fPoints), reachMargin))
        return;
    // Outlines first, so the raster can work in their bounding box.
    fOutline.clear();
    fOutlineEnds.clear();
    for (const SubPath& sub : fSubPaths)
        strokeSubPath(sub, width * 0.5f, s);
    const Box box = boundsOf(fOutline);
    const PixelPaint paint = pixelPaint(s.stroke, s.alpha);
    for (int c = 0; c < fClipCount; ++c) {
        if (!reaches(box, 0.0f, fClips[c]))
            continue;
        fRaster.setClip(fClips[c]);
        fRaster.beginShape(box.minX, box.minY, box.maxX, box.maxY);
        uint32_t begin = 0;
        for (uint32_t end : fOutlineEnds) {
            for (uint32_t i = begin, j = end - 1; i < end; j = i++)
                fRaster.addLine(fOutline[j].x, fOutline[j].y, fOutline[i].x, fOutline[i].y, 1.0f);
            begin = end;
        }
        fRaster.composite(*fTarget, paint, fAntiAlias);
    }
}

namespace {

struct Vec {
    float x, y;
};

void emitPolygon(std::vector<PathPoint>& outline, std::vector<uint32_t>& ends,
                 const std::vector<PathPoint>& pts)
{
    if (pts.size() < 3)
        return;
    outline.insert(outline.end(), pts.begin(), pts.end());
    ends.push_back(uint32_t(outline.size()));
}

void roundPoints(std::vector<PathPoint>& out, float cx, float cy, float r, float a0, float da)
{
    const int n = arcSegments(r, da);
    for (int i = 1; i < n; ++i) {
        const float a = a0 + da * float(i) / float(n);
        out.push_back(PathPoint{cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
}

// One side of a stroke, at offset sign * h along each segment's normal (the normal being the
// direction turned a quarter toward +y), in the path's direction. At corners turning away from
// this side it adds a miter, bevel or round join; at corners turning toward it, the point where
// the two offset lines cross when both segments reach it, so the outline does not fold over
// itself there, else the corner's own point between the two offsets.
void strokeSide(std::vector<PathPoint>& out, const PathPoint* p, uint32_t n, bool closed,
                float sign, float h, const CanvasState& s)
{
    const uint32_t segments = closed ? n : n - 1;
    const auto dirOf = [&](uint32_t k, float& len) {
        const PathPoint& a = p[k];
        const PathPoint& b = p[(k + 1) % n];
        const float dx = b.x - a.x, dy = b.y - a.y;
        len = std::sqrt(dx * dx + dy * dy);
        return len > 0.0f ? Vec{dx / len, dy / len} : Vec{1.0f, 0.0f};
    };
    const auto offset = [&](const PathPoint& q, const Vec& d) {
        return PathPoint{q.x - d.y * h * sign, q.y + d.x * h * sign};
    };
    uint32_t first = closed ? 0 : 1;
    uint32_t last = closed ? n : n - 1;
    float lenStart;
    const Vec d0 = dirOf(0, lenStart);
    if (!closed)
        out.push_back(offset(p[0], d0));
    for (uint32_t i = first; i < last; ++i) {
        float lenA, lenB;
        const Vec da = dirOf((i + segments - 1) % segments, lenA);
        const Vec db = dirOf(i % segments, lenB);
        const PathPoint& q = p[i % n];
        const float cross = da.x * db.y - da.y * db.x;
        const float dot = da.x * db.x + da.y * db.y;
        const PathPoint oa = offset(q, da), ob = offset(q, db);
        if (std::fabs(cross) < 1e-6f && dot > 0.0f) {
            out.push_back(oa);
            continue;
        }
        const float nsum = 1.0f + dot; // 1 + cos of the turn
        if (cross * sign > 0.0f) {
            // Inner corner.
            const float back = nsum > 1e-6f ? h * std::fabs(cross) / nsum : 1e30f;
            if (back <= lenA && back <= lenB) {
                out.push_back(PathPoint{q.x + sign * h * (-da.y - db.y) / nsum,
                                        q.y + sign * h * (da.x + db.x) / nsum});
            } else {
                out.push_back(oa);
                out.push_back(q);
                out.push_back(ob);
            }
            continue;
        }
        // Outer corner.
        if (s.lineJoin == NanoVG::ROUND) {
            out.push_back(oa);
            float a0 = std::atan2(oa.y - q.y, oa.x - q.x);
            float a1 = std::atan2(ob.y - q.y, ob.x - q.x);
            float sweep = a1 - a0;
            if (cross > 0.0f)
                while (sweep < 0.0f) sweep += 2.0f * kPi;
            else
                while (sweep > 0.0f) sweep -= 2.0f * kPi;
            roundPoints(out, q.x, q.y, h, a0, sweep);
            out.push_back(ob);
        } else if (s.lineJoin == NanoVG::MITER && nsum > 1e-6f &&
                   2.0f / nsum <= s.miterLimit * s.miterLimit) {
            out.push_back(PathPoint{q.x + sign * h * (-da.y - db.y) / nsum,
                                    q.y + sign * h * (da.x + db.x) / nsum});
        } else {
            out.push_back(oa);
            out.push_back(ob);
        }
    }
    if (!closed) {
        float lenEnd;
        const Vec de = dirOf(n - 2, lenEnd);
        out.push_back(offset(p[n - 1], de));
    }
}

void addCap(std::vector<PathPoint>& out, const PathPoint& q, const Vec& d, float h, int cap,
            bool atEnd)
{
    // Runs from the +normal side to the -normal side at the end, the other way at the start.
    const float sx = atEnd ? 1.0f : -1.0f;
    if (cap == NanoVG::SQUARE) {
        const float nx = -d.y * h * sx, ny = d.x * h * sx;
        out.push_back(PathPoint{q.x + nx + d.x * h * sx, q.y + ny + d.y * h * sx});
        out.push_back(PathPoint{q.x - nx + d.x * h * sx, q.y - ny + d.y * h * sx});
    } else if (cap == NanoVG::ROUND) {
        const float a0 = std::atan2(d.x * sx, -d.y * sx);
        roundPoints(out, q.x, q.y, h, a0, -kPi);
    }
}

} // namespace

void CanvasEngine::strokeSubPath(const SubPath& sub, float h, const CanvasState& s)
{
    uint32_t n = sub.count;
    if (n < 2)
        return;
    const PathPoint* p = fPoints.data() + sub.first;
    bool closed = sub.closed;
    // A path that ends where it began is closed, as NanoVG takes it.
    if (std::fabs(p[0].x - p[n - 1].x) < kDistanceTolerance &&
        std::fabs(p[0].y - p[n - 1].y) < kDistanceTolerance) {
        --n;
        closed = true;
    }
    if (n < 2)
        return;
    fSideA.clear();
    fSideB.clear();
    if (closed) {
        strokeSide(fSideA, p, n, true, 1.0f, h, s);
        strokeSide(fSideB, p, n, true, -1.0f, h, s);
        std::reverse(fSideB.begin(), fSideB.end());
        emitPolygon(fOutline, fOutlineEnds, fSideA);
        emitPolygon(fOutline, fOutlineEnds, fSideB);
        return;
    }
    strokeSide(fSideA, p, n, false, 1.0f, h, s);
    strokeSide(fSideB, p, n, false, -1.0f, h, s);
    const auto direction = [&](uint32_t a, uint32_t b) {
        const float dx = p[b].x - p[a].x, dy = p[b].y - p[a].y;
        const float len = std::sqrt(dx * dx + dy * dy);
        return len > 0.0f ? Vec{dx / len, dy / len} : Vec{1.0f, 0.0f};
    };
    addCap(fSideA, p[n - 1], direction(n - 2, n - 1), h, s.lineCap, true);
    for (size_t i = fSideB.size(); i-- > 0;)
        fSideA.push_back(fSideB[i]);
    addCap(fSideA, p[0], direction(0, 1), h, s.lineCap, false);
    emitPolygon(fOutline, fOutlineEnds, fSideA);
}

// Glyphs stay within the line box, give or take what a glyph's side bearings and the pixel
// snapping of the baseline add: a quarter of the size and two pixels is ample.
CanvasEngine::Box CanvasEngine::textBox(const TextEngine::Layout& layout, float advance) noexcept
{
    const float margin = (layout.ascent + layout.descent) * 0.25f + 2.0f;
    return Box{layout.originX - margin, layout.baselineY - layout.ascent - margin,
               layout.originX + advance + margin, layout.baselineY + layout.descent + margin};
}

// Text: the anchor goes through the transform; the glyphs are drawn upright at the font size
// scaled by the transform's scale across and down, so stretched drawing stretches text too.
float CanvasEngine::drawText(float x, float y, const char* string, const char* end)
{
    const CanvasState& s = state();
    TextEngine::Layout layout;
    float advance;
    float ax, ay;
    apply(s.xform, x, y, ax, ay);
    const float sx = std::sqrt(s.xform[0] * s.xform[0] + s.xform[1] * s.xform[1]);
    const float sy = std::sqrt(s.xform[2] * s.xform[2] + s.xform[3] * s.xform[3]);
    // Text far outside any image, or glyphs larger than any screen, are not drawn.
    const float kLimit = 1e6f, kLargestGlyph = 4096.0f;
    if (!(std::fabs(ax) < kLimit && std::fabs(ay) < kLimit) || !(sx > 0.0f) || !(sy > 0.0f) ||
        !(s.fontSize * std::max(sx, sy) < kLargestGlyph) ||
        !fText.layout(s.fontId, ax, ay, s.fontSize * sx, s.fontSize * sy, s.textAlign, string,
                      end, layout, advance))
        return x;
    const Box box = textBox(layout, advance);
    if (fTarget != nullptr && reachesAnyPart(box, 0.0f)) {
        const PixelPaint paint = pixelPaint(s.fill, s.alpha);
        for (int c = 0; c < fClipCount; ++c)
            if (reaches(box, 0.0f, fClips[c]))
                fText.draw(*fTarget, fClips[c], s.fontId, layout, string, end, paint);
    }
    // Where the next text goes, in user space: the aligned start plus the advance.
    const float userAdvance = advance / sx;
    float start = x;
    if (s.textAlign & NanoVG::ALIGN_CENTER)
        start -= userAdvance * 0.5f;
    else if (s.textAlign & NanoVG::ALIGN_RIGHT)
        start -= userAdvance;
    return start + userAdvance;
}

float CanvasEngine::measureText(float x, float y, const char* string, const char* end,
                                float bounds[4])
{
    const CanvasState& s = state();
    TextEngine::Layout layout;
    float advance = 0.0f;
    if (!fText.layout(s.fontId, x, y, s.fontSize, s.fontSize, s.textAlign, string, end, layout,
                      advance)) {
        if (bounds != nullptr) {
            bounds[0] = bounds[2] = x;
            bounds[1] = bounds[3] = y;
        }
        return x;
    }
    if (bounds != nullptr) {
        bounds[0] = layout.originX;
        bounds[2] = layout.originX + advance;
        // The line box: from the ascender down to the descender, around the baseline.
        bounds[1] = layout.baselineY - layout.ascent;
        bounds[3] = layout.baselineY + layout.descent;
    }
    return layout.originX + advance;
}

} // namespace DGL
