/*
 * Resamples a smoothed spectrum at band frequencies spaced evenly in log10(f / melBasis + 1) and
 * takes the cepstrum of the result. melBandTable must fill melFreq and melBin first.
 * melSmoothedSpectrum warps cepstrumRe in place through melWarp, and melCepstrum then transforms
 * it. Each step may standardize, plot, align against a reference, copy to a chosen stream and to
 * the slide, and then lets the host process events.
 */
#include "analysis/mel.h"

#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <cmath>

namespace spectral {

void melBandTable(const AnalysisSettings& s, RunState& state) {
    const std::uint32_t bands = s.melBandCount;
    state.melFreq.assign(bands + 1u, 0.0);
    state.melBin.assign(bands + 1u, 0);
    if (bands == 0) return;
    const long double basis = s.melBasis;
    // The scale runs up to half the sampling rate. With basis 700 and a rate of 16000, mMax =
    // log10(8000 / 1400 + 1), about 0.827. With 20 bands the last band then lands back on 8000 Hz.
    const long double mMax = log10l(s.samplingRate / (2 * basis) + 1);
    const long double step = mMax / bands;
    for (std::uint32_t i = 1; i <= bands; ++i) {
        const long double f = (powl(10.0L, step * i) - 1) * basis;
        // This truncates to the bin at or below f. Index 0 stays 0.
        state.melBin[i] = static_cast<std::uint16_t>(truncl(f / s.freqResolution));
        state.melFreq[i] = static_cast<double>(f);
    }
}

void melWarp(const AnalysisSettings& s, RunState& state, std::vector<double>& x) {
    const std::uint32_t n = s.windowWidth;
    const long double fr = s.freqResolution;
    std::vector<double>& y = state.melScratch;
    std::fill_n(y.begin(), n, 0.0);
    // Everything past the last band stays 0, apart from its mirror image.
    y[0] = x[0];
    for (std::uint32_t i = 1; i <= s.melBandCount; ++i) {
        const long double f = state.melFreq[i];
        if (f < fr) {
            // Below the first bin: the straight line through bins 1 and 2.
            if (n >= 4) y[i] = static_cast<double>(x[2] - (x[2] - x[1]) * (2 * fr - f) / fr);
        } else if (s.melBandCount >= 2) {
            const std::uint32_t b = state.melBin[i];
            // Linear interpolation between bins b and b+1. For example, f = b*fr + fr/4 gives x[b]
            // plus a quarter of the difference. With a single band, y[1] stays 0 here.
            y[i] = static_cast<double>(x[b] + (x[b + 1] - x[b]) * (f - b * fr) / fr);
        }
        // Mirroring makes y even, which the even transform in melCepstrum needs.
        y[n - i] = y[i];
    }
    // x now holds the warped values, and its old buffer becomes melScratch for the next call. That
    // buffer must hold at least n values.
    x.swap(y);
}

void melSmoothedSpectrum(const AnalysisSettings& s, RunState& state, Host& host) {
    const std::uint32_t n = s.windowWidth;
    melWarp(s, state, state.cepstrumRe);
    std::span<double> msps{state.cepstrumRe.data(), n};
    if (s.standardized(Stream::msPS)) standardizeVector(msps);
    if (wantsPlot(s, s.curves.melSmoothedSpectrum))
        host.view().plot(PlotPoint::MelSmoothedSpectrum, msps);
    const std::uint32_t points = s.curves.oneSided ? n / 2 : n;
    alignWithReference(s, state, host, msps.first(points), {state.powerSpectrum.data(), points},
                       s.curves.alignMelSmoothed, PlotPoint::MelSmoothedSpectrum);
    if (s.chosen(Stream::msPS))
        copyToStream(state, s.saveChosenStreams, msps, streamCells(state, 6, s.halfWidth));
    copyToSlide(state, msps, state.slide.melSmoothSpectr);
    host.processEvents();
}

void melCepstrum(const AnalysisSettings& s, RunState& state, Host& host) {
    const std::uint32_t n = s.windowWidth;
    // The input is even because melWarp mirrored it. The result is the unnormalised forward
    // transform and is not divided by N.
    forwardTransformEven(s, state, state.cepstrumRe.data(), state.cepstrumIm.data());
    std::span<double> mpc{state.cepstrumRe.data(), n};
    if (s.standardized(Stream::mPC)) standardizeVector(mpc);
    if (wantsPlot(s, s.curves.melCepstrum))
        host.view().plot(PlotPoint::MelCepstrum,
                         mpc.first(std::min<std::uint32_t>(s.cepstrumShownPoints + 1u, n)));
    // The reference here is the power cepstrum the dispatcher copied into pcCopy before sPS ran.
    alignWithReference(s, state, host, mpc, {state.pcCopy.data(), n}, s.curves.alignMelCepstrum,
                       PlotPoint::MelCepstrum);
    if (s.chosen(Stream::mPC))
        copyToStream(state, s.saveChosenStreams, mpc, streamCells(state, 10, s.halfWidth));
    copyToSlide(state, mpc, state.slide.melCepstr);
    host.processEvents();
}

} // namespace spectral
