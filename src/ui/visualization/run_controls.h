// Running the analysis from the window: the stepping buttons (next, back, go to, repeat,
// repaint), the record and history saves, break, restart from scratch, finish and the way back
// to the start window; the stepwise and show-graphs boxes; and the locks of the break, finish
// and scratch buttons and of the diagnostic box.
#pragma once

#include "visualization/viewer_controls.h"

#include <functional>

namespace spectral {

class WindowMarks;
struct RunFiles;

class RunControls {
public:
    // evaluateNeeds: the analysis needs follow the graphs shown. saveInit writes the init file.
    // showStartWindow and quit are the program's links, read at each click.
    RunControls(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                RunFiles& files, WindowMarks& marks, std::function<void()> evaluateNeeds,
                std::function<void()> saveInit, const std::function<void()>& showStartWindow,
                const std::function<void()>& quit);

private:
    void onStepwise(bool on);
    void onShowGraphs(bool on);
    void onLockDiagnostic(bool locked);

    ViewerControls& controls_;
    AnalysisSettings& settings_;
    RunState& state_;
    RunFiles& files_;
    WindowMarks& marks_;
    std::function<void()> evaluateNeeds_;
    std::function<void()> saveInit_;
    const std::function<void()>& showStartWindow_;
    const std::function<void()>& quit_;
};

} // namespace spectral
