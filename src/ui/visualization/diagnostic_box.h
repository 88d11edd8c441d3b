// The diagnostic box: the weighting window's shape, the band filter, where in a window the
// categories are read, the analysis parameters that can be changed during a run (frames in
// averaging, rectangle filling, lifter, window width, jump, the Gauss deviation and its inc/dec
// labels) and the sinus-harmonics generator with its three edits stepped by inc/dec.
// An edit takes its value when the operator leaves it or presses Enter.
#pragma once

#include "visualization/viewer_controls.h"

#include <QObject>

#include <functional>

namespace spectral {

class DiagnosticBox : public QObject {
public:
    // jumpChanged: a new jump was taken (the search's best-part range names it).
    DiagnosticBox(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                  std::function<void()> jumpChanged);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onWindowShape(int index);
    void onAveragingFramesEntered();
    void onRectangleFillingExit();
    void onGaussStep(bool up);
    void onHarmonicsExit(Control c);
    void onHarmonicsStep(bool up);
    void selectHarmonicsEdit(Control c);
    int harmonicsIndex(Control c) const;
    void storeHarmonic(Control c, long long value);

    ViewerControls& controls_;
    AnalysisSettings& settings_;
    RunState& state_;
    std::function<void()> jumpChanged_;
    Control selectedHarmonic_ = Control::ViewerHarmonicsSpacingEdit;
};

} // namespace spectral
