#include "analysis/fast_transforms.h"

#include <cmath>
#include <utility>

namespace spectral {

namespace {

constexpr long double pi = 3.141592653589793238462643383279502884L;

void buildPlan(ComplexFftPlan& plan, std::uint32_t size) {
    plan.size = size;
    plan.reversal.assign(size, 0);
    std::uint32_t bits = 0;
    while ((1u << bits) < size) ++bits;
    for (std::uint32_t i = 0; i < size; ++i) {
        std::uint32_t r = 0;
        for (std::uint32_t b = 0; b < bits; ++b)
            if (i & (1u << b)) r |= 1u << (bits - 1 - b);
        plan.reversal[i] = r;
    }
    plan.cos.resize(size / 2);
    plan.sin.resize(size / 2);
    for (std::uint32_t k = 0; k < size / 2; ++k) {
        const long double angle = 2 * pi * k / size;
        plan.cos[k] = cosl(angle);
        plan.sin[k] = sinl(angle);
    }
}

// Real DFT of L = 2 * plan.size points whose even samples sit in re[] and odd ones in im[]
// (already transformed by complexFft); writes bins 0..L/2 to outRe/outIm.
template <typename Out>
void splitRealSpectrum(const long double* re, const long double* im, std::uint32_t halfSize,
                       const std::vector<long double>& wCos, const std::vector<long double>& wSin,
                       Out* outRe, Out* outIm) {
    for (std::uint32_t k = 0; k <= halfSize; ++k) {
        const std::uint32_t kk = k == halfSize ? 0 : k;
        const std::uint32_t kc = k == 0 ? 0 : halfSize - k;
        const long double a = re[kk], b = im[kk], c = re[kc], d = im[kc];
        const long double er = (a + c) / 2, ei = (b - d) / 2;
        const long double orr = (b + d) / 2, oi = -(a - c) / 2;
        const long double wr = wCos[k], wi = -wSin[k];
        outRe[k] = static_cast<Out>(er + wr * orr - wi * oi);
        outIm[k] = static_cast<Out>(ei + wr * oi + wi * orr);
    }
}

} // namespace

void buildFastTables(FastTransformTables& t, std::uint32_t n) {
    t.n = n;
    if (!t.usable()) return;
    const std::uint32_t m = n / 2;
    buildPlan(t.half, m);
    buildPlan(t.quarter, m / 2);
    t.splitCos.resize(m + 1);
    t.splitSin.resize(m + 1);
    for (std::uint32_t k = 0; k <= m; ++k) {
        t.splitCos[k] = cosl(2 * pi * k / n);
        t.splitSin[k] = sinl(2 * pi * k / n);
    }
    t.evenSplitCos.resize(m / 2 + 1);
    t.evenSplitSin.resize(m / 2 + 1);
    for (std::uint32_t k = 0; k <= m / 2; ++k) {
        t.evenSplitCos[k] = cosl(2 * pi * k / m);
        t.evenSplitSin[k] = sinl(2 * pi * k / m);
    }
    t.evenSin.resize(m);
    t.evenCos.resize(m);
    for (std::uint32_t j = 0; j < m; ++j) {
        t.evenSin[j] = sinl(pi * j / m);
        t.evenCos[j] = cosl(pi * j / m);
    }
    t.workRe.assign(m + 1, 0.0L);
    t.workIm.assign(m + 1, 0.0L);
    t.folded.assign(m + 1, 0.0L);
}

void complexFft(const ComplexFftPlan& plan, long double* re, long double* im) {
    const std::uint32_t size = plan.size;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t r = plan.reversal[i];
        if (i < r) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (std::uint32_t half = 1; half < size; half *= 2) {
        const std::uint32_t stride = size / (2 * half);
        for (std::uint32_t start = 0; start < size; start += 2 * half) {
            // Twiddle 0 needs no multiplication.
            {
                const std::uint32_t w = start, a = start + half;
                const long double tr = re[a], ti = im[a];
                re[a] = re[w] - tr;
                im[a] = im[w] - ti;
                re[w] += tr;
                im[w] += ti;
            }
            for (std::uint32_t j = 1; j < half; ++j) {
                const std::uint32_t w = start + j, a = w + half;
                const long double c = plan.cos[j * stride], s = plan.sin[j * stride];
                const long double tr = re[a] * c + im[a] * s;
                const long double ti = im[a] * c - re[a] * s;
                re[a] = re[w] - tr;
                im[a] = im[w] - ti;
                re[w] += tr;
                im[w] += ti;
            }
        }
    }
}

void realForwardTransform(FastTransformTables& t, const double* x, double* re, double* im) {
    const std::uint32_t n = t.n, m = n / 2;
    long double* zr = t.workRe.data();
    long double* zi = t.workIm.data();
    for (std::uint32_t j = 0; j < m; ++j) {
        zr[j] = x[2 * j];
        zi[j] = x[2 * j + 1];
    }
    complexFft(t.half, zr, zi);
    splitRealSpectrum(zr, zi, m, t.splitCos, t.splitSin, re, im);
    for (std::uint32_t k = m + 1; k < n; ++k) {
        re[k] = re[n - k];
        im[k] = -im[n - k];
    }
}

void evenCosineTransform(FastTransformTables& t, const double* x, double* out) {
    const std::uint32_t n = t.n, m = n / 2, q = m / 2;
    long double* y = t.folded.data();
    // Fold the even sequence into a real sequence of M points whose DFT carries the even-indexed
    // outputs in its real part and the differences of the odd-indexed ones in its imaginary part.
    long double odd = 0; // F[1]
    for (std::uint32_t j = 0; j < m; ++j) {
        const long double xj = x[j], xm = x[m - j];
        const long double b = xj - xm;
        y[j] = (xj + xm) / 2 - t.evenSin[j] * b;
        odd += b * t.evenCos[j];
    }
    odd /= 2;
    long double* zr = t.workRe.data();
    long double* zi = t.workIm.data();
    for (std::uint32_t j = 0; j < q; ++j) {
        zr[j] = y[2 * j];
        zi[j] = y[2 * j + 1];
    }
    complexFft(t.quarter, zr, zi);
    // Y[k] for k = 0..M/2, written over y (no longer needed) as pairs.
    long double* yr = y;
    long double* yi = t.workIm.data() + q; // room for q+1 values past the FFT's q entries
    splitRealSpectrum(zr, zi, q, t.evenSplitCos, t.evenSplitSin, yr, yi);
    out[0] = static_cast<double>(2 * yr[0]);
    out[1] = static_cast<double>(2 * odd);
    for (std::uint32_t k = 1; k < q; ++k) {
        out[2 * k] = static_cast<double>(2 * yr[k]);
        odd -= yi[k];
        out[2 * k + 1] = static_cast<double>(2 * odd);
    }
    out[m] = static_cast<double>(2 * yr[q]);
    for (std::uint32_t k = m + 1; k < n; ++k) out[k] = out[n - k];
}

} // namespace spectral
