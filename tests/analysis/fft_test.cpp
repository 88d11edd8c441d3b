/*
 * Tests the FFT code: the literal in-place transform against a direct long double DFT and simple
 * signals, the fast real and even transforms against it on widths from 8 to 32768, and the back
 * transform of even sequences to the last bit, including subnormal results. It also checks that
 * exactly zero sums give the exact floor at bins 0 and N/2, and the tables built for a width. Most
 * tests build an AnalysisRig of the width and use its tables.
 */
#include "analysis/fast_transforms.h"
#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <random>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

constexpr long double pi = 3.141592653589793238462643383279502884L;

struct Spectrum {
    std::vector<double> re, im;
};

// The inputs arrive by value, so the caller's vectors stay intact while the copies are transformed
// in place with the rig's tables.
Spectrum referenceFft(AnalysisRig& rig, std::vector<double> re, std::vector<double> im) {
    fftInPlace(rig.state.bitReversal, rig.state.fftStages, rig.state.sinTable, rig.state.cosTable,
               re.data(), im.data(), rig.n());
    return {re, im};
}

// A fixed seed makes each vector reproducible; values lie in [−1000, 1000].
std::vector<double> randomVector(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    std::vector<double> v(n);
    for (double& x : v) x = dist(gen);
    return v;
}

// The largest magnitude over both vectors, used as the scale for relative errors.
long double maxAbs(const std::vector<double>& a, const std::vector<double>& b) {
    long double m = 0;
    for (std::size_t k = 0; k < a.size(); ++k) m = std::max({m, fabsl(a[k]), fabsl(b[k])});
    return m;
}

class FftSizes : public ::testing::TestWithParam<int> {};

TEST_P(FftSizes, MatchesDirectDftInExtendedPrecision) {
    AnalysisRig rig(static_cast<std::uint16_t>(GetParam()));
    const std::uint32_t n = rig.n();
    const auto xr = randomVector(n, 1), xi = randomVector(n, 2);
    const Spectrum fft = referenceFft(rig, xr, xi);

    long double worst = 0, scale = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        long double sr = 0, si = 0;
        for (std::uint32_t j = 0; j < n; ++j) {
            // Reducing k·j modulo n keeps the angle in (−2π, 0], so cosl and sinl get small
            // arguments; e.g. n = 8, k = 3, j = 5 gives 15 mod 8 = 7 and angle −7π/4.
            const long double angle = -2 * pi * ((std::uint64_t(k) * j) % n) / n;
            sr += xr[j] * cosl(angle) - xi[j] * sinl(angle);
            si += xr[j] * sinl(angle) + xi[j] * cosl(angle);
        }
        worst = std::max({worst, fabsl(sr - fft.re[k]), fabsl(si - fft.im[k])});
        scale = std::max({scale, fabsl(sr), fabsl(si)});
    }
    // The error is taken relative to the largest output, so large bins do not mask errors in small
    // ones.
    EXPECT_LT(worst / scale, 1e-12L) << "N=" << n;
}

INSTANTIATE_TEST_SUITE_P(Fft, FftSizes, ::testing::Values(2, 4, 8, 16, 256, 1024, 4096));

TEST(Fft, SizeOneLeavesTheInputUnchanged) {
    double re = 3.5, im = -1.25;
    const std::uint16_t reversal[1] = {0};
    const double table[1] = {1.0};
    // Zero stages and one-entry tables: a length-one transform is the identity.
    fftInPlace(reversal, 0, table, table, &re, &im, 1);
    EXPECT_EQ(re, 3.5);
    EXPECT_EQ(im, -1.25);
}

TEST(Fft, SizeTwoGivesSumAndDifference) {
    AnalysisRig rig(256);
    AnalysisSettings& s = rig.settings;
    s.windowWidth = 2;
    // The tables are rebuilt for width 2 so that they match the two-entry input.
    fftTables(s, rig.state);
    const Spectrum out = referenceFft(rig, {3.0, 5.0}, {0.0, 0.0});
    EXPECT_DOUBLE_EQ(out.re[0], 8.0);
    // Bin 0 is 3 + 5 and bin 1 is 3 − 5.
    EXPECT_DOUBLE_EQ(out.re[1], -2.0);
}

TEST(Fft, ImpulseConstantAndCosine) {
    AnalysisRig rig(64);
    const std::uint32_t n = rig.n();
    std::vector<double> impulse(n, 0.0), constant(n, 1.0), cosine(n), zero(n, 0.0);
    impulse[0] = 1.0;
    for (std::uint32_t j = 0; j < n; ++j) cosine[j] = static_cast<double>(cosl(2 * pi * j / n));

    const Spectrum flat = referenceFft(rig, impulse, zero);
    const Spectrum dc = referenceFft(rig, constant, zero);
    const Spectrum line = referenceFft(rig, cosine, zero);
    for (std::uint32_t k = 0; k < n; ++k) {
        EXPECT_NEAR(flat.re[k], 1.0, 1e-15);
        EXPECT_NEAR(flat.im[k], 0.0, 1e-15);
        EXPECT_NEAR(dc.re[k], k == 0 ? double(n) : 0.0, 1e-12);
        // One cosine cycle of amplitude 1 splits its total n into n/2 at bins 1 and n − 1.
        const double expected = (k == 1 || k == n - 1) ? n / 2.0 : 0.0;
        EXPECT_NEAR(line.re[k], expected, 1e-12) << k;
        EXPECT_NEAR(line.im[k], 0.0, 1e-12) << k;
    }
}

TEST(Fft, BackTransformOfAnEvenSequenceReturnsIt) {
    for (bool reference : {true, false}) {
        AnalysisRig rig(256);
        rig.state.referenceTransforms = reference;
        const std::uint32_t n = rig.n();
        auto x = randomVector(n, 7);
        // Mirroring makes x[n − k] = x[k], leaving x[0] and x[n/2] free; such a sequence has a
        // real, even spectrum.
        for (std::uint32_t k = 1; k < n / 2; ++k) x[n - k] = x[k];
        std::vector<double> re = x, im(n, 0.0);
        forwardTransformEven(rig.settings, rig.state, re.data(), im.data());
        // Getting x back relies on the back transform dividing by n.
        realBackTransform(rig.settings, rig.state, re.data(), im.data());
        for (std::uint32_t k = 0; k < n; ++k)
            EXPECT_NEAR(re[k], x[k], 1e-12) << "k=" << k << " reference=" << reference;
    }
}

// The way back divides by N in 80 bits; each value must be that quotient's double, also where
// it falls below 2^-1022 (rounded once, to a subnormal) and at the top of the range.
TEST(Fft, BackTransformGivesTheQuotientByTheWidthToTheBit) {
    for (std::uint16_t width : {64, 256, 4096}) {
        // The scales 2^-1030 and 2^-1070 push quotients below 2^-1022 into subnormals; 2^1000
        // reaches toward the top of the range.
        for (double scale : {1.0, 0x1p-1030, 0x1p-1070, 0x1p1000}) {
            AnalysisRig rig(width);
            const std::uint32_t n = rig.n();
            auto x = randomVector(n, width);
            for (std::uint32_t k = 0; k < n; ++k) x[k] = x[k] * scale / 1000;
            for (std::uint32_t k = 1; k < n / 2; ++k) x[n - k] = x[k];
            std::vector<double> re = x, im(n, 0.0), expected = x, expectedIm(n, 0.0);
            // For an even real sequence the inverse transform equals the forward one divided by n,
            // so the expected values come from forward-transforming the same x.
            forwardTransformEven(rig.settings, rig.state, expected.data(), expectedIm.data());
            realBackTransform(rig.settings, rig.state, re.data(), im.data());
            std::size_t subnormals = 0;
            for (std::uint32_t k = 0; k < n; ++k) {
                // The quotient is formed in long double and rounded once to double, which is the
                // rounding required of each result.
                const double quotient =
                    static_cast<double>(static_cast<long double>(expected[k]) / n);
                subnormals += std::fpclassify(quotient) == FP_SUBNORMAL;
                ASSERT_EQ(std::bit_cast<std::uint64_t>(re[k]),
                          std::bit_cast<std::uint64_t>(quotient))
                    << "width " << width << " scale " << scale << " k " << k;
            }
            // Only the two tiny scales must actually produce subnormals, so that case is really
            // exercised.
            if (scale < 0x1p-1000) {
                EXPECT_GT(subnormals, 0u) << width;
            }
        }
    }
}

// The fast paths must give what fftInPlace gives, on every width the analysis allows: within
// 1e-15 of the largest value everywhere, and the same bits at bins 0 and N/2, whose literal
// butterflies are additions only.
enum class Input { Random, Integer, Alternating };

struct FastPathCase {
    std::uint32_t width;
    Input input;
};

std::vector<double> fastPathInput(const FastPathCase& c, bool even) {
    // Each width and input kind gets its own seed.
    std::mt19937 gen(c.width * 3 + static_cast<std::uint32_t>(c.input));
    std::uniform_real_distribution<double> real(-1000.0, 1000.0);
    std::uniform_int_distribution<int> sample(-32768, 32767), magnitude(1, 9);
    std::vector<double> x(c.width);
    for (std::uint32_t k = 0; k < c.width; ++k) {
        switch (c.input) {
        case Input::Random: x[k] = real(gen); break;
        case Input::Integer: x[k] = sample(gen); break;
        // Alternating signs put most of the energy at bin n/2.
        case Input::Alternating: x[k] = (k % 2 ? -1 : 1) * magnitude(gen); break;
        }
    }
    if (even)
        for (std::uint32_t k = 1; k < c.width / 2; ++k) x[c.width - k] = x[k];
    return x;
}

// Compares the stored bits, so +0 and −0 differ and a NaN matches itself, unlike ==.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class FastPaths : public ::testing::TestWithParam<FastPathCase> {};

TEST_P(FastPaths, RealTransformMatchesReference) {
    AnalysisRig rig(static_cast<std::uint16_t>(GetParam().width));
    const std::uint32_t n = rig.n();
    const auto x = fastPathInput(GetParam(), false);
    const Spectrum ref = referenceFft(rig, x, std::vector<double>(n, 0.0));
    std::vector<double> re(n), im(n);
    realForwardTransform(rig.state.fast, x.data(), re.data(), im.data());
    const long double scale = maxAbs(ref.re, ref.im);
    for (std::uint32_t k = 0; k < n; ++k) {
        // The tolerance is relative to the reference's largest magnitude.
        ASSERT_LT(fabsl(re[k] - ref.re[k]) / scale, 1e-15L) << k;
        ASSERT_LT(fabsl(im[k] - ref.im[k]) / scale, 1e-15L) << k;
    }
    // Bins 0 and n/2 must match exactly, not merely within tolerance.
    for (std::uint32_t k : {0u, n / 2}) {
        EXPECT_TRUE(sameBits(re[k], ref.re[k])) << k << ": " << re[k] << " vs " << ref.re[k];
        EXPECT_TRUE(sameBits(im[k], ref.im[k])) << k << ": " << im[k] << " vs " << ref.im[k];
    }
}

TEST_P(FastPaths, EvenTransformMatchesReference) {
    AnalysisRig rig(static_cast<std::uint16_t>(GetParam().width));
    const std::uint32_t n = rig.n();
    const auto x = fastPathInput(GetParam(), true);
    const Spectrum ref = referenceFft(rig, x, std::vector<double>(n, 0.0));
    std::vector<double> out(n);
    evenCosineTransform(rig.state.fast, x.data(), out.data());
    const long double scale = maxAbs(ref.re, ref.im);
    // The reference's imaginary part is rounding noise; the even transform's is exactly 0.
    for (std::uint32_t k = 0; k < n; ++k)
        ASSERT_LT(fabsl(out[k] - ref.re[k]) / scale, 1e-15L) << k;
    for (std::uint32_t k : {0u, n / 2})
        EXPECT_TRUE(sameBits(out[k], ref.re[k])) << k << ": " << out[k] << " vs " << ref.re[k];
}

std::vector<FastPathCase> fastPathCases() {
    std::vector<FastPathCase> cases;
    // 13 widths times 3 input kinds gives 39 cases.
    for (std::uint32_t width = 8; width <= 32768; width *= 2)
        for (Input input : {Input::Random, Input::Integer, Input::Alternating})
            cases.push_back({width, input});
    return cases;
}

std::string fastPathName(const ::testing::TestParamInfo<FastPathCase>& info) {
    static const char* const names[] = {"random", "integer", "alternating"};
    // Names read like "integer1024".
    return names[static_cast<int>(info.param.input)] + std::to_string(info.param.width);
}

INSTANTIATE_TEST_SUITE_P(Fft, FastPaths, ::testing::ValuesIn(fastPathCases()), fastPathName);

// An integer portion whose alternating sum is zero has a Nyquist bin of exactly 0, so its power
// sits on the floor there; one whose plain sum is zero does at bin 0.
TEST(Fft, ZeroSumsGiveTheExactFloorAtBinsZeroAndHalf) {
    // The decibel value of the plain floor 2^-1022, about −3077 dB.
    const double floor = static_cast<double>(4.34294482L * logl(0x1p-1022L));
    for (bool reference : {false, true})
        for (bool alternatingZero : {false, true}) {
            AnalysisRig rig(512);
            rig.state.referenceTransforms = reference;
            const std::uint32_t n = rig.n();
            std::mt19937 gen(5);
            std::uniform_int_distribution<int> sample(-3000, 3000);
            std::vector<double> portion(n);
            long double sum = 0;
            for (std::uint32_t k = 0; k + 1 < n; ++k) {
                portion[k] = sample(gen);
                sum += alternatingZero && k % 2 ? -portion[k] : portion[k];
            }
            // Index n − 1 is odd, so it enters the alternating sum negatively; setting it to that
            // sum of the rest zeroes it, and −sum zeroes the plain sum. Integer values keep these
            // sums exact.
            portion[n - 1] = static_cast<double>(alternatingZero ? sum : -sum);
            std::vector<double> re = portion, im(n, 0.0), ps(n), phase(n);
            forwardTransformReal(rig.settings, rig.state, re.data(), im.data());
            spectrumModulus(rig.settings, re.data(), im.data(), ps.data(), phase.data(), n, false,
                            false);
            const std::uint32_t zeroBin = alternatingZero ? n / 2 : 0;
            const std::uint32_t otherBin = alternatingZero ? 0 : n / 2;
            SCOPED_TRACE(::testing::Message() << "reference=" << reference << " bin " << zeroBin);
            // The bin must be exactly 0, so its power takes the floor and its logarithm is the
            // floor's bits.
            EXPECT_EQ(ps[zeroBin], floor);
            // The other bin must lie far above the floor, so the test is not passing on an
            // all-floor spectrum.
            EXPECT_GT(ps[otherBin], -300.0);
        }
}

TEST(Fft, TablesFollowTheWidth) {
    AnalysisRig rig(16);
    // 16 = 2^4, so four stages.
    EXPECT_EQ(rig.state.fftStages, 4);
    // Four-bit reversal: 1 = 0001 becomes 1000 = 8, and 3 = 0011 becomes 1100 = 12.
    const std::vector<std::uint16_t> expected = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rig.state.bitReversal[i], expected[i]);
    // Entry 4 of a width-16 table sits at a quarter turn: cosine 0 and sine 1.
    EXPECT_NEAR(rig.state.cosTable[4], 0.0, 1e-16);
    EXPECT_DOUBLE_EQ(rig.state.sinTable[4], 1.0);
}

} // namespace
} // namespace spectral
