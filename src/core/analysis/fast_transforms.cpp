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
    const std::uint32_t entries = size ? size - 1 : 0;
    plan.cos.assign(entries, 0.0);
    plan.sin.assign(entries, 0.0);
    for (std::uint32_t half = 1; half < size; half *= 2)
        for (std::uint32_t j = 0; j < half; ++j) {
            const long double angle = pi * j / half;
            plan.cos[half - 1 + j] = static_cast<double>(cosl(angle));
            plan.sin[half - 1 + j] = static_cast<double>(sinl(angle));
        }
}

// Real DFT of L = 2 * plan.size points whose even samples sit in re[] and odd ones in im[]
// (already transformed by complexFft); writes bins 0..L/2 to outRe/outIm.
template <typename Out>
void splitRealSpectrum(const double* re, const double* im, std::uint32_t halfSize,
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

// Bins 0..L/2 of the real DFT of x[0..L-1], L = 2 * plan.size.
template <typename Out>
void realHalfSpectrum(const ComplexFftPlan& plan, const std::vector<long double>& wCos,
                      const std::vector<long double>& wSin, const double* x, double* workRe,
                      double* workIm, Out* outRe, Out* outIm) {
    const std::uint32_t half = plan.size;
    for (std::uint32_t j = 0; j < half; ++j) {
        workRe[j] = x[2 * j];
        workIm[j] = x[2 * j + 1];
    }
    complexFft(plan, workRe, workIm);
    splitRealSpectrum(workRe, workIm, half, wCos, wSin, outRe, outIm);
}

struct EndBins {
    double dc, nyquist;
};

// Bins 0 and N/2 as fftInPlace forms them: its butterflies there multiply by exactly 1, so each
// is a tree of additions, pairing x[i] with x[i + N/2] first and halving the distance at each
// stage, every sum rounded to double. t holds the first stage's N/2 sums and is overwritten.
EndBins literalEndBins(double* t, std::uint32_t len) {
    for (; len > 2; len /= 2)
        for (std::uint32_t i = 0; i < len / 2; ++i)
            t[i] = static_cast<double>(static_cast<long double>(t[i]) + t[i + len / 2]);
    return {static_cast<double>(static_cast<long double>(t[0]) + t[1]),
            static_cast<double>(static_cast<long double>(t[0]) - t[1])};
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
    t.evenTilt.resize(m);
    for (std::uint32_t j = 0; j < m; ++j) t.evenTilt[j] = cosl(pi * j / m) - sinl(pi * j / m);
    t.workRe.assign(m + 1, 0.0);
    t.workIm.assign(m + 1, 0.0);
    t.pairSums.assign(m, 0.0);
    t.turnedDiffs.assign(m, 0.0);
    for (auto* v : {&t.sumRe, &t.sumIm, &t.diffRe, &t.diffIm}) v->assign(m / 2 + 1, 0.0L);
}

void complexFft(const ComplexFftPlan& plan, double* re, double* im) {
    const std::uint32_t size = plan.size;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint32_t r = plan.reversal[i];
        if (i < r) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (std::uint32_t half = 1; half < size; half *= 2) {
        const double* wc = plan.cos.data() + half - 1;
        const double* ws = plan.sin.data() + half - 1;
        for (std::uint32_t start = 0; start < size; start += 2 * half) {
            double* r0 = re + start;
            double* i0 = im + start;
            double* r1 = r0 + half;
            double* i1 = i0 + half;
            for (std::uint32_t j = 0; j < half; ++j) {
                const long double c = wc[j], s = ws[j];
                const long double ar = r1[j], ai = i1[j];
                const long double tr = ar * c + ai * s;
                const long double ti = ai * c - ar * s;
                const long double wr = r0[j], wi = i0[j];
                r1[j] = static_cast<double>(wr - tr);
                i1[j] = static_cast<double>(wi - ti);
                r0[j] = static_cast<double>(wr + tr);
                i0[j] = static_cast<double>(wi + ti);
            }
        }
    }
}

void realForwardTransform(FastTransformTables& t, const double* x, double* re, double* im) {
    const std::uint32_t n = t.n, m = n / 2;
    double* sums = t.pairSums.data();
    for (std::uint32_t i = 0; i < m; ++i)
        sums[i] = static_cast<double>(static_cast<long double>(x[i]) + x[i + m]);
    const EndBins ends = literalEndBins(sums, m);
    realHalfSpectrum(t.half, t.splitCos, t.splitSin, x, t.workRe.data(), t.workIm.data(), re, im);
    re[0] = ends.dc;
    re[m] = ends.nyquist;
    im[0] = im[m] = 0.0;
    for (std::uint32_t k = m + 1; k < n; ++k) {
        re[k] = re[n - k];
        im[k] = -im[n - k];
    }
}

// With M = N/2, the pairs x[j] + x[M-j] form an even sequence of M points whose DFT is the
// even-indexed outputs, and the differences x[j] - x[M-j], turned by e^(-i*pi*j/M), give the
// odd-indexed outputs as the real part of another M-point DFT. The turned sequence has an even
// real part and an odd imaginary part, so one real sequence (their sum) carries both: output
// 2p+1 is Re - Im of its bin p. Every output comes from its own transform bin, without a
// running sum, so the error stays that of the FFT at every width.
void evenCosineTransform(FastTransformTables& t, const double* x, double* out) {
    const std::uint32_t n = t.n, m = n / 2, q = m / 2;
    double* sums = t.pairSums.data();
    double* diffs = t.turnedDiffs.data();
    for (std::uint32_t j = 0; j < m; ++j) {
        const long double xj = x[j], xm = x[m - j];
        sums[j] = static_cast<double>(xj + xm);
        diffs[j] = static_cast<double>((xj - xm) * t.evenTilt[j]);
    }
    realHalfSpectrum(t.quarter, t.evenSplitCos, t.evenSplitSin, diffs, t.workRe.data(),
                     t.workIm.data(), t.diffRe.data(), t.diffIm.data());
    realHalfSpectrum(t.quarter, t.evenSplitCos, t.evenSplitSin, sums, t.workRe.data(),
                     t.workIm.data(), t.sumRe.data(), t.sumIm.data());
    // Bins 0 and N/2 of fftInPlace start from exactly these pair sums (x[j + M] = x[M - j]).
    const EndBins ends = literalEndBins(sums, m);
    for (std::uint32_t p = 0; p < q; ++p) {
        out[2 * p] = static_cast<double>(t.sumRe[p]);
        out[2 * p + 1] = static_cast<double>(t.diffRe[p] - t.diffIm[p]);
    }
    out[0] = ends.dc;
    out[m] = ends.nyquist;
    for (std::uint32_t k = m + 1; k < n; ++k) out[k] = out[n - k];
}

} // namespace spectral
