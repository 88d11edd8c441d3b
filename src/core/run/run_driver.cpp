/*
 * Carries one analysis run from file choice to its last pass: setUpRun opens the outputs, applies
 * the wave header, loads the samples and writes the provisional results header, then
 * spectrAnalyser loops over passes. Each pass is prepareRun, then TakePortions, then the final
 * header, report tables and the closing of outputs. RunState and RunFiles are shared by every
 * step. The results header must be written (ParametersSection::Omitted) before the first data
 * record and rewritten (Written) at the start of the file once a pass has ended.
 */
#include "run/run_driver.h"

#include "analysis/band_filters.h"
#include "analysis/wave_file.h"
#include "files/file_choice.h"
#include "files/report.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "base/format.h"
#include "base/host.h"
#include "run/stepping.h"
#include "view/run_view.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace spectral {

namespace {

constexpr std::string_view visualizationButtonCaption = "Visualization window";

// The categories file stays open here because every further pass reads it again; it is closed only
// after the last pass.
void closeOutputs(RunState& state, RunFiles& files) {
    files.results.close();
    state.resultsFileOpen = false;
    files.report.close();
    files.gauss.close();
}

// A run that stops before its first portion leaves the previous files as they were.
void discardOutputs(RunState& state, RunFiles& files) {
    files.discardOutputs();
    state.resultsFileOpen = false;
}

// Lists only the outputs still open, so it must be called before closeOutputs; with none open it
// returns a fixed sentence instead.
std::string resultList(const RunState& state, const RunFiles& files) {
    if (!files.results.isOpen() && !files.report.isOpen() && !files.gauss.isOpen())
        return "No analyses results were saved";
    std::string list;
    if (files.results.isOpen()) list += "\"" + state.resultsPath.string() + "\" ";
    if (files.report.isOpen())
        list += "\r\nAnalyses specifications you can find in a file \"" +
                state.reportPath.string() + "\"";
    if (files.gauss.isOpen())
        list += "\r\nGauss' windows search results will be found in a file \"" +
                state.gaussPath.string() + "\"";
    return list;
}

} // namespace

void prepareRun(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    // Any nonzero filter choice counts as filtered.
    state.filteredModulus = s.filterChoice != 0;
    state.savedCount = 0;
    state.lastSavedPortion = 0;
    // The last position is rounded down to a whole number of hops, e.g. 1000 samples with a
    // 160-point hop give 6 × 160 = 960.
    state.endPosition = (state.sampleCount / s.jumpPoints) * s.jumpPoints;
    state.command = Command::Idle;
    state.finalPosition = 0;
    state.cathRecordCount = files.categories.categoryRecordCount();
    RunView& view = host.view();
    // The analysable count shown is capped by the number of category records, since portions
    // beyond them have no category to read.
    view.setText(Control::ViewerAnalysableSamplesLabel,
                 std::to_string(std::min<std::int64_t>(state.endPosition, state.cathRecordCount)));
    // Whole portions only: 1000 / 160 shows 6.
    view.setText(Control::ViewerPortionCountLabel,
                 std::to_string(state.sampleCount / s.jumpPoints));
    // With multi-mean, the longest per-stream averaging sets the size every stream's history must
    // hold; otherwise the single averaging length is used.
    s.averagingFramesMax = static_cast<std::uint16_t>(
        s.doMultiMean ? *std::max_element(s.averagingFramesPerStream.begin(),
                                          s.averagingFramesPerStream.end())
                      : s.averagingFrames);
    state.saveRecordRequested = false;
    state.slide.clear();
}

bool setUpRun(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
              bool windowsSearchActive) {
    RunView& view = host.view();
    view.event(ViewEvent::PrepareRun);
    state.windowsSearchRunning = false;
    state.slide.clear();
    filtersShape(s, state, host);

    WaveHeader header;
    if (!prepareInputData(s, state, files, host, header, windowsSearchActive)) return false;
    view.event(ViewEvent::ShowStartWindow);

    s.samplingRate = header.sampleRate;
    view.setText(Control::StartSamplingRateEdit, fmt::fixed(s.samplingRate, 7, 1));
    // The rate has already been shown in the start window when this check runs; the run is ended
    // by throwing ProgramHalt, not by returning false.
    if (header.sampleRate > 65535) {
        const std::string text = "Sample rate=" + std::to_string(header.sampleRate) +
                                 ".\r\nYou have probaly chosen improper wave file, program will "
                                 "be halted now";
        host.message(text);
        throw ProgramHalt(text);
    }
    // The hop was checked with the header, before any output file was opened.
    setJumpFromRate(s, host, s.samplingRate);

    setWindowWidth(s, state, host, entryText(s.typed.windowWidth, s.windowWidth));
    // A header that cannot be written drops the outputs opened so far, so the previous files are
    // left as they were.
    if (auto problem = resultsHeaderProblem(s, state)) {
        host.message(*problem);
        discardOutputs(state, files);
        return false;
    }

    host.signalPreview(state.wavePath, state.cathPath, header.dataOffset,
                       static_cast<std::uint32_t>(header.dataAvailable), s.windowWidth);
    files.categories.open(state.cathPath);
    // The categories file was opened just above, so it is closed here too when the sample buffer
    // cannot be allocated.
    if (!allocateSignal(host, state, header, s.windowWidth)) {
        discardOutputs(state, files);
        files.categories.close();
        return false;
    }
    // Every slot's table: the multi-mean slots as well as slot 0.
    state.historyCount.resize(s.streamSlotCount + 1u, 0);

    view.setText(Control::StartPromptLabel, "Signal samples are read, wait...");
    loadSignalSamples(host, state, state.wavePath, header);
    view.setText(Control::StartPromptLabel,
                 "Signal samples reading finished  at: " + fmt::timeStampNow());
    if (files.report.isOpen()) writeReadingFinished(files.report);

    view.setText(Control::ViewerAveragingFramesEdit, std::to_string(s.averagingFrames));
    view.event(ViewEvent::ShowVisualization);
    view.setEnabled(Control::StartShowViewerButton, true);
    view.event(ViewEvent::LockOutputs);
    // Graphs show either half the window or all of it.
    s.shownPoints = s.showHalfPoints ? s.halfWidth : s.windowWidth;
    // The provisional header is written now, so the data records that follow land after it.
    WhatToSave(s, state, files, host, ParametersSection::Omitted);
    view.event(ViewEvent::RedrawFrames);
    return true;
}

bool spectrAnalyser(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                    std::string callPath) {
    callPath += ">spectrAnalyser";
    RunView& view = host.view();
    if (!setUpRun(s, state, files, host, false)) return false;

    // Each iteration is one pass over the same loaded samples; the loop ends only when the
    // operator declines another pass.
    for (;;) {
        prepareRun(s, state, files, host);
        if (files.report.isOpen()) writeAnalysesStarted(files.report);
        state.outputsChanged = false;
        TakePortions(s, state, files, host, callPath);

        view.event(ViewEvent::UnlockOutputs);
        view.setEnabled(Control::StartRunButton, true);
        // The results file is rewound so that WhatToSave below writes the final header over the
        // provisional one.
        if (files.results.isOpen()) files.results.seekStart();
        // The zoom-reset caption is set to match the value 80 restored here.
        s.spectrumRange = s.spectrumRangeDefault = 80;
        view.setText(Control::ViewerSpectrumZoomResetButton, "Reset 80");
        // The final header carries the box codes of this pass whether or not a report is kept.
        if (files.report.isOpen())
            writeReportTables(s, state, files.report, host);
        else
            registerCheckBoxCodes(s, state);
        WhatToSave(s, state, files, host, ParametersSection::Written);
        if (files.report.isOpen()) writeAnalysesFinished(files.report);
        if (s.hibernateWhenFinished) host.suspendSystem();

        // resultList is evaluated here, while the outputs are still open; after closeOutputs it
        // would report nothing saved.
        host.message(
            "Analyses are finished.\r\nFind results of the analysis in " +
            resultList(state, files) +
            "\r\nPonowne uruchomienie nie jest możliwe, jeśli odsłuchiwano sygnał." +
            "\r\nJeśli okno wizualizacji jest pod spodem, to można powrócić do niego klikając "
            "przycisk \"" +
            std::string(visualizationButtonCaption) +
            "\"\r\nlub pomniejszając bieżąco widoczne okno startowe górnym prawym przyciskiem" +
            " systemowym okna");
        for (Control c : {Control::StartSaveStreamsBox, Control::StartWindowShapeGroup,
                          Control::StartRectangleFillingEdit, Control::StartGaussSmearEdit})
            view.setEnabled(c, true);
        if (files.report.isOpen()) writeNormalisedStreams(s, state, files.report, host);
        closeOutputs(state, files);
        // The hosts end a run whose output failed when they next pass their events: a file that
        // fails only as it is closed (the last of its buffer) must do so within the run.
        host.processEvents();

        // The question defaults to No, so any answer other than Yes ends the run.
        if (host.ask("Click \"Yes\" if you like to start the analyses once more with the same data",
                     Buttons::YesNo, false) != Answer::Yes)
            break;
        view.setChecked(Control::ViewerLockBreakBox, true);
        // A further pass reopens the outputs, which closeOutputs closed above.
        openFiles(s, state, files, host);
        // The new file needs its header before the first data record, or the final header
        // would be written over the first eight portions.
        if (files.results.isOpen()) WhatToSave(s, state, files, host, ParametersSection::Omitted);
        state.savedCount = 0;
        state.lastSavedPortion = 0;
        state.finalPosition = 0;
        state.command = Command::Idle;
        view.event(ViewEvent::FocusNext);
    }
    // The categories file is closed only once no further pass will read it; true is returned
    // because at least one pass ran.
    files.categories.close();
    state.runFinished = true;
    return true;
}

} // namespace spectral
