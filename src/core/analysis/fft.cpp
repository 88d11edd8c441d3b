/*
 * Builds the per-width tables for the reference radix-2 FFT and the fast paths, and chooses
 * between the two for each transform. fftTables must run for the current windowWidth before any
 * transform. The forward calls take the fast path unless referenceTransforms is set or the width
 * is below 8. The way back reuses the even forward transform and then divides by N.
 */
#include "analysis/fft.h"

#include <bit>
#include <cmath>
#include <utility>

namespace spectral {

namespace {
constexpr long double twoPi = 6.283185307179586477L;
}

void swapValues(double& a, double& b) {
    std::swap(a, b);
}

void fftTables(const AnalysisSettings& settings, RunState& state) {
    const std::uint32_t n = settings.windowWidth;
    state.cosTable.resize(n);
    state.sinTable.resize(n);
    state.bitReversal.resize(n);
    // The step is rounded to double once, so each angle is k times that double rather than exactly
    // 2*pi*k/N.
    const double step = static_cast<double>(twoPi / n);
    for (std::uint32_t k = 0; k < n; ++k) {
        const long double angle = static_cast<long double>(k) * step;
        state.cosTable[k] = static_cast<double>(cosl(angle));
        state.sinTable[k] = static_cast<double>(sinl(angle));
    }
    std::uint16_t stages = 0;
    // Counts halvings down to 1. For n = 512 this gives 9 stages.
    for (std::uint32_t m = n; m != 1; m /= 2) ++stages;
    state.fftStages = stages;

    // Keeps j as the bit-reversed counter of i by a reversed-carry increment. For n = 8 the
    // entries are 0, 4, 2, 6, 1, 5, 3. The last entry is never written, and fftInPlace never reads
    // it.
    std::uint32_t j = 0;
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        state.bitReversal[i] = static_cast<std::uint16_t>(j);
        std::uint32_t k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    buildFastTables(state.fast, n);
    state.shortCosines.build(n);
}

void fftInPlace(std::span<const std::uint16_t> bitReversal, std::uint16_t stages,
                std::span<const double> sinTable, std::span<const double> cosTable, double* re,
                double* im, std::uint32_t n) {
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        const std::uint32_t m = bitReversal[i];
        if (i < m) {
            swapValues(re[i], re[m]);
            swapValues(im[i], im[m]);
        }
    }
    // In each stage, u walks the table in steps of n / span, so butterfly j uses the angle
    // 2*pi*j/span.
    std::uint32_t half = 1, span = 2;
    for (std::uint16_t stage = 0; stage < stages; ++stage) {
        const std::uint32_t stride = n / span;
        std::uint32_t u = 0;
        for (std::uint32_t j = 0; j < half; ++j) {
            for (std::uint32_t w = j; w < n; w += span) {
                const std::uint32_t a = w + half;
                long double tr, ti;
                // The twiddle for j = 0 is exactly 1, so there is no multiply. Bins 0 and N/2
                // therefore come from additions alone, which literalEndBins reproduces on the fast
                // path.
                if (j == 0) {
                    tr = re[a];
                    ti = im[a];
                } else {
                    tr = static_cast<long double>(re[a]) * cosTable[u] +
                         static_cast<long double>(im[a]) * sinTable[u];
                    ti = -static_cast<long double>(re[a]) * sinTable[u] +
                         static_cast<long double>(im[a]) * cosTable[u];
                }
                // The lower output is stored first because it still needs the old re[w] and im[w].
                re[a] = static_cast<double>(re[w] - tr);
                im[a] = static_cast<double>(im[w] - ti);
                re[w] = static_cast<double>(re[w] + tr);
                im[w] = static_cast<double>(im[w] + ti);
            }
            u += stride;
        }
        half *= 2;
        span *= 2;
    }
}

void realBackTransform(const AnalysisSettings& settings, RunState& state, double* re, double* im) {
    // Every sequence sent back is real and even, so the even transform serves.
    forwardTransformEven(settings, state, re, im);
    const std::uint32_t n = settings.windowWidth;
    if (std::has_single_bit(n)) {
        // The 80-bit quotient by a power of 2 is exact, so its double is the double product by
        // 1/N: one rounding, and only where the value falls below 2^-1022.
        const double inverse = 1.0 / n;
        for (std::uint32_t k = 0; k < n; ++k) re[k] *= inverse;
        return;
    }
    // Other widths divide in 80 bits and round once to double.
    const long double width = n;
    for (std::uint32_t k = 0; k < n; ++k) re[k] = static_cast<double>(re[k] / width);
}

namespace {
// The fast tables are usable only from width 8 up.
bool useFastPath(const RunState& state) {
    return !state.referenceTransforms && state.fast.usable();
}
void referenceTransform(const AnalysisSettings& s, RunState& state, double* re, double* im) {
    // The input is real, so its imaginary part starts at zero.
    for (std::uint32_t k = 0; k < s.windowWidth; ++k) im[k] = 0.0;
    fftInPlace(state.bitReversal, state.fftStages, state.sinTable, state.cosTable, re, im,
               s.windowWidth);
}
} // namespace

void forwardTransformReal(const AnalysisSettings& s, RunState& state, double* re, double* im) {
    // Passing re as both input and output works because realForwardTransform reads all of x into
    // pairSums and its work arrays before it writes re.
    if (useFastPath(state))
        realForwardTransform(state.fast, re, re, im);
    else
        referenceTransform(s, state, re, im);
}

void forwardTransformEven(const AnalysisSettings& s, RunState& state, double* re, double* im) {
    if (useFastPath(state)) {
        // A real even input has a real transform, so im is cleared.
        evenCosineTransform(state.fast, re, re);
        for (std::uint32_t k = 0; k < s.windowWidth; ++k) im[k] = 0.0;
    } else {
        referenceTransform(s, state, re, im);
    }
}

} // namespace spectral
