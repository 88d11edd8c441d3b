// The demo recording's portions drawn on a window-sized image through a plotting view and
// the Qt host, as a run in the visualization window draws them.
#pragma once

#include "plot/plotting_view.h"
#include "plot_demo.h"
#include "qt_canvas.h"
#include "qt_host.h"

namespace spectral::fixtures {

struct DemoWindow {
    PlotDemo& demo;
    PlottingView view{demo.settings, demo.state};
    QtCanvas canvas{1884, 1001, colour::buttonShadow};
    QtHost host{view};

    explicit DemoWindow(PlotDemo& d) : demo(d) {
        view.setCanvas(&canvas);
        view.setEventHost(&host);
        if (demo.categories.isOpen()) view.setCategories(&demo.categories);
        demo.prepare(host);
        view.event(ViewEvent::PrepareRun);
        view.event(ViewEvent::RecomputeCepstrumRange);
        view.event(ViewEvent::RedrawFrames);
    }

    // `portions` portions from `position` on, one hop apart; returns the next position.
    std::int32_t run(std::int32_t position, int portions) {
        for (int k = 0; k < portions && position <= demo.lastPosition(); ++k) {
            demo.analyse(host, position);
            position += demo.settings.jumpPoints;
        }
        return position;
    }
};

} // namespace spectral::fixtures
