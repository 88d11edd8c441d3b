/*
 * Builds the weighting window and applies it to each portion. windowWeights fills the first N
 * entries of state.weights, scales every shape but Rectangle to 1 at the centre sample, stores the
 * mean, shows mean and deviation, plots the weights and may pass them to windowsWeightsSpectrum,
 * which reuses frameRe, frameIm and powerSpectrum as scratch. weightPortion works on the portion
 * in frameRe: it may replace it with the harmonic test signal, may standardize it, keeps the
 * unweighted copy in rawPortion, then multiplies by the current state.weights. The weighted
 * portion is finally copied to the slide.
 */
#include "analysis/weighting_windows.h"

#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"

#include <cmath>

namespace spectral {

namespace {

constexpr long double twoPi = 6.283185307179586477L;

long double shapeValue(WindowShape shape, std::uint32_t k, std::uint32_t n, double sigma) {
    // The cosine shapes run over one period from k = 0 to k = N-1, so the first and last samples
    // get the same weight.
    const long double x = k * twoPi / (n - 1);
    switch (shape) {
    case WindowShape::Hamming:
        return 0.53836L - 0.46164L * cosl(x);
    case WindowShape::Gauss: {
        // t goes from -1/sigma at k = 0 to +1/sigma at k = N-1 and is 0 halfway between. The
        // exponent is 0 there, so the peak is 1.
        const long double t = (2.0L * k - n + 1) / ((n - 1) * static_cast<long double>(sigma));
        return expl(-0.5L * t * t);
    }
    case WindowShape::Hann:
        return (1 - cosl(x)) * 0.5L;
    case WindowShape::FlatTop:
        return 1 - 1.933L * cosl(x) + 1.286L * cosl(2 * x) - 0.388L * cosl(3 * x) +
               0.0322L * cosl(4 * x);
    case WindowShape::KeiserBessel:
        return 1 - 1.24L * cosl(x) + 0.244L * cosl(2 * x) - 0.00305L * cosl(3 * x);
    case WindowShape::BlackmanHarris:
        return 0.35875L - 0.48829L * cosl(x) + 0.14128L * cosl(2 * x) - 0.01168L * cosl(3 * x);
    case WindowShape::BlackmanNutall:
        return 0.3635819L - 0.4891775L * cosl(x) + 0.1365995L * cosl(2 * x) -
               0.0106411L * cosl(3 * x);
    case WindowShape::Rectangle:
        // Rectangle is built separately in windowWeights, so its shape value is never used.
        break;
    }
    return 0;
}

} // namespace

void windowWeights(const AnalysisSettings& s, RunState& state, Host& host, WindowShape shape,
                   double gaussSigma) {
    const std::uint32_t n = s.windowWidth, c = n / 2;
    auto& w = state.weights;
    // Clearing first matters for Rectangle, which sets only its band; every entry outside the band
    // stays 0.
    std::fill(w.begin(), w.begin() + n, 0.0);
    if (shape == WindowShape::Rectangle) {
        const std::int64_t f = s.rectangleFilling;
        // The band is 2f samples, from c-f to c+f-1, clipped to 0..N-1. Example: N = 8, f = 2
        // gives c = 4 and ones at k = 2..5.
        for (std::int64_t k = std::int64_t(c) - f; k <= std::int64_t(c) + f - 1; ++k)
            if (k >= 0 && k < std::int64_t(n)) w[k] = 1.0;
    } else {
        // For even N the centre sample N/2 is not the symmetric peak. With Hann and N = 8, x at k
        // = 4 is 8π/7, so the raw weight is about 0.95. Dividing by it makes the centre weight
        // exactly 1.
        const long double centre = shapeValue(shape, c, n, gaussSigma);
        for (std::uint32_t k = 0; k < n; ++k)
            w[k] = static_cast<double>(shapeValue(shape, k, n, gaussSigma) / centre);
    }

    const MeanDeviation md = meanAndDeviation({w.data(), n});
    state.weightsMean = md.mean;
    host.view().setText(Control::ViewerWeightsMeanLabel, fmt::fixed(md.mean, 8, 3));
    host.view().setText(Control::ViewerWeightsDeviationLabel, fmt::fixed(md.deviation, 8, 3));
    host.view().plot(PlotPoint::WindowWeights, {w.data(), n});
    // The spectrum is for the eye; without a window nobody reads it.
    if (!s.curves.switchOffSpectrumGraph && host.view().showsReadouts())
        windowsWeightsSpectrum(s, state, host);
}

void windowWeights(const AnalysisSettings& s, RunState& state, Host& host) {
    windowWeights(s, state, host, s.windowShape, s.gaussDeviation);
}

void windowsWeightsSpectrum(const AnalysisSettings& s, RunState& state, Host& host) {
    const std::uint32_t n = s.windowWidth;
    std::copy(state.weights.begin(), state.weights.begin() + n, state.frameRe.begin());
    forwardTransformReal(s, state, state.frameRe.data(), state.frameIm.data());
    spectrumModulus(s, state.frameRe.data(), state.frameIm.data(), state.powerSpectrum.data(),
                    state.phase.data(), n, s.neperScale, true);
    host.view().setText(Control::ViewerSmallPanelTitleLabel, "Windows weights spectrum");
    host.view().plot(PlotPoint::WeightsSpectrum, {state.powerSpectrum.data(), n});
}

void scaleToUnitDeviation(std::span<double> values) {
    const MeanDeviation md = meanAndDeviation(values);
    for (double& v : values) v = md.deviation > 0 ? static_cast<double>(v / md.deviation) : 0.0;
}

void sinusHarmonicsSignal(const AnalysisSettings& s, RunState& state) {
    const std::uint32_t n = s.windowWidth;
    const unsigned count = s.harmonicsCount;
    // frameRe[0] is left as it was. Each sine lies in [-1, 1], so the mean of H of them times
    // 30000 stays within ±30000.
    for (std::uint32_t f = 1; f < n; ++f) {
        long double sum = 0;
        for (unsigned i = 1; i <= count; ++i)
            sum +=
                sinl(twoPi * (static_cast<long double>(i) * s.harmonicsSpacing + s.harmonicsShift) *
                     f / s.samplingRate);
        // No harmonics asked for: a silent portion rather than a division by zero.
        state.frameRe[f] =
            count ? static_cast<double>(fmt::roundHalfEven(30000 * sum / count)) : 0.0;
    }
}

void weightPortion(const AnalysisSettings& s, RunState& state, Host& host, bool /*firstPortion*/,
                   std::int32_t /*position*/) {
    const std::uint32_t n = s.windowWidth;
    std::span<double> frame{state.frameRe.data(), n};
    copyToSlide(state, frame, state.slide.signal);
    if (s.sinusHarmonics) sinusHarmonicsSignal(s, state);
    if (s.standardized(Stream::Signal)) scaleToUnitDeviation(frame);
    if (wantsPlot(s, s.curves.originalSignal)) host.view().plot(PlotPoint::OriginalSignal, frame);

    const double* w = state.weights.data();
    double* raw = state.rawPortion.data();
    for (std::uint32_t k = 0; k < n; ++k) {
        // rawPortion gets the portion after the optional test signal and standardization, but
        // before weighting.
        raw[k] = frame[k];
        frame[k] = static_cast<double>(static_cast<long double>(frame[k]) * w[k]);
    }
    if (s.curves.standardizeWeighted) scaleToUnitDeviation(frame);
    if (wantsPlot(s, s.curves.weightedSignal)) {
        host.view().plot(PlotPoint::WeightedSignal, frame);
        alignWithReference(s, state, host, frame, {raw, n}, true, PlotPoint::WeightedAligned);
    }
    copyToSlide(state, frame, state.slide.weightedSignal);
    // The category record goes with the slide only when a record save has been asked for.
    if (state.saveRecordRequested) state.slide.categories = state.categoryRecord;
}

} // namespace spectral
