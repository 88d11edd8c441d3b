// The smoothed mel spectrum msPS (sPS resampled at frequencies equally spaced on the mel scale
// m(f) = log10(1 + f / melBasis), from 0 exclusive to the Nyquist frequency inclusive) and the
// mel power cepstrum mPC, its unnormalised forward transform. Both are symmetric and work in
// place in cepstrumRe.
#pragma once

#include "analysis/settings.h"

#include <vector>

namespace spectral {

class Host;

// melFreq[1..melBandCount] (Hz) and melBin (the bin at or below each); entry 0 of both is 0.
void melBandTable(const AnalysisSettings& settings, RunState& state);
// Replaces x (windowWidth values) by its mel-resampled version.
void melWarp(const AnalysisSettings& settings, RunState& state, std::vector<double>& x);
void melSmoothedSpectrum(const AnalysisSettings& settings, RunState& state, Host& host);
void melCepstrum(const AnalysisSettings& settings, RunState& state, Host& host);

} // namespace spectral
