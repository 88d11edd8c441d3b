// A plotting view on a window-sized image, with the settings and run state it draws from.
#pragma once

#include "plot/plotting_view.h"
#include "qt_canvas.h"

namespace spectral::testing {

struct PlotRig {
    AnalysisSettings settings;
    RunState state;
    QtCanvas canvas{1884, 1001, colour::buttonShadow};
    PlottingView view{settings, state, &canvas};

    PlotRig() {
        settings.jumpPoints = 160;
        settings.curves = windowCurveDefaults();
    }

    int count(int x1, int y1, int x2, int y2, Rgb c) const {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) n += canvas.pixel(x, y) == c;
        return n;
    }
    int count(const PlotArea& a, Rgb c) const {
        return count(a.left, a.top, a.right(), a.bottom(), c);
    }
    void dash(std::uint32_t slice, double t0) {
        const double v[2] = {double(slice) * settings.jumpPoints, t0};
        view.plot(PlotPoint::T0Strip, v);
    }
};

} // namespace spectral::testing
