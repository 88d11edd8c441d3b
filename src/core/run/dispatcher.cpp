#include "run/dispatcher.h"

#include "analysis/averaging.h"
#include "analysis/cepstrum.h"
#include "analysis/f0.h"
#include "analysis/mel.h"
#include "analysis/power_and_phase.h"
#include "analysis/weighting_windows.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "base/host.h"
#include "run/portion_pipeline.h"
#include "view/run_view.h"

#include <algorithm>

namespace spectral {

void copyPortion(const AnalysisSettings& s, RunState& state, std::int32_t position) {
    const std::int16_t* samples = state.signal.data() + position;
    std::copy_n(samples, s.windowWidth, state.frameRe.data());
}

namespace {

// Whether anybody reads the averaging's running sums: its components, a slide (written on the
// operator's click, or requested ahead) or a window. A headless run without them keeps no sums.
bool averagingRead(const AnalysisSettings& s, const RunState& state, Host& host) {
    return s.doCPC || s.doVPC || s.doVPS || s.doCPS || s.chosen(Stream::MultiMean) ||
           state.saveRecordRequested || !state.requestedSlides.empty() ||
           host.view().showsReadouts();
}

} // namespace

void analysePortionSpectra(const AnalysisSettings& s, RunState& state, Host& host,
                           std::int32_t position, bool firstPortion, bool takenAhead) {
    const bool all = state.saveRecordRequested;
    if (!takenAhead) {
        weightPortion(s, state, host, firstPortion, position);
        if (s.doPS || all) powerSpectrumProc(s, state, host);
    }
    if (s.doPC || all) {
        if (!takenAhead)
            PowerCepstrum(s, state, host, position);
        else if (s.findT0Enabled && !state.frameResultsUnread)
            state.t0Index = findT0(s, state, host, state.cepstrumRe.data());
        if (averagingRead(s, state, host))
            averagingComponents(s, state, host, state.cepstrumRe.data(), position);
    }
    if (s.showGraphs || s.curves.forceT0Plot) {
        const double strip[2] = {double(position), double(state.t0Index)};
        host.view().plot(PlotPoint::T0Strip, strip);
    }
    if (takenAhead) return;
    std::copy_n(state.cepstrumRe.data(), s.windowWidth, state.pcCopy.data());
    if (s.doSPS || all) smoothedSpectrum(s, state, host);
    if (s.doMsPS || all) melSmoothedSpectrum(s, state, host);
    if (s.doMPC || all) melCepstrum(s, state, host);
}

void finishRefill(AnalysisSettings& s, RunState& state, Host& host) {
    RunView& view = host.view();
    if (state.portionNbr != state.savedCount) {
        if (!s.averagingShow && state.averagingRunActive) {
            s.showGraphs = false;
            view.setChecked(Control::ViewerShowGraphsBox, false);
        }
    } else if (state.averagingRunActive) {
        endRefill(s, state, host);
    }
}

void endRefill(AnalysisSettings& s, RunState& state, Host& host) {
    RunView& view = host.view();
    state.averagingRunActive = false;
    if (!s.lockDiagnosticBox) view.setEnabled(Control::ViewerDiagnosticGroup, true);
    if (!state.windowsSearchRunning) {
        if (!s.stepwise) {
            s.stepwise = true;
            view.setChecked(Control::ViewerStepwiseBox, true);
            view.event(ViewEvent::FocusNext);
        }
        s.showGraphs = true;
        view.setChecked(Control::ViewerShowGraphsBox, true);
    }
    state.command = Command::Idle;
}

void refreshWeights(AnalysisSettings& s, RunState& state, Host& host, bool weightsLater) {
    state.weightsDirty = false;
    s.gaussDeviation = double(s.gaussDeviationPoints) / s.gaussRatioDivisor;
    // A filling that is a multiple of the half width gives an all-zero Rectangle; it is taken as
    // entered, as the start window's shape click takes it.
    const std::int64_t entry =
        s.rectangleFillingEntry >= 0 ? s.rectangleFillingEntry : s.rectangleFilling;
    s.rectangleFilling = static_cast<std::uint16_t>(entry % (s.windowWidth / 2));
    host.view().setText(Control::ViewerRectangleFillingEdit, std::to_string(s.rectangleFilling));
    state.weightsStale = weightsLater;
    if (!weightsLater) windowWeights(s, state, host);
}

void analysisPerformer(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                       bool firstPortion, std::int32_t position, std::string callPath,
                       PortionPipeline* ahead) {
    callPath += ">analysisPerformer";
    state.portionNbr = std::uint32_t(position) / s.jumpPoints + 1;
    state.outputRecord.out_sliceNbr = state.portionNbr;
    if (state.portionNbr > state.savedCount &&
        std::find(state.requestedSlides.begin(), state.requestedSlides.end(), state.portionNbr) !=
            state.requestedSlides.end())
        state.saveRecordRequested = true;
    finishRefill(s, state, host);
    // Workers that weight with each frame's own window leave this thread's weights unused.
    if (state.weightsDirty) refreshWeights(s, state, host, ahead && ahead->weightsItsFrames());
    copyPortion(s, state, position);
    if (state.portionNbr > state.savedCount || state.windowsSearchRunning)
        readPortionCategories(s, state, files.categories, host, position);
    if (host.view().showsReadouts()) {
        host.view().setText(Control::ViewerSliceNumberLabel, std::to_string(state.portionNbr));
        host.view().setText(Control::ViewerSampleNumberLabel, std::to_string(position));
    }
    // Every portion is taken, a slide's too, so the pipeline stays in step; a slide's portion
    // is analysed here again with every vector its slide shows.
    const bool takenAhead = ahead && ahead->take(s, state, position) && !state.saveRecordRequested;
    if (!takenAhead && state.weightsStale) {
        state.weightsStale = false;
        windowWeights(s, state, host);
    }
    // A worker packed the original window into the cells it handed over; a search writes no
    // records.
    if (!takenAhead && s.chosen(Stream::Signal) && state.resultsFileOpen &&
        !state.windowsSearchRunning)
        packOriginalWindow(s, state);
    analysePortionSpectra(s, state, host, position, firstPortion, takenAhead);
}

} // namespace spectral
