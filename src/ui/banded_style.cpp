/*
 * Implements the banded style and the two helpers its header declares. bandRows turns 64 device
 * rows into a count of logical rows, and both the image helper and the group-frame path split
 * their area into strips of that height. Progress bars and scroll bars are drawn in one call,
 * under a clip of their own rectangle. useBandedPainting makes one style, owned by the
 * application, and gives it to matching widgets under a root.
 */
#include "banded_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace spectral {

namespace {

// The rows of a band in the painter's logical pixels: 64 device rows, below the raster engine's
// 96 spans.
int bandRows(const QPainter& painter) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // Worked example: a ratio of 2 gives 32 logical rows, 1.5 gives floor(42.67) = 42, and a ratio
    // above 64 would give 0, which is raised to 1.
    return std::max(1, int(std::floor(64 / ratio)));
}

// Runs `draw` with the painter's clip narrowed to `rect`.
template <class Draw> void clipped(QPainter& painter, const QRect& rect, Draw draw) {
    // Save and restore keep the narrowed clip from reaching later drawing, and IntersectClip keeps
    // any clip the painter already had.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    draw();
    painter.restore();
}

} // namespace

void drawImageInBands(QPainter& painter, const QImage& image, const QRect& area) {
    const int rows = bandRows(painter);
    for (int y = area.top(); y <= area.bottom(); y += rows) {
        // The last band is cut at the area's bottom: with top 0, height 100 and 64 rows, the bands
        // are 0–63 and 64–99. The source and target rectangles are equal, so nothing is scaled.
        const QRect band(area.left(), y, area.width(), std::min(rows, area.bottom() + 1 - y));
        painter.drawImage(band, image, band);
    }
}

void BandedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const QRect area = option->rect;
    // The box's title and check box are drawn apart, once.
    const int rows = element == PE_FrameGroupBox && painter ? bandRows(*painter) : 0;
    // Other elements, a missing painter (rows is 0 then) and frames no taller than one band take a
    // single ordinary call.
    if (rows == 0 || area.height() <= rows) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Each band draws the whole frame again, but the clip lets only that band's rows be written.
    for (int y = area.top(); y <= area.bottom(); y += rows)
        clipped(*painter, QRect(area.left(), y, area.width(), rows),
                [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}

void BandedStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    if (element != CE_ProgressBar || !painter) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    clipped(*painter, option->rect,
            [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}

void BandedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                     QPainter* painter, const QWidget* widget) const {
    if (control != CC_ScrollBar || !painter) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    clipped(*painter, option->rect,
            [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
}

void useBandedPainting(QWidget& root) {
    // QPointer becomes null if the style is destroyed, and the next call then makes a new one.
    static QPointer<BandedStyle> style;
    if (!style) {
        style = new BandedStyle;
        style->setParent(qApp);
    }
    for (QWidget* w : root.findChildren<QWidget*>())
        if (qobject_cast<QGroupBox*>(w) || qobject_cast<QScrollBar*>(w) ||
            qobject_cast<QProgressBar*>(w))
            w->setStyle(style);
}

} // namespace spectral
