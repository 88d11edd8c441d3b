// The application's style, with group frames painted in bands of rows and scroll bars and
// progress bars under a clip of their own; and a window image drawn in bands of rows.
//
// Qt's raster engine hands every blend of more than 96 spans to its thread pool and waits for
// the pieces; for a small fill, waking the pool costs many times the fill itself. A group frame
// is a small image stretched over the whole box, a span a row: clipped to bands of fewer rows,
// it stays on the painting thread. A line is a span a pixel, unless the painter has a rectangular
// clip of its own: then the engine writes the line's pixels itself, with no spans. The pixels
// are the same either way.
#pragma once

#include <QProxyStyle>

class QImage;
class QPainter;
class QWidget;

namespace spectral {

class BandedStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;
};

// Draws `area` of `image` at the same place, in bands of rows: a drawn image is a span a row.
void drawImageInBands(QPainter& painter, const QImage& image, const QRect& area);

// Gives every group box, scroll bar and progress bar under `root` the banded style. The style lives
// as long as the application.
void useBandedPainting(QWidget& root);

} // namespace spectral
