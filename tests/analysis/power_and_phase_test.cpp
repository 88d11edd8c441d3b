/*
 * Checks how a portion becomes a power spectrum with phase. powerSpectrumProc reads frameRe and
 * writes powerSpectrum and phase, and spectrumModulus turns transform pairs into levels on bins
 * 0..N/2 and mirrors them above. Results are compared with a direct O(N²) transform in long
 * double, on both transform paths, with and without filter gain, and in decibels and nepers.
 * Further tests cover the power floors, standardizeVector's sample-deviation scaling and its
 * effect on PowerCepstrum, and the conditions under which copyToStream and copyToSlide write into
 * stream cells and the slide.
 */
#include "analysis/band_filters.h"
#include "analysis/cepstrum.h"
#include "analysis/power_and_phase.h"
#include "support/analysis_rig.h"
#include "files/streams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

constexpr long double twoPi = 6.283185307179586477L;
// This is 10 / ln 10, so decibel · ln P equals 10 · log10 P.
constexpr long double decibel = 4.34294482L;

// Integer samples within ±20000 from a fixed seed, so every run sees the same portion.
std::vector<double> randomPortion(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(-20000, 20000);
    std::vector<double> v(n);
    for (double& x : v) x = dist(gen);
    return v;
}

struct Dft {
    long double re, im;
};

// Reference value of one bin, X[k] = Σ x[j] · e^(−2πi·jk/N). Reducing k · j modulo N keeps each
// angle below one turn.
Dft directDft(const std::vector<double>& x, std::uint32_t k) {
    const std::size_t n = x.size();
    long double re = 0, im = 0;
    for (std::size_t j = 0; j < n; ++j) {
        const long double angle = twoPi * ((k * j) % n) / n;
        re += x[j] * cosl(angle);
        im -= x[j] * sinl(angle);
    }
    return {re, im};
}

// Returns powerSpectrum by value, so later calls on the same rig do not change a spectrum already
// taken.
std::vector<double> spectrumOf(AnalysisRig& rig, const std::vector<double>& portion) {
    rig.state.frameRe = portion;
    powerSpectrumProc(rig.settings, rig.state, rig.host);
    return rig.state.powerSpectrum;
}

long double meanOf(const std::vector<double>& v) {
    long double sum = 0;
    for (double x : v) sum += x;
    return sum / v.size();
}

// ---------------------------------------------------------------------------------------------
// powerSpectrumProc against a direct transform, on both transform paths

class SpectrumPaths : public ::testing::TestWithParam<bool> {};

TEST_P(SpectrumPaths, DecibelsOfThePowerOverNSquaredWithPhase) {
    AnalysisRig rig(256);
    // The test runs once on each transform path.
    rig.state.referenceTransforms = GetParam();
    rig.settings.streamChosen[2] = true; // phase wanted
    const auto portion = randomPortion(256, 11);
    const auto ps = spectrumOf(rig, portion);
    for (std::uint32_t k = 0; k <= 128; ++k) {
        const Dft d = directDft(portion, k);
        // 65536 is N² for N = 256; the power is divided by N² before the logarithm is taken.
        const long double p = (d.re * d.re + d.im * d.im) / 65536;
        EXPECT_NEAR(ps[k], static_cast<double>(decibel * logl(p)), 1e-9) << "k=" << k;
        // The phase is atan(im / re), not atan2, so it stays within (−π/2, π/2) whatever the
        // quadrant.
        EXPECT_NEAR(rig.state.phase[k], static_cast<double>(atanl(d.im / d.re)), 1e-9) << "k=" << k;
    }
    for (std::uint32_t k = 129; k < 256; ++k) {
        EXPECT_EQ(ps[k], ps[256 - k]) << "k=" << k;
        // Above N/2 the levels mirror and the phases change sign, as in the spectrum of a real
        // signal.
        EXPECT_EQ(rig.state.phase[k], -rig.state.phase[256 - k]) << "k=" << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Spectrum, SpectrumPaths, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "reference" : "fast"; });

// ---------------------------------------------------------------------------------------------
// Floors and units

TEST(SpectrumFloor, SilenceHitsTheFloorWithAndWithoutTheFilter) {
    AnalysisRig rig(256);
    const std::vector<double> silence(256, 0.0);
    // Without the filter, zero power is raised to 2^−1022, the smallest normal double: 4.3429 ·
    // (−708.40) ≈ −3076.53 dB. With the filter the floor is 10^−9, which is −90 dB.
    const double unfilteredFloor = static_cast<double>(decibel * logl(0x1p-1022L));
    const double filteredFloor = static_cast<double>(decibel * logl(1e-9L));
    EXPECT_NEAR(unfilteredFloor, -3076.53, 0.005);
    EXPECT_NEAR(filteredFloor, -90.0, 1e-6);

    for (double v : spectrumOf(rig, silence)) EXPECT_NEAR(v, unfilteredFloor, 1e-9);

    // filtersShape fills filterGain for the chosen filter. Setting filteredModulus then makes
    // powerSpectrumProc apply that gain and the 10^−9 floor.
    rig.settings.filterChoice = 2;
    filtersShape(rig.settings, rig.state, rig.host);
    rig.state.filteredModulus = true;
    for (double v : spectrumOf(rig, silence)) EXPECT_NEAR(v, filteredFloor, 1e-9);
}

TEST(SpectrumFloor, FilterGainMultipliesThePowerBeforeTheLogarithm) {
    AnalysisRig rig(256);
    const auto portion = randomPortion(256, 12);
    const auto plain = spectrumOf(rig, portion);

    rig.settings.filterChoice = 1;
    filtersShape(rig.settings, rig.state, rig.host);
    rig.state.filteredModulus = true;
    const auto filtered = spectrumOf(rig, portion);
    const std::vector<double>& gain = rig.state.filterGain;
    int floored = 0;
    for (std::uint32_t k = 0; k <= 128; ++k) {
        const Dft d = directDft(portion, k);
        // The gain multiplies the power before the logarithm, so wherever no floor applies the
        // level rises by exactly 4.3429 · ln gain.
        long double p = (d.re * d.re + d.im * d.im) / 65536 * gain[k];
        if (p < 1e-9L) {
            p = 1e-9L;
            ++floored;
        } else {
            EXPECT_NEAR(filtered[k] - plain[k], static_cast<double>(decibel * logl(gain[k])), 1e-8)
                << "k=" << k;
        }
        EXPECT_NEAR(filtered[k], static_cast<double>(decibel * logl(p)), 1e-9) << "k=" << k;
    }
    EXPECT_GT(floored, 0); // the far bins of the "300" bell fall under the floor
    // Fewer than 128 floored bins leaves some bins on which the gain difference above is actually
    // checked.
    EXPECT_LT(floored, 128);
}

TEST(SpectrumUnits, NepersAreDecibelsOver8Point68588964) {
    AnalysisRig rig(256);
    const auto portion = randomPortion(256, 13);
    const auto db = spectrumOf(rig, portion);
    // 8.68588964 is 20 / ln 10, so a level in nepers is ½ · ln P.
    rig.settings.neperScale = true;
    const auto np = spectrumOf(rig, portion);
    for (std::uint32_t k = 0; k < 256; ++k)
        EXPECT_NEAR(np[k], db[k] / 8.68588964, 1e-12 * std::fabs(db[k]) + 1e-12) << "k=" << k;
    // Silence in nepers sits at ½ · ln 2^−1022 ≈ −354.2.
    for (double v : spectrumOf(rig, std::vector<double>(256, 0.0)))
        EXPECT_NEAR(v, static_cast<double>(0.5L * logl(0x1p-1022L)), 1e-9);
}

// ---------------------------------------------------------------------------------------------
// spectrumModulus on crafted transforms

TEST(SpectrumModulus, ZeroRealPartGivesPhaseZero) {
    AnalysisRig rig(8);
    // Bins 1 and 3 have a zero real part. Bin 3 is zero in both parts, so its power must hit the
    // floor rather than produce a NaN. The 9s above N/2 must be ignored.
    std::vector<double> re{1, 0, 2, 0, 3, 9, 9, 9}, im{0, 5, 2, 0, -1, 9, 9, 9};
    // Phases start at 7, so a bin left unwritten would fail the checks.
    std::vector<double> out(8), phase(8, 7.0);
    // The arguments are the real and imaginary arrays, the output levels, the phases and N = 8.
    // The last flag selects the linear amplitude, as the modulus test below shows.
    spectrumModulus(rig.settings, re.data(), im.data(), out.data(), phase.data(), 8, false, false);
    EXPECT_EQ(phase[1], 0.0);
    EXPECT_EQ(phase[3], 0.0);
    EXPECT_FALSE(std::isnan(out[3]));
    // With re = im = 2 the phase is atan(1) = π/4.
    EXPECT_NEAR(phase[2], std::atan(1.0), 1e-15);
}

TEST(SpectrumModulus, UpperBinsMirrorWithNegatedPhaseButEndsKeepTheirs) {
    AnalysisRig rig(8);
    // Bins 0 and N/2 with a phase of their own; the upper inputs must be ignored.
    std::vector<double> re{1, 2, -3, 4, 5, 100, 100, 100}, im{1, 1, 1, -2, -5, 100, 100, 100};
    std::vector<double> out(8), phase(8);
    spectrumModulus(rig.settings, re.data(), im.data(), out.data(), phase.data(), 8, false, false);
    // Bin 0 (1 + 1i) and bin 4 (5 − 5i) keep their own phases, π/4 and −π/4.
    EXPECT_NEAR(phase[0], std::atan(1.0), 1e-15);
    EXPECT_NEAR(phase[4], std::atan(-1.0), 1e-15);
    for (int k = 5; k < 8; ++k) {
        EXPECT_EQ(out[k], out[8 - k]) << k;
        EXPECT_EQ(phase[k], -phase[8 - k]) << k;
    }
    // P = (re^2 + im^2) / N^2
    EXPECT_NEAR(out[1], static_cast<double>(decibel * logl(5.0L / 64)), 1e-12);
    // Bin 4 is 5 − 5i, so P = 50 / 64 ≈ 0.781, about −1.07 dB.
    EXPECT_NEAR(out[4], static_cast<double>(decibel * logl(50.0L / 64)), 1e-12);
}

TEST(SpectrumModulus, ModulusModeGivesTheLinearAmplitude) {
    AnalysisRig rig(8);
    std::vector<double> re{3, 0, 0, 0, 0, 0, 0, 0}, im{4, 0, 0, 0, 0, 0, 0, 0};
    std::vector<double> out(8, -1.0), phase(8);
    spectrumModulus(rig.settings, re.data(), im.data(), out.data(), phase.data(), 8, false, true);
    // The amplitude is √(re² + im²) / N: √(9 + 16) / 8 = 5/8.
    EXPECT_DOUBLE_EQ(out[0], 5.0 / 8);
    EXPECT_EQ(out[1], 0.0); // no floor on the amplitude
}

// ---------------------------------------------------------------------------------------------
// standardizeVector

TEST(SpectrumStandardize, UsesTheSampleDeviation) {
    std::vector<double> v{1, 2, 3, 4};
    standardizeVector(v);
    // The mean is 2.5 and the squared deviations sum to 5; dividing by n − 1 = 3 gives a scale of
    // √(5/3) ≈ 1.291.
    const long double s = sqrtl(5.0L / 3);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(v[k], static_cast<double>((k + 1 - 2.5L) / s), 1e-15);
}

TEST(SpectrumStandardize, EqualValuesAndSingleValuesBecomeZero) {
    std::vector<double> equal(5, -3.25);
    // Zero spread, and a single value where n − 1 is zero, both give exact zeros rather than NaN.
    standardizeVector(equal);
    EXPECT_EQ(equal, std::vector<double>(5, 0.0));
    for (double x : {7.5, -7.5, 0.0}) {
        std::vector<double> one{x};
        standardizeVector(one);
        EXPECT_EQ(one[0], 0.0) << x;
    }
}

TEST(SpectrumStandardize, StandardizedPsIsWhatTheCepstrumSees) {
    AnalysisRig rig(256);
    const auto portion = randomPortion(256, 14);
    spectrumOf(rig, portion);
    PowerCepstrum(rig.settings, rig.state, rig.host, 1);
    const double plainPc0 = rig.state.cepstrumRe[0];

    // Stream 1 is the power spectrum. Standardizing it leaves powerSpectrum at zero mean, and that
    // standardized vector is what PowerCepstrum transforms.
    rig.settings.standardizeStream[1] = true;
    const auto ps = spectrumOf(rig, portion);
    EXPECT_NEAR(static_cast<double>(meanOf(ps)), 0.0, 1e-12);
    PowerCepstrum(rig.settings, rig.state, rig.host, 1);
    // PC[0] = N * mean(PS): about 256 * 55 dB for this portion, zero once standardized.
    EXPECT_GT(plainPc0, 10000.0);
    EXPECT_NEAR(rig.state.cepstrumRe[0], 0.0, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// copyToStream / copyToSlide

TEST(SpectrumCopy, StreamIsWrittenOnlyWhileTheFileIsOpenAndEnabled) {
    RunState st;
    const std::vector<double> v{1.5, 2.5, 3.5};
    std::vector<float> cells(3, -1.0f);

    // With the file closed, nothing is written even though the stream is enabled.
    copyToStream(st, true, v, cells);
    EXPECT_EQ(cells, std::vector<float>(3, -1.0f));
    st.resultsFileOpen = true;
    // With the file open but the stream disabled, still nothing is written.
    copyToStream(st, false, v, cells);
    EXPECT_EQ(cells, std::vector<float>(3, -1.0f));
    copyToStream(st, true, v, cells);
    EXPECT_EQ(cells, (std::vector<float>{1.5f, 2.5f, 3.5f}));
}

TEST(SpectrumCopy, StreamCopyStopsAtTheShorterLength) {
    RunState st;
    st.resultsFileOpen = true;
    std::vector<float> backing(6, -1.0f);
    // Eight values go into a four-cell span: only four are written, and the backing beyond the
    // span stays untouched.
    copyToStream(st, true, std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8},
                 std::span<float>(backing.data(), 4));
    EXPECT_EQ(backing, (std::vector<float>{1, 2, 3, 4, -1, -1}));

    std::vector<float> cells(4, -1.0f);
    // Two values go into four cells: the other two keep −1.
    copyToStream(st, true, std::vector<double>{9, 8}, cells);
    EXPECT_EQ(cells, (std::vector<float>{9, 8, -1, -1}));
}

TEST(SpectrumCopy, SlideIsWrittenOnlyWhenRequested) {
    RunState st;
    std::vector<float> slide(4, -1.0f);
    // No save record was requested, so the slide keeps its values.
    copyToSlide(st, std::vector<double>{1, 2, 3, 4, 5}, slide);
    EXPECT_EQ(slide, std::vector<float>(4, -1.0f));
    st.saveRecordRequested = true;
    copyToSlide(st, std::vector<double>{1, 2, 3, 4, 5}, slide);
    EXPECT_EQ(slide, (std::vector<float>{1, 2, 3, 4}));
    // A shorter source overwrites only its own length and leaves the rest of the slide as it was.
    copyToSlide(st, std::vector<double>{7}, slide);
    EXPECT_EQ(slide, (std::vector<float>{7, 2, 3, 4}));
}

TEST(SpectrumCopy, PowerSpectrumFillsItsStreamSlotAndTheSlide) {
    AnalysisRig rig(256);
    AnalysisSettings& s = rig.settings;
    RunState& st = rig.state;
    s.streamChosen.fill(false);
    // Streams 1 and 2 hold the power spectrum and the phase.
    s.streamChosen[1] = s.streamChosen[2] = true;
    // Slots and cells as a run registers them; the width's tables stay as the rig built them.
    registerStreams(s, st, rig.host);
    st.resultsFileOpen = true;
    st.saveRecordRequested = true;

    const auto ps = spectrumOf(rig, randomPortion(256, 15));
    // Stream cells hold bins 0..halfWidth, which is 129 for N = 256, while the slide holds all 256
    // bins.
    const std::span<float> psCells = streamCells(st, 1, s.halfWidth);
    const std::span<float> phaseCells = streamCells(st, 2, s.halfWidth);
    ASSERT_EQ(psCells.size(), 129u);
    ASSERT_EQ(phaseCells.size(), 129u);
    for (std::uint32_t k = 0; k <= 128; ++k) {
        EXPECT_EQ(psCells[k], static_cast<float>(ps[k])) << k;
        EXPECT_EQ(phaseCells[k], static_cast<float>(st.phase[k])) << k;
    }
    for (std::uint32_t k = 0; k < 256; ++k) {
        EXPECT_EQ(st.slide.powerSpectr[k], static_cast<float>(ps[k])) << k;
        EXPECT_EQ(st.slide.slideAngle[k], static_cast<float>(st.phase[k])) << k;
    }

    // "Save chosen streams" off: the cells keep what they had.
    s.saveChosenStreams = false;
    // psCells is a span over the stream storage, so comparing it after the next portion shows
    // whether anything was written.
    const std::vector<float> before(psCells.begin(), psCells.end());
    spectrumOf(rig, randomPortion(256, 16));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), psCells.begin()));
}

} // namespace
} // namespace spectral
