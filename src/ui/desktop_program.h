// The desktop program's two windows on one view of the run: the start window (the main window)
// and then the visualization window, with the links that keep their stream, standardize and lock
// controls in step and end the program from either window.
#pragma once

#include "start/start_window.h"
#include "visualization/visualization_window.h"

#include <functional>
#include <memory>

namespace spectral {

class QtHost;

// Where the program lives and what it meets there.
struct ProgramPlace {
    std::filesystem::path programDirectory; // the executable's
    std::filesystem::path initDirectory;    // where SpectrInit.txt lives
    std::filesystem::path home;             // the default data and results folders are under it
    QSize screen;                           // the screen the windows are laid out for
};

// The values the program starts with beyond the settings' own (a 10 ms jump, the default paths,
// the program's directory).
void presetProgramDefaults(AnalysisSettings& settings, RunState& state, const ProgramPlace& place);

class DesktopProgram : public QObject {
public:
    // The program as main() starts it: its presets, both windows, the init file read and its
    // choices shown, the start window on the screen; the outputs of its runs placed only when
    // complete and watched for write failures. `host` must be on `view`. The program has ended
    // already (ended()) when the operator ended it while its windows were being created.
    static std::unique_ptr<DesktopProgram> start(AnalysisSettings& settings, RunState& state,
                                                 RunFiles& files, WindowsView& view,
                                                 QtHost& host, const ProgramPlace& place,
                                                 std::function<void(int code)> endProgram);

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
