// The drawing surface of a window as an image the size of its client area: lines and
// rectangles land on the image's pixels through the shared rasterizer, text through Qt in a
// Liberation face with an 11-pixel character height (metric-compatible with the windows'
// 8-point fonts). The window's paint handler shows the image.
#pragma once

#include "plot/pixel_canvas.h"

#include <QFont>
#include <QImage>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace spectral {

class QtCanvas : public PixelCanvas {
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

public:
    // Serif on the visualization window, sans on the start window.
    enum class Face { Serif, Sans };

    QtCanvas(int width, int height, Rgb background, Face face = Face::Serif);

    // A new size keeps nothing of the old picture: the caller redraws.
    void resize(int width, int height);
    const QImage& image() const { return image_; }
    const QFont& font() const { return font_; }

    void lineTo(int x, int y) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void textOut(int x, int y, std::string_view text) override;
    int textWidth(std::string_view text) const override;

    // The parts of the image drawn on since the last call: a window repaints only those, not
    // the controls standing elsewhere on its surface. Lines count in whole tiles, rectangles as
    // they are, text by the box of the pixels it changed.
    QRegion takeChanged();

protected:
    int textCellHeight() const override;

private:
    static constexpr int tileSize = 16;
    // Marks the tiles under x1..xLast, y1..yLast.
    void markTiles(int x1, int y1, int xLast, int yLast);
    void markRect(const QRect& r);
    const std::uint32_t* scanLine(int row) const {
        return reinterpret_cast<const std::uint32_t*>(image_.constScanLine(row));
    }

    QImage image_;
    QFont font_;
    int tileColumns_ = 0, tileRows_ = 0;
    std::vector<bool> changed_;
    int firstChangedRow_ = 0, lastChangedRow_ = -1; // the rows of tiles holding a marked one
    std::vector<QRect> changedRects_;
    std::vector<std::uint32_t> cellBefore_; // a text cell's pixels before the text is drawn
    // Widths of the texts measured so far, looked up without building a string.
    mutable std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths_;
};

} // namespace spectral
