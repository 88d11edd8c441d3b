#include "analysis/short_back_transform.h"

#include "base/cpu_features.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <immintrin.h>

namespace spectral {

namespace {

constexpr long double pi = 3.141592653589793238462643383279502884L;
constexpr std::uint32_t mostRows = 32;
constexpr std::size_t mostCosines = std::size_t(1) << 17; // 1 MB a table at most
constexpr double u = 0x1p-53;

// The cells from the sums: each cell the float of sum / N, when every number within `bound` of
// that (widened by the rounding of the interval's ends) rounds to the same float; nonzero when
// some cell's interval does not.
[[gnu::always_inline]] inline std::uint32_t decideCells(const double* sums, std::size_t count,
                                                        double inverse, double bound,
                                                        float* cells) {
    std::uint32_t differ = 0;
    for (std::size_t q = 0; q < count; ++q) {
        const double value = sums[q] * inverse;
        const double reach = bound + 0x1p-51 * std::abs(value);
        const float low = static_cast<float>(value - reach);
        const float high = static_cast<float>(value + reach);
        differ |= std::bit_cast<std::uint32_t>(low) ^ std::bit_cast<std::uint32_t>(high);
        cells[q] = low;
    }
    return differ;
}

// The short sums of q = 0..count-1 into t.sums (padded to t.stride), then the cells.
std::uint32_t shortCellsPlain(ShortCosineTable& t, const double* x, std::uint32_t top,
                              double inverse, double bound, float* cells, std::size_t count) {
    double* sums = t.sums.data();
    const double last = x[t.n / 2];
    for (std::size_t q = 0; q < t.stride; ++q) sums[q] = x[0] + (q % 2 ? -last : last);
    for (std::uint32_t k = 1; k <= top; ++k) {
        const double c = 2 * x[k];
        const double* row = t.cosines.data() + std::size_t(k - 1) * t.stride;
        for (std::size_t q = 0; q < count; ++q) sums[q] += c * row[q];
    }
    return decideCells(sums, count, inverse, bound, cells);
}

// The same, 32 cells at a time: eight independent chains of fused multiply-adds keep both of a
// core's FMA units busy.
[[gnu::target("avx2,fma")]] std::uint32_t shortCellsWide(ShortCosineTable& t, const double* x,
                                                        std::uint32_t top, double inverse,
                                                        double bound, float* cells,
                                                        std::size_t count) {
    double* sums = t.sums.data();
    const double last = x[t.n / 2];
    const __m256d start = _mm256_setr_pd(x[0] + last, x[0] - last, x[0] + last, x[0] - last);
    for (std::size_t q0 = 0; q0 < count; q0 += ShortCosineTable::block) {
        __m256d acc[8];
        for (__m256d& a : acc) a = start;
        const double* row = t.cosines.data() + q0;
        for (std::uint32_t k = 1; k <= top; ++k, row += t.stride) {
            const __m256d c = _mm256_set1_pd(2 * x[k]);
            for (int i = 0; i < 8; ++i)
                acc[i] = _mm256_fmadd_pd(c, _mm256_loadu_pd(row + 4 * i), acc[i]);
        }
        for (int i = 0; i < 8; ++i) _mm256_storeu_pd(sums + q0 + 4 * i, acc[i]);
    }
    return decideCells(sums, count, inverse, bound, cells);
}

} // namespace

void ShortCosineTable::build(std::uint32_t width) {
    n = width;
    rows = stride = 0;
    cosines.clear();
    sums.clear();
    if (width < 8 || !std::has_single_bit(width)) return;
    const std::uint32_t m = width / 2;
    stride = (m + 1 + block - 1) / block * block;
    rows = std::min({mostRows, m - 1, std::uint32_t(mostCosines / stride)});
    std::vector<double> circle(width);
    for (std::uint32_t j = 0; j < width; ++j)
        circle[j] = static_cast<double>(cosl(2 * pi * j / width));
    cosines.resize(std::size_t(rows) * stride);
    for (std::uint32_t k = 1; k <= rows; ++k)
        for (std::uint32_t q = 0; q < stride; ++q)
            cosines[std::size_t(k - 1) * stride + q] = circle[(k * q) & (width - 1)];
    sums.assign(stride, 0.0);
}

bool shortBackTransformCells(ShortCosineTable& t, const double* x, std::span<float> cells) {
    const std::uint32_t n = t.n, m = n / 2;
    if (t.rows == 0 || cells.empty() || cells.size() > m + 1) return false;
    // Nothing but zeros (of either sign) above the table's rows, checked without a branch a value.
    std::uint64_t above = 0;
    for (std::uint32_t k = t.rows + 1; k < m; ++k) above |= std::bit_cast<std::uint64_t>(x[k]) << 1;
    if (above != 0) return false;
    std::uint32_t top = t.rows;
    while (top > 0 && x[top] == 0) --top;

    double norm = std::abs(x[0]) + std::abs(x[m]);
    for (std::uint32_t k = 1; k <= top; ++k) norm += 2 * std::abs(x[k]);
    // Also refuses infinities and NaN.
    if (!(norm <= 0x1p900)) return false;

    // Both bounds of the header, computed with room for their own roundings.
    const double inverse = 1.0 / n;
    const double stages = std::countr_zero(n);
    const double bound =
        (48 * stages + top + 4) * u * norm * (1 + 0x1p-30) * inverse + 0x1p-1000;
    const auto shortCells = avx2FmaAvailable() ? shortCellsWide : shortCellsPlain;
    return shortCells(t, x, top, inverse, bound, cells.data(), cells.size()) == 0;
}

} // namespace spectral
