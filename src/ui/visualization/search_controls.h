// The windows-search group: its lock, its settings (examples per class, the Gauss and best-part
// ranges, frames in averaging, the print switches) and the button that starts or breaks the
// search over the whole recording.
#pragma once

#include "visualization/viewer_controls.h"

#include <functional>

namespace spectral {

struct RunFiles;

class SearchControls {
public:
    // saveInit writes the init file, which keeps the examples' text.
    SearchControls(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                   RunFiles& files, std::function<void()> saveInit);

    // The best-part range's caption names the jump in milliseconds.
    void showJump();

private:
    void onLock(bool locked);
    void onRangeEditExit(Control c);
    void onSearchButton();

    ViewerControls& controls_;
    AnalysisSettings& settings_;
    RunState& state_;
    RunFiles& files_;
    std::function<void()> saveInit_;
};

} // namespace spectral
