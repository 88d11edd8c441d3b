// The application's style, with group frames painted in bands of rows; and a window image drawn
// the same way.
//
// Qt's raster engine hands every blend of more than 96 spans to its thread pool and waits for
// the pieces. A group frame is a small image stretched over the whole box, a span a row: for
// a box taller than 96 rows, waking the pool costs many times the fill itself. Clipped to
// bands of fewer rows, the same drawing stays on the painting thread and gives the same pixels.
#pragma once

#include <QProxyStyle>

class QImage;
class QPainter;
class QRect;
class QWidget;

namespace spectral {

class BandedStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

// Draws `area` of `image` at the same place, in bands of rows: a drawn image is a span a row.
void drawImageInBands(QPainter& painter, const QImage& image, const QRect& area);

// Gives every group box under `root` the banded style. The style lives as long as the
// application.
void useBandedFrames(QWidget& root);

} // namespace spectral
