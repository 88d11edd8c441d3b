// The logarithmic power spectrum four bins at a time (AVX2 with FMA), with the bits of the 80-bit
// path: out[k] = static_cast<double>(factor * logl(p)) where p is the 80-bit
// (re[k]^2 + im[k]^2) * reciprocal. Bins it cannot decide are left to that path (see the .cpp).
#pragma once

#include <cstdint>

namespace spectral {

// Bins 0..count-1; reciprocal must be a power of two and factor positive. Writes out[k] for every
// bin it decides, lists the others in pending (room for count entries) in ascending order and
// returns how many it listed. Only when avx2FmaAvailable() (base/cpu_features.h).
std::uint32_t wideLogPowers(const double* re, const double* im, double* out, std::uint32_t count,
                            double reciprocal, long double factor, std::uint32_t* pending);

} // namespace spectral
