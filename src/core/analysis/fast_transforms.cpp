#include "analysis/fast_transforms.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace spectral {

namespace {

constexpr long double pi = 3.141592653589793238462643383279502884L;

void buildPlan(ComplexFftPlan& plan, std::uint32_t size, bool extended) {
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
    const std::uint32_t entries = size ? size - 1 : 0;
    plan.cosExtended.assign(extended ? entries : 0, 0.0L);
    plan.sinExtended.assign(extended ? entries : 0, 0.0L);
    plan.cos.assign(entries, 0.0);
    plan.sin.assign(entries, 0.0);
    for (std::uint32_t half = 1; half < size; half *= 2)
        for (std::uint32_t j = 0; j < half; ++j) {
            const long double angle = pi * j / half;
            plan.cos[half - 1 + j] = static_cast<double>(cosl(angle));
            plan.sin[half - 1 + j] = static_cast<double>(sinl(angle));
            if (extended) {
                plan.cosExtended[half - 1 + j] = cosl(angle);
                plan.sinExtended[half - 1 + j] = sinl(angle);
            }
        }
}

// Real DFT of L = 2 * plan.size points whose even samples sit in re[] and odd ones in im[]
// (already transformed by complexFft); writes bins 0..L/2 to outRe/outIm.
template <typename In, typename Out>
void splitRealSpectrum(const In* re, const In* im, std::uint32_t halfSize,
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
    buildPlan(t.half, m, false);
    buildPlan(t.quarter, m / 2, n >= extendedEvenFrom);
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
    t.workRe.assign(m + 1, 0.0);
    t.workIm.assign(m + 1, 0.0);
    t.folded.assign(m + 1, 0.0);
    t.foldYr.assign(m / 2 + 1, 0.0);
    t.foldYi.assign(m / 2 + 1, 0.0);
    if (n >= extendedEvenFrom) {
        for (auto* v : {&t.extRe, &t.extIm, &t.extYr, &t.extYi}) v->assign(m / 2 + 1, 0.0L);
        t.extFold.assign(m + 1, 0.0L);
    }
}

// T is the storage type; 80-bit storage takes the 80-bit twiddles as well.
template <typename T> void complexFftT(const ComplexFftPlan& plan, T* re, T* im) {
    constexpr bool extended = std::is_same_v<T, long double>;
    const std::uint32_t size = plan.size;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t r = plan.reversal[i];
        if (i < r) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (std::uint32_t half = 1; half < size; half *= 2) {
        const T* wc;
        const T* ws;
        if constexpr (extended) {
            wc = plan.cosExtended.data() + half - 1;
            ws = plan.sinExtended.data() + half - 1;
        } else {
            wc = plan.cos.data() + half - 1;
            ws = plan.sin.data() + half - 1;
        }
        for (std::uint32_t start = 0; start < size; start += 2 * half) {
            T* r0 = re + start;
            T* i0 = im + start;
            T* r1 = r0 + half;
            T* i1 = i0 + half;
            for (std::uint32_t j = 0; j < half; ++j) {
                const long double c = wc[j], s = ws[j];
                const long double ar = r1[j], ai = i1[j];
                const long double tr = ar * c + ai * s;
                const long double ti = ai * c - ar * s;
                const long double wr = r0[j], wi = i0[j];
                r1[j] = static_cast<T>(wr - tr);
                i1[j] = static_cast<T>(wi - ti);
                r0[j] = static_cast<T>(wr + tr);
                i0[j] = static_cast<T>(wi + ti);
            }
        }
    }
}

void complexFft(const ComplexFftPlan& plan, double* re, double* im) {
    complexFftT(plan, re, im);
}

void realForwardTransform(FastTransformTables& t, const double* x, double* re, double* im) {
    const std::uint32_t n = t.n, m = n / 2;
    double* zr = t.workRe.data();
    double* zi = t.workIm.data();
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

namespace {

// T is the storage of the folded sequence and its transform. The odd outputs are a running sum
// of imaginary parts, whose rounding errors add up with the width; from 1024 points on they are
// kept in 80 bits so the result stays as close to fftInPlace's as on small widths.
template <typename T>
void evenCosine(FastTransformTables& t, const double* x, double* out, T* y, T* zr, T* zi, T* yr,
                T* yi) {
    const std::uint32_t n = t.n, m = n / 2, q = m / 2;
    // Fold the even sequence into a real sequence of M points whose DFT carries the even-indexed
    // outputs in its real part and the differences of the odd-indexed ones in its imaginary part.
    long double odd = 0; // F[1]
    for (std::uint32_t j = 0; j < m; ++j) {
        const long double xj = x[j], xm = x[m - j];
        const long double b = xj - xm;
        y[j] = static_cast<T>((xj + xm) / 2 - t.evenSin[j] * b);
        odd += b * t.evenCos[j];
    }
    odd /= 2;
    for (std::uint32_t j = 0; j < q; ++j) {
        zr[j] = y[2 * j];
        zi[j] = y[2 * j + 1];
    }
    complexFftT(t.quarter, zr, zi);
    splitRealSpectrum(zr, zi, q, t.evenSplitCos, t.evenSplitSin, yr, yi);
    out[0] = static_cast<double>(2 * static_cast<long double>(yr[0]));
    out[1] = static_cast<double>(2 * odd);
    for (std::uint32_t k = 1; k < q; ++k) {
        out[2 * k] = static_cast<double>(2 * static_cast<long double>(yr[k]));
        odd -= yi[k];
        out[2 * k + 1] = static_cast<double>(2 * odd);
    }
    out[m] = static_cast<double>(2 * static_cast<long double>(yr[q]));
    for (std::uint32_t k = m + 1; k < n; ++k) out[k] = out[n - k];
}

} // namespace

void evenCosineTransform(FastTransformTables& t, const double* x, double* out) {
    if (t.n >= extendedEvenFrom)
        evenCosine(t, x, out, t.extFold.data(), t.extRe.data(), t.extIm.data(), t.extYr.data(),
                   t.extYi.data());
    else
        evenCosine(t, x, out, t.folded.data(), t.workRe.data(), t.workIm.data(), t.foldYr.data(),
                   t.foldYi.data());
}

} // namespace spectral
