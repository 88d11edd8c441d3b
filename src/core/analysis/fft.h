// The forward discrete Fourier transform of the analysis, exactly as the program defines it:
// an in-place iterative radix-2 decimation-in-time FFT over tables built once per width.
// The forward transform is unnormalised; the way back (realBackTransform) is the forward
// transform divided by N, which is the inverse for the real, even sequences fed to it.
// fftInPlace is the reference; the analysis steps use the equivalent fast paths of
// fast_transforms.h unless RunState asks for the reference.
#pragma once

#include "analysis/settings.h"

#include <cstdint>
#include <span>

namespace spectral {

// cosTable/sinTable (cos and sin of 2*pi*k/N), fftStages, bitReversal, and the fast-path tables.
void fftTables(const AnalysisSettings& settings, RunState& state);

// Transforms re[k] + i*im[k], k = 0..n-1, in place: sum_n x[n] e^(-2*pi*i*k*n/N).
void fftInPlace(std::span<const std::uint16_t> bitReversal, std::uint16_t stages,
                std::span<const double> sinTable, std::span<const double> cosTable, double* re,
                double* im, std::uint32_t n);

// The way back from the cepstral domain: re := (forward transform of re) / N, im := its imaginary
// part. Every sequence sent back is real and even, so the even fast path serves.
void realBackTransform(const AnalysisSettings& settings, RunState& state, double* re, double* im);

void swapValues(double& a, double& b);

// The transforms of the analysis steps: the fast paths, or fftInPlace itself when the state asks
// for the reference (or the width is too small for the fast paths).
// Real input in re[0..N-1]; re/im receive the full spectrum.
void forwardTransformReal(const AnalysisSettings& settings, RunState& state, double* re,
                          double* im);
// Real even input in re[0..N-1]; re receives the (real, even) transform, im its imaginary part.
void forwardTransformEven(const AnalysisSettings& settings, RunState& state, double* re,
                          double* im);

} // namespace spectral
