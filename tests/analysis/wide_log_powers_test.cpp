#include "analysis/wide_log_powers.h"
#include "base/cpu_features.h"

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

constexpr long double decibels = 4.34294482L; // the factors the power spectrum uses
constexpr long double nepers = 0.5L;

// What the 80-bit path of the power spectrum gives for one bin.
double reference(double re, double im, long double reciprocal, long double factor) {
    long double p =
        (static_cast<long double>(re) * re + static_cast<long double>(im) * im) * reciprocal;
    const long double floor = 2.2250738585072014e-308L;
    if (p < floor) p = floor;
    return static_cast<double>(factor * logl(p));
}

struct Bin {
    double re, im;
};

struct Family {
    std::string name;
    std::size_t count;
    std::function<Bin(std::mt19937_64&, std::size_t)> make;
    bool mostlyDecided; // the wide path must decide nearly all of these, or it gains nothing
};

double randomMantissa(std::mt19937_64& g) {
    return 1.0 + static_cast<double>(g() >> 12) * 0x1p-52;
}

// Bins spread over what the analysis meets and beyond: transform bins of 16-bit portions, every
// exponent (so powers reach the floor, underflow and overflow), powers near 1 (where the
// logarithm is small), exact powers of two and their neighbours, the edges of the reduction
// table, and bins where one part is negligible beside the other.
std::vector<Family> families() {
    return {
        {"bins of 16-bit portions", 4'000'000,
         [](std::mt19937_64& g, std::size_t) {
             std::normal_distribution<double> bin(0, std::ldexp(1.0, int(g() % 40) - 10));
             return Bin{bin(g), bin(g)};
         },
         true},
        {"any exponent", 3'000'000,
         [](std::mt19937_64& g, std::size_t i) {
             const double re = std::ldexp(randomMantissa(g), int(g() % 1100) - 550);
             const double im =
                 i % 4 == 0 ? 0.0 : std::ldexp(randomMantissa(g), int(g() % 1100) - 550);
             return Bin{i % 2 ? -re : re, im};
         },
         false},
        {"powers near 1", 2'000'000,
         [](std::mt19937_64& g, std::size_t i) {
             const double step = std::ldexp(1.0, -int(1 + g() % 60));
             const double offset = static_cast<double>(g() >> 11) * 0x1p-53 * step;
             const double re = i % 2 ? 1.0 + offset : 1.0 - offset / 2;
             return Bin{re, i % 3 == 0 ? std::ldexp(randomMantissa(g), -int(20 + g() % 40)) : 0.0};
         },
         false},
        {"powers of two and their neighbours", 2'000'000,
         [](std::mt19937_64& g, std::size_t i) {
             const double power = std::ldexp(1.0, int(g() % 200) - 100);
             const int steps = int(i % 201) - 100;
             const double re = power + steps * std::ldexp(power, -52);
             return Bin{re, i % 2 ? std::ldexp(re, -int(27 + g() % 3)) : 0.0};
         },
         false},
        {"edges of the reduction table", 2'000'000,
         [](std::mt19937_64& g, std::size_t i) {
             const double edge = std::sqrt(1.0 + static_cast<double>(i % 129) / 128);
             const double re = edge + int(g() % 2001 - 1000) * 0x1p-52;
             return Bin{std::ldexp(re, int(g() % 100) - 50), 0.0};
         },
         false},
    };
}

// Runs the wide path over bins and completes what it leaves with the 80-bit path, as the power
// spectrum does; returns how many it left.
std::size_t wideWithFallback(const std::vector<double>& re, const std::vector<double>& im,
                             std::vector<double>& out, long double reciprocal, long double factor) {
    std::vector<std::uint32_t> pending(re.size());
    const std::uint32_t listed =
        wideLogPowers(re.data(), im.data(), out.data(), std::uint32_t(re.size()),
                      static_cast<double>(reciprocal), factor, pending.data());
    for (std::uint32_t i = 0; i < listed; ++i) {
        if (i > 0) {
            EXPECT_LT(pending[i - 1], pending[i]);
        }
        out[pending[i]] = reference(re[pending[i]], im[pending[i]], reciprocal, factor);
    }
    return listed;
}

TEST(WideLogPowers, GivesTheBitsOfTheExtendedPathOnEveryFamily) {
    if (!avx2FmaAvailable()) GTEST_SKIP() << "no AVX2 with FMA here";
    std::mt19937_64 g(20261213);
    constexpr std::size_t chunk = 4099; // not a multiple of four: every chunk has a remainder
    for (const Family& family : families()) {
        std::size_t differences = 0, left = 0, bins = 0;
        Bin first{};
        for (std::size_t done = 0; done < family.count; done += chunk) {
            std::vector<double> re(chunk), im(chunk), out(chunk);
            for (std::size_t i = 0; i < chunk; ++i) {
                const Bin b = family.make(g, done + i);
                re[i] = b.re;
                im[i] = b.im;
            }
            const long double reciprocal = ldexpl(1.0L, -2 * int(g() % 13));
            for (long double factor : {decibels, nepers}) {
                left += wideWithFallback(re, im, out, reciprocal, factor);
                bins += chunk;
                for (std::size_t i = 0; i < chunk; ++i)
                    if (std::bit_cast<std::uint64_t>(out[i]) !=
                            std::bit_cast<std::uint64_t>(
                                reference(re[i], im[i], reciprocal, factor)) &&
                        differences++ == 0)
                        first = {re[i], im[i]};
            }
        }
        EXPECT_EQ(differences, 0u)
            << family.name << ", first at re = " << first.re << ", im = " << first.im;
        if (family.mostlyDecided) {
            EXPECT_LT(left, bins / 50) << family.name;
        }
    }
}

TEST(WideLogPowers, LeavesZeroTheFloorAndWhatIsNoNumberToTheExtendedPath) {
    if (!avx2FmaAvailable()) GTEST_SKIP() << "no AVX2 with FMA here";
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> re = {0.0, -0.0, 1e-300, 1e300, inf, nan, 1.0, 3.0, 0.0};
    const std::vector<double> im = {0.0, 0.0, 1e-300, 0.0, 1.0, 1.0, 0.0, 4.0, -inf};
    std::vector<double> out(re.size());
    std::vector<std::uint32_t> pending(re.size());
    const std::uint32_t listed = wideLogPowers(
        re.data(), im.data(), out.data(), std::uint32_t(re.size()), 1.0, decibels, pending.data());
    // Everything but 3 + 4i (p = 25) is left: zero and the floor, the powers beyond the range,
    // what is no number, ln 1 = 0, and the last bin, which is no group of four.
    EXPECT_EQ(std::vector<std::uint32_t>(pending.begin(), pending.begin() + listed),
              (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 8}));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(out[7]),
              std::bit_cast<std::uint64_t>(reference(3.0, 4.0, 1.0L, decibels)));
}

} // namespace
} // namespace spectral
