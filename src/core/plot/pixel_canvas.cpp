/*
 * Rasterizes into a block of 32-bit pixels, either owned with a stride equal to the width or lent
 * by a subclass through lend. Horizontal runs go through fillSpan and single pixels through put or
 * write; both compare before storing, so pixelChanges grows only when some pixel really takes
 * another value. Lines longer than longLine are first clipped with clipSegment, so their cost
 * depends on the surface size rather than on how far away an end point lies.
 */
#include "plot/pixel_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace spectral {

namespace {
// Sets the alpha byte so every stored pixel is 0xFFRRGGBB; pixel() masks it off again.
constexpr std::uint32_t opaque(Rgb c) {
    return 0xFF000000u | c;
}

// Lines longer than this are cut to the surface first, so a point far outside costs nothing.
constexpr long long longLine = 1 << 14;

// Liang-Barsky: the part of the segment inside [lo, hi] x [lo, hiY]; false when none.
bool clipSegment(double& x0, double& y0, double& x1, double& y1, double xmin, double ymin,
                 double xmax, double ymax) {
    // t0 and t1 are the segment's entry and exit parameters; each p[i], q[i] pair is one edge, p
    // the direction towards it and q the distance inside it. A segment parallel to an edge (p = 0)
    // and outside it (q < 0) is rejected; otherwise entering edges raise t0 and leaving edges
    // lower t1.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - xmin, xmax - x0, y0 - ymin, ymax - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both ends are computed from the original start and dx, dy before x0 and y0 are overwritten.
    const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = ax;
    y0 = ay;
    return true;
}
} // namespace

// Negative sizes are clamped to 0, giving an empty surface without pixels.
PixelCanvas::PixelCanvas(int width, int height, Rgb background)
    : own_(std::size_t(std::max(width, 0)) * std::max(height, 0), opaque(background)),
      bits_(own_.data()), width_(std::max(width, 0)), height_(std::max(height, 0)), stride_(width_),
      background_(background) {}

PixelCanvas::PixelCanvas(std::uint32_t* bits, int width, int height, int stride, Rgb background)
    : bits_(bits), width_(width), height_(height), stride_(stride), background_(background) {}

void PixelCanvas::lend(std::uint32_t* bits, int width, int height, int stride) {
    // The owned pixels are dropped; bits_ then points into the caller's block, which has to stay
    // valid while the surface draws.
    own_.clear();
    bits_ = bits;
    width_ = width;
    height_ = height;
    stride_ = stride;
}

void PixelCanvas::clear() {
    for (int y = 0; y < height_; ++y) fillSpan(0, width_ - 1, y, background_);
}

void PixelCanvas::fillSpan(int x1, int x2, int y, Rgb colour) {
    // Rows outside the surface are ignored and columns clamped to it, so a partly visible span
    // draws its visible part.
    if (unsigned(y) >= unsigned(height_)) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, width_ - 1);
    if (x1 > x2) return;
    std::uint32_t* const first = bits_ + std::size_t(y) * stride_ + x1;
    std::uint32_t* const end = first + (x2 - x1 + 1);
    const std::uint32_t value = opaque(colour);
    // Whole panels are filled again at every frame drawing. Blocks of a fixed length are
    // compared and filled without a branch per pixel, which the compiler vectorizes.
    constexpr std::ptrdiff_t block = 16;
    // Whole blocks already holding the value are skipped, then find_if locates the first differing
    // pixel. A span that matches throughout returns without counting; otherwise the counter rises
    // once per span and everything from the first difference to the end is written.
    std::uint32_t* from = first;
    for (; end - from >= block; from += block) {
        std::uint32_t difference = 0;
        for (std::ptrdiff_t i = 0; i < block; ++i) difference |= from[i] ^ value;
        if (difference != 0) break;
    }
    std::uint32_t* p = std::find_if(from, end, [value](std::uint32_t q) { return q != value; });
    if (p == end) return;
    ++pixelChanges_;
    for (; end - p >= block; p += block)
        for (std::ptrdiff_t i = 0; i < block; ++i) p[i] = value;
    std::fill(p, end, value);
}

void PixelCanvas::lineTo(int x, int y) {
    // The pen moves to the end point before drawing, even when no part of the line is visible.
    long long x0 = at_.x, y0 = at_.y, x1 = x, y1 = y;
    at_ = {x, y};
    const std::uint32_t value = opaque(pen_);
    // Only lines longer than longLine in x or y are clipped, to the surface widened by one pixel
    // on each side.
    if (std::llabs(x1 - x0) > longLine || std::llabs(y1 - y0) > longLine) {
        double fx0 = double(x0), fy0 = double(y0), fx1 = double(x1), fy1 = double(y1);
        if (!clipSegment(fx0, fy0, fx1, fy1, -1, -1, width_, height_)) return;
        // endInside is true when clipping left the end point unchanged, so it stays excluded as
        // usual.
        const bool endInside = fx1 == double(x1) && fy1 == double(y1);
        x0 = std::llround(fx0);
        y0 = std::llround(fy0);
        const long long cx = std::llround(fx1), cy = std::llround(fy1);
        // A cut end is drawn; the true end point stays left out.
        if (!endInside) {
            // A cut end is moved one step further from the start on each axis, so Bresenham, which
            // stops before its end, still draws the cut end; e.g. a cut end at column 400 from x0
            // = 10 becomes 401.
            x1 = cx + (cx > x0) - (cx < x0);
            y1 = cy + (cy > y0) - (cy < y0);
        }
    }
    // Bresenham from (x0, y0) up to, not including, (x1, y1).
    const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    // When both end points lie on the surface every point between them does too, so the loop
    // writes without bounds checks; otherwise put skips each outside pixel.
    const bool inside = x0 >= 0 && x1 >= 0 && y0 >= 0 && y1 >= 0 && x0 < width_ && x1 < width_ &&
                        y0 < height_ && y1 < height_;
    while (x0 != x1 || y0 != y1) {
        if (inside)
            write(bits_[std::size_t(y0) * stride_ + x0], value);
        else
            put(int(x0), int(y0), value);
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void PixelCanvas::rectangle(int x1, int y1, int x2, int y2) {
    // Corners are normalized, and a rectangle less than one pixel wide or high draws nothing.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1) return;
    const int right = x2 - 1, bottom = y2 - 1;
    // Top and bottom rows take the pen colour, the side columns are set pixel by pixel and the
    // inside is filled with the background; e.g. rectangle(0, 0, 3, 3) draws a ring of eight pen
    // pixels around one background pixel at (1, 1).
    fillSpan(x1, right, y1, pen_);
    fillSpan(x1, right, bottom, pen_);
    for (int y = y1 + 1; y < bottom; ++y) {
        if (unsigned(y) >= unsigned(height_)) continue;
        put(x1, y, opaque(pen_));
        put(right, y, opaque(pen_));
        fillSpan(x1 + 1, right - 1, y, background_);
    }
}

void PixelCanvas::textOut(int x, int y, std::string_view text) {
    const int w = textWidth(text), h = textCellHeight();
    // Only the cell is wiped to the background: textWidth by textCellHeight pixels from (x, y).
    for (int row = y; row < y + h; ++row) fillSpan(x, x + w - 1, row, background_);
}

int PixelCanvas::textWidth(std::string_view text) const {
    // Six pixels a character, not a byte: the text is UTF-8.
    return 6 * int(std::count_if(text.begin(), text.end(),
                                 [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

Rgb PixelCanvas::pixel(int x, int y) const {
    // Outside the surface the background is returned; inside, the alpha byte is dropped.
    if (unsigned(x) >= unsigned(width_) || unsigned(y) >= unsigned(height_)) return background_;
    return bits_[std::size_t(y) * stride_ + x] & 0xFFFFFFu;
}

} // namespace spectral
