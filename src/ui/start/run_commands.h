// The run and the end of the program: the Run, show-viewer, Finish and HALT! buttons with the
// prompt and the streams' cut-off notice, the analysis mode (stepwise or continuous, graphics)
// and hibernation. One run per launch; Finish writes the init file and asks before the program
// ends; an end asked for during a run (HALT!, a close) breaks the pass after the portion in
// hand and ends the program once the driver has closed the files.
#pragma once

#include "analysis/settings.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace spectral {

class Host;
class WindowsView;
struct RunFiles;
struct SignalPreview;

class RunCommands : public QObject {
public:
    // endProgram: how the program ends, read when it does. showFileLabels: the file rows show
    // the paths and sizes as they are now.
    RunCommands(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                WindowsView& view, SignalPreview& preview, std::filesystem::path initDirectory,
                const std::function<void(int code)>& endProgram,
                std::function<void()> showFileLabels);

    // The buttons, the prompt and the analysis mode group; without the visualization window the
    // group is the operator's.
    void build(QWidget* surface, bool viewerAttached);
    void initialState();

    void run();
    void finish();
    void halt();
    // Ends the program, or during a run breaks the run first.
    void end(int code, const std::string& why);
    void stopRun();
    bool runActive() const { return runActive_; }
    bool ended() const { return ended_; }

private:
    void stepwiseChanged(bool on);
    void continuousChanged(bool on);

    AnalysisSettings& s_;
    RunState& state_;
    RunFiles& files_;
    Host& host_;
    WindowsView& view_;
    SignalPreview& preview_;
    std::filesystem::path initDirectory_;
    const std::function<void(int code)>& endProgram_;
    std::function<void()> showFileLabels_;
    bool runStarted_ = false;
    bool runActive_ = false;
    bool closing_ = false;
    bool ended_ = false;
};

} // namespace spectral
