// The drawing surface of a window: a pen, a font, a fill that is always the window's
// background, and pixel access. Coordinates are the surface's own pixels (y grows downward),
// so every position the plots compute holds as written. Lines leave out their end point and
// rectangles their right and bottom edge, as on the windows' own surfaces.
#pragma once

#include <cstdint>
#include <string_view>

namespace spectral {

// 24-bit colour 0xRRGGBB.
using Rgb = std::uint32_t;

constexpr Rgb rgb(unsigned r, unsigned g, unsigned b) {
    return (r << 16) | (g << 8) | b;
}

namespace colour {
inline constexpr Rgb black = rgb(0, 0, 0);
inline constexpr Rgb white = rgb(255, 255, 255);
inline constexpr Rgb red = rgb(255, 0, 0);
inline constexpr Rgb blue = rgb(0, 0, 255);
inline constexpr Rgb lime = rgb(0, 255, 0);
inline constexpr Rgb green = rgb(0, 128, 0);
inline constexpr Rgb olive = rgb(128, 128, 0);
inline constexpr Rgb yellow = rgb(255, 255, 0);
inline constexpr Rgb purple = rgb(128, 0, 128);
inline constexpr Rgb fuchsia = rgb(255, 0, 255);
inline constexpr Rgb skyBlue = rgb(166, 202, 240);
// Window backgrounds: the visualization window's button shadow and the start window's grey.
inline constexpr Rgb buttonShadow = rgb(160, 160, 160);
inline constexpr Rgb mediumGrey = rgb(160, 160, 164);
} // namespace colour

struct PixelPoint {
    int x = 0;
    int y = 0;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void setPenColour(Rgb colour) = 0;
    virtual Rgb penColour() const = 0;
    virtual void setFontColour(Rgb colour) = 0;
    // Negative: the character height in pixels (-11 for the windows' 8-point font).
    virtual int fontHeight() const = 0;
    virtual int fontPointSize() const = 0;
    virtual Rgb background() const = 0;

    virtual void moveTo(int x, int y) = 0;
    // Draws from the pen position up to, not including, (x, y) and moves the pen there.
    virtual void lineTo(int x, int y) = 0;
    virtual PixelPoint penPosition() const = 0;
    // Outline in the pen colour over x1..x2-1, y1..y2-1, inside in the background colour.
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    // UTF-8 text with the top left corner of its cell at (x, y), on the background colour.
    virtual void textOut(int x, int y, std::string_view text) = 0;
    virtual int textWidth(std::string_view text) const = 0;
    // Outside the surface: the background colour.
    virtual Rgb pixel(int x, int y) const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
};

} // namespace spectral
