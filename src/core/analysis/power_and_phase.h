// The power spectrum PS of the weighted portion (dB = 4.34294482 ln P or nepers = 0.5 ln P,
// P = |DFT|^2 / N^2, floored before the logarithm) and its phase aPS, plus the small vector
// services every analysis step uses: standardization, copies into an output stream and into
// the slide, and the regression-aligned comparison plot.
#pragma once

#include "analysis/settings.h"
#include "view/run_view.h"

#include <span>
#include <string>
#include <vector>

namespace spectral {

class Host;

void powerSpectrumProc(const AnalysisSettings& settings, RunState& state, Host& host);

// out[k] and phase[k] for k = 0..N/2 from the transform, mirrored above N/2. With modulus,
// out is the linear amplitude sqrt(P). withPhase = false leaves phase untouched.
void spectrumModulus(const AnalysisSettings& settings, const double* re, const double* im,
                     double* out, double* phase, std::uint32_t n, bool nepers, bool modulus,
                     bool withPhase = true);
// The same with P multiplied by the band-filter gain and floored at 1e-9.
void filteredSpectrumModulus(const AnalysisSettings& settings, const RunState& state,
                             const double* re, const double* im, double* out, double* phase,
                             std::uint32_t n, bool nepers, bool modulus, bool withPhase = true);

struct MeanDeviation {
    long double mean = 0;
    long double deviation = 0; // sample standard deviation (divisor n-1); 0 for fewer than 2
};
MeanDeviation meanAndDeviation(std::span<const double> values);

// v := (v - mean) / s with the sample deviation s; all zeros when s is 0.
void standardizeVector(std::span<double> v);

// Stream cells := v[0..] as floats, while the results file is open and enabled is set.
void copyToStream(const RunState& state, bool enabled, std::span<const double> v,
                  std::span<float> cells);

// Slide array := v as floats, when a slide was requested.
void copyToSlide(const RunState& state, std::span<const double> v, std::vector<float>& slide);

// Least-squares fit reference ~ A*v + B, plotted as A*v + B when the align box is checked;
// returns the caption suffix " A=... B=..." (empty when nothing was drawn).
std::string alignWithReference(const AnalysisSettings& settings, RunState& state, Host& host,
                               std::span<const double> v, std::span<const double> reference,
                               bool alignBox, PlotPoint point);

} // namespace spectral
