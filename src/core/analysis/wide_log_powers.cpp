#include "analysis/wide_log_powers.h"

#include "analysis/extended_log.h"

#include <immintrin.h>

// Why the bits are those of the 80-bit path. With S = re^2 + im^2 exactly and R the reciprocal,
// the 80-bit path rounds re^2, im^2 and their sum to 64 bits (p80 = S*R*(1 + d), |d| < 2^-63 +
// 2^-127), then takes T = factor * logl(p80) rounded to 80 bits and rounds T to double. Here:
// - S is summed as a double pair from the exact squares (FMA), so p = (Sh + Sl) * R is within
//   2^-104 of S*R (relatively);
// - ln p = e ln 2 - ln c + ln(1 + r) with the reduction table of the scalar fast path: mh, the
//   mantissa of Sh*R in [1, 2), times c = scale/256 minus 1 is a multiple of 2^-60 below 2^-7,
//   so the FMA gives it exactly (rH); the low part gives rL = (Sl*R / 2^e) * c, below 2^-53;
//   ln(1 + rH + rL) = rH - rH^2/2 + rH^3 q(rH) + rL (1 - rH + rH^2), within 2^-75;
// - the sum is kept as a double pair and multiplied by factor (itself a double pair) into
//   y = yh + yl, with |yl| <= half an ulp of yh. All told |y - factor ln p| < 2^-72 factor +
//   2^-100 |y|.
// logl is allowed 2^-62 |ln p80| and the 80-bit product 2^-64 |T|, so
// |T - y| < 2^-61.6 |y| + 2^-62.9 factor < B = 2^-60 |yh| + 2^-62 factor. When |yl| + B is below
// half an ulp of yh (and yh is no power of two, where the ulp below is smaller), T rounds to yh.
// Otherwise, and for S*R outside [2^-900, 2^900] (zero, the floor, NaN, infinities), the bin is
// left to the 80-bit path: with |y| below about 2^-9 factor no bin can be decided.

namespace spectral {

namespace {

using extended_log_detail::ln2High;
using extended_log_detail::ln2Low;
using extended_log_detail::reductionTable;

struct WideTable {
    double c[128], high[128], low[128];
};

constexpr WideTable makeWideTable() {
    WideTable t{};
    for (int i = 0; i < 128; ++i) {
        t.c[i] = reductionTable[i].scale / 256.0;
        t.high[i] = reductionTable[i].high;
        t.low[i] = reductionTable[i].low;
    }
    return t;
}

alignas(32) constexpr WideTable wideTable = makeWideTable();

#define SPECTRAL_WIDE __attribute__((target("avx2,fma")))

// The exact error of s = a + b.
SPECTRAL_WIDE inline __m256d sumError(__m256d a, __m256d b, __m256d s) {
    const __m256d bv = _mm256_sub_pd(s, a);
    return _mm256_add_pd(_mm256_sub_pd(a, _mm256_sub_pd(s, bv)), _mm256_sub_pd(b, bv));
}

SPECTRAL_WIDE inline __m256d broadcast(double x) {
    return _mm256_set1_pd(x);
}

// factor * ln of four powers as yh + yl, and which of them are decided.
SPECTRAL_WIDE inline int decideFour(__m256d a, __m256d b, __m256d reciprocal, __m256d factorHigh,
                                    __m256d factorLow, __m256d absolutePart, __m256d& result) {
    // S = a^2 + b^2 as Sh + Sl.
    const __m256d a2 = _mm256_mul_pd(a, a), a2Low = _mm256_fmsub_pd(a, a, a2);
    const __m256d b2 = _mm256_mul_pd(b, b), b2Low = _mm256_fmsub_pd(b, b, b2);
    const __m256d s = _mm256_add_pd(a2, b2);
    const __m256d low = _mm256_add_pd(sumError(a2, b2, s), _mm256_add_pd(a2Low, b2Low));
    const __m256d sh = _mm256_add_pd(s, low);
    const __m256d sl = _mm256_sub_pd(low, _mm256_sub_pd(sh, s));
    const __m256d ph = _mm256_mul_pd(sh, reciprocal), pl = _mm256_mul_pd(sl, reciprocal);
    const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(ph, broadcast(0x1p-900), _CMP_GE_OQ),
                                          _mm256_cmp_pd(ph, broadcast(0x1p900), _CMP_LE_OQ));

    // p = 2^e * mh (1 + low), table entry i from the seven bits after the leading one.
    const __m256i bits = _mm256_castpd_si256(ph);
    const __m256i index = _mm256_and_si256(_mm256_srli_epi64(bits, 45), _mm256_set1_epi64x(127));
    const __m256i field = _mm256_srli_epi64(bits, 52);
    // Entry 127 has c = 1/2: counted in the exponent.
    const __m256i last = _mm256_cmpeq_epi64(index, _mm256_set1_epi64x(127));
    const __m256i exponent =
        _mm256_sub_epi64(_mm256_sub_epi64(field, _mm256_set1_epi64x(1023)), last);
    // |exponent| < 2^51: its double from the bits of 1.5 * 2^52 + exponent.
    const __m256d e = _mm256_sub_pd(
        _mm256_castsi256_pd(_mm256_add_epi64(exponent, _mm256_set1_epi64x(0x4338000000000000))),
        broadcast(0x1.8p52));
    const __m256d mh = _mm256_castsi256_pd(
        _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi64x(0x000fffffffffffff)),
                        _mm256_set1_epi64x(0x3ff0000000000000)));
    const __m256d down = _mm256_castsi256_pd(
        _mm256_slli_epi64(_mm256_sub_epi64(_mm256_set1_epi64x(2046), field), 52));
    const __m256d c = _mm256_i64gather_pd(wideTable.c, index, 8);
    const __m256d high = _mm256_i64gather_pd(wideTable.high, index, 8);
    const __m256d tableLow = _mm256_i64gather_pd(wideTable.low, index, 8);
    const __m256d rH = _mm256_fmsub_pd(mh, c, broadcast(1.0));
    const __m256d rL = _mm256_mul_pd(_mm256_mul_pd(pl, down), c);

    // ln(1 + r), the first two terms exactly.
    const __m256d square = _mm256_mul_pd(rH, rH), squareLow = _mm256_fmsub_pd(rH, rH, square);
    const __m256d r4 = _mm256_mul_pd(square, square);
    const __m256d q = _mm256_add_pd(
        _mm256_add_pd(
            _mm256_fnmadd_pd(rH, broadcast(1.0 / 4), broadcast(1.0 / 3)),
            _mm256_mul_pd(square, _mm256_fnmadd_pd(rH, broadcast(1.0 / 6), broadcast(1.0 / 5)))),
        _mm256_mul_pd(r4,
                      _mm256_add_pd(_mm256_fnmadd_pd(rH, broadcast(1.0 / 8), broadcast(1.0 / 7)),
                                    _mm256_mul_pd(square, _mm256_fnmadd_pd(rH, broadcast(1.0 / 10),
                                                                           broadcast(1.0 / 9))))));
    const __m256d halfSquare = _mm256_mul_pd(square, broadcast(-0.5));
    const __m256d linear = _mm256_add_pd(rH, halfSquare); // |rH| >= rH^2/2: its error is exact
    const __m256d linearError = _mm256_sub_pd(halfSquare, _mm256_sub_pd(linear, rH));
    const __m256d lowTerm =
        _mm256_mul_pd(rL, _mm256_add_pd(_mm256_sub_pd(broadcast(1.0), rH), square));
    const __m256d inner = _mm256_fmadd_pd(
        _mm256_mul_pd(square, rH), q,
        _mm256_add_pd(_mm256_fnmadd_pd(squareLow, broadcast(0.5), linearError), lowTerm));
    const __m256d tail = _mm256_add_pd(_mm256_fmadd_pd(e, broadcast(ln2Low), tableLow), inner);
    const __m256d big = _mm256_fmadd_pd(e, broadcast(ln2High), high); // exact
    const __m256d lh = _mm256_add_pd(big, linear);
    const __m256d ll = _mm256_add_pd(sumError(big, linear, lh), tail);

    // y = factor * (lh + ll) as yh + yl.
    const __m256d y0 = _mm256_mul_pd(lh, factorHigh);
    const __m256d y0Low = _mm256_fmsub_pd(lh, factorHigh, y0);
    const __m256d yLow =
        _mm256_add_pd(y0Low, _mm256_fmadd_pd(ll, factorHigh, _mm256_mul_pd(lh, factorLow)));
    const __m256d yh = _mm256_add_pd(y0, yLow);
    const __m256d yl = _mm256_sub_pd(yLow, _mm256_sub_pd(yh, y0));

    const __m256i magnitude =
        _mm256_and_si256(_mm256_castpd_si256(yh), _mm256_set1_epi64x(0x7fffffffffffffff));
    // Half an ulp of yh; negative (so nothing is decided) when yh is below 2^-969.
    const __m256d halfUlp = _mm256_castsi256_pd(
        _mm256_sub_epi64(_mm256_and_si256(magnitude, _mm256_set1_epi64x(0x7ff0000000000000)),
                         _mm256_set1_epi64x(std::int64_t(53) << 52)));
    const __m256i powerOfTwo =
        _mm256_cmpeq_epi64(_mm256_and_si256(magnitude, _mm256_set1_epi64x(0x000fffffffffffff)),
                           _mm256_setzero_si256());
    const __m256d bound =
        _mm256_fmadd_pd(_mm256_castsi256_pd(magnitude), broadcast(0x1p-60), absolutePart);
    const __m256d absYl = _mm256_andnot_pd(broadcast(-0.0), yl);
    const __m256d apart = _mm256_cmp_pd(_mm256_add_pd(absYl, bound), halfUlp, _CMP_LT_OQ);
    const __m256d decided =
        _mm256_andnot_pd(_mm256_castsi256_pd(powerOfTwo), _mm256_and_pd(inRange, apart));
    result = yh;
    return _mm256_movemask_pd(decided);
}

} // namespace

SPECTRAL_WIDE std::uint32_t wideLogPowers(const double* re, const double* im, double* out,
                                          std::uint32_t count, double reciprocal,
                                          long double factor, std::uint32_t* pending) {
    const double high = static_cast<double>(factor);
    const double low = static_cast<double>(factor - high); // exact: factor has 64 bits
    const __m256d r = broadcast(reciprocal), fh = broadcast(high), fl = broadcast(low);
    const __m256d absolutePart = broadcast(high * 0x1p-62);
    std::uint32_t listed = 0, k = 0;
    for (; k + 4 <= count; k += 4) {
        __m256d y;
        const int decided = decideFour(_mm256_loadu_pd(re + k), _mm256_loadu_pd(im + k), r, fh, fl,
                                       absolutePart, y);
        _mm256_storeu_pd(out + k, y);
        if (decided != 15)
            for (std::uint32_t lane = 0; lane < 4; ++lane)
                if (!(decided >> lane & 1)) pending[listed++] = k + lane;
    }
    for (; k < count; ++k) pending[listed++] = k;
    return listed;
}

} // namespace spectral
