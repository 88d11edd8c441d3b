// The drawing surface of a window as an image the size of its client area: lines and
// rectangles land on the image's pixels through the shared rasterizer, text through Qt in a
// Liberation face with an 11-pixel character height (metric-compatible with the windows'
// 8-point fonts). The window's paint handler shows the image.
#pragma once

#include "plot/pixel_canvas.h"

#include <QFont>
#include <QImage>

namespace spectral {

class QtCanvas : public PixelCanvas {
public:
    // Serif on the visualization window, sans on the start window.
    enum class Face { Serif, Sans };

    QtCanvas(int width, int height, Rgb background, Face face = Face::Serif);

    // A new size keeps nothing of the old picture: the caller redraws.
    void resize(int width, int height);
    const QImage& image() const { return image_; }
    const QFont& font() const { return font_; }

    void textOut(int x, int y, std::string_view text) override;
    int textWidth(std::string_view text) const override;

protected:
    int textCellHeight() const override;

private:
    QImage image_;
    QFont font_;
};

} // namespace spectral
