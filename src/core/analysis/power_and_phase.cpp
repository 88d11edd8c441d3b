/*
 * Turns the forward transform of one portion into a per-bin power spectrum (decibels or nepers),
 * or a linear amplitude, plus an optional phase, and supplies the small vector helpers the
 * analysis steps share. Bins 0..N/2 are computed and the upper half is mirrored from them. The
 * general path is the modulus template, with a gain of 1 for the plain spectrum or the band-filter
 * gain for the filtered one. A vectorised log path takes over when only a log spectrum is wanted,
 * N^2 is a power of 2 and AVX2/FMA is present. powerSpectrumProc then standardizes, plots and
 * copies into the stream and the slide, in that order.
 */
#include "analysis/power_and_phase.h"

#include "analysis/extended_log.h"
#include "analysis/fft.h"
#include "analysis/wide_log_powers.h"
#include "base/cpu_features.h"
#include "base/format.h"
#include "base/host.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace spectral {

namespace {

// 10/ln 10, so factor * ln P equals 10 log10 P.
constexpr long double decibelFactor = 4.34294482L;
// Floor for the unfiltered log spectrum: a zero bin comes out near -3076.5 dB instead of minus
// infinity.
constexpr long double smallestNormal = 2.2250738585072014e-308L; // 2^-1022
// Floor for the filtered spectrum: -90 dB, or about -10.36 nepers.
constexpr long double filteredFloor = 1e-9L;

// The 80-bit sum of squares of bin k, which every power here starts from.
long double squaredModulus(const double* re, const double* im, std::uint32_t k) {
    // Casting before multiplying makes both products and the sum long double, so squares of large
    // doubles keep their precision.
    return static_cast<long double>(re[k]) * re[k] + static_cast<long double>(im[k]) * im[k];
}

// gain(k) multiplies P bin by bin; floor applies only on the log branch, and amplitude values are
// never floored.
template <typename Gain>
void modulus(const AnalysisSettings& s, const double* re, const double* im, double* out,
             double* phase, std::uint32_t n, bool nepers, bool amplitude, bool withPhase,
             long double floor, Gain gain) {
    const std::uint32_t half = n / 2;
    const long double squared = s.widthSquared;
    // N^2 is a power of 2, so multiplying by its reciprocal is the division, bit for bit, and
    // spares an 80-bit division a bin.
    const bool powerOfTwo = std::has_single_bit(s.widthSquared);
    const long double reciprocal = 1 / squared;
    for (std::uint32_t k = 0; k <= half; ++k) {
        if (withPhase)
            phase[k] = re[k] == 0
                           ? 0.0
                           : static_cast<double>(atanl(static_cast<long double>(im[k]) / re[k]));
        const long double sum = squaredModulus(re, im, k);
        // Example with N = 256: re = 128, im = 0 gives sum 16384, P = 16384/65536 = 0.25, which is
        // about -6.02 dB.
        long double p = powerOfTwo ? sum * reciprocal : sum / squared;
        p *= gain(k);
        if (amplitude) {
            out[k] = static_cast<double>(sqrtl(p));
        } else {
            if (p < floor) p = floor;
            out[k] = scaledLog(p, nepers ? 0.5L : decibelFactor);
        }
    }
    // Real input has a conjugate-symmetric transform, so power copies and phase flips sign; for N
    // = 8, bins 5, 6 and 7 take bins 3, 2 and 1.
    for (std::uint32_t k = half + 1; k < n; ++k) {
        out[k] = out[n - k];
        if (withPhase) phase[k] = -phase[n - k];
    }
}

// The logarithmic spectrum four bins at a time, with the 80-bit path for the bins that cannot be
// decided there; N^2 is a power of 2.
void wideLogSpectrum(const AnalysisSettings& s, const double* re, const double* im, double* out,
                     std::uint32_t n, long double factor) {
    const std::uint32_t half = n / 2;
    const long double reciprocal = 1.0L / s.widthSquared;
    constexpr std::uint32_t block = 256;
    std::uint32_t pending[block];
    // Blocks of 256 bins: for N = 1024 the 513 bins 0..512 go as 256, 256 and then 1.
    for (std::uint32_t first = 0; first <= half; first += block) {
        const std::uint32_t count = std::min(block, half + 1 - first);
        const std::uint32_t listed =
            wideLogPowers(re + first, im + first, out + first, count,
                          static_cast<double>(reciprocal), factor, pending);
        for (std::uint32_t i = 0; i < listed; ++i) {
            const std::uint32_t k = first + pending[i];
            // Listed bins are redone on the 80-bit path, floored at the same value the general
            // path uses, so both paths give the same floor.
            const long double p = squaredModulus(re, im, k) * reciprocal;
            out[k] = scaledLog(p < smallestNormal ? smallestNormal : p, factor);
        }
    }
    for (std::uint32_t k = half + 1; k < n; ++k) out[k] = out[n - k];
}

} // namespace

void spectrumModulus(const AnalysisSettings& s, const double* re, const double* im, double* out,
                     double* phase, std::uint32_t n, bool nepers, bool amplitude, bool withPhase) {
    // The fast path writes neither amplitude nor phase, so any request for either goes through
    // modulus.
    if (!amplitude && !withPhase && std::has_single_bit(s.widthSquared) &&
        avx2FmaAvailable()) {
        wideLogSpectrum(s, re, im, out, n, nepers ? 0.5L : decibelFactor);
        return;
    }
    modulus(s, re, im, out, phase, n, nepers, amplitude, withPhase, smallestNormal,
            [](std::uint32_t) { return 1.0L; });
}

void filteredSpectrumModulus(const AnalysisSettings& s, const RunState& state, const double* re,
                             const double* im, double* out, double* phase, std::uint32_t n,
                             bool nepers, bool amplitude, bool withPhase) {
    const double* gain = state.filterGain.data();
    // filterGain holds halfWidth+1 entries, enough for k = 0..N/2.
    modulus(s, re, im, out, phase, n, nepers, amplitude, withPhase, filteredFloor,
            [gain](std::uint32_t k) { return static_cast<long double>(gain[k]); });
}

void powerSpectrumProc(const AnalysisSettings& s, RunState& state, Host& host) {
    const std::uint32_t n = s.windowWidth;
    double* re = state.frameRe.data();
    double* im = state.frameIm.data();
    forwardTransformReal(s, state, re, im);

    // The phase is worth its n arctangents only where something reads it.
    const bool withPhase = state.referenceTransforms || state.saveRecordRequested ||
                           s.chosen(Stream::aPS) || wantsPlot(s, s.curves.spectrumPhase);
    if (state.filteredModulus)
        filteredSpectrumModulus(s, state, re, im, state.powerSpectrum.data(), state.phase.data(), n,
                                s.neperScale, false, withPhase);
    else
        spectrumModulus(s, re, im, state.powerSpectrum.data(), state.phase.data(), n, s.neperScale,
                        false, withPhase);

    std::span<double> ps{state.powerSpectrum.data(), n};
    std::span<double> phase{state.phase.data(), n};
    // Only PS is standardized, and before the plot, stream and slide copies, so all three get the
    // standardized values; the phase is never standardized.
    if (s.standardized(Stream::PS)) standardizeVector(ps);
    if (wantsPlot(s, s.curves.powerSpectrum)) host.view().plot(PlotPoint::PowerSpectrum, ps);
    if (wantsPlot(s, s.curves.spectrumPhase)) host.view().plot(PlotPoint::SpectrumPhase, phase);
    if (s.chosen(Stream::PS))
        copyToStream(state, s.saveChosenStreams, ps, streamCells(state, 1, s.halfWidth));
    if (s.chosen(Stream::aPS))
        copyToStream(state, s.saveChosenStreams, phase, streamCells(state, 2, s.halfWidth));
    copyToSlide(state, ps, state.slide.powerSpectr);
    copyToSlide(state, phase, state.slide.slideAngle);
    host.processEvents();
}

// Sums in long double. Empty input gives 0 and 0; one value gives its mean with deviation 0.
// Example {1,2,3}: mean 2, squares 2, 2/2 gives deviation 1.
MeanDeviation meanAndDeviation(std::span<const double> v) {
    MeanDeviation r;
    if (v.empty()) return r;
    long double sum = 0;
    for (double x : v) sum += x;
    r.mean = sum / v.size();
    if (v.size() < 2) return r;
    long double squares = 0;
    for (double x : v) squares += (x - r.mean) * (x - r.mean);
    r.deviation = sqrtl(squares / (v.size() - 1));
    return r;
}

void standardizeVector(std::span<double> v) {
    if (v.empty()) return;
    // One value counts as its own mean and deviation, so it becomes 0.
    const MeanDeviation md = v.size() == 1 ? MeanDeviation{v[0], v[0]} : meanAndDeviation(v);
    for (double& x : v)
        x = md.deviation > 0 ? static_cast<double>((x - md.mean) / md.deviation) : 0.0;
}

void copyToStream(const RunState& state, bool enabled, std::span<const double> v,
                  std::span<float> cells) {
    if (!state.resultsFileOpen || !enabled) return;
    // An empty cells span (stream without a slot) copies nothing.
    const std::size_t count = std::min(v.size(), cells.size());
    for (std::size_t i = 0; i < count; ++i) cells[i] = static_cast<float>(v[i]);
}

void copyToSlide(const RunState& state, std::span<const double> v, std::vector<float>& slide) {
    if (!state.saveRecordRequested) return;
    const std::size_t count = std::min(v.size(), slide.size());
    for (std::size_t i = 0; i < count; ++i) slide[i] = static_cast<float>(v[i]);
}

std::string alignWithReference(const AnalysisSettings& s, RunState& state, Host& host,
                               std::span<const double> v, std::span<const double> reference,
                               bool alignBox, PlotPoint point) {
    if (!s.showGraphs || !alignBox) return {};
    const std::size_t n = std::min(v.size(), reference.size());
    if (n == 0) return {};
    // Ordinary least squares of reference on v. Example v = {0,1,2}, reference = {1,3,5}: det =
    // 15-9 = 6, A = (39-27)/6 = 2, B = (9-6)/3 = 1.
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t k = 0; k < n; ++k) {
        sx += v[k];
        sy += reference[k];
        sxx += static_cast<long double>(v[k]) * v[k];
        sxy += static_cast<long double>(v[k]) * reference[k];
    }
    const long double det = n * sxx - sx * sx;
    // det is 0 when all v are equal or n is 1; A is then 0 and B the reference's mean.
    long double a = det != 0 ? (n * sxy - sx * sy) / det : 0;
    const long double b = (sy - a * sx) / n;
    // B has already been computed from the signed slope, so taking |A| here leaves B unchanged.
    if (s.curves.absoluteAlign) a = fabsl(a);
    // The aligned curve is drawn from scratch space; no analysis vector changes.
    std::vector<double>& aligned = state.alignScratch;
    for (std::size_t k = 0; k < n; ++k) aligned[k] = static_cast<double>(a * v[k] + b);
    host.view().plot(point, {aligned.data(), n});
    return " A=" + fmt::exponent(a, 3, 2) + " B=" + fmt::exponent(b, 3, 2);
}

} // namespace spectral
