// The eight weighting windows, their spectrum for display, and the weighting of a portion
// (with the optional harmonic test signal and scaling to unit deviation).
#pragma once

#include "analysis/settings.h"

#include <span>

namespace spectral {

class Host;

// weights[0..N-1] for the shape; every shape but Rectangle is 1 at the centre sample N/2.
// Sets weightsMean, shows mean and deviation, plots, and shows the weights' spectrum when a
// window shows read-outs.
void windowWeights(const AnalysisSettings& settings, RunState& state, Host& host, WindowShape shape,
                   double gaussSigma);
// The same with the shape and Gauss deviation of the settings.
void windowWeights(const AnalysisSettings& settings, RunState& state, Host& host);

// Amplitude spectrum |W(k)|/N of the weights into powerSpectrum (overwrites the frame vectors).
void windowsWeightsSpectrum(const AnalysisSettings& settings, RunState& state, Host& host);

// frameRe holds the portion's samples; leaves the unweighted copy in rawPortion and the
// weighted portion in frameRe.
void weightPortion(const AnalysisSettings& settings, RunState& state, Host& host, bool firstPortion,
                   std::int32_t position);

// Divides by the sample standard deviation (the mean is kept); all zeros when it is 0.
void scaleToUnitDeviation(std::span<double> values);

// Replaces frameRe[1..N-1] by Round(30000 * S / H), S the sum of H harmonics.
void sinusHarmonicsSignal(const AnalysisSettings& settings, RunState& state);

} // namespace spectral
