// The run's view on real widgets: each window registers the widget of each control it builds,
// and a value the core writes lands on that widget at once. Widgets are set with their signals
// blocked: the core carries out the consequences of its own changes, so no handler runs twice.
// Controls no window has built keep their values in the plain storage of RunView only.
#pragma once

#include "run_view.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QButtonGroup;

namespace spectral {

class WindowsView : public RunView {
public:
    void attach(Control control, QWidget* widget);
    // A radio group: its position is the checked button's id.
    void attachGroup(Control control, QWidget* frame, QButtonGroup* buttons);
    QWidget* widget(Control control) const;

    void event(ViewEvent e) override;
    void plot(PlotPoint point, std::span<const double> values) override;

    // Each window (or the plotting layer) listens to the events and plot points it serves.
    std::vector<std::function<void(ViewEvent)>> eventListeners;
    std::vector<std::function<void(PlotPoint, std::span<const double>)>> plotListeners;

protected:
    void changed(Control control) override;

private:
    static std::size_t index(Control c) { return static_cast<std::size_t>(c); }
    std::array<QPointer<QWidget>, controlCount> widgets_{};
    std::array<QButtonGroup*, controlCount> groups_{};
};

} // namespace spectral
