// The desktop program's two windows on one view of the run: the start window (the main window)
// and then the visualization window, with the links that keep their stream, standardize and lock
// controls in step and end the program from either window.
#pragma once

#include "start_window.h"
#include "visualization_window.h"

#include <memory>

namespace spectral {

class DesktopProgram : public QObject {
public:
    // The host's view must be `view`.
    DesktopProgram(AnalysisSettings& settings, RunState& state, RunFiles& files, WindowsView& view,
                   Host& host, StartWindow::Options options);
    ~DesktopProgram() override;

    StartWindow& start() { return *start_; }
    VisualizationWindow& viewer() { return *viewer_; }
    // True when the program ended while its windows were being created.
    bool ended() const { return start_->ended(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void link();
    void enableStartOutputs(bool unlocked);

    AnalysisSettings& s_;
    RunState& state_;
    RunFiles& files_;
    WindowsView& view_;
    Host& host_;
    std::filesystem::path initDirectory_;
    std::unique_ptr<StartWindow> start_;
    std::unique_ptr<VisualizationWindow> viewer_;
};

} // namespace spectral
