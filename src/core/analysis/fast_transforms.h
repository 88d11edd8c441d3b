// Fast paths of the transforms the analysis needs, computed in 80-bit precision:
//  * the DFT of a real sequence of N points through a complex FFT of N/2 points;
//  * the DFT of a real even sequence (x[N-k] = x[k]), which is the real cosine sum
//    X[q] = sum_k x[k] cos(2*pi*k*q/N), through a real FFT of N/2 points (complex N/4).
// Both give the same values as fftInPlace on the same input, to rounding.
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
    std::vector<long double> cosExtended, sinExtended; // the same in 80 bits, when asked for
};

struct FastTransformTables {
    std::uint32_t n = 0;
    ComplexFftPlan half;                                 // N/2 points: the real forward transform
    ComplexFftPlan quarter;                              // N/4 points: the even transform
    std::vector<long double> splitCos, splitSin;         // cos, sin of 2*pi*k/N, k <= N/2
    std::vector<long double> evenSplitCos, evenSplitSin; // cos, sin of 2*pi*k/(N/2), k <= N/4
    std::vector<long double> evenSin, evenCos;           // sin, cos of pi*j/(N/2), j < N/2
    std::vector<double> workRe, workIm, folded, foldYr, foldYi;
    std::vector<long double> extFold, extRe, extIm, extYr, extYi; // 80-bit even-transform scratch

    bool usable() const { return n >= 8; }
};

// Width from which the even transform keeps its intermediate values in 80 bits.
inline constexpr std::uint32_t extendedEvenFrom = 512;

void buildFastTables(FastTransformTables& tables, std::uint32_t n);

// In-place complex FFT of plan.size points.
void complexFft(const ComplexFftPlan& plan, double* re, double* im);

// DFT of the real x[0..N-1]: re, im receive all N bins (the upper half mirrored conjugate).
void realForwardTransform(FastTransformTables& tables, const double* x, double* re, double* im);

// X[q] = sum_k x[k] cos(2*pi*k*q/N) for an even x; reads x[0..N/2], writes out[0..N-1]
// (mirrored). out may be x.
void evenCosineTransform(FastTransformTables& tables, const double* x, double* out);

} // namespace spectral
