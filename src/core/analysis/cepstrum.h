// The power cepstrum PC (the unnormalised forward transform of the log power spectrum, so
// PC[0] = N * mean(PS)), its low-quefrency read-out, and the cepstrally smoothed spectrum sPS
// (PC liftered to quefrencies below lifterThreshold and their mirror, transformed back).
// Both work in place in cepstrumRe; quefrency q is q / samplingRate seconds.
#pragma once

#include "analysis/settings.h"

namespace spectral {

class Host;

void PowerCepstrum(const AnalysisSettings& settings, RunState& state, Host& host,
                   std::int32_t position);
void showLowQuefrencies(const AnalysisSettings& settings, RunState& state, Host& host);
void smoothedSpectrum(const AnalysisSettings& settings, RunState& state, Host& host);

// Zeroes quefrencies L..N-L (when N-L >= L) and, with zeroFirstBin, entry 0.
void lifter(const AnalysisSettings& settings, double* cepstrum);

// The spectrum of a cepstrum that nothing reads but its stream (no window, slide, search,
// standardization or phase: sPS, cPS, vPS, the multi-mean spectra) goes straight into the
// stream's cells when short cosine sums can show every float (short_back_transform.h). Lifters
// the cepstrum when it tries; false when the caller must transform in full.
bool lifteredSpectrumToCells(const AnalysisSettings& settings, RunState& state, double* cepstrum,
                             bool outputChosen, int streamEntry, bool standardized);

} // namespace spectral
