/*
 * Keeps the chosen output streams, their standardization and the derived analysis switches
 * consistent, and mirrors them into the start window's and the viewer's boxes. The start-window
 * handlers change streamChosen or standardizeStream and adjust the dependent boxes. Except for the
 * bundle choice, each then re-runs evaluateAnalysisNeeds, which derives the do... switches,
 * settles the F0 question, shows the switches, resizes the history counts and sets
 * averagingFramesMax. A constant table maps each stream index to its optional start-window
 * standardize and analysis boxes. Choosing multi mean clears and disables streams 0..10.
 */
#include "run/stream_selection.h"

#include "files/results_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <array>

namespace spectral {

namespace {

constexpr std::string_view lockOutputCaption = "Lock output";
constexpr std::string_view forceF0Caption = "Force F0 calculation";
constexpr std::string_view goToCaption = "Go to";
// Averaging frame count forced whenever the multi-mean box is clicked, on or off.
constexpr int multiMeanFrames = 31;

// A plain cast: stream ids are the Stream enumerators' values, 0..streamCount-1.
Stream streamOf(int id) { return static_cast<Stream>(id); }

std::string caption(Control c) { return std::string(controlInfo(c).caption); }

// Streams without an analysis box are skipped.
void showSwitches(const AnalysisSettings& s, RunView& view) {
    for (int id = 0; id < streamCount; ++id)
        if (auto box = startAnalysisBox(streamOf(id))) view.setChecked(*box, analysisSwitch(s, streamOf(id)));
}

// Step 3 of the derivation: nothing needs the cepstrum, so F0 would no longer be found.
void askToKeepF0(AnalysisSettings& s, Host& host, bool forceF0Enabled) {
    // Yes turns on the T0 plot and doPC, so evaluateAnalysisNeeds then turns PS on as well. No
    // while "Force F0 calculation" cannot be clicked tells the operator to unlock the outputs
    // first.
    const Answer answer = host.ask(
        "Fundamental frequency (F0) will NOT be evaluated from now. Click \"Yes\" if you like to "
        "keep it on\rIf \"Yes\" the \"" +
            caption(Control::ViewerForceT0PlotBox) +
            "\" will be turned on to see the effect.\rTurn it off to speed up computations",
        Buttons::YesNo, true);
    if (answer == Answer::Yes) {
        s.curves.forceT0Plot = true;
        host.view().setChecked(Control::ViewerForceT0PlotBox, true);
        s.doPC = true;
    } else if (!forceF0Enabled) {
        host.message("Turn off the \"" + std::string(lockOutputCaption) + "\" to turn off the \"" +
                     std::string(forceF0Caption) + "\".");
    }
}

// Every stream's output box follows its choice, but only streams 0..10 get their caption here.
void mirrorStartStreams(const AnalysisSettings& s, RunView& view) {
    for (int id = 0; id < streamCount; ++id) {
        view.setChecked(outputStreamBox(streamOf(id)), s.streamChosen[id]);
        if (id <= 10) view.setText(outputStreamBox(streamOf(id)), outputBoxCaption(s, streamOf(id)));
    }
}

// A standardize box is enabled only while its stream is chosen; stream 11 and streams without a
// box are left alone. An unchosen signal also loses its standardization.
void enableStandardizeBox(AnalysisSettings& s, RunView& view, int id) {
    auto box = startStandardizeBox(streamOf(id));
    if (!box || id == 11) return;
    view.setEnabled(*box, s.streamChosen[id]);
    if (id == 0 && !s.chosen(Stream::Signal) && s.standardized(Stream::Signal)) {
        s.standardizeStream[streamIndex(Stream::Signal)] = false;
        view.setChecked(*box, false);
    }
}

void showMultiMeanCaption(const AnalysisSettings& s, RunView& view) {
    view.setText(Control::StartStreamMultiMeanBox, multiMeanCaption(s));
}

} // namespace

namespace {

// The start window's standardize and analysis box of each stream.
struct StartBoxes {
    std::optional<Control> standardize, analysis;
};
// The row index is the stream index. The signal has only a standardize box, and row 2 has neither.
constexpr std::array<StartBoxes, streamCount> startBoxes = {{
    {Control::StartStandardizeSignalBox, std::nullopt},
    {Control::StartStandardizePSBox, Control::StartAnalysisPSBox},
    {std::nullopt, std::nullopt},
    {Control::StartStandardizeSPSBox, Control::StartAnalysisSPSBox},
    {Control::StartStandardizeCPSBox, Control::StartAnalysisCPSBox},
    {Control::StartStandardizeVPSBox, Control::StartAnalysisVPSBox},
    {Control::StartStandardizeMsPSBox, Control::StartAnalysisMsPSBox},
    {Control::StartStandardizePCBox, Control::StartAnalysisPCBox},
    {Control::StartStandardizeCPCBox, Control::StartAnalysisCPCBox},
    {Control::StartStandardizeVPCBox, Control::StartAnalysisVPCBox},
    {Control::StartStandardizeMPCBox, Control::StartAnalysisMPCBox},
    {Control::StartStandardizeMultiMeanBox, Control::StartAnalysisMultiMeanBox},
}};

} // namespace

std::optional<Control> startStandardizeBox(Stream stream) {
    // at() throws std::out_of_range for an index past the table.
    return startBoxes.at(streamIndex(stream)).standardize;
}

std::optional<Control> startAnalysisBox(Stream stream) {
    return startBoxes.at(streamIndex(stream)).analysis;
}

// The signal's switch is always on; a value outside the enumerators falls through to false.
bool analysisSwitch(const AnalysisSettings& s, Stream stream) {
    switch (stream) {
    case Stream::Signal: return true;
    case Stream::PS: return s.doPS;
    case Stream::aPS: return s.doAPS;
    case Stream::sPS: return s.doSPS;
    case Stream::cPS: return s.doCPS;
    case Stream::vPS: return s.doVPS;
    case Stream::msPS: return s.doMsPS;
    case Stream::PC: return s.doPC;
    case Stream::cPC: return s.doCPC;
    case Stream::vPC: return s.doVPC;
    case Stream::mPC: return s.doMPC;
    case Stream::MultiMean: return s.doMultiMean;
    }
    return false;
}

std::string outputBoxCaption(const AnalysisSettings& s, Stream stream) {
    // Empty while unchosen; multi mean carries its bundle name; other streams get the
    // standardization mark.
    if (!s.chosen(stream)) return {};
    if (stream == Stream::MultiMean) return multiMeanCaption(s);
    return markStandardization(streamTraits(stream).caption, s.standardized(stream));
}

std::string multiMeanCaption(const AnalysisSettings& s) {
    return "11. Multi Mean (mm" + std::string(bundleCaption(s.ccrBundle)) + ")";
}

void evaluateAnalysisNeeds(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                           SelectionOrigin origin, bool forceF0Enabled) {
    RunView& view = host.view();
    // Steps 1, 2 and 4 with PS held back until the F0 question has been settled.
    const bool aps = s.streamChosen[streamIndex(Stream::aPS)] ||
                     wantsPlot(s, s.curves.spectrumPhase);
    deriveAnalysisNeeds(s);
    // For now PS counts only its own output or plot, so the F0 question sees whether PC alone is
    // needed.
    s.doPS = s.streamChosen[streamIndex(Stream::PS)] || wantsPlot(s, s.curves.powerSpectrum);
    if (!s.forceF0 && !s.doPC) askToKeepF0(s, host, forceF0Enabled);
    // PS is switched on whenever PC or aPS is needed, even if only the question turned PC on.
    s.doPS = s.doPS || s.doPC || aps;

    showSwitches(s, view);
    // New slots start at zero; existing counts are kept.
    state.historyCount.resize(std::size_t(s.streamSlotCount) + 1, 0);
    // With multi mean the largest per-stream count is used, e.g. {31, 15, 7} gives 31; otherwise
    // it is the single averaging count.
    s.averagingFramesMax = static_cast<std::uint16_t>(
        s.doMultiMean ? *std::max_element(s.averagingFramesPerStream.begin(),
                                          s.averagingFramesPerStream.end())
                      : s.averagingFrames);

    // Without PC the notice is shown, remembered and stepwise mode is forced.
    if (!s.doPC) {
        host.message("Fundamental frequency (F0) will NOT be evaluated from now.\r\nThis is only "
                     "when cepstrum is computed for visualisation or for output of a stream,which "
                     "recquires carrying out the cepstrum computing.\r\nTo the output record will "
                     "be written some constant - last found F0.\r\nTurn on the \"" +
                     std::string(forceF0Caption) + "\" to enforce calculation it.");
        state.f0OffNotice = true;
        s.stepwise = true;
        view.setChecked(Control::ViewerStepwiseBox, true);
    } else if (state.f0OffNotice) {
        host.message("Fundamental frequency (F0) WILL be evaluated from now.\r\nRemember: the \"" +
                     caption(Control::ViewerBackButton) + "\" or \"" + std::string(goToCaption) +
                     "\" operation will not repair break gaps emergent" +
                     " due to your options; this would recquire start analysis  from scratch");
        state.f0OffNotice = false;
    }
    if (origin == SelectionOrigin::StartWindow && state.resultsFileOpen &&
        files.results.isOpen())
        WhatToSave(s, state, files, host, ParametersSection::Written);
}

// Multi mean has its own rules and is delegated. Otherwise the order is: choice, box, standardize
// box, viewer mirror, then needs. PS also unlocks and refills the averaging-frames edit.
void chooseStartStream(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                       Stream stream, bool chosen) {
    const auto id = streamIndex(stream);
    if (stream == Stream::MultiMean) return chooseStartMultiMean(s, state, files, host, chosen);
    RunView& view = host.view();
    s.streamChosen[id] = chosen;
    view.setChecked(startStreamBox(stream), chosen);
    enableStandardizeBox(s, view, int(id));
    mirrorStartStreams(s, view);
    evaluateAnalysisNeeds(s, state, files, host, SelectionOrigin::StartWindow);
    if (stream == Stream::PS) {
        view.setEnabled(Control::StartAveragingFramesEdit, true);
        view.setText(Control::StartAveragingFramesEdit, std::to_string(s.averagingFrames));
    }
}

void chooseStartMultiMean(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                          bool chosen) {
    RunView& view = host.view();
    constexpr auto mm = streamIndex(Stream::MultiMean);
    s.streamChosen[mm] = chosen;
    view.setChecked(Control::StartStreamMultiMeanBox, chosen);
    showMultiMeanCaption(s, view);
    // Choosing multi mean unchecks and disables streams 0..10; unchoosing re-enables their boxes
    // but checks none back.
    for (int id = 0; id <= 10; ++id) {
        if (chosen && s.streamChosen[id]) {
            s.streamChosen[id] = false;
            view.setChecked(startStreamBox(streamOf(id)), false);
            enableStandardizeBox(s, view, id);
        }
        view.setEnabled(startStreamBox(streamOf(id)), !chosen);
    }
    view.setText(Control::StartAveragingFramesEdit, std::to_string(multiMeanFrames));
    s.averagingFrames = multiMeanFrames;
    s.averagingFramesPerStream[0] = multiMeanFrames;
    mirrorStartStreams(s, view);
    evaluateAnalysisNeeds(s, state, files, host, SelectionOrigin::StartWindow);
    // The bundle group is shown and usable only while multi mean is chosen.
    view.setVisible(Control::StartBundleGroup, chosen);
    view.setEnabled(Control::StartBundleGroup, chosen);
    host.message("You can add (or remove) other streams to output on the next, \"visual\" window");
}

// The four streams cPS, vPS, cPC and vPC are unchosen and disabled. The start group locks after a
// choice, and the viewer's group stays usable only while its multi-mean output box is checked. The
// needs are not re-evaluated here.
void chooseStartBundle(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                       std::uint8_t bundle) {
    (void)state;
    (void)files;
    RunView& view = host.view();
    s.ccrBundle = bundle;
    for (Stream st : {Stream::cPS, Stream::vPS, Stream::cPC, Stream::vPC}) {
        s.streamChosen[streamIndex(st)] = false;
        view.setChecked(startStreamBox(st), false);
        view.setEnabled(startStreamBox(st), false);
        enableStandardizeBox(s, view, int(streamIndex(st)));
    }
    view.setPosition(Control::StartBundleGroup, bundle);
    view.setEnabled(Control::StartBundleGroup, false);
    view.setPosition(Control::ViewerBundleGroup, bundle);
    view.setEnabled(Control::ViewerBundleGroup, view.checked(Control::ViewerOutputMultiMeanBox));
    showMultiMeanCaption(s, view);
    mirrorStartStreams(s, view);
    if (s.lockDiagnosticBox && s.streamChosen[streamIndex(Stream::MultiMean)])
        host.message("Switch OFF/ON the \"" + multiMeanCaption(s) + "\" to change this choice");
}

void standardizeFromStart(AnalysisSettings& s, Host& host, Stream stream, bool checked) {
    const auto id = streamIndex(stream);
    // Streams without a start standardize box (stream 2) are ignored.
    if (!startStandardizeBox(stream)) return;
    RunView& view = host.view();
    s.standardizeStream[id] = checked;
    view.setChecked(*startStandardizeBox(stream), checked);
    if (stream != Stream::MultiMean)
        view.setText(outputStreamBox(stream), outputBoxCaption(s, stream));
}

// Locked, every box is disabled. Unlocked with multi mean chosen, only the multi-mean stream box
// stays enabled, and a single stream's standardize box only while that stream is chosen.
void enableStartOutputBoxes(const AnalysisSettings& s, RunView& view, bool unlocked) {
    const bool multiMean = s.chosen(Stream::MultiMean);
    for (int id = 0; id < streamCount; ++id) {
        const auto stream = streamOf(id);
        view.setEnabled(startStreamBox(stream),
                        unlocked && (stream == Stream::MultiMean || !multiMean));
        if (auto box = startStandardizeBox(stream); box && stream != Stream::MultiMean)
            view.setEnabled(*box, unlocked && s.chosen(stream));
    }
}

void saveChosenStreamsClicked(AnalysisSettings& s, const RunState& state, Host& host,
                              bool checked) {
    host.beep();
    s.saveChosenStreams = checked;
    // The warning is skipped during a windows search; the cut-off label shows while saving is off.
    if (!state.windowsSearchRunning)
        host.message("Mind what you are doing!\r\nCheck off the \"" +
                     caption(Control::StartSaveStreamsBox) +
                     "\" box causes, that no output stream will be saved. You can revert, chosen "
                     "\"output\" checks still remain \"ON\"." +
                     "\r\nUważaj co robisz!\r\nWyłączenie spowoduje, że nie będą zapisywane "
                     "wyniki analiz spektralnych.");
    host.view().setVisible(Control::StartStreamsCutOffLabel, !checked);
}

} // namespace spectral
