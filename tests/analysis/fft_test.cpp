#include "analysis/fast_transforms.h"
#include "analysis/fft.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

constexpr long double pi = 3.141592653589793238462643383279502884L;

struct Spectrum {
    std::vector<double> re, im;
};

Spectrum referenceFft(AnalysisRig& rig, std::vector<double> re, std::vector<double> im) {
    fftInPlace(rig.state.bitReversal, rig.state.fftStages, rig.state.sinTable, rig.state.cosTable,
               re.data(), im.data(), rig.n());
    return {re, im};
}

std::vector<double> randomVector(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1000.0, 1000.0);
    std::vector<double> v(n);
    for (double& x : v) x = dist(gen);
    return v;
}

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
            const long double angle = -2 * pi * ((std::uint64_t(k) * j) % n) / n;
            sr += xr[j] * cosl(angle) - xi[j] * sinl(angle);
            si += xr[j] * sinl(angle) + xi[j] * cosl(angle);
        }
        worst = std::max({worst, fabsl(sr - fft.re[k]), fabsl(si - fft.im[k])});
        scale = std::max({scale, fabsl(sr), fabsl(si)});
    }
    EXPECT_LT(worst / scale, 1e-12L) << "N=" << n;
}

INSTANTIATE_TEST_SUITE_P(Fft, FftSizes, ::testing::Values(2, 4, 8, 16, 256, 1024, 4096));

TEST(Fft, SizeOneLeavesTheInputUnchanged) {
    double re = 3.5, im = -1.25;
    const std::uint16_t reversal[1] = {0};
    const double table[1] = {1.0};
    fftInPlace(reversal, 0, table, table, &re, &im, 1);
    EXPECT_EQ(re, 3.5);
    EXPECT_EQ(im, -1.25);
}

TEST(Fft, SizeTwoGivesSumAndDifference) {
    AnalysisRig rig(256);
    AnalysisSettings& s = rig.settings;
    s.windowWidth = 2;
    fftTables(s, rig.state);
    const Spectrum out = referenceFft(rig, {3.0, 5.0}, {0.0, 0.0});
    EXPECT_DOUBLE_EQ(out.re[0], 8.0);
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
        for (std::uint32_t k = 1; k < n / 2; ++k) x[n - k] = x[k];
        std::vector<double> re = x, im(n, 0.0);
        forwardTransformEven(rig.settings, rig.state, re.data(), im.data());
        realBackTransform(rig.settings, rig.state, re.data(), im.data());
        for (std::uint32_t k = 0; k < n; ++k)
            EXPECT_NEAR(re[k], x[k], 1e-12) << "k=" << k << " reference=" << reference;
    }
}

// The fast paths must give what fftInPlace gives, on every width the analysis allows.
class FastPathSizes : public ::testing::TestWithParam<int> {};

TEST_P(FastPathSizes, RealTransformMatchesReference) {
    AnalysisRig rig(static_cast<std::uint16_t>(GetParam()));
    const std::uint32_t n = rig.n();
    const auto x = randomVector(n, 11);
    const Spectrum ref = referenceFft(rig, x, std::vector<double>(n, 0.0));
    std::vector<double> re(n), im(n);
    realForwardTransform(rig.state.fast, x.data(), re.data(), im.data());
    const long double scale = maxAbs(ref.re, ref.im);
    for (std::uint32_t k = 0; k < n; ++k) {
        EXPECT_LT(fabsl(re[k] - ref.re[k]) / scale, 1e-15L) << k;
        EXPECT_LT(fabsl(im[k] - ref.im[k]) / scale, 1e-15L) << k;
    }
}

TEST_P(FastPathSizes, EvenTransformMatchesReference) {
    AnalysisRig rig(static_cast<std::uint16_t>(GetParam()));
    const std::uint32_t n = rig.n();
    auto x = randomVector(n, 13);
    for (std::uint32_t k = 1; k < n / 2; ++k) x[n - k] = x[k];
    const Spectrum ref = referenceFft(rig, x, std::vector<double>(n, 0.0));
    std::vector<double> out(n);
    evenCosineTransform(rig.state.fast, x.data(), out.data());
    const long double scale = maxAbs(ref.re, ref.im);
    // The reference's imaginary part is rounding noise; the even transform's is exactly 0.
    for (std::uint32_t k = 0; k < n; ++k) EXPECT_LT(fabsl(out[k] - ref.re[k]) / scale, 1e-15L) << k;
}

INSTANTIATE_TEST_SUITE_P(Fft, FastPathSizes,
                         ::testing::Values(8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 32768));

TEST(Fft, TablesFollowTheWidth) {
    AnalysisRig rig(16);
    EXPECT_EQ(rig.state.fftStages, 4);
    const std::vector<std::uint16_t> expected = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rig.state.bitReversal[i], expected[i]);
    EXPECT_NEAR(rig.state.cosTable[4], 0.0, 1e-16);
    EXPECT_DOUBLE_EQ(rig.state.sinTable[4], 1.0);
}

} // namespace
} // namespace spectral
