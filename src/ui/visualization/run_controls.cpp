/*
 * Connects the viewer's run buttons and boxes to the shared settings and run state. Most click
 * handlers set other controls through the view and then post a command into RunState, which the
 * run's stepping wait carries out between portions. The stepwise, show-graphs and diagnostic-lock
 * toggles go through the three private methods. Those methods check other boxes in turn, and a box
 * changed this way lands in the view and runs its own handler, so one toggle can run a chain of
 * them.
 */
#include "visualization/run_controls.h"
#include "visualization/window_marks.h"

#include "base/host.h"
#include "files/run_files.h"
#include "run/stepping.h"

#include <utility>

namespace spectral {

// showStartWindow_ and quit_ bind to the caller's std::function objects rather than copies, so
// those objects must outlive this one; whatever they hold at click time is what runs.
RunControls::RunControls(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                         RunFiles& files, WindowMarks& marks, std::function<void()> evaluateNeeds,
                         std::function<void()> saveInit,
                         const std::function<void()>& showStartWindow,
                         const std::function<void()>& quit)
    : controls_(controls), settings_(settings), state_(state), files_(files), marks_(marks),
      evaluateNeeds_(std::move(evaluateNeeds)), saveInit_(std::move(saveInit)),
      showStartWindow_(showStartWindow), quit_(quit) {
    ViewerControls& w = controls_;
    // Next leaves the automatic continuous mode and disables the start window's stream-saving box,
    // window-shape group and filling and smear edits before posting.
    w.onClick(Control::ViewerNextButton, [this] {
        state_.autoContinuous = false;
        // Checking show-graphs runs onShowGraphs, which checks the stepwise box and so can run
        // onStepwise(true) as well.
        controls_.setChecked(Control::ViewerShowGraphsBox, true);
        controls_.setEnabled(Control::StartSaveStreamsBox, false);
        controls_.setEnabled(Control::StartWindowShapeGroup, false);
        controls_.setEnabled(Control::StartRectangleFillingEdit, false);
        controls_.setEnabled(Control::StartGaussSmearEdit, false);
        // onStepwise zeroes the same offset, so Next always starts with markerBackOffset at 0
        // whichever way it is reached.
        state_.markerBackOffset = 0;
        controls_.post(Command::Next);
    });
    w.onClick(Control::ViewerBackButton, [this] { controls_.post(Command::Back); });
    w.onClick(Control::ViewerSaveRecordButton, [this] { controls_.post(Command::SaveRecord); });
    w.onClick(Control::ViewerSaveHistoryButton, [this] { controls_.post(Command::SaveHistory); });
    w.onClick(Control::ViewerGoToButton, [this] { controls_.post(Command::GoTo); });
    // The underlines are redrawn at click time, before the run takes the Repeat command.
    w.onClick(Control::ViewerRepeatButton, [this] {
        controls_.setChecked(Control::ViewerShowGraphsBox, true);
        marks_.drawUnderlines();
        controls_.post(Command::Repeat);
    });
    w.onClick(Control::ViewerRepaintButton, [this] {
        marks_.drawUnderlines();
        marks_.drawGuideLine();
        // The true argument makes post write redrawFrames into the view's visualization before
        // setting the command.
        controls_.post(Command::Recompute, true);
        controls_.setChecked(Control::ViewerStepwiseBox, true);
    });
    w.onClick(Control::ViewerBreakButton, [this] {
        // Stepwise is checked before BreakPass is posted because onStepwise, run when that box
        // changes, overwrites state_.command with Analyse; in this order BreakPass is the command
        // left.
        controls_.setChecked(Control::ViewerStepwiseBox, true);
        settings_.hibernateWhenFinished = false;
        // Built from the start button's creation caption, so the prompt names that button as it is
        // labelled.
        controls_.setText(Control::StartPromptLabel,
                          "Click \"" + std::string(controlInfo(Control::StartRunButton).caption) +
                              "\" to load wave signal");
        saveInit_();
        controls_.post(Command::BreakPass);
    });
    w.onClick(Control::ViewerScratchButton, [this] {
        controls_.setChecked(Control::ViewerShowGraphsBox, true);
        controls_.setChecked(Control::ViewerStepwiseBox, true);
        // Without a host nothing is asked or posted. The scratch lock is still checked afterwards,
        // and its handler disables the scratch button again whatever was answered.
        if (controls_.host &&
            controls_.host->ask("Restart from scratch?", Buttons::YesNo, true) == Answer::Yes)
            controls_.post(Command::Restart);
        controls_.setChecked(Control::ViewerScratchLockBox, true);
    });
    w.onClick(Control::ViewerFinishButton, [this] {
        // The init file is written before the question, so it is saved even when the operator
        // answers No.
        saveInit_();
        if (controls_.host &&
            controls_.host->ask(
                "Break the analysis?\r\nChoose rather \"Break\" button (if you have not "
                "done it yet) if you like to save all reults...",
                Buttons::YesNo, false, "FFT") == Answer::Yes) {
            // quit_ is tested because the bound std::function may be empty.
            if (quit_) quit_();
        }
    });
    w.onClick(Control::ViewerStartWindowButton, [this] {
        controls_.setText(Control::StartLifterEdit, controls_.text(Control::ViewerLifterEdit));
        controls_.setVisible(Control::StartShowViewerButton, true);
        if (showStartWindow_) showStartWindow_();
        // Set directly rather than through post, so the view's redrawFrames is left as it is.
        state_.command = Command::Idle;
    });

    w.onToggle(Control::ViewerStepwiseBox, [this](bool on) { onStepwise(on); });
    w.onToggle(Control::ViewerShowGraphsBox, [this](bool on) { onShowGraphs(on); });
    // Each lock box disables its button while checked and enables it while unchecked.
    w.onToggle(Control::ViewerLockBreakBox,
               [this](bool on) { controls_.setEnabled(Control::ViewerBreakButton, !on); });
    w.onToggle(Control::ViewerLockFinishBox,
               [this](bool on) { controls_.setEnabled(Control::ViewerFinishButton, !on); });
    w.onToggle(Control::ViewerScratchLockBox,
               [this](bool on) { controls_.setEnabled(Control::ViewerScratchButton, !on); });
    w.onToggle(Control::ViewerLockDiagnosticBox, [this](bool on) { onLockDiagnostic(on); });
}

// Turning stepwise off checks the output lock only if the automatic continuous mode was not set,
// then clears that mode. It also locks finish, search and scratch, and posts AskRestart once if
// outputs changed.
void RunControls::onStepwise(bool on) {
    settings_.stepwise = on;
    controls_.setEnabled(Control::ViewerStartWindowButton, on);
    if (!on) {
        if (!state_.autoContinuous) controls_.setChecked(Control::ViewerLockOutputBox, true);
        state_.autoContinuous = false;
        controls_.setChecked(Control::ViewerLockFinishBox, true);
        controls_.setChecked(Control::ViewerLockSearchBox, true);
        controls_.setChecked(Control::ViewerScratchLockBox, true);
        if (state_.outputsChanged) {
            controls_.post(Command::AskRestart);
            state_.outputsChanged = false;
        }
    }
    controls_.setText(Control::ViewerStepwiseBox, std::string(stepwiseBoxCaption(on)));
    // Next and GoTo follow the box, while Back also needs a position past the first. For example,
    // with on true and position 0, Back stays disabled.
    for (Control c :
         {Control::ViewerBackButton, Control::ViewerNextButton, Control::ViewerGoToButton})
        controls_.setEnabled(c, on && (c != Control::ViewerBackButton || state_.position > 0));
    controls_.view.event(ViewEvent::FocusNext);
    // Without an open report file the save-record button is left as it is.
    if (files_.report.isOpen()) controls_.setEnabled(Control::ViewerSaveRecordButton, on);
    controls_.setEnabled(Control::StartSaveStreamsBox, false);
    controls_.setEnabled(Control::StartWindowShapeGroup, false);
    controls_.setEnabled(Control::StartRectangleFillingEdit, false);
    controls_.setEnabled(Control::StartGaussSmearEdit, false);
    // Only outside an averaging run does turning stepwise off force the diagnostic and output
    // locks on; checking the diagnostic lock runs onLockDiagnostic(true).
    if (!state_.averagingRunActive) {
        if (!on && !controls_.isChecked(Control::ViewerLockDiagnosticBox))
            controls_.setChecked(Control::ViewerLockDiagnosticBox, true);
        if (!on && !controls_.isChecked(Control::ViewerLockOutputBox))
            controls_.setChecked(Control::ViewerLockOutputBox, true);
    }
    controls_.setEnabled(Control::ViewerAveragingShowBox, on);
    controls_.setEnabled(Control::ViewerScratchButton, false);
    controls_.setChecked(Control::ViewerScratchLockBox, true);
    // A pending AskRestart, including one posted just above, is kept; any other command is
    // replaced by Analyse.
    if (state_.command != Command::AskRestart) state_.command = Command::Analyse;
    state_.markerBackOffset = 0;
    controls_.setEnabled(Control::ViewerT0LimitGroup, on);
}

// Stepwise follows show-graphs. Then the analysis needs are re-evaluated and pending host events
// are processed before the border redraw is requested.
void RunControls::onShowGraphs(bool on) {
    settings_.showGraphs = on;
    controls_.setChecked(Control::ViewerStepwiseBox, on);
    evaluateNeeds_();
    if (controls_.host) controls_.host->processEvents();
    state_.bordersRedrawRequested = on;
}

// Unlocking enables the diagnostic group and forces stepwise on. Locking hides the T0-averaging
// box, unticks sinus harmonics and returns the filter group to position 0.
void RunControls::onLockDiagnostic(bool locked) {
    settings_.lockDiagnosticBox = locked;
    controls_.setEnabled(Control::ViewerDiagnosticGroup, !locked);
    if (!locked) controls_.setChecked(Control::ViewerStepwiseBox, true);
    // While a windows search runs, or without a host, no notice is shown and no restart is
    // offered.
    if (!state_.windowsSearchRunning && controls_.host) {
        if (!locked)
            controls_.host->message(
                "After locking you will be offered to restart analysis from "
                "scratch\r\n- it is a must if you have changed the sweeping windows "
                "width or averaging parameter, etc.");
        else if (controls_.host->ask(
                     "Restart from scratch (due to relocking the \"Diagnostic Box\")?\r\n- "
                     "it is a must if you have changed the sweeping windows width or "
                     "averaging parameter, etc.",
                     Buttons::YesNo, true) == Answer::Yes)
            controls_.post(Command::AskRestart);
    }
    controls_.setVisible(Control::ViewerShowT0AveragingBox, !locked);
    if (locked) {
        controls_.setChecked(Control::ViewerSinusHarmonicsBox, false);
        controls_.view.setPosition(Control::ViewerFilterGroup, 0);
    }
    // Both cases end by checking averaging-show and show-graphs; the latter runs onShowGraphs,
    // which checks stepwise again.
    controls_.setChecked(Control::ViewerAveragingShowBox, true);
    controls_.setChecked(Control::ViewerShowGraphsBox, true);
}

} // namespace spectral
