/*
 * Creates the run, show-viewer, finish and halt buttons, the prompt labels, the hibernate box and
 * the analysis mode checkboxes, and carries out each command. run calls the analysis driver
 * synchronously once per launch, reloading the init file's paths while keeping the choices made in
 * this window. Finish, halt and a failed run end the program through end. During a run end calls
 * stopRun, which posts a break until the driver returns. Four flags coordinate this: runStarted_,
 * runActive_ (set only while the driver runs), closing_ (a stop was requested) and ended_ (the
 * program end was passed on once).
 */
#include "start/run_commands.h"
#include "start/start_layout.h"

#include "base/host.h"
#include "files/init_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "plot/signal_preview.h"
#include "qt_host.h"
#include "run/run_driver.h"
#include "windows_view.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace spectral {

namespace {

constexpr std::string_view finishQuestionButton = "&Finish?";

} // namespace

RunCommands::RunCommands(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                         WindowsView& view, SignalPreview& preview,
                         std::filesystem::path initDirectory,
                         const std::function<void(int code)>& endProgram,
                         std::function<void()> showFileLabels)
    : s_(settings), state_(state), files_(files), host_(host), view_(view), preview_(preview),
      initDirectory_(std::move(initDirectory)), endProgram_(endProgram),
      showFileLabels_(std::move(showFileLabels)) {}

void RunCommands::build(QWidget* w, bool viewerAttached) {
    auto put = [this](Control c, QWidget* widget, QRect where) {
        widget->setGeometry(where);
        view_.attach(c, widget);
    };
    auto* runButton = new QPushButton(toQt(creationCaption(Control::StartRunButton)), w);
    put(Control::StartRunButton, runButton, {980, 250, 190, 36});
    auto* showViewer = new QPushButton(toQt(creationCaption(Control::StartShowViewerButton)), w);
    showViewer->hide();
    put(Control::StartShowViewerButton, showViewer, {1180, 250, 170, 36});
    auto* finishButton = new QPushButton("Finish", w);
    put(Control::StartFinishButton, finishButton, {1360, 250, 90, 36});
    auto* haltButton = new QPushButton("HALT!", w);
    haltButton->setStyleSheet("color: red; font-weight: bold");
    put(Control::StartHaltButton, haltButton, {1460, 250, 90, 36});

    auto* prompt = new QLabel(w);
    prompt->setStyleSheet("color: red; font-size: 16pt");
    put(Control::StartPromptLabel, prompt, {980, 292, 880, 32});
    auto* cutOff = new QLabel(toQt(creationCaption(Control::StartStreamsCutOffLabel)), w);
    cutOff->setStyleSheet("color: red; font-size: 16pt");
    cutOff->hide();
    put(Control::StartStreamsCutOffLabel, cutOff, {980, 326, 500, 30});
    auto* hibernate = new QCheckBox(toQt(creationCaption(Control::StartHibernateBox)), w);
    hibernate->setToolTip("Works only with \"VER_PLATFORM_WIN32_NT\" OS version");
    put(Control::StartHibernateBox, hibernate, {1500, 330, 220, 22});

    auto* mode = new QGroupBox("Analysis mode", w);
    put(Control::StartAnalysisModeGroup, mode, {1600, 236, 260, 95});
    auto* continuous = new QCheckBox("continuous analysis", mode);
    put(Control::StartContinuousBox, continuous, {10, 20, 230, 22});
    auto* stepwise = new QCheckBox("stepwise analysis", mode);
    stepwise->setChecked(true);
    put(Control::StartStepwiseBox, stepwise, {10, 44, 230, 22});
    auto* graphics = new QCheckBox("Show graphics", mode);
    graphics->setChecked(true);
    put(Control::StartShowGraphicsBox, graphics, {10, 68, 230, 22});
    // When the visualization window is attached, the mode boxes start disabled.
    mode->setEnabled(!viewerAttached);

    connect(runButton, &QAbstractButton::clicked, this, [this] { run(); });
    connect(finishButton, &QAbstractButton::clicked, this, [this] { finish(); });
    connect(haltButton, &QAbstractButton::clicked, this, [this] { halt(); });
    // Copies the lifter text to the visualization window, hides this button and asks the view to
    // show that window.
    connect(showViewer, &QAbstractButton::clicked, this, [this] {
        view_.setText(Control::ViewerLifterEdit, view_.text(Control::StartLifterEdit));
        view_.setVisible(Control::StartShowViewerButton, false);
        view_.event(ViewEvent::ShowVisualization);
    });
    connect(hibernate, &QAbstractButton::toggled, this,
            [this](bool on) { s_.hibernateWhenFinished = on; });
    // Stepwise and continuous are kept opposite: each handler checks the other box the opposite
    // way.
    connect(stepwise, &QAbstractButton::toggled, this, [this](bool on) { stepwiseChanged(on); });
    connect(continuous, &QAbstractButton::toggled, this,
            [this](bool on) { continuousChanged(on); });
    connect(graphics, &QAbstractButton::toggled, this, [this](bool on) {
        s_.showGraphs = on;
        view_.setChecked(Control::ViewerShowGraphsBox, on);
    });
}

void RunCommands::initialState() {
    view_.setVisible(Control::StartStreamsCutOffLabel, false);
    view_.setText(Control::StartPromptLabel, "Click \"" + creationCaption(Control::StartRunButton) +
                                                 "\" to start wave signal preview");
}

void RunCommands::stepwiseChanged(bool on) {
    s_.stepwise = on;
    view_.setChecked(Control::StartContinuousBox, !on);
    view_.setChecked(Control::ViewerStepwiseBox, on);
    view_.setChecked(Control::ViewerShowGraphsBox, true);
    view_.setText(Control::StartRunButton, on ? "Step analysis" : "Continuos analysis");
    // These controls are disabled whichever mode is picked.
    for (Control c : {Control::StartSaveStreamsBox, Control::StartWindowShapeGroup,
                      Control::StartRectangleFillingEdit, Control::StartGaussSmearEdit})
        view_.setEnabled(c, false);
    // Back, next and record saving in the visualization window work only in stepwise mode.
    for (Control c :
         {Control::ViewerBackButton, Control::ViewerNextButton, Control::ViewerSaveRecordButton})
        view_.setEnabled(c, on);
}

void RunCommands::continuousChanged(bool on) {
    stepwiseChanged(!on);
    view_.setChecked(Control::StartStepwiseBox, !on);
    // Switching to continuous mode also tells the run to start analysing.
    if (on) state_.command = Command::Analyse;
}

void RunCommands::run() {
    if (runStarted_) return; // one run per launch: the next activation ends the program
    runStarted_ = true;
    runActive_ = true;
    const std::string trace = ">Button3Click=\"Step Analysis (Run)";
    view_.setText(Control::StartPromptLabel, "");
    view_.setText(Control::StartReadingPercentLabel, "");
    view_.setPosition(Control::StartReadingProgress, 0);
    enablePreviewButtons(view_);
    // The file's paths and names are taken up again; the choices made in this window since the
    // start stay, or a run would silently undo them.
    {
        // The init file reload overwrites these five choices, so they are saved first and restored
        // afterwards.
        const auto chosen = s_.streamChosen;
        const auto standardized = s_.standardizeStream;
        const auto bundle = s_.ccrBundle;
        const auto frames = s_.averagingFrames;
        const auto perStream = s_.averagingFramesPerStream;
        initFile(s_, state_, host_, initDirectory_);
        s_.streamChosen = chosen;
        s_.standardizeStream = standardized;
        s_.ccrBundle = bundle;
        s_.averagingFrames = frames;
        s_.averagingFramesPerStream = perStream;
        // Derived needs are recomputed after the restore so they follow the restored choices.
        deriveAnalysisNeeds(s_);
        showFileLabels_();
    }
    view_.setText(Control::ViewerLifterEdit, view_.text(Control::StartLifterEdit));
    // The run button and mel basis edit stay disabled while the driver runs and are enabled again
    // after it returns.
    view_.setEnabled(Control::StartRunButton, false);
    view_.setEnabled(Control::StartMelBasisEdit, false);
    view_.setChecked(Control::ViewerLockBreakBox, true);
    bool ran = false;
    std::optional<std::string> writeFailed;
    try {
        // Returns false when the run was refused before its first portion.
        ran = spectrAnalyser(s_, state_, files_, host_, trace);
    } catch (const ProgramHalt& halt) {
        // Cleared before end so end passes the exit code on instead of posting a break to a run
        // that has already stopped.
        runActive_ = false;
        files_.discardOutputs();
        end(1, halt.what());
        return;
    } catch (const OutputWriteFailed& failure) {
        // The run ends where the write failed; what it wrote is dropped and the files of the
        // same names keep what they held before the run.
        files_.discardOutputs();
        files_.categories.close();
        state_.resultsFileOpen = false;
        // A failed write counts as a run that took place, so it is neither restarted nor reported
        // as refused.
        ran = true;
        writeFailed = failure.what();
    }
    runActive_ = false;
    state_.forceWait = false;
    showFileLabels_();
    // Events are not processed after a failed write; the message below follows directly.
    if (!writeFailed) host_.processEvents();
    view_.setEnabled(Control::StartRunButton, true);
    view_.setEnabled(Control::StartMelBasisEdit, true);
    if (!ran && !closing_) {
        // Refused before its first portion (a message said why): once the value is corrected,
        // the run can be started again.
        runStarted_ = false;
        return;
    }
    // A close requested during the run ends the program now that the driver has returned.
    if (closing_) {
        end(0, "closed during the run");
        return;
    }
    state_.runFinished = true;
    if (writeFailed) {
        host_.message(*writeFailed + ".\r\nThe analysis was ended; the file was left as it was "
                                     "before the run.");
        return;
    }
    host_.message("Program finished!\r\nUnlock the \"" + std::string(finishQuestionButton) +
                  "\" button and click it now");
}

void RunCommands::finish() {
    host_.beep();
    // The file keeps the choices on screen now, whether or not a run has used them.
    state_.outputCode = outputCodeOf(s_);
    state_.standardizeCode = standardizeCodeOf(s_);
    writeInitFile(s_, state_, host_, initDirectory_);
    // Only a Yes ends the program; otherwise the window stays open.
    if (host_.ask("Close program immediately?", Buttons::YesNo, false, "Program closing") ==
        Answer::Yes)
        end(0, "finished");
}

// During a run the program cannot end at once without leaving a broken results file: it ends
// as soon as the driver has closed the files.
void RunCommands::halt() {
    end(0, "halted");
}

void RunCommands::end(int code, const std::string&) {
    // The end is passed on once; later calls are ignored.
    if (ended_) return;
    // During a run the program is not ended here: stopRun breaks the run, and run calls end again
    // when the driver returns.
    if (runActive_) {
        stopRun();
        return;
    }
    ended_ = true;
    // An empty end callback leaves the program running but marks it ended.
    if (endProgram_) endProgram_(code);
}

void RunCommands::stopRun() {
    // A second stop request while one is pending starts no second timer.
    if (closing_) return;
    closing_ = true;
    // Only a QtHost is silenced.
    if (auto* qtHost = dynamic_cast<QtHost*>(&host_)) qtHost->setQuiet(true);
    preview_.requests.exit = true;
    // Asks both the preview and the reading to stop before the analysis break is posted.
    state_.readingBreak = true;
    // A pass that starts after this (the close came during the preview or the loading) resets
    // the command: the break is posted again until the run is over.
    auto postBreak = [this] {
        state_.forceWait = true;
        state_.command = Command::BreakPass;
    };
    postBreak();
    // Every 20 ms the break is posted again while the run is active; once the driver has returned,
    // the timer deletes itself.
    auto* again = new QTimer(this);
    connect(again, &QTimer::timeout, this, [this, again, postBreak] {
        if (runActive_)
            postBreak();
        else
            again->deleteLater();
    });
    again->start(20);
}

} // namespace spectral
