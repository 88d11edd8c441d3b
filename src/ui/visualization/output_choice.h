// The outputs: the stream boxes of each curve row with their standardize boxes, "Multi Mean" with
// its bundle, "Force F0", and the output lock that opens or closes them all. The start window's
// boxes of the same streams follow through the program's links.
#pragma once

#include "visualization/viewer_controls.h"

#include <functional>

namespace spectral {

class WindowMarks;
struct RunFiles;

class OutputChoice {
public:
    // evaluateNeeds: the analysis needs follow the chosen streams. curvesChanged: a
    // standardization changed what the curves show. outputChosen and enableBoth are the program's
    // links, read at each change (unset: this window's settings and boxes only).
    OutputChoice(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                 RunFiles& files, WindowMarks& marks, std::function<void()> evaluateNeeds,
                 std::function<void()> curvesChanged,
                 const std::function<void(Stream, bool)>& outputChosen,
                 const std::function<void(bool)>& enableBoth);

    // Opens or closes the output boxes (both windows' with the program's link).
    void enable(bool unlocked);
    // As the lock stands.
    void followLock() { enable(!controls_.isChecked(Control::ViewerLockOutputBox)); }
    // The ranges of a standardized spectrum or cepstrum box checked before the window was shown.
    void applyStandardizedRanges();

private:
    void onOutput(Control box, bool on);
    void onMultiMean(bool on);
    void onBundle(int bundle);
    void placeMultiMeanRow();
    bool multiMeanStandardized() const;
    Control standardizeBoxOf(Stream stream) const;
    void onStandardize(Control c);
    void onLock(bool locked);

    ViewerControls& controls_;
    AnalysisSettings& settings_;
    RunState& state_;
    RunFiles& files_;
    WindowMarks& marks_;
    std::function<void()> evaluateNeeds_;
    std::function<void()> curvesChanged_;
    const std::function<void(Stream, bool)>& outputChosen_;
    const std::function<void(bool)>& enableBoth_;
    // Asked for at the next locking: a restart, since a standardization changed.
    bool standardizationChanged_ = false;
};

} // namespace spectral
