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
    t.splitCos.resize(m + 1);
    t.splitSin.resize(m + 1);
    for (std::uint32_t k = 0; k <= m; ++k) {
        t.splitCos[k] = cosl(2 * pi * k / n);
        t.splitSin[k] = sinl(2 * pi * k / n);
    }
    t.workRe.assign(m + 1, 0.0);
    t.workIm.assign(m + 1, 0.0);
    t.pairSums.assign(m, 0.0);
    t.even.clear();
    for (std::uint32_t width = n; width >= 8; width /= 2) {
        EvenTransformLevel& level = t.even.emplace_back();
        const std::uint32_t half = width / 2, quarter = width / 4, eighth = width / 8;
        level.n = width;
        buildPlan(level.eighth, eighth);
        level.turnCos.resize(quarter);
        level.turnSin.resize(quarter);
        for (std::uint32_t k = 0; k < quarter; ++k) {
            level.turnCos[k] = cosl(pi * k / half);
            level.turnSin[k] = sinl(pi * k / half);
        }
        level.pairCos.resize(eighth);
        level.pairSin.resize(eighth);
        for (std::uint32_t k = 0; k < eighth; ++k) {
            level.pairCos[k] = cosl(2 * pi * k / quarter);
            level.pairSin[k] = sinl(2 * pi * k / quarter);
        }
        level.sums.assign(half, 0.0);
        level.turnedRe.assign(quarter, 0.0);
        level.turnedIm.assign(quarter, 0.0);
        level.workRe.assign(eighth, 0.0);
        level.workIm.assign(eighth, 0.0);
        level.evenOutputs.assign(quarter + 1, 0.0);
    }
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

namespace {

// Outputs 0..N/2 of the even transform of width levels->n from its inputs x[0..N/2].
//
// With M = N/2 and L = N/4, the pair sums u[j] = x[j] + x[M-j] form an even sequence of M
// points whose transform is the even-indexed outputs: the same problem at half the width. The
// differences v[j] = x[j] - x[M-j] give the odd-indexed outputs
//     X[2p+1] = v[0] + 2 sum_{0<k<L} v[k] cos(pi*k*(2p+1)/(2L)),
// a cosine transform of L points, computed through a complex FFT of L/2 points (Makhoul's
// reordering: turned pairs v[k] + i*v[L-k], folded into half as many, transformed, and read back
// as X[4n+1] and X[4n+3] from both ends). No output is a running sum of others, so the error stays
// that of an FFT at every width. The widths end at 4, where the outputs are plain sums; as each
// width's pair sums are the first stage of fftInPlace's additions for bins 0 and N/2, those two
// bins come out with its bits.
void evenLevel(EvenTransformLevel* level, const double* x, double* out) {
    if (level == nullptr) { // width 4: x[0], x[1], x[2]
        const double ends = static_cast<double>(static_cast<long double>(x[0]) + x[2]);
        const double middle = static_cast<double>(static_cast<long double>(x[1]) + x[1]);
        out[0] = static_cast<double>(static_cast<long double>(ends) + middle);
        out[1] = static_cast<double>(static_cast<long double>(x[0]) - x[2]);
        out[2] = static_cast<double>(static_cast<long double>(ends) - middle);
        return;
    }
    const std::uint32_t m = level->n / 2, l = level->n / 4, h = level->n / 8;
    double* sums = level->sums.data();
    for (std::uint32_t j = 0; j < m; ++j)
        sums[j] = static_cast<double>(static_cast<long double>(x[j]) + x[m - j]);
    // Turned pairs H[k] = (v[k] + i*v[L-k]) * e^(-i*pi*k/(2L)); H[0] = v[0].
    double* hr = level->turnedRe.data();
    double* hi = level->turnedIm.data();
    hr[0] = static_cast<double>(static_cast<long double>(x[0]) - x[m]);
    hi[0] = 0.0;
    for (std::uint32_t k = 1; k < l; ++k) {
        const long double a = static_cast<long double>(x[k]) - x[m - k];
        const long double b = static_cast<long double>(x[l - k]) - x[m - l + k];
        const long double c = level->turnCos[k], s = level->turnSin[k];
        hr[k] = static_cast<double>(a * c + b * s);
        hi[k] = static_cast<double>(b * c - a * s);
    }
    // The real sequence with spectrum H, even samples in re and odd ones in im.
    double* zr = level->workRe.data();
    double* zi = level->workIm.data();
    for (std::uint32_t k = 0; k < h; ++k) {
        const long double ar = static_cast<long double>(hr[k]) + hr[k + h];
        const long double ai = static_cast<long double>(hi[k]) + hi[k + h];
        const long double dr = static_cast<long double>(hr[k]) - hr[k + h];
        const long double di = static_cast<long double>(hi[k]) - hi[k + h];
        const long double c = level->pairCos[k], s = level->pairSin[k];
        const long double br = dr * c + di * s, bi = di * c - dr * s;
        zr[k] = static_cast<double>(ar - bi);
        zi[k] = static_cast<double>(ai + br);
    }
    complexFft(level->eighth, zr, zi);
    for (std::uint32_t j = 0; j < h; ++j) {
        const std::uint32_t back = l - 1 - j;
        out[4 * j + 1] = j % 2 ? zi[j / 2] : zr[j / 2];
        out[4 * j + 3] = back % 2 ? zi[back / 2] : zr[back / 2];
    }
    EvenTransformLevel* next = level->n > 8 ? level + 1 : nullptr;
    double* evenOutputs = level->evenOutputs.data();
    evenLevel(next, sums, evenOutputs);
    for (std::uint32_t p = 0; p <= l; ++p) out[2 * p] = evenOutputs[p];
}

} // namespace

void evenCosineTransform(FastTransformTables& t, const double* x, double* out) {
    const std::uint32_t n = t.n;
    // The levels read x before writing out, so out may be x.
    evenLevel(t.even.data(), x, out);
    for (std::uint32_t k = n / 2 + 1; k < n; ++k) out[k] = out[n - k];
}

} // namespace spectral
