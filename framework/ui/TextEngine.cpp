#include "TextEngine.hpp"

#include "NanoVG.hpp"
#include "StbInterface.hpp"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace DGL {

extern const unsigned char kDejaVuSans[];
extern const size_t kDejaVuSansSize;

namespace {

constexpr char kBuiltinFontName[] = "__dpf_dejavusans_ttf__";
// Glyphs are placed at quarter pixels across, so spacing stays even without blurring stems.
constexpr int kSubpixelSteps = 4;
constexpr size_t kCacheSlots = 4096; // a power of two
constexpr size_t kCacheBytes = 2 * 1024 * 1024;

// Next code point of a UTF-8 text; malformed bytes read as U+FFFD, one byte each.
uint32_t nextCodepoint(const char*& s, const char* end) noexcept
{
    const unsigned char c = static_cast<unsigned char>(*s++);
    if (c < 0x80)
        return c;
    int extra = c >= 0xf0 ? 3 : (c >= 0xe0 ? 2 : (c >= 0xc0 ? 1 : -1));
    if (extra < 0 || end - s < extra)
        return 0xfffd;
    uint32_t cp = c & (0x3fu >> extra);
    for (int i = 0; i < extra; ++i) {
        const unsigned char k = static_cast<unsigned char>(s[i]);
        if ((k & 0xc0) != 0x80)
            return 0xfffd;
        cp = (cp << 6) | (k & 0x3fu);
    }
    s += extra;
    return cp;
}

// The vertical scale that puts a height (font units) on whole pixels, at least one; the scale as
// it is for a font without that height.
float snappedScale(int heightUnits, float scale) noexcept
{
    if (heightUnits <= 0)
        return scale;
    const float pixels = std::max(1.0f, std::floor(float(heightUnits) * scale + 0.5f));
    return pixels / float(heightUnits);
}

} // namespace

struct TextEngine::Impl {
    // ASCII glyphs, advances and kerning pairs are looked up once and kept: kerning in
    // particular is a table search per pair, and labels are drawn every frame.
    static constexpr int kAscii = 128;
    static constexpr int16_t kUnknown = INT16_MIN;

    struct Font {
        char name[64];
        const unsigned char* data;
        bool owned;
        stbtt_fontinfo info;
        int ascent, descent, lineGap;
        int capHeight, xHeight; // font units above the baseline, 0 when the font has no H or x
        int glyphs[kAscii];
        int advances[kAscii];
        std::vector<int16_t> kerning; // kAscii * kAscii pairs
    };

    struct Shaped {
        int glyph;
        int advance;
    };

    static Shaped shape(Font& f, uint32_t cp) noexcept
    {
        if (cp < uint32_t(kAscii)) {
            if (f.glyphs[cp] < 0) {
                f.glyphs[cp] = stbtt_FindGlyphIndex(&f.info, int(cp));
                int lsb;
                stbtt_GetGlyphHMetrics(&f.info, f.glyphs[cp], &f.advances[cp], &lsb);
            }
            return Shaped{f.glyphs[cp], f.advances[cp]};
        }
        Shaped out;
        int lsb;
        out.glyph = stbtt_FindGlyphIndex(&f.info, int(cp));
        stbtt_GetGlyphHMetrics(&f.info, out.glyph, &out.advance, &lsb);
        return out;
    }

    // Calls visit(glyph, pen, code point) for each glyph of the text, pen being its origin in
    // font units from the start (kerning included); gives the whole advance in font units.
    template <typename Visit>
    static int walk(Font& f, const char* string, const char* end, Visit visit)
    {
        int units = 0;
        int previousGlyph = 0;
        uint32_t previous = 0;
        for (const char* s = string; s < end;) {
            const uint32_t cp = nextCodepoint(s, end);
            const Shaped shaped = shape(f, cp);
            if (previousGlyph != 0)
                units += kern(f, previous, previousGlyph, cp, shaped.glyph);
            visit(shaped.glyph, units, cp);
            units += shaped.advance;
            previous = cp;
            previousGlyph = shaped.glyph;
        }
        return units;
    }

    static int kern(Font& f, uint32_t previous, int previousGlyph, uint32_t cp, int glyph) noexcept
    {
        if (previous < uint32_t(kAscii) && cp < uint32_t(kAscii)) {
            int16_t& k = f.kerning[previous * kAscii + cp];
            if (k == kUnknown)
                k = int16_t(stbtt_GetGlyphKernAdvance(&f.info, previousGlyph, glyph));
            return k;
        }
        return stbtt_GetGlyphKernAdvance(&f.info, previousGlyph, glyph);
    }

    struct Glyph {
        int font = -1;
        int glyph = 0;
        float scaleX = 0, scaleY = 0;
        int phase = 0;
        // The bitmap, at offset in the pool, placed at (x0, y0) from the pen on the baseline.
        size_t offset = 0;
        int width = 0, height = 0, x0 = 0, y0 = 0;
    };

    Font fonts[kMaxFonts];
    int count = 0;
    std::vector<Glyph> slots;
    std::vector<uint8_t> pool;
    size_t poolUsed = 0;
    size_t slotsUsed = 0;
    GlyphScratch scratch;

    Impl() : slots(kCacheSlots), pool(kCacheBytes) {}

    ~Impl()
    {
        for (int i = 0; i < count; ++i)
            if (fonts[i].owned)
                std::free(const_cast<unsigned char*>(fonts[i].data));
    }

    void flushCache()
    {
        for (Glyph& g : slots)
            g.font = -1;
        poolUsed = 0;
        slotsUsed = 0;
    }

    const Glyph* glyph(int font, int index, float sx, float sy, int phase)
    {
        size_t h = size_t(font) * 0x9e3779b1u;
        h ^= size_t(index) * 0x85ebca6bu;
        uint32_t bx, by;
        std::memcpy(&bx, &sx, 4);
        std::memcpy(&by, &sy, 4);
        h ^= size_t(bx) * 0xc2b2ae35u ^ size_t(by) * 0x27d4eb2fu ^ size_t(phase) * 0x165667b1u;
        h ^= h >> 15;
        for (size_t probe = 0; probe < kCacheSlots; ++probe) {
            Glyph& g = slots[(h + probe) & (kCacheSlots - 1)];
            if (g.font < 0)
                return rasterise(g, font, index, sx, sy, phase);
            if (g.font == font && g.glyph == index && g.scaleX == sx && g.scaleY == sy &&
                g.phase == phase)
                return &g;
        }
        return nullptr;
    }

    const Glyph* rasterise(Glyph& g, int font, int index, float sx, float sy, int phase)
    {
        Font& f = fonts[font];
        const float shift = float(phase) / float(kSubpixelSteps);
        int x0, y0, x1, y1;
        stbtt_GetGlyphBitmapBoxSubpixel(&f.info, index, sx, sy, shift, 0.0f, &x0, &y0, &x1, &y1);
        const int w = x1 - x0, hgt = y1 - y0;
        const size_t bytes = size_t(w > 0 ? w : 0) * size_t(hgt > 0 ? hgt : 0);
        // A full cache starts over: text keeps drawing, and the glyphs in use return at once.
        if (slotsUsed * 4 >= kCacheSlots * 3 || bytes > kCacheBytes - poolUsed) {
            if (bytes > kCacheBytes)
                return nullptr;
            flushCache();
            return glyph(font, index, sx, sy, phase);
        }
        g.font = font;
        g.glyph = index;
        g.scaleX = sx;
        g.scaleY = sy;
        g.phase = phase;
        g.offset = poolUsed;
        g.width = w > 0 ? w : 0;
        g.height = hgt > 0 ? hgt : 0;
        g.x0 = x0;
        g.y0 = y0;
        if (bytes > 0) {
            scratch.used = 0;
            stbtt_MakeGlyphBitmapSubpixel(&f.info, pool.data() + poolUsed, g.width, g.height,
                                          g.width, sx, sy, shift, 0.0f, index);
        }
        poolUsed += bytes;
        ++slotsUsed;
        return &g;
    }
};

TextEngine::TextEngine() : fImpl(new Impl) {}
TextEngine::~TextEngine() = default;

int TextEngine::addFont(const char* name, const unsigned char* data, unsigned size, bool freeData)
{
    if (name == nullptr || data == nullptr || size == 0 || fImpl->count >= kMaxFonts)
        return -1;
    Impl::Font& f = fImpl->fonts[fImpl->count];
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, data, offset))
        return -1;
    f.info.userdata = &fImpl->scratch;
    std::strncpy(f.name, name, sizeof(f.name) - 1);
    f.name[sizeof(f.name) - 1] = '\0';
    f.data = data;
    f.owned = freeData;
    for (int i = 0; i < Impl::kAscii; ++i)
        f.glyphs[i] = -1;
    f.kerning.assign(size_t(Impl::kAscii) * Impl::kAscii, Impl::kUnknown);
    stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.lineGap);
    if (f.ascent - f.descent <= 0)
        return -1;
    // The heights that hinting puts on whole pixels: the tops of H and of x.
    int x0, y0, x1, top;
    f.capHeight = stbtt_GetCodepointBox(&f.info, 'H', &x0, &y0, &x1, &top) ? top : 0;
    f.xHeight = stbtt_GetCodepointBox(&f.info, 'x', &x0, &y0, &x1, &top) ? top : 0;
    return fImpl->count++;
}

int TextEngine::findFont(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < fImpl->count; ++i)
        if (std::strcmp(fImpl->fonts[i].name, name) == 0)
            return i;
    return -1;
}

bool TextEngine::loadBuiltinFont()
{
    if (findFont(kBuiltinFontName) >= 0)
        return true;
    return addFont(kBuiltinFontName, kDejaVuSans, unsigned(kDejaVuSansSize), false) >= 0;
}

bool TextEngine::layout(int font, float anchorX, float anchorY, float sizeX, float sizeY,
                        int align, const char* string, const char* end, Layout& out,
                        float& advance)
{
    advance = 0.0f;
    if (font < 0 || font >= fImpl->count || string == nullptr)
        return false;
    if (end == nullptr)
        end = string + std::strlen(string);
    Impl::Font& f = fImpl->fonts[font];
    // The size is the distance from descender to ascender, as NanoVG's font stash takes it.
    const float unitsHigh = float(f.ascent - f.descent);
    out.scaleX = sizeX / unitsHigh;
    out.scaleY = sizeY / unitsHigh;
    const int units = Impl::walk(f, string, end, [](int, int, uint32_t) {});
    const float pen = float(units) * out.scaleX;
    advance = pen;
    float x = anchorX;
    if (align & NanoVG::ALIGN_CENTER)
        x -= pen * 0.5f;
    else if (align & NanoVG::ALIGN_RIGHT)
        x -= pen;
    float y = anchorY;
    if (align & NanoVG::ALIGN_TOP)
        y += float(f.ascent) * out.scaleY;
    else if (align & NanoVG::ALIGN_MIDDLE)
        y += float(f.ascent + f.descent) * 0.5f * out.scaleY;
    else if (align & NanoVG::ALIGN_BOTTOM)
        y += float(f.descent) * out.scaleY;
    out.originX = x;
    out.baselineY = y;
    out.ascent = float(f.ascent) * out.scaleY;
    out.descent = -float(f.descent) * out.scaleY;
    return true;
}

void TextEngine::draw(RasterImage& image, const PixelRect& clip, int font, const Layout& layout,
                      const char* string, const char* end, const PixelPaint& paint)
{
    if (font < 0 || font >= fImpl->count || string == nullptr)
        return;
    if (end == nullptr)
        end = string + std::strlen(string);
    Impl::Font& f = fImpl->fonts[font];
    const int baseline = int(std::floor(layout.baselineY + 0.5f));
    // Light vertical hinting: each glyph is scaled down its height so that the capital height
    // (the x-height for lower-case letters) spans whole pixels. With the baseline on a pixel
    // edge, the flat tops and bottoms of small letters then fill whole rows instead of smearing
    // over two; widths and advances stay as laid out.
    const float capScale = snappedScale(f.capHeight, layout.scaleY);
    const float xScale = snappedScale(f.xHeight, layout.scaleY);
    Impl& impl = *fImpl;
    Impl::walk(f, string, end, [&](int g, int units, uint32_t cp) {
        const float pen = layout.originX + float(units) * layout.scaleX;
        const float whole = std::floor(pen);
        int phase = int((pen - whole) * float(kSubpixelSteps) + 0.5f);
        int px = int(whole);
        if (phase == kSubpixelSteps) {
            phase = 0;
            ++px;
        }
        const float scaleY = cp >= 'a' && cp <= 'z' ? xScale : capScale;
        const Impl::Glyph* glyph = impl.glyph(font, g, layout.scaleX, scaleY, phase);
        if (glyph != nullptr && glyph->width > 0 && glyph->height > 0)
            CoverageRaster::compositeGlyph(image, clip, px + glyph->x0, baseline + glyph->y0,
                                          impl.pool.data() + glyph->offset, glyph->width,
                                          glyph->height, glyph->width, paint);
    });
}

} // namespace DGL
