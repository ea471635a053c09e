#include "TextEngine.hpp"

#include <cstring>
#include <string>

namespace DGL {

extern const unsigned char kDejaVuSans[];
extern const size_t kDejaVuSansSize;

struct TextEngine::Impl {
    struct Font {
        char name[64];
        const unsigned char* data;
        unsigned size;
    };
    Font fonts[kMaxFonts];
    int count = 0;
};

TextEngine::TextEngine() : fImpl(new Impl) {}
TextEngine::~TextEngine() = default;

int TextEngine::addFont(const char* name, const unsigned char* data, unsigned size, bool)
{
    if (name == nullptr || data == nullptr || fImpl->count >= kMaxFonts)
        return -1;
    Impl::Font& f = fImpl->fonts[fImpl->count];
    std::strncpy(f.name, name, sizeof(f.name) - 1);
    f.name[sizeof(f.name) - 1] = '\0';
    f.data = data;
    f.size = size;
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
    static const char kName[] = "__dpf_dejavusans_ttf__";
    if (findFont(kName) >= 0)
        return true;
    return addFont(kName, kDejaVuSans, unsigned(kDejaVuSansSize), false) >= 0;
}

bool TextEngine::layout(int, float, float, float, float, int, const char*, const char*, Layout&,
                        float& advance)
{
    advance = 0.0f;
    return false;
}

void TextEngine::draw(RasterImage&, int, const Layout&, const char*, const char*,
                      const PixelPaint&)
{
}

} // namespace DGL
