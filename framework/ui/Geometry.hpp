// The small geometry records the widget layer passes around: a point, a size and a rectangle.
// Plain values, no behaviour beyond access.
#pragma once

namespace DGL {

// Holds coordinates of a number type T in private fields that start at zero. Point and Size can be
// changed in place and compared, while a Rectangle has no setters and changes only by assigning
// another one. No constructor or setter checks its values, so a negative width is stored as given.
typedef unsigned int uint;

template <typename T>
class Point {
public:
    constexpr Point() noexcept : fX(0), fY(0) {}
    constexpr Point(T x, T y) noexcept : fX(x), fY(y) {}

    constexpr T getX() const noexcept { return fX; }
    constexpr T getY() const noexcept { return fY; }
    void setX(T x) noexcept { fX = x; }
    void setY(T y) noexcept { fY = y; }
    void setPos(T x, T y) noexcept { fX = x; fY = y; }

    // Compares exactly, without tolerance: with a floating-point T, two positions that differ by a
    // rounding error are unequal.
    bool operator==(const Point& other) const noexcept { return fX == other.fX && fY == other.fY; }
    bool operator!=(const Point& other) const noexcept { return !(*this == other); }

private:
    T fX, fY;
};

template <typename T>
class Size {
public:
    constexpr Size() noexcept : fWidth(0), fHeight(0) {}
    constexpr Size(T width, T height) noexcept : fWidth(width), fHeight(height) {}

    constexpr T getWidth() const noexcept { return fWidth; }
    constexpr T getHeight() const noexcept { return fHeight; }
    void setWidth(T width) noexcept { fWidth = width; }
    void setHeight(T height) noexcept { fHeight = height; }
    void setSize(T width, T height) noexcept { fWidth = width; fHeight = height; }

    bool operator==(const Size& other) const noexcept
    {
        return fWidth == other.fWidth && fHeight == other.fHeight;
    }
    // Defined through ==, so a field added to that comparison counts here too.
    bool operator!=(const Size& other) const noexcept { return !(*this == other); }

private:
    T fWidth, fHeight;
};

// Left, top, width and height.
template <typename T>
class Rectangle {
public:
    constexpr Rectangle() noexcept : fX(0), fY(0), fWidth(0), fHeight(0) {}
    // Takes extents, not the far corner: (10, 20, 30, 40) reaches from x 10 to 40 and from y 20 to
    // 60.
    constexpr Rectangle(T x, T y, T width, T height) noexcept
        : fX(x), fY(y), fWidth(width), fHeight(height)
    {
    }

    constexpr T getX() const noexcept { return fX; }
    constexpr T getY() const noexcept { return fY; }
    constexpr T getWidth() const noexcept { return fWidth; }
    constexpr T getHeight() const noexcept { return fHeight; }

private:
    T fX, fY, fWidth, fHeight;
};

} // namespace DGL
