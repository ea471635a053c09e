// The colour record of the drawing layer: red, green, blue and alpha as fractions 0 to 1, not
// premultiplied. Integer constructors take 0 to 255 per component, as themes are written.
#pragma once

namespace DGL {

struct Color {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    Color() noexcept = default;
    Color(int r, int g, int b, int a = 255) noexcept;
    Color(float r, float g, float b, float a = 1.0f) noexcept;
    // The colour a fraction u of the way from c1 to c2 (0 gives c1).
    Color(const Color& c1, const Color& c2, float u) noexcept;

    bool operator==(const Color& other) const noexcept;
    bool operator!=(const Color& other) const noexcept { return !(*this == other); }

    // Components limited to 0 to 1 (a colour made from out-of-range numbers keeps them).
    void fixBounds() noexcept;
};

} // namespace DGL
