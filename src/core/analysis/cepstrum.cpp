/*
 * Computes the power cepstrum of the frame from state.powerSpectrum, then writes, plots and
 * records it, and derives the smoothed spectrum from it. PowerCepstrum must run before
 * smoothedSpectrum. It leaves PC in cepstrumRe, which smoothedSpectrum lifters and transforms back
 * in place, so PC is gone afterwards. lifter and lifteredSpectrumToCells are shared with the
 * averaging components, whose spectra go through the same steps.
 */
#include "analysis/cepstrum.h"

#include "analysis/f0.h"
#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "analysis/short_back_transform.h"
#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace spectral {

void PowerCepstrum(const AnalysisSettings& s, RunState& state, Host& host, std::int32_t) {
    const std::uint32_t n = s.windowWidth;
    double* re = state.cepstrumRe.data();
    double* im = state.cepstrumIm.data();
    std::copy_n(state.powerSpectrum.data(), n, re);
    forwardTransformEven(s, state, re, im);

    std::span<double> pc{re, n};
    const bool phaseShown = wantsPlot(s, s.curves.cepstrumPhase);
    if (phaseShown || state.referenceTransforms) {
        // The phase is computed only for the points that will be shown, capped at n.
        const std::uint32_t points = std::min<std::uint32_t>(s.shownPoints, n);
        for (std::uint32_t j = 0; j < points; ++j)
            state.phase[j] =
                re[j] == 0 ? 0.0
                           : static_cast<double>(atanl(static_cast<long double>(im[j]) / re[j]));
    }
    // Standardizing changes cepstrumRe itself, so the T0 search, the stream copy and the later
    // smoothed spectrum all read the standardized values.
    if (s.standardized(Stream::PC)) standardizeVector(pc);
    if (wantsPlot(s, s.curves.powerCepstrum))
        host.view().plot(PlotPoint::PowerCepstrum,
                         pc.first(std::min<std::uint32_t>(s.cepstrumShownPoints + 1u, n)));
    showLowQuefrencies(s, state, host);
    if (phaseShown)
        host.view().plot(PlotPoint::CepstrumPhase,
                         {state.phase.data(), std::min<std::uint32_t>(s.shownPoints, n)});
    if (s.showGraphs) {
        const double marker = s.lifterThreshold;
        host.view().plot(PlotPoint::LifterMarker, {&marker, 1});
    }
    // When frame results go unread, t0Index keeps its previous value, and the read-out below shows
    // that value.
    if (s.findT0Enabled && !state.frameResultsUnread) state.t0Index = findT0(s, state, host, re);
    if (host.view().showsReadouts())
        host.view().setTextWhenRead(
            Control::ViewerT0Label,
            [t0 = state.t0Index * 1000.0L / s.samplingRate] { return fmt::fixed(t0, 8, 2); });
    if (s.chosen(Stream::PC))
        copyToStream(state, s.saveChosenStreams, pc, streamCells(state, 7, s.halfWidth));
    copyToSlide(state, pc, state.slide.powerCepstr);
    host.processEvents();
}

void showLowQuefrencies(const AnalysisSettings& s, RunState& state, Host& host) {
    if (!host.view().showsReadouts()) return;
    const std::size_t n = std::min<std::size_t>(state.cepstrumRe.size(), s.windowWidth);
    if (n < 2) {
        host.view().setText(Control::ViewerLowQuefrenciesLabel, "Not approachable");
        return;
    }
    // The first four values are copied by value now, because the text is built later and
    // cepstrumRe is liftered in place before then.
    std::array<double, 4> low{};
    const std::size_t shown = std::min<std::size_t>(n, low.size());
    std::copy_n(state.cepstrumRe.begin(), shown, low.begin());
    host.view().setTextWhenRead(Control::ViewerLowQuefrenciesLabel, [low, shown] {
        std::string text;
        for (std::size_t q = 0; q < shown; ++q)
            text +=
                (q == 0 ? " PC[" : "; PC[") + std::to_string(q) + "]=" + fmt::general(low[q], 6, 2);
        return text;
    });
}

void lifter(const AnalysisSettings& s, double* cepstrum) {
    const std::uint32_t n = s.windowWidth, l = s.lifterThreshold;
    // Example: N = 512 and L = 30 zero entries 30..482, keeping 0..29 and their mirror 483..511.
    // With N = 512 and L = 300, 212 < 300, so nothing is zeroed.
    if (n - l >= l)
        for (std::uint32_t q = l; q <= n - l; ++q) cepstrum[q] = 0.0;
    if (s.zeroFirstBin) cepstrum[0] = 0.0;
}

bool lifteredSpectrumToCells(const AnalysisSettings& s, RunState& state, double* cepstrum,
                             bool outputChosen, int streamEntry, bool standardized) {
    // Any other reader of this spectrum forces the full transform. The fast path also needs an
    // open results file, stream saving switched on and a usable short-cosine table.
    if (!outputChosen || standardized || s.showGraphs || state.saveRecordRequested ||
        state.windowsSearchRunning || state.referenceTransforms || !state.fast.usable() ||
        !state.resultsFileOpen || !s.saveChosenStreams)
        return false;
    const std::span<float> cells = streamCells(state, streamEntry, s.halfWidth);
    if (cells.empty()) return false;
    lifter(s, cepstrum);
    return shortBackTransformCells(state.shortCosines, cepstrum, cells);
}

void smoothedSpectrum(const AnalysisSettings& s, RunState& state, Host& host) {
    const std::uint32_t n = s.windowWidth;
    double* re = state.cepstrumRe.data();
    // The mel steps read sPS's values.
    const bool onlyWritten = s.chosen(Stream::sPS) && !s.doMsPS && !s.doMPC;
    if (lifteredSpectrumToCells(s, state, re, onlyWritten, 3, s.standardized(Stream::sPS))) {
        host.processEvents();
        return;
    }
    // If the fast path liftered and then declined, liftering again zeroes the same entries and
    // changes nothing.
    lifter(s, re);
    realBackTransform(s, state, re, state.cepstrumIm.data());
    std::span<double> sps{re, n};
    if (s.standardized(Stream::sPS)) standardizeVector(sps);
    if (wantsPlot(s, s.curves.smoothedSpectrum)) host.view().plot(PlotPoint::SmoothedSpectrum, sps);
    const std::uint32_t points = s.curves.oneSided ? n / 2 : n;
    alignWithReference(s, state, host, sps.first(points), {state.powerSpectrum.data(), points},
                       s.curves.alignSmoothed, PlotPoint::SmoothedSpectrum);
    if (s.chosen(Stream::sPS))
        copyToStream(state, s.saveChosenStreams, sps, streamCells(state, 3, s.halfWidth));
    copyToSlide(state, sps, state.slide.smoothedSpectr);
    host.processEvents();
}

} // namespace spectral
