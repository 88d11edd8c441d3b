// A drawing surface over a block of 32-bit pixels (0xFFRRGGBB), with its own line and
// rectangle rasterizer so that every line lands on the same pixels whatever shows the block.
// It either owns its pixels or draws into a block lent to it (an image of the window).
// Text needs fonts: this surface only wipes the text's cell; a windowed surface draws the
// letters on top.
#pragma once

#include "plot/canvas.h"

#include <vector>

namespace spectral {

class PixelCanvas : public Canvas {
public:
    // Owns a width x height block filled with the background.
    PixelCanvas(int width, int height, Rgb background);

    void setPenColour(Rgb c) override { pen_ = c; }
    Rgb penColour() const override { return pen_; }
    void setFontColour(Rgb c) override { font_ = c; }
    Rgb fontColour() const { return font_; }
    int fontHeight() const override { return -11; }
    int fontPointSize() const override { return 8; }
    Rgb background() const override { return background_; }

    void moveTo(int x, int y) override { at_ = {x, y}; }
    void lineTo(int x, int y) override;
    PixelPoint penPosition() const override { return at_; }
    void rectangle(int x1, int y1, int x2, int y2) override;
    void textOut(int x, int y, std::string_view text) override;
    int textWidth(std::string_view text) const override;
    Rgb pixel(int x, int y) const override;
    int width() const override { return width_; }
    int height() const override { return height_; }

    // Fills the whole surface with the background.
    void clear();

    // Grows whenever a drawing gives some pixel another value: a drawing that repeats what is
    // there leaves it as it was.
    std::uint64_t pixelChanges() const { return pixelChanges_; }

protected:
    // Draws into pixels lent by the caller; stride in pixels.
    PixelCanvas(std::uint32_t* bits, int width, int height, int stride, Rgb background);
    void lend(std::uint32_t* bits, int width, int height, int stride);
    // The height of a text cell (ascent plus descent).
    virtual int textCellHeight() const { return 13; }
    void fillSpan(int x1, int x2, int y, Rgb colour);

private:
    void put(int x, int y, std::uint32_t value) {
        if (unsigned(x) < unsigned(width_) && unsigned(y) < unsigned(height_))
            write(bits_[std::size_t(y) * stride_ + x], value);
    }
    void write(std::uint32_t& pixel, std::uint32_t value) {
        pixelChanges_ += pixel != value;
        pixel = value;
    }

    std::vector<std::uint32_t> own_;
    std::uint32_t* bits_ = nullptr;
    int width_ = 0, height_ = 0, stride_ = 0;
    Rgb background_;
    Rgb pen_ = colour::black;
    Rgb font_ = colour::black;
    PixelPoint at_;
    std::uint64_t pixelChanges_ = 0;
};

} // namespace spectral
