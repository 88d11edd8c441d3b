#include "qt_canvas.h"
#include "screen_text.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace spectral {

namespace {
QFont surfaceFont(QtCanvas::Face face) {
    QFont font(face == QtCanvas::Face::Serif ? "Liberation Serif" : "Liberation Sans");
    font.setStyleHint(face == QtCanvas::Face::Serif ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(11);
    // Whole pixels in the font colour: the same picture on every machine and screen.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

QtCanvas::QtCanvas(int width, int height, Rgb background, Face face)
    : PixelCanvas(nullptr, 0, 0, 0, background), font_(surfaceFont(face)) {
    resize(width, height);
}

void QtCanvas::resize(int width, int height) {
    image_ = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    lend(reinterpret_cast<std::uint32_t*>(image_.bits()), image_.width(), image_.height(),
         int(image_.bytesPerLine() / 4));
    clear();
    tileColumns_ = (image_.width() + tileSize - 1) / tileSize;
    tileRows_ = (image_.height() + tileSize - 1) / tileSize;
    changed_.assign(std::size_t(tileColumns_) * tileRows_, true);
    firstChangedRow_ = 0;
    lastChangedRow_ = tileRows_ - 1;
    changedRects_.clear();
}

void QtCanvas::markTiles(int x1, int y1, int xLast, int yLast) {
    if (xLast < 0 || yLast < 0) return;
    const int c1 = std::max(x1, 0) / tileSize, r1 = std::max(y1, 0) / tileSize;
    const int c2 = std::min(xLast / tileSize, tileColumns_ - 1);
    const int r2 = std::min(yLast / tileSize, tileRows_ - 1);
    if (r1 > r2 || c1 > c2) return;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) changed_[std::size_t(r) * tileColumns_ + c] = true;
    firstChangedRow_ = std::min(firstChangedRow_, r1);
    lastChangedRow_ = std::max(lastChangedRow_, r2);
}

// Up to a few hundred rectangles (a frame's labels) are kept as they are; more fall to tiles.
void QtCanvas::markRect(const QRect& r) {
    changedRects_.push_back(r);
    if (changedRects_.size() <= 512) return;
    for (const QRect& kept : changedRects_)
        markTiles(kept.left(), kept.top(), kept.right(), kept.bottom());
    changedRects_.clear();
}

QRegion QtCanvas::takeChanged() {
    QRegion region;
    for (const QRect& r : changedRects_) region += r.intersected(image_.rect());
    changedRects_.clear();
    // Only the rows of tiles marked since the last call are read and cleared: most calls
    // between two drawings find none.
    for (int r = firstChangedRow_; r <= lastChangedRow_; ++r) {
        const auto row = changed_.begin() + std::ptrdiff_t(r) * tileColumns_;
        for (int c = 0; c < tileColumns_;) {
            if (!row[c]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < tileColumns_ && row[c]) ++c;
            region += QRect(first * tileSize, r * tileSize, (c - first) * tileSize, tileSize);
        }
        std::fill(row, row + tileColumns_, false);
    }
    firstChangedRow_ = tileRows_;
    lastChangedRow_ = -1;
    return region;
}

// A line or rectangle that gives no pixel another value is not reported.
void QtCanvas::lineTo(int x, int y) {
    const PixelPoint from = penPosition();
    const std::uint64_t before = pixelChanges();
    PixelCanvas::lineTo(x, y);
    if (pixelChanges() != before)
        markTiles(std::min(from.x, x), std::min(from.y, y), std::max(from.x, x),
                  std::max(from.y, y));
}

void QtCanvas::rectangle(int x1, int y1, int x2, int y2) {
    const std::uint64_t before = pixelChanges();
    PixelCanvas::rectangle(x1, y1, x2, y2);
    if (pixelChanges() != before)
        markRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                       QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)));
}

int QtCanvas::textCellHeight() const {
    return QFontMetrics(font_).height();
}

// Frames measure the same few hundred tick labels again at every drawing, and every measuring
// shapes the text anew.
int QtCanvas::textWidth(std::string_view text) const {
    const auto known = widths_.find(text);
    if (known != widths_.end()) return known->second;
    if (widths_.size() >= 4096) widths_.clear();
    const int width = QFontMetrics(font_).horizontalAdvance(toQt(text));
    widths_.emplace(std::string(text), width);
    return width;
}

// A text cell, with room for glyphs that reach past their advance, is compared with what it held
// before: only the pixels that took another value are reported, so a label drawn again as it was
// (frames of a new run, a repaint) repaints nothing, and a new label only where its glyphs differ.
void QtCanvas::textOut(int x, int y, std::string_view text) {
    const QFontMetrics metrics(font_);
    const QRect cell =
        QRect(QPoint(x - 2, y), QPoint(x + textWidth(text) + 3, y + metrics.height()))
            .intersected(image_.rect());
    cellBefore_.clear();
    for (int row = cell.top(); row <= cell.bottom(); ++row) {
        const std::uint32_t* line = scanLine(row);
        cellBefore_.insert(cellBefore_.end(), line + cell.left(), line + cell.right() + 1);
    }

    PixelCanvas::textOut(x, y, text);
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(fontColour()));
    painter.drawText(x, y + metrics.ascent(), toQt(text));
    painter.end();

    int left = cell.right() + 1, right = cell.left() - 1, top = -1, bottom = -1;
    const std::uint32_t* before = cellBefore_.data();
    for (int row = cell.top(); row <= cell.bottom(); ++row, before += cell.width()) {
        const std::uint32_t* line = scanLine(row) + cell.left();
        if (std::equal(line, line + cell.width(), before)) continue;
        int first = 0, last = cell.width() - 1;
        while (line[first] == before[first]) ++first;
        while (line[last] == before[last]) --last;
        left = std::min(left, cell.left() + first);
        right = std::max(right, cell.left() + last);
        if (top < 0) top = row;
        bottom = row;
    }
    if (top >= 0) markRect(QRect(QPoint(left, top), QPoint(right, bottom)));
}

} // namespace spectral
