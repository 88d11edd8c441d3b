/*
 * Connects the visualization window's curve and display check boxes to the settings and to the
 * run. Each handler first copies every box into the settings with copyToSettings, then posts the
 * Command that matches how much the change needs: Recompute, RewindRunOn, ParameterChanged or
 * ShownPointsChanged. Curve and alignment toggles go through onCurveToggle, which re-evaluates the
 * analysis needs and re-applies the output lock before choosing between a recompute and a rewind.
 * signalRangeRule picks the signal plot's range. redrawSmallPanel redraws the filter or
 * window-weights drawing at once.
 */
#include "visualization/curve_boxes.h"

#include "analysis/band_filters.h"
#include "analysis/weighting_windows.h"
#include "base/host.h"

#include <utility>

namespace spectral {

CurveBoxes::CurveBoxes(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                       std::function<void()> evaluateNeeds, std::function<void()> outputsFollowLock,
                       const std::function<void(bool)>& halfPointsChanged)
    : controls_(controls), settings_(settings), state_(state),
      evaluateNeeds_(std::move(evaluateNeeds)), outputsFollowLock_(std::move(outputsFollowLock)),
      halfPointsChanged_(halfPointsChanged) {
    ViewerControls& w = controls_;
    // All curve and alignment toggles share one handler, which gets the control so that it can
    // tell the families apart.
    for (Control c : {Control::ViewerOriginalSignalCurveBox,
                      Control::ViewerWeightedSignalCurveBox,
                      Control::ViewerPSCurveBox,
                      Control::ViewerSPSCurveBox,
                      Control::ViewerMsPSCurveBox,
                      Control::ViewerPCCurveBox,
                      Control::ViewerMPCCurveBox,
                      Control::ViewerAPSCurveBox,
                      Control::ViewerAvPSCurveBox,
                      Control::ViewerAcPSCurveBox,
                      Control::ViewerAPCCurveBox,
                      Control::ViewerAlignSPSBox,
                      Control::ViewerAlignMsPSBox,
                      Control::ViewerAlignMPCBox,
                      Control::ViewerVPSCurveBox,
                      Control::ViewerAlignVPSBox,
                      Control::ViewerCPSCurveBox,
                      Control::ViewerAlignCPSBox,
                      Control::ViewerVPCCurveBox,
                      Control::ViewerAlignVPCBox,
                      Control::ViewerCPCCurveBox,
                      Control::ViewerAlignCPCBox,
                      Control::ViewerAlignWeightedBox})
        w.onToggle(c, [this, c](bool) { onCurveToggle(c); });

    // Display boxes that only repaint.
    for (Control c : {Control::ViewerClipSpectraBox, Control::ViewerClipCepstraBox,
                      Control::ViewerAbsoluteAlignBox})
        w.onToggle(c, [this](bool) {
            // The settings are copied before posting, so the recompute reads the new flags.
            copyToSettings();
            controls_.post(Command::Recompute, false);
        });
    w.onToggle(Control::ViewerOneSidedBox, [this](bool on) {
        copyToSettings();
        // showHalfPoints is kept apart from curves.oneSided, which copyToSettings has already
        // filled from the same box.
        settings_.showHalfPoints = on;
        if (halfPointsChanged_) halfPointsChanged_(on);
        // The change of shown points forces the stepwise mode on.
        controls_.setChecked(Control::ViewerStepwiseBox, true);
        controls_.post(Command::ShownPointsChanged);
    });
    for (Control c : {Control::ViewerFilterDbBox, Control::ViewerStretchXBox})
        w.onToggle(c, [this](bool) {
            copyToSettings();
            redrawSmallPanel();
        });
    w.onToggle(Control::ViewerWindowsGraphOffBox, [this](bool on) {
        // The two graph-off boxes are coupled only when switching on: turning either one on turns
        // both on, while turning one off leaves the other as it is.
        copyToSettings();
        if (on) controls_.setChecked(Control::ViewerSpectrumGraphOffBox, true);
    });
    w.onToggle(Control::ViewerSpectrumGraphOffBox, [this](bool on) {
        copyToSettings();
        if (on) controls_.setChecked(Control::ViewerWindowsGraphOffBox, true);
    });
    w.onToggle(Control::ViewerForceT0PlotBox, [this](bool) {
        copyToSettings();
        state_.bordersRedrawRequested = true;
        // The hint appears only when the power cepstrum (doPC) is off, since the T0 plot needs it.
        if (!settings_.doPC && controls_.host)
            controls_.host->message(
                "Turn on the \"" + controls_.caption(Control::ViewerForceF0Box) +
                "\" to see the T0 plot.\r" + "To do it unlock outputs, i.e. the \"" +
                controls_.caption(Control::ViewerLockOutputBox) + "\" at first");
    });
    w.onToggle(Control::ViewerT0DashLengthBox, [this](bool on) {
        // Checked gives 5-point dashes and unchecked 16; the box's caption then shows the current
        // length.
        state_.t0DashLength = on ? 5 : 16;
        controls_.setText(Control::ViewerT0DashLengthBox,
                          "T0 Dash Length change, now=" + std::to_string(state_.t0DashLength) +
                              " pts");
        controls_.setChecked(Control::ViewerStepwiseBox, true);
        controls_.post(Command::Recompute, true);
    });
    w.onToggle(Control::ViewerAveragingShowBox, [this](bool on) {
        copyToSettings();
        if (on) controls_.setChecked(Control::ViewerShowT0AveragingBox, true);
        controls_.post(Command::Recompute, false);
    });
    w.onToggle(Control::ViewerShowT0AveragingBox, [this](bool on) {
        // Outside an averaging run this box does not touch the graphs box.
        if (state_.averagingRunActive) controls_.setChecked(Control::ViewerShowGraphsBox, on);
    });
    w.onToggle(Control::ViewerScaleWindowsBox, [this](bool) {
        copyToSettings();
        // Scaling changes the window weights, so the windows graph is switched on and the weights
        // are marked for rebuilding.
        controls_.setChecked(Control::ViewerWindowsGraphOffBox, false);
        state_.weightsDirty = true;
        controls_.post(Command::ParameterChanged);
    });
    w.onToggle(Control::ViewerZeroFirstBinBox, [this](bool) {
        copyToSettings();
        // Zeroing the first bin changes the spectra already computed, so the run is rewound.
        controls_.post(Command::RewindRunOn);
    });
    w.onToggle(Control::ViewerFindT0Box, [this](bool) { copyToSettings(); });
}

void CurveBoxes::onCurveToggle(Control c) {
    copyToSettings();
    evaluateNeeds_();
    // redrawFrames is cleared before any command is posted for the toggled curve.
    controls_.view.visualization().redrawFrames = false;
    const std::pair<Control, Control> familyB[] = {
        {Control::ViewerVPSCurveBox, Control::ViewerAlignVPSBox},
        {Control::ViewerCPSCurveBox, Control::ViewerAlignCPSBox},
        {Control::ViewerVPCCurveBox, Control::ViewerAlignVPCBox},
        {Control::ViewerCPCCurveBox, Control::ViewerAlignCPCBox}};
    // By this point the needs have already been evaluated; the weighted-signal alignment then only
    // rewinds the run.
    if (c == Control::ViewerAlignWeightedBox) {
        controls_.post(Command::RewindRunOn);
        return;
    }
    // For each varying or constant pair, the run is rewound in stepwise mode while either box of
    // the pair is checked; only when both are off is a recompute enough. For example, unchecking
    // VPS while its align box stays checked still rewinds.
    for (const auto& [toggle, align] : familyB) {
        if (c != toggle && c != align) continue;
        if (controls_.isChecked(toggle) || controls_.isChecked(align)) {
            outputsFollowLock_();
            controls_.setChecked(Control::ViewerStepwiseBox, true);
            controls_.post(Command::RewindRunOn);
        } else {
            controls_.post(Command::Recompute);
        }
        return;
    }
    outputsFollowLock_();
    // Only the two signal curves change the signal plot's range.
    if (c == Control::ViewerOriginalSignalCurveBox || c == Control::ViewerWeightedSignalCurveBox)
        signalRangeRule();
    controls_.post(Command::Recompute);
}

// Every box is read, not just the one that changed, so after any handler the settings match the
// whole panel.
void CurveBoxes::copyToSettings() {
    CurveToggles& t = settings_.curves;
    const RunView& v = controls_.view;
    t.originalSignal = v.checked(Control::ViewerOriginalSignalCurveBox);
    t.weightedSignal = v.checked(Control::ViewerWeightedSignalCurveBox);
    t.powerSpectrum = v.checked(Control::ViewerPSCurveBox);
    t.smoothedSpectrum = v.checked(Control::ViewerSPSCurveBox);
    t.melSmoothedSpectrum = v.checked(Control::ViewerMsPSCurveBox);
    t.varyingPS = v.checked(Control::ViewerVPSCurveBox);
    t.constantPS = v.checked(Control::ViewerCPSCurveBox);
    t.spectrumPhase = v.checked(Control::ViewerAPSCurveBox);
    t.varyingPhase = v.checked(Control::ViewerAvPSCurveBox);
    t.constantPhase = v.checked(Control::ViewerAcPSCurveBox);
    t.cepstrumPhase = v.checked(Control::ViewerAPCCurveBox);
    t.powerCepstrum = v.checked(Control::ViewerPCCurveBox);
    t.melCepstrum = v.checked(Control::ViewerMPCCurveBox);
    t.varyingPC = v.checked(Control::ViewerVPCCurveBox);
    t.constantPC = v.checked(Control::ViewerCPCCurveBox);
    t.alignSmoothed = v.checked(Control::ViewerAlignSPSBox);
    t.alignMelSmoothed = v.checked(Control::ViewerAlignMsPSBox);
    t.alignVaryingPS = v.checked(Control::ViewerAlignVPSBox);
    t.alignConstantPS = v.checked(Control::ViewerAlignCPSBox);
    t.alignMelCepstrum = v.checked(Control::ViewerAlignMPCBox);
    t.alignVaryingPC = v.checked(Control::ViewerAlignVPCBox);
    t.alignConstantPC = v.checked(Control::ViewerAlignCPCBox);
    t.oneSided = v.checked(Control::ViewerOneSidedBox);
    t.absoluteAlign = v.checked(Control::ViewerAbsoluteAlignBox);
    t.switchOffSpectrumGraph = v.checked(Control::ViewerSpectrumGraphOffBox);
    t.forceT0Plot = v.checked(Control::ViewerForceT0PlotBox);
    t.standardizeWeighted = v.checked(Control::ViewerStandardizeWeightedBox);
    auto& vis = controls_.view.visualization();
    vis.clipSpectra = v.checked(Control::ViewerClipSpectraBox);
    vis.clipCepstra = v.checked(Control::ViewerClipCepstraBox);
    vis.filterDb = v.checked(Control::ViewerFilterDbBox);
    vis.stretchX = v.checked(Control::ViewerStretchXBox);
    vis.windowsGraphOff = v.checked(Control::ViewerWindowsGraphOffBox);
    vis.scaleAllButFlatTop = v.checked(Control::ViewerScaleWindowsBox);
    settings_.zeroFirstBin = v.checked(Control::ViewerZeroFirstBinBox);
    settings_.findT0Enabled = v.checked(Control::ViewerFindT0Box);
    settings_.averagingShow = v.checked(Control::ViewerAveragingShowBox);
}

void CurveBoxes::signalRangeRule() {
    auto& vis = controls_.view.visualization();
    const bool original = controls_.isChecked(Control::ViewerOriginalSignalCurveBox);
    const bool weighted = controls_.isChecked(Control::ViewerWeightedSignalCurveBox);
    const bool stdOriginal = controls_.isChecked(Control::ViewerStandardizeSignalBox);
    const bool stdWeighted = controls_.isChecked(Control::ViewerStandardizeWeightedBox);
    // Standardized original gives 3.2767 with 3 decimals. Standardized weighted alone gives the
    // same only while the original is hidden. Otherwise the raw range of 32767 with 0 decimals is
    // used.
    if (stdOriginal || (stdWeighted && !original)) {
        vis.signalRange = 3.2767;
        vis.signalDecimals = 3;
    } else {
        vis.signalRange = 32767.0;
        vis.signalDecimals = 0;
    }
    // The note shows only in the mixed case: both curves shown, with only the weighted one
    // standardized, so the curves share the raw range.
    controls_.setVisible(Control::ViewerScaleNoteLabel,
                         stdWeighted && !stdOriginal && original && weighted);
}

// "dB" and "Stretch X-axis" redraw the small panel's current drawing at once.
void CurveBoxes::redrawSmallPanel() {
    // Without a host nothing is drawn.
    if (!controls_.host) return;
    // The small panel's title decides the drawing: any title other than the windows weights one
    // redraws the filter shape.
    if (controls_.text(Control::ViewerSmallPanelTitleLabel) != "Windows weights spectrum") {
        filtersShape(settings_, state_, *controls_.host);
        return;
    }
    const std::size_t n = settings_.windowWidth;
    // If any buffer is shorter than the window width there is nothing complete to draw, so the
    // panel is left as it is.
    if (state_.weights.size() < n || state_.frameRe.size() < n || state_.frameIm.size() < n ||
        state_.powerSpectrum.size() < n || state_.phase.size() < n)
        return;
    // The transform's work vectors may hold the portion in hand: they are given back.
    const auto re = state_.frameRe, im = state_.frameIm, ps = state_.powerSpectrum,
               phase = state_.phase;
    windowsWeightsSpectrum(settings_, state_, *controls_.host);
    // The copies taken before the drawing are put back, so the run's frame data stays as it was.
    state_.frameRe = re;
    state_.frameIm = im;
    state_.powerSpectrum = ps;
    state_.phase = phase;
}

} // namespace spectral
