/*
 * Checks the mel band table that is built when a window width is set, the warping of a symmetric
 * spectrum onto those bands, and the two per-portion steps that store a mel smoothed spectrum and
 * its cepstrum. Each test builds an AnalysisRig, optionally sets a new basis and width through
 * applyCase, and compares the results with formulas recomputed here in long double. Band
 * frequencies come from bandFrequency. Warped values are predicted as straight-line interpolation
 * between the two bins around each band. The per-portion tests also read back the stream cells and
 * the slide to see where each result is copied.
 */
#include "analysis/mel.h"
#include "support/analysis_rig.h"
#include "files/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

constexpr long double twoPi = 6.283185307179586477L;

struct MelCase {
    double rate;
    std::uint16_t width;
    float basis;
};

// Streamed after each failing expectation so the message names the rate, width and basis of the
// case.
std::ostream& operator<<(std::ostream& os, const MelCase& c) {
    return os << c.rate << " Hz, N=" << c.width << ", basis " << c.basis;
}

// Band i lies at equal steps of log10(1 + f / basis) from 0 to the Nyquist frequency.
long double bandFrequency(const MelCase& c, std::uint32_t i) {
    // With rate 16000 and basis 700, mMax = log10(8000 / 700 + 1) ≈ 1.0944. Band 1 of 128 is then
    // (10^(1.0944 / 128) − 1) · 700 ≈ 13.9 Hz, and band 128 lands exactly on 8000 Hz because the
    // exponent reaches mMax.
    const long double mMax = log10l(c.rate / 2 / c.basis + 1);
    return (powl(10.0L, mMax * i / (c.width / 2)) - 1) * c.basis;
}

// The basis takes effect when the width is applied.
void applyCase(AnalysisRig& rig, const MelCase& c) {
    rig.settings.melBasis = c.basis;
    // The width goes in as text, so it passes through the same parsing and rounding as an edit
    // entry; every width used here is already a power of two.
    setWindowWidth(rig.settings, rig.state, rig.host, std::to_string(c.width));
}

// Random values in [−30, 30) fill bins 0..n/2 and are copied so that v[k] == v[n − k], the
// symmetry of a real signal's spectrum. The fixed seed makes each test repeatable.
std::vector<double> evenVector(std::uint32_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-30.0, 30.0);
    std::vector<double> v(n);
    for (std::uint32_t k = 0; k <= n / 2; ++k) v[k] = dist(gen);
    for (std::uint32_t k = n / 2 + 1; k < n; ++k) v[k] = v[n - k];
    return v;
}

// f(k) on bins 0..N/2, mirrored above.
template <typename F> std::vector<double> onBins(std::uint32_t n, F f) {
    std::vector<double> v(n);
    for (std::uint32_t k = 0; k <= n / 2; ++k) v[k] = f(k);
    for (std::uint32_t k = n / 2 + 1; k < n; ++k) v[k] = v[n - k];
    return v;
}

// ---------------------------------------------------------------------------------------------
// The band table

TEST(MelTable, DefaultBandsAt16kHz) {
    // Width 256 at 16 kHz gives 128 bands plus band 0, with a bin spacing of 62.5 Hz. The expected
    // 13.9 Hz is what bandFrequency gives for band 1 with basis 700, so band 1 falls in bin 0.
    AnalysisRig rig(256, 16000.0);
    const RunState& st = rig.state;
    ASSERT_EQ(st.melFreq.size(), 129u);
    EXPECT_EQ(st.melFreq[0], 0.0);
    EXPECT_EQ(st.melBin[0], 0);
    EXPECT_NEAR(st.melFreq[1], 13.9, 0.05);
    EXPECT_LT(st.melFreq[1], 62.5); // below the first bin
    EXPECT_EQ(st.melBin[1], 0);
    EXPECT_NEAR(st.melFreq[128], 8000.0, 1e-9);
    // The top band sits on the Nyquist frequency, and the table may place its bin at either 127 or
    // 128.
    EXPECT_GE(st.melBin[128], 127);
    EXPECT_LE(st.melBin[128], 128);
}

class MelTables : public ::testing::TestWithParam<MelCase> {};

TEST_P(MelTables, BandsAreEquallySpacedInMelAndBinsLieAtOrBelow) {
    const MelCase c = GetParam();
    AnalysisRig rig(256, c.rate);
    applyCase(rig, c);
    const RunState& st = rig.state;
    const std::uint32_t bands = c.width / 2;
    // fr is the bin spacing. For every band but the last, melBin[i] must be floor(melFreq[i] /
    // fr), the bin at or below the band.
    const double fr = c.rate / c.width;
    ASSERT_EQ(rig.settings.melBandCount, bands);
    ASSERT_EQ(st.melFreq.size(), bands + 1);
    for (std::uint32_t i = 1; i <= bands; ++i) {
        // The tolerance is relative, because band frequencies range from a few hertz up to the
        // Nyquist frequency.
        EXPECT_NEAR(st.melFreq[i], static_cast<double>(bandFrequency(c, i)), 1e-9 * st.melFreq[i])
            << c << " band " << i;
        if (i < bands) {
            EXPECT_LE(st.melBin[i] * fr, st.melFreq[i]) << c << " band " << i;
            EXPECT_GT((st.melBin[i] + 1) * fr, st.melFreq[i]) << c << " band " << i;
        }
    }
    EXPECT_NEAR(st.melFreq[bands], c.rate / 2, 1e-9 * c.rate);
}

TEST_P(MelTables, LinearRampIsResampledAtTheBandFrequencies) {
    const MelCase c = GetParam();
    AnalysisRig rig(256, c.rate);
    applyCase(rig, c);
    const std::uint32_t n = c.width;
    const double fr = c.rate / n;
    // Values of 5 + 0.01 · f are linear in frequency, so any linear interpolation or extrapolation
    // between bins gives back 5 + 0.01 · f at each band, up to rounding.
    auto x = onBins(n, [&](std::uint32_t k) { return 5.0 + 0.01 * k * fr; });
    melWarp(rig.settings, rig.state, x);
    // Bin 0 is not warped and keeps its value.
    EXPECT_EQ(x[0], 5.0);
    for (std::uint32_t i = 1; i <= n / 2; ++i) {
        const double expected = static_cast<double>(5 + 0.01L * bandFrequency(c, i));
        EXPECT_NEAR(x[i], expected, 1e-9) << c << " band " << i;
        EXPECT_EQ(x[n - i], x[i]) << c << " band " << i;
    }
}

// A linear ramp cannot tell which bins were used; a parabola can.
TEST_P(MelTables, InterpolatesBetweenTheBinsAroundEachBand) {
    const MelCase c = GetParam();
    AnalysisRig rig(256, c.rate);
    applyCase(rig, c);
    const std::uint32_t n = c.width;
    const long double fr = c.rate / n;
    auto x = onBins(n, [](std::uint32_t k) { return double(k) * k; });
    melWarp(rig.settings, rig.state, x);
    for (std::uint32_t i = 1; i < n / 2; ++i) {
        const long double f = bandFrequency(c, i);
        long double expected;
        // Below the first bin the band is extrapolated from bins 1 and 2. At p = f / fr, the line
        // through (1, 1) and (2, 4) gives 4 − 3(2 − p); for example, p = 0.223 gives about −1.33.
        if (f < fr) {
            expected = 4 - 3 * (2 * fr - f) / fr; // the line through bins 1 and 2
        } else {
            // Otherwise the chord of k² between bins b and b + 1 is b² + (2b + 1)(p − b). For p =
            // 3.4 that is 9 + 7 · 0.4 = 11.8, not 3.4² = 11.56, so picking the wrong pair of bins
            // shows.
            const long double b = floorl(f / fr);
            expected = b * b + (2 * b + 1) * (f / fr - b);
        }
        EXPECT_NEAR(x[i], static_cast<double>(expected), 1e-7 * (1 + fabsl(expected)))
            << c << " band " << i;
    }
}

// The cases vary the rate from 8 to 44.1 kHz, the width from 128 to 1024 and the basis among 100,
// 700 and 1000.
INSTANTIATE_TEST_SUITE_P(Mel, MelTables,
                         ::testing::Values(MelCase{16000, 256, 700}, MelCase{22050, 512, 1000},
                                           MelCase{8000, 128, 700}, MelCase{44100, 1024, 700},
                                           MelCase{16000, 256, 100}));

// ---------------------------------------------------------------------------------------------
// melWarp

TEST(MelWarp, LowestBandExtrapolatesFromBinsOneAndTwoAndTopBandTakesTheNyquistBin) {
    AnalysisRig rig(256, 16000.0);
    auto x = evenVector(256, 31);
    const auto original = x;
    const double f1 = rig.state.melFreq[1];
    melWarp(rig.settings, rig.state, x);
    // Bins 1 and 2 lie at 62.5 and 125 Hz, and this value is the line through them extended back
    // to f1 ≈ 13.9 Hz.
    EXPECT_NEAR(x[1], original[2] - (original[2] - original[1]) * (125.0 - f1) / 62.5, 1e-12);
    // Band 128 is exactly at 8000 Hz, the frequency of bin 128, so it takes that bin's value.
    EXPECT_NEAR(x[128], original[128], 1e-9);
    EXPECT_EQ(x[0], original[0]);
}

TEST(MelWarp, FlatStaysFlatAndTheResultIsSymmetric) {
    AnalysisRig rig(256, 16000.0);
    std::vector<double> flat(256, -12.75);
    melWarp(rig.settings, rig.state, flat);
    // A constant spectrum interpolates to the same constant at every band, in both halves.
    for (std::uint32_t k = 0; k < 256; ++k) EXPECT_NEAR(flat[k], -12.75, 1e-12) << k;

    auto x = evenVector(256, 32);
    melWarp(rig.settings, rig.state, x);
    for (std::uint32_t i = 1; i < 128; ++i) EXPECT_EQ(x[256 - i], x[i]) << i;
}

// ---------------------------------------------------------------------------------------------
// The per-portion steps

class MelPaths : public ::testing::TestWithParam<bool> {};

TEST_P(MelPaths, MelSpectrumThenItsCepstrum) {
    AnalysisRig rig(256, 16000.0);
    AnalysisSettings& s = rig.settings;
    RunState& st = rig.state;
    // Runs once on the reference transforms and once on the fast path; both must give the same
    // cosine sums.
    st.referenceTransforms = GetParam();
    s.streamChosen.fill(false);
    // Streams 6 and 10 receive the mel smoothed spectrum and the mel cepstrum read back below.
    s.streamChosen[6] = s.streamChosen[10] = true;
    // Slots and cells as a run registers them; the width's tables stay as the rig built them.
    registerStreams(s, st, rig.host);
    // Both flags are needed for the copies: stream cells are written only while the results file
    // is open, and the slide only when a save record is requested.
    st.resultsFileOpen = true;
    st.saveRecordRequested = true;

    const auto sps = evenVector(256, 33);
    auto expectedMel = sps;
    // The expectation is melWarp applied to the same input, so this test checks the wiring and the
    // copies rather than the warp itself.
    melWarp(s, st, expectedMel);
    // A warping table left cleared would make every value the same and prove little below.
    ASSERT_NE(expectedMel[10], expectedMel[100]);

    st.cepstrumRe = sps;
    // melSmoothedSpectrum warps cepstrumRe in place, copies the first halfWidth + 1 = 129 values
    // into stream 6's cells, and copies all 256 into the slide.
    melSmoothedSpectrum(s, st, rig.host);
    for (std::uint32_t k = 0; k < 256; ++k) EXPECT_EQ(st.cepstrumRe[k], expectedMel[k]) << k;
    const std::span<float> msCells = streamCells(st, 6, s.halfWidth);
    ASSERT_EQ(msCells.size(), 129u);
    for (std::uint32_t k = 0; k <= 128; ++k) EXPECT_EQ(msCells[k], float(expectedMel[k])) << k;
    EXPECT_EQ(st.slide.melSmoothSpectr[200], float(expectedMel[200]));

    // melCepstrum replaces cepstrumRe with the unscaled cosine sum of the warped spectrum; because
    // the input is even, no sine part is expected.
    melCepstrum(s, st, rig.host);
    const std::span<float> mpcCells = streamCells(st, 10, s.halfWidth);
    ASSERT_EQ(mpcCells.size(), 129u);
    for (std::uint32_t q = 0; q < 256; ++q) {
        long double sum = 0;
        for (std::uint32_t k = 0; k < 256; ++k)
            sum += expectedMel[k] * cosl(twoPi * ((k * q) % 256) / 256);
        EXPECT_NEAR(st.cepstrumRe[q], static_cast<double>(sum), 1e-9) << q;
        EXPECT_EQ(st.slide.melCepstr[q], float(st.cepstrumRe[q])) << q;
        if (q <= 128) {
            EXPECT_EQ(mpcCells[q], float(st.cepstrumRe[q])) << q;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mel, MelPaths, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "reference" : "fast"; });

TEST(MelSteps, StandardizedWhenAsked) {
    AnalysisRig rig(256, 16000.0);
    // Standardizing stream 6 leaves the warped spectrum in cepstrumRe at zero mean.
    rig.settings.standardizeStream[6] = true;
    rig.state.cepstrumRe = evenVector(256, 34);
    melSmoothedSpectrum(rig.settings, rig.state, rig.host);
    long double sum = 0;
    for (double x : rig.state.cepstrumRe) sum += x;
    EXPECT_NEAR(static_cast<double>(sum / 256), 0.0, 1e-12);

    // Standardizing stream 10 gives the cepstrum computed from that spectrum a zero mean as well.
    rig.settings.standardizeStream[10] = true;
    melCepstrum(rig.settings, rig.state, rig.host);
    sum = 0;
    for (double x : rig.state.cepstrumRe) sum += x;
    EXPECT_NEAR(static_cast<double>(sum / 256), 0.0, 1e-12);
}

} // namespace
} // namespace spectral
