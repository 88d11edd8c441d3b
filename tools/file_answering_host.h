// A Qt host for runs without an operator (the window screenshot, the window benchmark): every
// question gets its quickest answer (yes to overwriting the run's own files), every file dialog
// the run's files in one directory, and messages are dropped. No dialog is built.
#pragma once

#include "files/run_files.h"
#include "qt_host.h"
#include "visualization/visualization_window.h"

#include <filesystem>
#include <functional>
#include <string>

namespace spectral::fixtures {

class FileAnsweringHost : public QtHost {
public:
    // The recording is `stem`.wav and `stem`.cath in `dir`; results and report go beside them.
    FileAnsweringHost(RunView& view, std::filesystem::path dir, std::string stem)
        : QtHost(view), dir_(std::move(dir)), stem_(std::move(stem)) {}

    // What the operator does at each stepping wait (none: the wait sleeps as usual), and at
    // every pass of the event loop (the signal preview pages there).
    std::function<void()> atWait, onEvents;
    int waits = 0;

    void processEvents() override {
        QtHost::processEvents();
        if (onEvents) onEvents();
    }

    void message(std::string_view) override {}
    Answer ask(std::string_view text, Buttons buttons, bool, std::string_view) override {
        if (text.find("overwrite") != std::string_view::npos) return Answer::Yes;
        return quickestAnswer(buttons);
    }
    std::optional<std::string> openDialog(const FileDialog& d) override { return path(d); }
    std::optional<std::string> saveDialog(const FileDialog& d) override { return path(d); }
    void waitForEvents() override {
        ++waits;
        if (atWait) {
            atWait();
            processEvents();
        } else {
            QtHost::waitForEvents();
        }
    }

private:
    std::string path(const FileDialog& d) const {
        const std::string ext = d.defaultExt;
        if (ext == "wav" || ext == "cath") return (dir_ / (stem_ + "." + ext)).string();
        if (ext == "spc") return (dir_ / (stem_ + "Window.spc")).string();
        return (dir_ / (stem_ + "WindowReport.txt")).string();
    }

    std::filesystem::path dir_;
    std::string stem_;
};

// A visualization window ready to run `stem`.wav of `dir` at a 10 ms jump, answered by the host.
struct WindowRun {
    AnalysisSettings settings;
    RunState state;
    RunFiles files;
    VisualizationWindow window{settings, state, files};
    FileAnsweringHost host;

    WindowRun(const std::filesystem::path& dir, const std::string& stem)
        : host(window.view(), dir, stem) {
        settings.jumpMs = 10;
        state.wavePath = dir / (stem + ".wav");
        state.cathPath = dir / (stem + ".cath");
        state.resultsPath = dir / (stem + "Window.spc");
        state.reportPath = dir / (stem + "WindowReport.txt");
        window.setHost(host);
        window.screen = {1920, 1080};
    }
};

} // namespace spectral::fixtures
