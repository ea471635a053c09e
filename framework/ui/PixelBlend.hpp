// Source-over blending of a paint into premultiplied 0xAARRGGBB pixels, with 8-bit coverage.
// Products of two 8-bit values are rounded as x * y / 255 to nearest, two channels at a time.
#pragma once

#include "CoverageRaster.hpp"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace DGL {

inline uint32_t scalePixel(uint32_t p, uint32_t a) noexcept
{
    uint32_t rb = (p & 0x00ff00ffu) * a + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    uint32_t ag = ((p >> 8) & 0x00ff00ffu) * a + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return rb | ag;
}

inline uint32_t blendOver(uint32_t dst, uint32_t src) noexcept
{
    return src + scalePixel(dst, 255u - (src >> 24));
}

// The inside of large opaque shapes: most of a frame's pixels are written here.
inline void fillPixels(uint32_t* dst, int count, uint32_t pixel) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(int(pixel));
    for (; i + 8 <= count; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), v);
    }
#endif
    for (; i < count; ++i)
        dst[i] = pixel;
}

inline uint32_t packPremultiplied(const float c[4]) noexcept
{
    const auto q = [](float v) { return uint32_t(v + 0.5f); };
    return (q(c[0]) << 24) | (q(c[1]) << 16) | (q(c[2]) << 8) | q(c[3]);
}

class SpanBlender {
public:
    explicit SpanBlender(const PixelPaint& paint) noexcept : fPaint(paint)
    {
        fSolid = packPremultiplied(paint.color);
        fOpaque = (fSolid >> 24) == 255u;
    }

    void blend(uint32_t* row, int x, int y, int count, unsigned coverage) const noexcept
    {
        if (fPaint.kind == PixelPaint::kSolid) {
            if (coverage == 255u && fOpaque) {
                fillPixels(row + x, count, fSolid);
                return;
            }
            const uint32_t src = coverage == 255u ? fSolid : scalePixel(fSolid, coverage);
            for (int i = 0; i < count; ++i)
                row[x + i] = blendOver(row[x + i], src);
            return;
        }
        for (int i = 0; i < count; ++i) {
            uint32_t src = shade(float(x + i) + 0.5f, float(y) + 0.5f);
            if (coverage != 255u)
                src = scalePixel(src, coverage);
            row[x + i] = blendOver(row[x + i], src);
        }
    }

private:
    uint32_t shade(float px, float py) const noexcept
    {
        float t;
        if (fPaint.kind == PixelPaint::kLinear) {
            t = fPaint.tx * px + fPaint.ty * py + fPaint.t0;
        } else {
            const float* m = fPaint.inverse;
            const float qx = m[0] * px + m[2] * py + m[4];
            const float qy = m[1] * px + m[3] * py + m[5];
            const float ex = fPaint.extent[0] - fPaint.radius;
            const float ey = fPaint.extent[1] - fPaint.radius;
            const float dx = std::fabs(qx) - ex;
            const float dy = std::fabs(qy) - ey;
            const float inside = std::fmin(std::fmax(dx, dy), 0.0f);
            const float ox = std::fmax(dx, 0.0f), oy = std::fmax(dy, 0.0f);
            const float distance = inside + std::sqrt(ox * ox + oy * oy) - fPaint.radius;
            t = (distance + fPaint.feather * 0.5f) / fPaint.feather;
        }
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        float c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = fPaint.color[k] + (fPaint.outer[k] - fPaint.color[k]) * t;
        return packPremultiplied(c);
    }

    const PixelPaint& fPaint;
    uint32_t fSolid;
    bool fOpaque;
};

// Text over opaque pixels, mixed in linear light: each channel goes through a gamma of 2.2 to
// light, is mixed by the glyph's coverage, and comes back. Mixed in the stored values instead, a
// half-covered pixel of a light letter on a dark panel shows far darker than half the light, so
// the thin stems of small letters fade into the background and look soft; mixed as light, they
// keep the weight the eye expects. Full and empty coverage give the same pixels either way.
class GlyphBlender {
public:
    explicit GlyphBlender(const PixelPaint& paint) noexcept
    {
        const float alpha = paint.color[0];
        fUsable = paint.kind == PixelPaint::kSolid && alpha > 0.0f;
        if (!fUsable)
            return;
        // Straight colour and how much of it a fully covered pixel takes.
        fOpacity = unsigned(alpha + 0.5f);
        for (int c = 0; c < 3; ++c) {
            const float straight = std::fmin(255.0f, paint.color[c + 1] * 255.0f / alpha);
            fLight[c] = tables().toLight[unsigned(straight + 0.5f)];
        }
    }

    bool usable() const noexcept { return fUsable; }

    // An opaque destination pixel with this much of the colour over it (coverage 1 to 255).
    uint32_t blend(uint32_t dst, unsigned coverage) const noexcept
    {
        const Tables& t = tables();
        // Weight of the colour, 0 to 65025.
        const unsigned w = coverage * fOpacity;
        uint32_t out = 0xff000000u;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const unsigned d = t.toLight[(dst >> shift) & 0xffu];
            const unsigned light = (d * (65025u - w) + fLight[c] * w + 32512u) / 65025u;
            out |= uint32_t(t.fromLight[light]) << shift;
        }
        return out;
    }

private:
    static constexpr unsigned kLightSteps = 4096; // 12 bits of light

    struct Tables {
        uint16_t toLight[256];
        uint8_t fromLight[kLightSteps];

        Tables() noexcept
        {
            for (unsigned v = 0; v < 256; ++v)
                toLight[v] = uint16_t(std::pow(v / 255.0, 2.2) * (kLightSteps - 1) + 0.5);
            for (unsigned l = 0; l < kLightSteps; ++l)
                fromLight[l] = uint8_t(std::pow(l / double(kLightSteps - 1), 1.0 / 2.2) * 255.0 + 0.5);
        }
    };

    static const Tables& tables() noexcept
    {
        static const Tables instance;
        return instance;
    }

    bool fUsable = false;
    unsigned fOpacity = 0;
    unsigned fLight[3] = {0, 0, 0};
};

} // namespace DGL
