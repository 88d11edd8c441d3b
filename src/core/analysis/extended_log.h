// factor * ln(p) rounded to double: the same bits as static_cast<double>(factor * logl(p)), but
// without the x87 logarithm in nearly every case.
//
// The fast path reduces p = 2^e * m (m in [1, 2)) with a table of c close to 1/m: r = m*c - 1 is
// exact from the integer mantissa and |r| < 2^-7. ln p = e*ln 2 - ln c + ln(1 + r) is summed as
// a double pair: e*ln2High - ln c's high part exactly, r and r^2/2 exactly, the degree-10 rest
// of the series in double (its truncation is below 2^-80), then the pair is rounded to 80 bits.
// Its error is below 2^-63 |ln p| + 2^-73 (the relative part is the 80-bit rounding, and near
// p = 1 the rest of the series' rounding), but for 0 < |r| < 2^-40, where r's two parts would
// cancel: that is left to logl. logl (the x87 fyl2x, documented below 1 ulp) is allowed
// 2^-62 |ln p|, and each product by factor 2^-64. So the scaled logl lies within about
// 2^-61 |y| + 2^-73 factor of the fast y; D = 2^-60 |y| + 2^-71 factor leaves room for the
// rounding of y - D and y + D. When those two round to the same double, so does the scaled logl
// (rounding is monotonic), and that double is returned. Otherwise (about one value in 90) the
// 80-bit logarithm decides.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace spectral {

namespace extended_log_detail {

struct ReductionEntry {
    std::uint32_t scale; // c = scale / 256
    double high, low;    // -ln c = high + low, high a multiple of 2^-42
};

#include "analysis/extended_log_table.inc"

} // namespace extended_log_detail

// The fast path alone: false (out untouched) when its bound does not decide the double, or p is
// not a positive normal number. factor must be positive.
[[gnu::always_inline]] inline bool scaledLogFast(long double p, long double factor, double& out) {
    using namespace extended_log_detail;
    static_assert(std::numeric_limits<long double>::digits == 64, "x87 80-bit long double");
    std::uint64_t mantissa;
    std::uint16_t signExponent;
    std::memcpy(&mantissa, &p, sizeof mantissa);
    std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&p) + 8, sizeof signExponent);
    if (signExponent == 0 || signExponent >= 0x7fff || (mantissa >> 63) == 0) return false;

    const unsigned i = static_cast<unsigned>(mantissa >> 56) & 127u;
    const ReductionEntry& entry = reductionTable[i];
    // Entry 127 has c = 1/2: counted in the exponent, so p just below a power of 2 cancels nothing.
    const int exponent = int(signExponent) - 16383 + (i == 127);
    if (exponent <= -2048 || exponent >= 2048) return false; // e*ln2High would not be exact

    // r = mantissa * scale / 2^71 - 1 = high + low, both exact: high has 53 bits, low 11.
    const __int128 r71 =
        static_cast<__int128>(static_cast<unsigned __int128>(mantissa) * entry.scale) -
        (static_cast<__int128>(1) << 71);
    const std::int64_t top = static_cast<std::int64_t>(r71 >> 11);
    if (top > -(1 << 20) && top < (1 << 20) && r71 != 0) return false;
    const double rHigh = static_cast<double>(top) * 0x1p-60;
    const double rLow = static_cast<double>(static_cast<std::int64_t>(r71 & 2047)) * 0x1p-71;
    // rHigh^2 = squareHigh + squareLow, exactly.
    const __int128 square = static_cast<__int128>(top) * top;
    const double squareHigh =
        static_cast<double>(static_cast<std::int64_t>(square >> 53)) * 0x1p-67;
    const double squareLow =
        static_cast<double>(static_cast<std::int64_t>(square & ((std::int64_t(1) << 53) - 1))) *
        0x1p-120;

    // ln(1 + r) = rHigh - rHigh^2/2 + rHigh^3 (1/3 - rHigh/4 + ... - rHigh^7/10)
    //             + rLow (1 - rHigh), within 2^-74.
    // Estrin's scheme: the terms are independent, so the chain of multiplications stays short.
    const double r2 = rHigh * rHigh, r4 = r2 * r2;
    const double q = (1.0 / 3 - rHigh * (1.0 / 4)) + r2 * (1.0 / 5 - rHigh * (1.0 / 6)) +
                     r4 * ((1.0 / 7 - rHigh * (1.0 / 8)) + r2 * (1.0 / 9 - rHigh * (1.0 / 10)));
    const double linear = rHigh - 0.5 * squareHigh; // |rHigh| >= |rHigh^2/2|: its error is exact
    const double linearError = -0.5 * squareHigh - (linear - rHigh);
    const double e = exponent;
    const double tail = entry.low + e * ln2Low +
                        (linearError - 0.5 * squareLow + rLow * (1 - rHigh) + r2 * rHigh * q);
    const double big = e * ln2High + entry.high; // exact: a multiple of 2^-42 below 2^11
    const double sum = big + linear;
    const double virtualLinear = sum - big;
    const double sumError = (big - (sum - virtualLinear)) + (linear - virtualLinear);
    const long double y = factor * (static_cast<long double>(sum) + (sumError + tail));

    const long double bound = std::fabs(y) * 0x1p-60L + factor * 0x1p-71L;
    const double below = static_cast<double>(y - bound);
    if (below != static_cast<double>(y + bound)) return false;
    out = below;
    return true;
}

[[gnu::noinline, gnu::cold]] inline double scaledLogExtended(long double p, long double factor) {
    return static_cast<double>(factor * logl(p));
}

[[gnu::always_inline]] inline double scaledLog(long double p, long double factor) {
    double out;
    if (__builtin_expect(scaledLogFast(p, factor, out), 1)) return out;
    return scaledLogExtended(p, factor);
}

} // namespace spectral
