// Fast paths of the transforms the analysis needs, evaluated in 80-bit precision:
//  * the DFT of a real sequence of N points through a complex FFT of N/2 points;
//  * the DFT of a real even sequence (x[N-k] = x[k]), which is the real cosine sum
//    X[q] = sum_k x[k] cos(2*pi*k*q/N): its odd outputs through a complex FFT of N/8 points, its
//    even ones as the same transform of half the width, and so on down.
// Both give the same values as fftInPlace on the same input, to rounding; bins 0 and N/2 are
// formed with fftInPlace's own additions, so they are the same bits.
#pragma once

#include <cstdint>
#include <vector>

namespace spectral {

// A complex radix-2 FFT of one size. Like fftInPlace it evaluates every butterfly in 80-bit
// precision and stores doubles (80-bit arrays would cost more in loads and stores than they
// gain).
struct ComplexFftPlan {
    std::uint32_t size = 0;
    std::vector<std::uint32_t> reversal;
    // Twiddles stage by stage: for the stage of half-length h, entries h-1 .. 2h-2 hold
    // cos and sin of pi*j/h, j < h (e^(-i*pi*j/h) = cos - i*sin).
    std::vector<double> cos, sin;
};

// One width of the even transform: N/2 + 1 inputs and outputs.
struct EvenTransformLevel {
    std::uint32_t n = 0;
    ComplexFftPlan eighth;                  // N/8 points
    std::vector<long double> turnCos, turnSin; // cos, sin of pi*k/(N/2), k < N/4
    std::vector<long double> pairCos, pairSin; // cos, sin of 2*pi*k/(N/4), k < N/8
    std::vector<double> sums, turnedRe, turnedIm, workRe, workIm, evenOutputs;
};

struct FastTransformTables {
    std::uint32_t n = 0;
    ComplexFftPlan half;                         // N/2 points: the real forward transform
    std::vector<long double> splitCos, splitSin; // cos, sin of 2*pi*k/N, k <= N/2
    std::vector<double> workRe, workIm, pairSums;
    std::vector<EvenTransformLevel> even; // widths N, N/2, ..., 8

    bool usable() const { return n >= 8; }
};

void buildFastTables(FastTransformTables& tables, std::uint32_t n);

// In-place complex FFT of plan.size points.
void complexFft(const ComplexFftPlan& plan, double* re, double* im);

// DFT of the real x[0..N-1]: re, im receive all N bins (the upper half mirrored conjugate).
void realForwardTransform(FastTransformTables& tables, const double* x, double* re, double* im);

// X[q] = sum_k x[k] cos(2*pi*k*q/N) for an even x; reads x[0..N/2], writes out[0..N-1]
// (mirrored). out may be x.
void evenCosineTransform(FastTransformTables& tables, const double* x, double* out);

} // namespace spectral
