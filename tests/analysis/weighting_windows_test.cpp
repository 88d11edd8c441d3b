/*
 * Checks the window weights, their statistics, unit-deviation scaling and portion weighting
 * against closed forms worked out in long double. Each test builds an AnalysisRig of a given
 * width, and weightsOf runs windowWeights on it. That call fills rig.state.weights, sets
 * weightsMean, writes the mean and deviation labels and, unless switched off, the weights'
 * amplitude spectrum into rig.state.powerSpectrum. The weightPortion tests compute weights first,
 * because the frame is multiplied by rig.state.weights.
 */
#include "analysis/weighting_windows.h"
#include "view/run_view.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

// Kept in long double so the reference values are more precise than the double weights they are
// compared with.
constexpr long double twoPi = 6.283185307179586477L;

std::vector<double> weightsOf(AnalysisRig& rig, WindowShape shape, double sigma = 0.64) {
    windowWeights(rig.settings, rig.state, rig.host, shape, sigma);
    // Returns a copy of the first n() weights, so later calls on the same rig cannot change values
    // a test already holds.
    return {rig.state.weights.begin(), rig.state.weights.begin() + rig.n()};
}

long double sampleDeviation(const std::vector<double>& v) {
    long double sum = 0;
    for (double x : v) sum += x;
    const long double mean = sum / v.size();
    long double squares = 0;
    for (double x : v) squares += (x - mean) * (x - mean);
    // Divides by n - 1, the sample divisor that scaleToUnitDeviation and the deviation label are
    // expected to use.
    return sqrtl(squares / (v.size() - 1));
}

// ---------------------------------------------------------------------------------------------
// Shapes

TEST(WindowsShapes, HammingEndAndCentre) {
    AnalysisRig rig(256);
    const auto w = weightsOf(rig, WindowShape::Hamming);
    // Index N/2 = 128 is where the weights are normalised, so it is exactly 1.
    EXPECT_EQ(w[128], 1.0);
    // The centre's raw value uses cos(2 pi 128 / 255), not cos(pi), so it is slightly above 1; the
    // end 0.07672 divided by it only matches 0.07672 to 5e-6, and matches exactly only with this
    // divisor.
    const long double expected =
        (0.53836L - 0.46164L) / (0.53836L - 0.46164L * cosl(256 * twoPi / 2 / 255));
    EXPECT_NEAR(w[0], 0.07672, 5e-6);
    EXPECT_NEAR(w[0], static_cast<double>(expected), 1e-15);
}

TEST(WindowsShapes, GaussEndsAndItsTwoCentralOnes) {
    AnalysisRig rig(256);
    const auto w = weightsOf(rig, WindowShape::Gauss, 0.64);
    EXPECT_NEAR(w[0], 0.29503, 5e-6);
    EXPECT_NEAR(w[255], 0.29503, 5e-6);
    // The end is treated as 255 units from the centre and samples 127 and 128 as 1 unit away;
    // dividing by the latter makes both central weights 1. With sigma 0.64: exp(-0.5 / 0.4096) =
    // 0.29503.
    const long double expected =
        expl(-0.5L * powl(255 / (255 * 0.64L), 2)) / expl(-0.5L * powl(1 / (255 * 0.64L), 2));
    EXPECT_NEAR(w[0], static_cast<double>(expected), 1e-15);
    EXPECT_EQ(w[127], 1.0);
    EXPECT_EQ(w[128], 1.0);
    EXPECT_LT(w[126], 1.0);
}

TEST(WindowsShapes, GaussFollowsTheDeviation) {
    AnalysisRig rig(256);
    const auto narrow = weightsOf(rig, WindowShape::Gauss, 0.2);
    const auto wide = weightsOf(rig, WindowShape::Gauss, 0.64);
    // With sigma 0.2 the end is exp(-12.5), about 3.7e-6.
    EXPECT_LT(narrow[0], 1e-5);
    EXPECT_LT(narrow[64], wide[64]);
}

// The cosine-sum shapes: v(k) = sum a_j cos(j x_k), x_k = 2 pi k / (N - 1), normalised at N/2.
struct CosineShape {
    WindowShape shape;
    const char* name;
    // Up to five coefficients; shapes with fewer leave the rest zero through aggregate
    // initialisation.
    long double a[5];
};

// Unnormalised value; the test divides it by the value at k = N/2.
long double cosineSum(const CosineShape& c, std::uint32_t k, std::uint32_t n) {
    const long double x = k * twoPi / (n - 1);
    long double v = 0;
    for (int j = 0; j < 5; ++j) v += c.a[j] * cosl(j * x);
    return v;
}

class WindowsCosineShapes : public ::testing::TestWithParam<CosineShape> {};

TEST_P(WindowsCosineShapes, MatchTheirCoefficientsAndAreOneAtTheCentre) {
    for (std::uint16_t width : {256, 1024}) {
        AnalysisRig rig(width);
        const std::uint32_t n = width, c = n / 2;
        const auto w = weightsOf(rig, GetParam().shape);
        EXPECT_EQ(w[c], 1.0) << GetParam().name << " N=" << n;
        const long double centre = cosineSum(GetParam(), c, n);
        // Covers both ends, both neighbours of the centre and one arbitrary interior index.
        for (std::uint32_t k : {0u, 1u, 37u, c - 1, c + 1, n - 2, n - 1})
            EXPECT_NEAR(w[k], static_cast<double>(cosineSum(GetParam(), k, n) / centre), 1e-14)
                << GetParam().name << " N=" << n << " k=" << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsCosineShapes,
    ::testing::Values(
        CosineShape{WindowShape::Hamming, "Hamming", {0.53836L, -0.46164L}},
        CosineShape{WindowShape::Hann, "Hann", {0.5L, -0.5L}},
        CosineShape{WindowShape::FlatTop, "FlatTop", {1, -1.933L, 1.286L, -0.388L, 0.0322L}},
        CosineShape{WindowShape::KeiserBessel, "KeiserBessel", {1, -1.24L, 0.244L, -0.00305L}},
        CosineShape{WindowShape::BlackmanHarris,
                    "BlackmanHarris",
                    {0.35875L, -0.48829L, 0.14128L, -0.01168L}},
        CosineShape{WindowShape::BlackmanNutall,
                    "BlackmanNutall",
                    {0.3635819L, -0.4891775L, 0.1365995L, -0.0106411L}}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a window clipped at zero, the flat top's negative end values must stay.
TEST(WindowsShapes, FlatTopKeepsItsNegativeEnds) {
    AnalysisRig rig(256);
    const auto w = weightsOf(rig, WindowShape::FlatTop);
    EXPECT_LT(w[0], 0.0);
    EXPECT_LT(w[255], 0.0);
    // 1 - 1.933 + 1.286 - 0.388 + 0.0322 at the ends, over the centre value.
    EXPECT_NEAR(w[0], -0.0028 / 4.6392, 2e-5);
}

// Filling F gives ones from 128 - F to 127 + F: F = 127 gives 1..254, F = 64 gives 64..191, F = 1
// gives 127..128, and F = 0 gives none.
struct RectangleCase {
    std::uint16_t filling;
    int firstOne, lastOne; // lastOne < firstOne: no ones at all
};

class WindowsRectangle : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(WindowsRectangle, OnesRunFromCentreMinusFillingToCentrePlusFillingMinusOne) {
    AnalysisRig rig(256);
    rig.settings.rectangleFilling = GetParam().filling;
    const auto w = weightsOf(rig, WindowShape::Rectangle);
    for (int k = 0; k < 256; ++k) {
        const double expected = k >= GetParam().firstOne && k <= GetParam().lastOne ? 1.0 : 0.0;
        EXPECT_EQ(w[k], expected) << "F=" << GetParam().filling << " k=" << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsRectangle,
                         ::testing::Values(RectangleCase{127, 1, 254}, RectangleCase{64, 64, 191},
                                           RectangleCase{1, 127, 128}, RectangleCase{0, 1, 0}));

// ---------------------------------------------------------------------------------------------
// Mean, deviation and the weights' spectrum

TEST(WindowsStatistics, MeanAndSampleDeviationAreShown) {
    AnalysisRig rig(256);
    rig.settings.rectangleFilling = 64;
    weightsOf(rig, WindowShape::Rectangle);
    // 128 ones out of 256: mean 1/2, deviation sqrt(64/255) = 0.50098 with divisor N-1.
    EXPECT_EQ(rig.state.weightsMean, 0.5L);
    // Both labels show three decimals, so 0.50098 reads 0.501.
    EXPECT_EQ(rig.host.view().text(Control::ViewerWeightsMeanLabel), "0.500");
    EXPECT_EQ(rig.host.view().text(Control::ViewerWeightsDeviationLabel), "0.501");

    const auto w = weightsOf(rig, WindowShape::Hann);
    long double sum = 0;
    for (double x : w) sum += x;
    // The stored mean must equal the plain average of the weights.
    EXPECT_NEAR(static_cast<double>(rig.state.weightsMean), static_cast<double>(sum / 256), 1e-15);
}

TEST(WindowsStatistics, WeightsSpectrumIsTheAmplitudeOverN) {
    AnalysisRig rig(256);
    const auto w = weightsOf(rig, WindowShape::Hann);
    EXPECT_EQ(rig.host.view().text(Control::ViewerSmallPanelTitleLabel),
              "Windows weights spectrum");
    const std::vector<double>& amplitude = rig.state.powerSpectrum;
    for (std::uint32_t k : {0u, 1u, 2u, 5u, 128u, 200u}) {
        long double re = 0, im = 0;
        for (std::uint32_t j = 0; j < 256; ++j) {
            // Reducing k * j modulo 256 keeps the angle within one period before cosl and sinl, so
            // large products lose no precision.
            re += w[j] * cosl(twoPi * ((k * j) % 256) / 256);
            im -= w[j] * sinl(twoPi * ((k * j) % 256) / 256);
        }
        EXPECT_NEAR(amplitude[k], static_cast<double>(sqrtl(re * re + im * im) / 256), 1e-13)
            << "k=" << k;
    }
    // Bin 0 is the weights' sum over N, which is their mean.
    EXPECT_NEAR(amplitude[0], static_cast<double>(rig.state.weightsMean), 1e-15);
}

TEST(WindowsStatistics, SwitchedOffSpectrumGraphLeavesThePowerSpectrumAlone) {
    AnalysisRig rig(256);
    rig.settings.curves.switchOffSpectrumGraph = true;
    // -7 cannot be an amplitude, so any write to the spectrum would show.
    std::fill(rig.state.powerSpectrum.begin(), rig.state.powerSpectrum.end(), -7.0);
    weightsOf(rig, WindowShape::Hann);
    EXPECT_EQ(rig.state.powerSpectrum, std::vector<double>(256, -7.0));
}

// ---------------------------------------------------------------------------------------------
// scaleToUnitDeviation

TEST(WindowsScale, DividesByTheSampleDeviationWithoutRemovingTheMean) {
    std::vector<double> v{1, 2, 3, 4, 5};
    scaleToUnitDeviation(v);
    const long double s = sqrtl(2.5L); // sum of squares 10, divisor n-1 = 4
    // The values stay k / s and are not centred, so the mean is scaled along with them.
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(v[k], static_cast<double>((k + 1) / s), 1e-15);
    EXPECT_NEAR(static_cast<double>(sampleDeviation(v)), 1.0, 1e-15);
}

TEST(WindowsScale, EqualValuesBecomeZeros) {
    std::vector<double> v(8, 42.0);
    scaleToUnitDeviation(v);
    // Zero deviation yields zeros, not a division by zero.
    EXPECT_EQ(v, std::vector<double>(8, 0.0));
}

// ---------------------------------------------------------------------------------------------
// weightPortion

std::vector<double> randomPortion(std::size_t n, std::uint32_t seed) {
    // A fixed seed keeps the integer samples in [-20000, 20000] the same on every run.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(-20000, 20000);
    std::vector<double> v(n);
    for (double& x : v) x = dist(gen);
    return v;
}

TEST(WindowsPortion, KeepsTheRawPortionAndWeightsTheFrame) {
    AnalysisRig rig(256);
    weightsOf(rig, WindowShape::Hann);
    const auto portion = randomPortion(256, 3);
    rig.state.frameRe = portion;
    weightPortion(rig.settings, rig.state, rig.host, true, 1);
    // The unweighted input is kept in rawPortion before frameRe is multiplied.
    EXPECT_EQ(rig.state.rawPortion, portion);
    for (std::uint32_t k = 0; k < 256; ++k)
        EXPECT_EQ(rig.state.frameRe[k], portion[k] * rig.state.weights[k]) << k;
}

TEST(WindowsPortion, StandardizeBoxesScaleBeforeAndAfterWeighting) {
    AnalysisRig rig(256);
    weightsOf(rig, WindowShape::Hamming);
    rig.settings.standardizeStream[0] = true;
    rig.state.frameRe = randomPortion(256, 4);
    weightPortion(rig.settings, rig.state, rig.host, true, 1);
    EXPECT_NEAR(static_cast<double>(sampleDeviation(rig.state.rawPortion)), 1.0, 1e-14);

    rig.settings.standardizeStream[0] = false;
    rig.settings.curves.standardizeWeighted = true;
    rig.state.frameRe = randomPortion(256, 5);
    weightPortion(rig.settings, rig.state, rig.host, true, 1);
    EXPECT_NEAR(static_cast<double>(sampleDeviation(rig.state.frameRe)), 1.0, 1e-14);
    // Only the weighted frame was scaled; a uniform spread over 40001 values has a deviation near
    // 11547.
    EXPECT_GT(sampleDeviation(rig.state.rawPortion), 100);
}

TEST(WindowsPortion, SinusHarmonicsReplaceAllButTheFirstSample) {
    // At 16000 Hz with a 2000 Hz spacing, sample f gets 15000 * (sin(pi f / 4) + sin(pi f / 2)),
    // rounded.
    AnalysisRig rig(256, 16000.0);
    AnalysisSettings& s = rig.settings;
    s.sinusHarmonics = true;
    s.harmonicsSpacing = 2000; // harmonics at 2000 and 4000 Hz
    s.harmonicsShift = 0;
    s.harmonicsCount = 2;
    weightsOf(rig, WindowShape::Hamming);

    auto a = randomPortion(256, 6), b = randomPortion(256, 7);
    // b shares only its first sample with a, so identical output shows that the other samples of
    // the input are ignored.
    b[0] = a[0];
    rig.state.frameRe = a;
    weightPortion(s, rig.state, rig.host, true, 1);
    const std::vector<double> weightedA = rig.state.frameRe, rawA = rig.state.rawPortion;
    rig.state.frameRe = b;
    weightPortion(s, rig.state, rig.host, true, 1);
    EXPECT_EQ(rig.state.frameRe, weightedA);

    EXPECT_EQ(rawA[0], a[0]);
    // 30000 * (sin(2 pi 2000 f / 16000) + sin(2 pi 4000 f / 16000)) / 2, rounded.
    EXPECT_EQ(rawA[1], 25607); // (sin(pi/4) + 1) * 15000 = 25606.6
    EXPECT_EQ(rawA[2], 15000); // sin(pi/2) + sin(pi)
    EXPECT_EQ(rawA[3], -4393); // (sin(3pi/4) - 1) * 15000 = -4393.4
    // At f = 8 both sines complete whole periods, giving 0.
    EXPECT_EQ(rawA[8], 0);

    // Another first sample changes only the first weighted value.
    b[0] = a[0] + 1000;
    rig.state.frameRe = b;
    weightPortion(s, rig.state, rig.host, true, 1);
    EXPECT_NE(rig.state.frameRe[0], weightedA[0]);
    EXPECT_TRUE(
        std::equal(rig.state.frameRe.begin() + 1, rig.state.frameRe.end(), weightedA.begin() + 1));
}

} // namespace
} // namespace spectral
