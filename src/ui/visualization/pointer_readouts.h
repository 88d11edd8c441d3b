// The read-outs that follow the pointer over the window image: the coordinates, and the value
// under the pointer in the units of the panel it is over (time and T0 on the strip, samples and
// amplitude on the signal, bin and frequency on the spectra, quefrency on the cepstra...).
#pragma once

#include "visualization/viewer_controls.h"

namespace spectral {

class Canvas;

class PointerReadouts {
public:
    // surface: the widget the window image is drawn on, whose coordinates the pointer gives.
    PointerReadouts(ViewerControls& controls, const AnalysisSettings& settings,
                    const RunState& state, const Canvas& canvas, const QWidget& surface);

    void read(int x, int y);

private:
    ViewerControls& controls_;
    const AnalysisSettings& settings_;
    const RunState& state_;
    const Canvas& canvas_;
    const QWidget& surface_;
};

} // namespace spectral
