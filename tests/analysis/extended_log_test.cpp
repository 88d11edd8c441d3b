/*
 * Checks that a fast scaled logarithm, and the power-spectrum code that uses it, give exactly the
 * double that rounding the long double product factor·ln(p) would give. Six generated families of
 * arguments are fed to scaledLogFast; where it declines, scaledLog must give those bits instead,
 * and on the two broad families the fast path must decline rarely. A second test requires the fast
 * path to refuse zero, subnormal, negative, infinite, NaN and out-of-range arguments, and 1.0,
 * without touching its output. The last test runs demo portions through windowing, the forward
 * transform and both modulus routines and checks every bin to the bit.
 */
#include "analysis/extended_log.h"
#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "analysis/weighting_windows.h"
#include "support/analysis_rig.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

// Multiplying ln(p) by this gives ten times the base-10 logarithm, i.e. decibels of a power;
// multiplying by 0.5 gives nepers, the natural log of the amplitude.
constexpr long double decibels = 4.34294482L; // the factors the power spectrum uses
constexpr long double nepers = 0.5L;

// The expected value: the product is formed and rounded in long double, then rounded once more to
// double; every bit comparison in this file is against it.
double reference(long double p, long double factor) {
    return static_cast<double>(factor * logl(p));
}

// 2^e * (1 + fraction / 2^63) with the full 64-bit mantissa.
long double compose(std::uint64_t fraction, int e) {
    // Clearing bit 63 keeps the fraction below 2^63, so the significand stays in [1, 2); e.g.
    // fraction 2^62 with e = 3 gives 1.5·8 = 12.
    return ldexpl(1.0L + static_cast<long double>(fraction & ~(std::uint64_t(1) << 63)) * 0x1p-63L,
                  e);
}

// make receives the shared engine and the running index i; some families use i to walk through
// neighbouring values in a fixed order rather than at random.
struct Family {
    std::string name;
    std::size_t count;
    std::function<long double(std::mt19937_64&, std::size_t)> make;
};

// Arguments spread over what the analysis meets: every exponent from the floor up, both floors
// and their neighbours, exact powers of two and the values beside them, values near 1 (where the
// logarithm is small), the edges of the reduction table, and powers from transform bins.
std::vector<Family> families() {
    // g() % 1123 − 1022 spans exponents −1022 to 100, so each argument is a positive normal
    // double-range value with a random 63-bit fraction.
    return {
        {"any exponent from 2^-1022 to 2^100", 8'000'000,
         [](std::mt19937_64& g, std::size_t) { return compose(g(), int(g() % 1123) - 1022); }},
        {"powers from bins of 16-bit portions", 4'000'000,
         [](std::mt19937_64& g, std::size_t) {
             // The bins' standard deviation ranges over 2^-10 to 2^29, covering quiet and loud
             // portions.
             std::normal_distribution<double> bin(0, std::ldexp(1.0, int(g() % 40) - 10));
             const double re = bin(g), im = bin(g);
             // The divisor is N² for N from 2^6 to 2^12, the same division by widthSquared the
             // power spectrum applies.
             const long double squared = std::ldexp(1.0L, 2 * int(6 + g() % 7));
             return (static_cast<long double>(re) * re + static_cast<long double>(im) * im) /
                    squared;
         }},
        {"powers of two and their neighbours", 4'000'000,
         [](std::mt19937_64& g, std::size_t i) {
             const long double power = ldexpl(1.0L, int(g() % 1123) - 1022);
             const int steps = int(i % 2001) - 1000;
             // Above a power of two the long double spacing is power·2^-63, below it half that, so
             // steps −1000..1000 land on the representable values next to it.
             return steps == 0 ? power : power + steps * ldexpl(power, steps > 0 ? -63 : -64);
         }},
        {"the floors 2^-1022 and 1e-9 and their neighbours", 1'000'000,
         [](std::mt19937_64&, std::size_t i) {
             // Odd i takes 2^-1022, even i takes 1e-9; i/2 then counts upward from that floor.
             const long double floor = i % 2 ? 2.2250738585072014e-308L : 1e-9L;
             const long double ulp = floor * 0x1p-63L;
             return floor + static_cast<long double>(i / 2) * ulp;
         }},
        {"near 1", 3'000'000,
         [](std::mt19937_64& g, std::size_t i) {
             // step lies between 2^-1 and 2^-63, so the distances from 1 cover every scale down to
             // one unit in the last place.
             const long double step = ldexpl(1.0L, -int(1 + g() % 63));
             const long double offset = static_cast<long double>(g() >> 11) * 0x1p-53L * step;
             // Every third argument is exactly 1 plus up to 99,999 units of 2^-63.
             if (i % 3 == 0) return 1.0L + static_cast<long double>(i % 100'000) * 0x1p-63L;
             return i % 3 == 1 ? 1.0L + offset : 1.0L - offset / 2;
         }},
        {"edges of the reduction table", 4'000'000,
         [](std::mt19937_64& g, std::size_t i) {
             // edge takes the 129 values 1, 1 + 1/128, …, 2 as i cycles.
             const long double edge = 1.0L + static_cast<long double>(i % 129) / 128;
             // At 2 the spacing of long double values doubles, so the step unit doubles too.
             const long double ulp = 0x1p-63L * (edge >= 2 ? 2 : 1);
             const long double p = edge + static_cast<long double>(int(g() % 2001) - 1000) * ulp;
             // Scaling by a power of two in 2^-100..2^99 keeps the significand and so its position
             // relative to the table edges.
             return ldexpl(p, int(g() % 200) - 100);
         }},
    };
}

TEST(ExtendedLog, GivesTheBitsOfTheExtendedLogarithmOnEveryFamily) {
    std::mt19937_64 g(20261213);
    for (const Family& family : families()) {
        // fallbacks counts calls the fast path declined; each argument makes two calls, one per
        // factor.
        std::size_t differences = 0, fallbacks = 0;
        long double first = 0;
        for (std::size_t i = 0; i < family.count; ++i) {
            const long double p = family.make(g, i);
            for (long double factor : {decibels, nepers}) {
                double fast = 0;
                if (!scaledLogFast(p, factor, fast)) {
                    ++fallbacks;
                    fast = scaledLog(p, factor);
                }
                // differences++ == 0 holds only on the first mismatch, so first keeps the earliest
                // failing argument for the message.
                if (std::bit_cast<std::uint64_t>(fast) !=
                        std::bit_cast<std::uint64_t>(reference(p, factor)) &&
                    differences++ == 0)
                    first = p;
            }
        }
        EXPECT_EQ(differences, 0u)
            << family.name << ", first at p = " << static_cast<double>(first);
        // The fast path must decide nearly everything it can, or it gains nothing.
        if (family.name.starts_with("any") || family.name.starts_with("powers from")) {
            // The limit counts against 2·count calls, so it is under 2% of them: for 8,000,000
            // arguments, at most 319,999 fallbacks.
            EXPECT_LT(fallbacks, 2 * family.count / 50) << family.name;
        }
    }
}

TEST(ExtendedLog, LeavesWhatIsNoPositiveNormalNumberToTheExtendedLogarithm) {
    const long double cases[] = {0.0L,
                                 std::numeric_limits<long double>::denorm_min(),
                                 std::numeric_limits<long double>::min() / 2,
                                 -1.0L,
                                 std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN(),
                                 ldexpl(1.5L, 3000),
                                 ldexpl(1.5L, -3000),
                                 1.0L};
    for (long double p : cases) {
        // The sentinel shows that a refusal leaves the output untouched.
        double fast = 12345;
        EXPECT_FALSE(scaledLogFast(p, decibels, fast)) << static_cast<double>(p);
        EXPECT_EQ(fast, 12345);
        const double expected = reference(p, decibels), got = scaledLog(p, decibels);
        // NaN results pass when both are NaN, since their bits need not agree.
        EXPECT_TRUE(std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected) ||
                    (std::isnan(got) && std::isnan(expected)))
            << static_cast<double>(p);
    }
}

// The power spectrum of the demo's portions, every shape and width, plain and filtered, in dB
// and nepers: each bin as the 80-bit logarithm gives it.
TEST(ExtendedLog, PowerSpectraOfTheDemoAreThoseOfTheExtendedLogarithm) {
    // Four seconds at 16 kHz gives 64,000 samples.
    const auto demo = fixtures::demoRecording(16000, 4.0);
    std::size_t bins = 0;
    for (std::uint16_t width : {64, 256, 1024, 4096}) {
        for (int shape = 0; shape < 8; ++shape) {
            AnalysisRig rig(width);
            auto& s = rig.settings;
            s.windowShape = static_cast<WindowShape>(shape);
            s.showGraphs = false;
            allocateWidthBuffers(s, rig.state, rig.host);
            windowWeights(s, rig.state, rig.host);
            const std::uint32_t n = rig.n();
            rig.state.filterGain.assign(n, 0.0);
            for (std::uint32_t k = 0; k < n; ++k)
                rig.state.filterGain[k] = 1e-6 + double(k % 97) / 13;
            std::vector<double> out(n), phase(n);
            // Portions start every 640 samples and must lie wholly inside the recording.
            for (std::uint32_t start = 0; start + n <= demo.samples.size(); start += 4 * 160) {
                std::copy_n(demo.samples.begin() + start, n, rig.state.frameRe.begin());
                weightPortion(s, rig.state, rig.host, false, std::int32_t(start));
                forwardTransformReal(s, rig.state, rig.state.frameRe.data(),
                                     rig.state.frameIm.data());
                const double* re = rig.state.frameRe.data();
                const double* im = rig.state.frameIm.data();
                for (bool inNepers : {false, true}) {
                    const long double factor = inNepers ? nepers : decibels;
                    for (bool filtered : {false, true}) {
                        if (filtered)
                            filteredSpectrumModulus(s, rig.state, re, im, out.data(), phase.data(),
                                                    n, inNepers, false, false);
                        else
                            spectrumModulus(s, re, im, out.data(), phase.data(), n, inNepers, false,
                                            false);
                        // Only bins 0 to n/2 are checked, the half the modulus routines are
                        // compared on.
                        for (std::uint32_t k = 0; k <= n / 2; ++k, ++bins) {
                            long double p = (static_cast<long double>(re[k]) * re[k] +
                                             static_cast<long double>(im[k]) * im[k]) /
                                            s.widthSquared;
                            if (filtered) p *= static_cast<long double>(rig.state.filterGain[k]);
                            // Filtered spectra floor at 1e-9 and plain ones at 2^-1022; a power
                            // below its floor is expected to give the floor's logarithm.
                            const long double floor = filtered ? 1e-9L : 2.2250738585072014e-308L;
                            ASSERT_EQ(std::bit_cast<std::uint64_t>(out[k]),
                                      std::bit_cast<std::uint64_t>(
                                          reference(p < floor ? floor : p, factor)))
                                << "width " << width << " shape " << shape << " start " << start
                                << " bin " << k;
                        }
                    }
                }
            }
        }
    }
    // Guards coverage: at least a million bins must actually have been compared.
    EXPECT_GT(bins, 1'000'000u);
}

} // namespace
} // namespace spectral
