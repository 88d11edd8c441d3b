// The curve toggles and their alignment boxes, and the display boxes beside them (clipping,
// one-sided spectra, dB and stretched small panel, graphs off, the T0 plot and its dashes, the
// averaging shown, the windows' scaling, the zeroed first bin, the T0 search): each copies the
// boxes into the curve settings and asks the run for what the change needs.
#pragma once

#include "visualization/viewer_controls.h"

#include <functional>

namespace spectral {

class CurveBoxes {
public:
    // evaluateNeeds: the analysis needs follow the shown curves. outputsFollowLock: the output
    // boxes take the output lock's state again. halfPointsChanged: the program's link, read when
    // "one-sided" changes (unset: the settings only).
    CurveBoxes(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
               std::function<void()> evaluateNeeds, std::function<void()> outputsFollowLock,
               const std::function<void(bool)>& halfPointsChanged);

    // The curve settings from the boxes' states.
    void copyToSettings();
    // The signal plot's range: the standardized one when a standardized signal is shown.
    void signalRangeRule();

private:
    void onCurveToggle(Control c);
    void redrawSmallPanel();

    ViewerControls& controls_;
    AnalysisSettings& settings_;
    RunState& state_;
    std::function<void()> evaluateNeeds_;
    std::function<void()> outputsFollowLock_;
    const std::function<void(bool)>& halfPointsChanged_;
};

} // namespace spectral
