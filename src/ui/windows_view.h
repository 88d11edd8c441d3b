// The program's one view of a run, on real widgets. A window registers the widget of a control
// it builds, and a value the core writes lands on that widget at once, with its signals blocked:
// the core carries out the consequences of its own changes, so no handler runs twice. A window
// that keeps its widgets itself (the visualization window) listens to the changes of the
// controls nobody registered. The plot points and redraw requests are drawn on the canvas the
// visualization window sets, then reach the listeners.
#pragma once

#include "plot/plotting_view.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;

namespace spectral {

class WindowsView : public PlottingView {
public:
    WindowsView(const AnalysisSettings& settings, RunState& state)
        : PlottingView(settings, state) {}

    void attach(Control control, QWidget* widget);
    // A radio group: its position is the checked button's id.
    void attachGroup(Control control, QWidget* frame, QButtonGroup* buttons);
    QWidget* widget(Control control) const;

    void event(ViewEvent e) override;
    void plot(PlotPoint point, std::span<const double> values) override;

    // Each window (or the plotting layer) listens to the events and plot points it serves.
    std::vector<std::function<void(ViewEvent)>> eventListeners;
    std::vector<std::function<void(PlotPoint, std::span<const double>)>> plotListeners;
    // Changes of controls that have no registered widget.
    std::vector<std::function<void(Control)>> controlListeners;

protected:
    void changed(Control control) override;

private:
    static std::size_t index(Control c) { return static_cast<std::size_t>(c); }
    std::array<QPointer<QWidget>, controlCount> widgets_{};
    std::array<QButtonGroup*, controlCount> groups_{};
    bool attaching_ = false; // the stored values take the new widget's own
};

} // namespace spectral
