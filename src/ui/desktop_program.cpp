#include "desktop_program.h"

#include "files/file_choice.h"
#include "files/init_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "qt_host.h"
#include "run/stream_selection.h"

#include <QCloseEvent>
#include <QPointer>

namespace spectral {

void presetProgramDefaults(AnalysisSettings& s, RunState& state, const ProgramPlace& place) {
    s.jumpMs = defaultJumpMs;
    state.programDirectory = place.programDirectory;
    applyDefaultPaths(state, place.home);
}

std::unique_ptr<DesktopProgram> DesktopProgram::start(AnalysisSettings& settings, RunState& state,
                                                      RunFiles& files, WindowsView& view,
                                                      QtHost& host, const ProgramPlace& place,
                                                      std::function<void(int code)> endProgram) {
    presetProgramDefaults(settings, state, place);
    files.placeOutputsWhenClosed();
    host.watchOutputs(&files);
    auto program = std::make_unique<DesktopProgram>(
        settings, state, files, view, host, StartWindow::Options{place.initDirectory, place.screen});
    program->start().endProgram = std::move(endProgram);
    if (program->ended()) return program;
    initFile(settings, state, host, place.initDirectory);
    program->start().showChoices();
    program->start().showMaximized();
    return program;
}

DesktopProgram::DesktopProgram(AnalysisSettings& settings, RunState& state, RunFiles& files,
                               WindowsView& view, Host& host, StartWindow::Options options)
    : s_(settings), state_(state), files_(files), view_(view), host_(host),
      initDirectory_(options.initDirectory) {
    options.viewerAttached = true;
    start_ = std::make_unique<StartWindow>(settings, state, files, host, view, options);
    if (start_->ended()) return;
    viewer_ = std::make_unique<VisualizationWindow>(settings, state, files, &view);
    viewer_->setHost(host);
    viewer_->screen = options.screen;
    viewer_->installEventFilter(this);
    link();
}

DesktopProgram::~DesktopProgram() {
    // The visualization window goes first: the start window's handlers may still reach it.
    viewer_.reset();
    start_.reset();
}

void DesktopProgram::link() {
    VisualizationLinks& links = viewer_->links;
    links.evaluateAnalysisNeeds = [this] {
        evaluateAnalysisNeeds(s_, state_, files_, host_, SelectionOrigin::Viewer,
                              view_.enabled(Control::ViewerForceF0Box));
    };
    // The start window's box takes the state and its handler runs; coming from the start
    // window the box has it already, and its handler evaluates the needs itself.
    links.outputChosen = [this](Stream stream, bool chosen) {
        if (view_.checked(startStreamBox(stream)) != chosen)
            chooseStartStream(s_, state_, files_, host_, stream, chosen);
    };
    links.enableOutputs = [this](bool unlocked) { enableStartOutputs(unlocked); };
    links.halfPointsChanged = [this](bool on) {
        view_.setChecked(Control::StartHalfPointsBox, on);
    };
    links.showStartWindow = [this] {
        start_->show();
        start_->raise();
        start_->activateWindow();
    };
    links.saveInitFile = [this] {
        state_.outputCode = outputCodeOf(s_);
        state_.standardizeCode = standardizeCodeOf(s_);
        writeInitFile(s_, state_, host_, initDirectory_);
    };
    links.quit = [this] { start_->halt(); };
    // A run shows the visualization window as it starts: the lock now holds.
    const QPointer<DesktopProgram> self(this);
    view_.eventListeners.push_back([self](ViewEvent e) {
        if (self && e == ViewEvent::ShowVisualization)
            self->enableStartOutputs(!self->view_.checked(Control::ViewerLockOutputBox));
    });
}

// The lock holds during a run only: before it the stream choice is made on the start window, and
// a lock applied then would leave one click to the operator.
void DesktopProgram::enableStartOutputs(bool unlocked) {
    enableStartOutputBoxes(s_, view_, unlocked || !start_->runActive());
}

// Closing the visualization window closes the program, as the start window does: a run in
// progress ends first and keeps what it has written.
bool DesktopProgram::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewer_.get() && event->type() == QEvent::Close) {
        event->ignore();
        start_->close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace spectral
