/*
 * Wires the viewer's output controls to the analysis settings, the run state and the report file.
 * The constructor hangs a handler on each mirror row's standardize and output box, on Multi Mean,
 * the bundle group, Force F0 and the lock; each handler writes settings_ or state_, then calls
 * evaluateNeeds_ or curvesChanged_ or posts a command. A stream choice goes through outputChosen_
 * when that link is set, otherwise straight into settings_.streamChosen. onOutput and onMultiMean
 * end in followLock, so the lock box again decides which boxes are open. standardizationChanged_,
 * set by a standardize change, is consumed by the next lock toggle, which then asks for a restart.
 */
#include "visualization/output_choice.h"
#include "visualization/viewer_layout.h"
#include "visualization/window_marks.h"

#include "base/host.h"
#include "files/run_files.h"
#include "run/stream_selection.h"

#include <QWidget>

#include <utility>

namespace spectral {

namespace {

// Sentinel for a mirror row without a standardize or output box; the loops skip rows holding it
// and standardizeBoxOf returns it when nothing matches.
constexpr Control none = Control::Count;

} // namespace

OutputChoice::OutputChoice(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                           RunFiles& files, WindowMarks& marks, std::function<void()> evaluateNeeds,
                           std::function<void()> curvesChanged,
                           const std::function<void(Stream, bool)>& outputChosen,
                           const std::function<void(bool)>& enableBoth)
    : controls_(controls), settings_(settings), state_(state), files_(files), marks_(marks),
      evaluateNeeds_(std::move(evaluateNeeds)), curvesChanged_(std::move(curvesChanged)),
      outputChosen_(outputChosen), enableBoth_(enableBoth) {
    for (const MirrorRow& row : mirrorRows) {
        if (row.standardize != none) {
            const Control c = row.standardize;
            // The toggled state is ignored because onStandardize reads the box itself, which lets
            // applyStandardizedRanges call it the same way.
            controls_.onToggle(c, [this, c](bool) { onStandardize(c); });
        }
        // A row whose output control is the same as its toggle gets no output handler here.
        if (row.output != none && row.output != row.toggle) {
            const Control box = row.output;
            controls_.onToggle(box, [this, box](bool on) { onOutput(box, on); });
        }
    }
    controls_.onToggle(Control::ViewerOutputMultiMeanBox, [this](bool on) { onMultiMean(on); });
    controls_.onChoice(Control::ViewerBundleGroup, [this](int id) { onBundle(id); });
    // Force F0 is mirrored into the analysis PC boxes of both windows, then the needs are
    // recomputed and a restart is asked for.
    controls_.onToggle(Control::ViewerForceF0Box, [this](bool on) {
        settings_.forceF0 = on;
        controls_.setChecked(Control::StartAnalysisPCBox, on);
        controls_.setChecked(Control::ViewerAnalysisPCBox, on);
        if (on && controls_.host)
            controls_.host->message("Calculation of F0 will be forced from now");
        evaluateNeeds_();
        controls_.post(Command::AskRestart);
    });
    controls_.onToggle(Control::ViewerLockOutputBox, [this](bool on) { onLock(on); });
}

void OutputChoice::enable(bool unlocked) {
    // The loop leaves out the Multi Mean box, so that box is set once below whether or not a
    // stream maps to it; enableBoth_, when set, carries the same state to the other window.
    for (std::size_t s = 0; s < streamCount; ++s) {
        const Control box = outputStreamBox(Stream(s));
        if (box != Control::ViewerOutputMultiMeanBox) controls_.setEnabled(box, unlocked);
    }
    for (const MirrorRow& row : mirrorRows)
        if (row.standardize != none) controls_.setEnabled(row.standardize, unlocked);
    controls_.setEnabled(Control::ViewerOutputMultiMeanBox, unlocked);
    controls_.setEnabled(Control::ViewerBundleGroup, unlocked);
    controls_.setEnabled(Control::ViewerForceF0Box, unlocked);
    if (enableBoth_) enableBoth_(unlocked);
}

void OutputChoice::applyStandardizedRanges() {
    // Only the spectrum and cepstrum standardize boxes change ranges; re-running onStandardize for
    // each checked one also sets standardizationChanged_ and posts a rewind.
    for (Control c : {Control::ViewerStandardizePSBox, Control::ViewerStandardizePCBox})
        if (controls_.isChecked(c)) onStandardize(c);
}

void OutputChoice::onOutput(Control box, bool on) {
    state_.outputsChanged = true;
    // The loop does not stop at the first match, so every stream whose output box is box is
    // reported; unchecking also clears the box's caption.
    for (std::size_t s = 0; s < streamCount; ++s) {
        if (outputStreamBox(Stream(s)) != box) continue;
        if (!on) controls_.setText(box, "");
        if (outputChosen_) {
            outputChosen_(Stream(s), on);
        } else {
            settings_.streamChosen[s] = on;
            evaluateNeeds_();
        }
    }
    followLock();
}

// Whether multi mean is standardized: the state of the standardize box of the bundle's stream
// while "Multi Mean" is checked.
bool OutputChoice::multiMeanStandardized() const {
    if (!controls_.isChecked(Control::ViewerOutputMultiMeanBox)) return false;
    // The bundle stream's standardize box decides; a stream with no standardize box in a mirror
    // row gives none, read as not standardized.
    const Control box = standardizeBoxOf(bundleStream(settings_.ccrBundle));
    return box != none && controls_.isChecked(box);
}

Control OutputChoice::standardizeBoxOf(Stream stream) const {
    for (const MirrorRow& row : mirrorRows)
        if (row.output != none && row.output == outputStreamBox(stream)) return row.standardize;
    return none;
}

void OutputChoice::onBundle(int bundle) {
    settings_.ccrBundle = std::uint8_t(bundle);
    // The start window's bundle group follows the choice, and its enabled state copies that of the
    // start window's Multi Mean box.
    controls_.view.setPosition(Control::StartBundleGroup, bundle);
    // The bundle's stream is written with multi mean.
    if (controls_.isChecked(Control::ViewerOutputMultiMeanBox))
        controls_.setChecked(outputStreamBox(bundleStream(settings_.ccrBundle)), true);
    placeMultiMeanRow();
    controls_.setEnabled(Control::StartBundleGroup,
                         controls_.view.enabled(Control::StartStreamMultiMeanBox));
    controls_.setText(Control::StartStreamMultiMeanBox, multiMeanCaption(settings_));
}

// The multi-mean row sits under the row of its bundle's domain (spectra or cepstra), in the
// bundle's colour.
void OutputChoice::placeMultiMeanRow() {
    // Bundles 0 and 1 are spectral and sit under the CPS row, 2 and up under the CPC row; even
    // bundles are yellow, odd ones lime, so bundle 3 is a lime row under CPC.
    const bool spectral = settings_.ccrBundle < 2;
    controls_.view.visualization().bundleColour =
        settings_.ccrBundle % 2 == 0 ? colour::yellow : colour::lime;
    const Control under = spectral ? Control::ViewerCPSCurveBox : Control::ViewerCPCCurveBox;
    // Four pixels below the row above; the analysis and standardize boxes sit two pixels lower
    // still, and the underlines are redrawn because the row moved.
    const int top = controls_.control(under)->geometry().bottom() + 1 + 4;
    for (Control c : {Control::ViewerOutputMultiMeanBox, Control::ViewerAnalysisMultiMeanBox,
                      Control::ViewerStandardizeMultiMeanBox}) {
        QWidget* w = controls_.control(c);
        w->move(w->x(), c == Control::ViewerOutputMultiMeanBox ? top : top + 2);
    }
    marks_.drawUnderlines();
}

// "Multi Mean" takes the place of the single streams, with the averaging over 31 frames.
void OutputChoice::onMultiMean(bool on) {
    state_.outputsChanged = true;
    if (!on) controls_.setText(Control::ViewerOutputMultiMeanBox, "");
    // outputChosen_ is told twice: before the other streams are unchecked, and again after the
    // layout change and processEvents. The bundle's own stream is then checked back on, as
    // onBundle does.
    if (outputChosen_) outputChosen_(Stream::MultiMean, on);
    if (on)
        for (std::size_t s = 0; s < streamCount; ++s)
            if (Stream(s) != Stream::MultiMean)
                controls_.setChecked(outputStreamBox(Stream(s)), false);
    if (on) controls_.setText(Control::ViewerAveragingFramesEdit, "31");
    settings_.streamChosen[streamIndex(Stream::MultiMean)] = on;
    evaluateNeeds_();
    if (on) controls_.setChecked(outputStreamBox(bundleStream(settings_.ccrBundle)), true);
    placeMultiMeanRow();
    controls_.setVisible(Control::ViewerBundleGroup, on);
    controls_.setEnabled(Control::ViewerBundleGroup, on);
    if (controls_.host) controls_.host->processEvents();
    if (outputChosen_) outputChosen_(Stream::MultiMean, on);
    // The default caption is filled in only when the box's text is still empty after the calls
    // above.
    if (on && controls_.text(Control::ViewerOutputMultiMeanBox).empty())
        controls_.setText(Control::ViewerOutputMultiMeanBox, multiMeanCaption(settings_));
    // The Multi Mean standardize box follows the bundle stream's standardize box.
    controls_.setChecked(Control::ViewerStandardizeMultiMeanBox, multiMeanStandardized());
    marks_.drawUnderlines();
    followLock();
}

void OutputChoice::onStandardize(Control c) {
    const bool on = controls_.isChecked(c);
    // The Multi Mean box is pushed onto the bundle stream's box only while Multi Mean is an
    // output. It is then recorded and mirrored to the start window, and the method returns before
    // the curve refresh and the restart flag below.
    if (c == Control::ViewerStandardizeMultiMeanBox) {
        if (controls_.isChecked(Control::ViewerOutputMultiMeanBox))
            controls_.setChecked(standardizeBoxOf(bundleStream(settings_.ccrBundle)), on);
        settings_.standardizeStream[streamIndex(Stream::MultiMean)] = on;
        controls_.setChecked(Control::StartStandardizeMultiMeanBox, on);
        return;
    }
    // The start window's box of the stream and the "$" of the output caption follow.
    for (std::size_t s = 0; s < streamCount; ++s)
        if (standardizeBoxOf(Stream(s)) == c && controls_.host)
            standardizeFromStart(settings_, *controls_.host, Stream(s), on);
    auto& vis = controls_.view.visualization();
    switch (c) {
    case Control::ViewerStandardizePSBox:
        if (on) {
            // Checking divides the default spectrum range by 16 (80 gives 5) and the cepstrum base
            // by 5 (100 gives 20); unchecking gives 80 and the base. The result becomes the new
            // default, so spectrum Reset returns to it and its button names it.
            settings_.spectrumRange = std::uint16_t(settings_.spectrumRangeDefault >> 4);
            vis.cepstrumRange = std::uint16_t(vis.cepstrumRangeBase / 5);
        } else {
            settings_.spectrumRange = 80;
            vis.cepstrumRange = vis.cepstrumRangeBase;
        }
        settings_.spectrumRangeDefault = settings_.spectrumRange;
        controls_.setText(Control::ViewerSpectrumZoomResetButton,
                          "Reset " + std::to_string(settings_.spectrumRangeDefault));
        break;
    case Control::ViewerStandardizePCBox:
        vis.cepstrumRange = on ? 7 : vis.cepstrumRangeBase;
        break;
    case Control::ViewerStandardizeVPSBox:
    case Control::ViewerStandardizeCPSBox:
    case Control::ViewerStandardizeVPCBox:
    case Control::ViewerStandardizeCPCBox:
        // A single-stream box may belong to the bundle's stream, so the Multi Mean standardize box
        // is recomputed.
        controls_.setChecked(Control::ViewerStandardizeMultiMeanBox, multiMeanStandardized());
        break;
    default:
        break;
    }
    // Every standardize change except Multi Mean's redraws the curves, marks a restart for the
    // next lock toggle and posts a rewind.
    curvesChanged_();
    standardizationChanged_ = true;
    controls_.post(Command::RewindRunOn, false);
}

void OutputChoice::onLock(bool locked) {
    const bool unlocked = !locked;
    // Unlocking also checks Stepwise; a pending standardization asks for a restart at either
    // toggle, locking or unlocking.
    if (unlocked) controls_.setChecked(Control::ViewerStepwiseBox, true);
    enable(unlocked);
    if (standardizationChanged_) {
        standardizationChanged_ = false;
        controls_.post(Command::AskRestart);
    }
    if (controls_.host) controls_.host->processEvents();
    const std::string cap = controls_.caption(Control::ViewerLockOutputBox);
    if (unlocked && controls_.host)
        controls_.host->message(
            "Any change in the outputs streams content will start analysis from "
            "scratch.\r\nNothing, but a report additions, will be saved when the \"" +
            cap + "\" is not checked");
    // Whenever the report is open, the lock change is noted in it and flushed at once.
    if (files_.report.isOpen()) {
        files_.report.write(
            "\r>>>>>>>>\rThe \"" + cap + "=" + (locked ? "True" : "False") +
            (locked ? "\" was locked - the output check boxes were closed for changes.\rThe "
                      "\"Analysis parameters\" list will be repeated"
                    : "\" was unlocked - the output check boxes were opened for changes.\rThe "
                      "\"Analysis parameters\" list will be repeated") +
            "\rThe last one will be valid\r <<<<<<<<\r\n");
        files_.report.flush();
    }
}

} // namespace spectral
