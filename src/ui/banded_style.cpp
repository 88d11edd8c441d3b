#include "banded_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace spectral {

namespace {

// The rows of a band in the painter's logical pixels: 64 device rows, below the raster engine's
// 96 spans.
int bandRows(const QPainter& painter) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    return std::max(1, int(std::floor(64 / ratio)));
}

} // namespace

void drawImageInBands(QPainter& painter, const QImage& image, const QRect& area) {
    const int rows = bandRows(painter);
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        const QRect band(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y));
        painter.drawImage(band, image, band);
    }
}

void BandedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const QRect area = option->rect;
    const int rows = painter ? bandRows(*painter) : 0;
    // The box's title and check box are drawn apart, once.
    if (element != PE_FrameGroupBox || !painter || area.height() <= rows) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        painter->save();
        painter->setClipRect(QRect(area.left(), y, area.width(), rows), Qt::IntersectClip);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->restore();
    }
}

void useBandedFrames(QWidget& root) {
    static QPointer<BandedStyle> style;
    if (!style) {
        style = new BandedStyle;
        style->setParent(qApp);
    }
    for (QGroupBox* box : root.findChildren<QGroupBox*>()) box->setStyle(style);
}

} // namespace spectral
