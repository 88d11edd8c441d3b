// The application's style, with group frames painted in bands of rows.
//
// Qt's raster engine hands every blend of more than 96 spans to its thread pool and waits for
// the pieces. A group frame is a small image stretched over the whole box, a span a row: for
// a box taller than 96 rows, waking the pool costs many times the fill itself. Clipped to
// bands of fewer rows, the same drawing stays on the painting thread and gives the same pixels.
#pragma once

#include <QProxyStyle>

class QPainter;
class QWidget;

namespace spectral {

class BandedStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

// The rows of a band in the painter's logical pixels: 64 device rows, below the raster engine's
// 96 spans.
int bandRows(const QPainter& painter);

// Gives every group box under `root` the banded style. The style lives as long as the
// application.
void useBandedFrames(QWidget& root);

} // namespace spectral
