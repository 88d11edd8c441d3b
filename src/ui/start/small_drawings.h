// The two small drawings under the WAV header: the filter's gain and the weighting window, each
// with its title, drawn when the run's view plots them. And the pointer read-outs of the window:
// the pointer's screen coordinates, and the value under it over these drawings and over the
// preview strip, in the drawing's units, on a label coloured as the pixel it reads.
#pragma once

#include "analysis/settings.h"
#include "plot/canvas.h"
#include "plot/primitives.h"
#include "view/run_view.h"

#include <QObject>

#include <span>

class QWidget;

namespace spectral {

class WindowsView;
struct SignalPreview;

class SmallDrawings : public QObject {
public:
    // surface: the widget the canvas is shown on, which the labels sit on; its pixels are the
    // canvas's.
    SmallDrawings(const AnalysisSettings& settings, WindowsView& view, Canvas& canvas,
                  QWidget& surface, const SignalPreview& preview);

    // The pointer's label, the drawings' places and their titles.
    void build();
    void initialState();
    // The filter drawing keeps the visualization window's cepstrum panel's proportions.
    void fitFilterPanel();
    void readPointer(int x, int y);

private:
    void draw(PlotPoint point, std::span<const double> values);
    void readOut(int x, int y);
    int filterPanelWidth() const;

    const AnalysisSettings& s_;
    WindowsView& view_;
    Canvas& canvas_;
    QWidget& surface_;
    const SignalPreview& preview_;
    PlotArea filterArea_; // the filter shape drawing
    PlotArea windowArea_; // the weighting window drawing
    PanelScale filterScale_;
    PanelScale windowScale_;
};

} // namespace spectral
