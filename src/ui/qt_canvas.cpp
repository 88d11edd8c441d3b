#include "qt_canvas.h"
#include "latin1_text.h"

#include <QFontMetrics>
#include <QPainter>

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
}

int QtCanvas::textCellHeight() const {
    return QFontMetrics(font_).height();
}

int QtCanvas::textWidth(std::string_view text) const {
    return QFontMetrics(font_).horizontalAdvance(latin1(text));
}

void QtCanvas::textOut(int x, int y, std::string_view text) {
    PixelCanvas::textOut(x, y, text);
    QPainter painter(&image_);
    painter.setFont(font_);
    painter.setPen(QColor::fromRgb(fontColour()));
    painter.drawText(x, y + QFontMetrics(font_).ascent(), latin1(text));
}

} // namespace spectral
