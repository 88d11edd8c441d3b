#include "qt_canvas.h"
#include "latin1_text.h"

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
}

void QtCanvas::touch(int x1, int y1, int x2, int y2) {
    const int c1 = std::max(x1, 0) / tileSize, r1 = std::max(y1, 0) / tileSize;
    const int c2 = std::min((x2 - 1) / tileSize, tileColumns_ - 1);
    const int r2 = std::min((y2 - 1) / tileSize, tileRows_ - 1);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) changed_[std::size_t(r) * tileColumns_ + c] = true;
}

QRegion QtCanvas::takeChanged() {
    QRegion region;
    for (int r = 0; r < tileRows_; ++r)
        for (int c = 0; c < tileColumns_;) {
            if (!changed_[std::size_t(r) * tileColumns_ + c]) {
                ++c;
                continue;
            }
            const int first = c;
            while (c < tileColumns_ && changed_[std::size_t(r) * tileColumns_ + c]) ++c;
            region += QRect(first * tileSize, r * tileSize, (c - first) * tileSize, tileSize);
        }
    std::fill(changed_.begin(), changed_.end(), false);
    return region;
}

void QtCanvas::lineTo(int x, int y) {
    const PixelPoint from = penPosition();
    touch(std::min(from.x, x), std::min(from.y, y), std::max(from.x, x) + 1,
          std::max(from.y, y) + 1);
    PixelCanvas::lineTo(x, y);
}

void QtCanvas::rectangle(int x1, int y1, int x2, int y2) {
    touch(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    PixelCanvas::rectangle(x1, y1, x2, y2);
}

int QtCanvas::textCellHeight() const {
    return QFontMetrics(font_).height();
}

int QtCanvas::textWidth(std::string_view text) const {
    return QFontMetrics(font_).horizontalAdvance(latin1(text));
}

void QtCanvas::textOut(int x, int y, std::string_view text) {
    PixelCanvas::textOut(x, y, text);
    const QFontMetrics metrics(font_);
    // The cell, with room for glyphs that reach past their advance.
    touch(x - 2, y, x + metrics.horizontalAdvance(latin1(text)) + 4, y + metrics.height() + 1);
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(fontColour()));
    painter.drawText(x, y + QFontMetrics(font_).ascent(), latin1(text));
}

} // namespace spectral
