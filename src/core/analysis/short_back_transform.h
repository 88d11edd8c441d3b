// The spectrum of a liftered cepstrum straight into a record's float cells.
//
// A liftered cepstrum keeps only its lowest quefrencies 0..K (and their mirror), so its back
// transform is a short cosine sum: X[q] = x[0] + 2 sum_{0<k<=K} x[k] cos(2*pi*k*q/N). When only
// the floats of X/N are read (a stream written to the results file and nothing else), that sum
// gives them without the full 80-bit transform, provided each float is provably the one the
// full transform (evenCosineTransform, then the exact product by 1/N) rounds to:
//
//  * Full transform: every value it stores is a double rounded from 80-bit arithmetic on
//    doubles, with twiddles correct to 2^-53. With T = |x[0]| + |x[N/2]| + 2 sum |x[k]| (the ℓ1
//    norm of the whole even sequence, which bounds the ℓ1 norm of every width's inputs), one
//    width's pair sums add at most 2.1u*T to an output (u = 2^-53, coefficients of the smaller
//    transform at most 2), its turned pairs 4.4u*T, its pair step 5u*T and each of the
//    log2(N/8) stages of its complex FFT 20.4u*T (an output's dependency tree at any stage holds
//    at most the FFT input's ℓ1 norm, at most 4T, and a butterfly adds at most 5.1u times its
//    inputs), and the width-4 sums 4.4u*T: below (22.5*log2 N)*u*T in all. The bound used,
//    48*log2(N)*u*T, is more than twice that.
//  * Short sum: doubles, table cosines correct to u (at most u*T in all), the products' roundings
//    (at most u*T in all, none with fused multiply-adds) and K + 1 roundings of partial sums of
//    magnitude at most T: within (K + 4)*u*T of X.
//  * A cell is written when every number within the sum of both bounds (scaled by 1/N, widened
//    by the rounding of its ends and a subnormal's absolute error) rounds to the same float;
//    rounding being monotonic, the full transform's value then does too.
//
// Zero, non-finite or huge inputs, and quefrencies above the table, are left to the full
// transform; so is any vector with one undecided cell.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace spectral {

struct ShortCosineTable {
    static constexpr std::uint32_t block = 32; // cells summed at once
    std::uint32_t n = 0;
    std::uint32_t rows = 0;      // the highest quefrency K served
    std::uint32_t stride = 0;    // N/2 + 1 rounded up to a multiple of the block
    std::vector<double> cosines; // row k-1: cos(2*pi*k*q/N), q < stride
    std::vector<double> sums;    // stride partial sums

    // For power-of-2 widths from 8 up; other widths get no rows.
    void build(std::uint32_t width);
};

// cells[q] := float(X[q] / N) for q < cells.size() (at most N/2 + 1) from x[0..N/2], as the
// full even transform followed by the product by 1/N gives it. False when that cannot be shown
// for every cell; the cells are then unspecified and the caller transforms in full.
bool shortBackTransformCells(ShortCosineTable& table, const double* x, std::span<float> cells);

} // namespace spectral
