/*
 * Tests PowerCepstrum and smoothedSpectrum against direct cosine sums on both transform paths, the
 * lifter's zeroed quefrency ranges, standardization, the stream cells and slide the cepstrum
 * fills, the phase and T0 read-outs, and the low-quefrency readout text. The spectra are random
 * but seeded and even, so their cepstra are real and every run sees the same values.
 */
#include "analysis/cepstrum.h"
#include "view/run_view.h"
#include "support/analysis_rig.h"
#include "files/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

constexpr long double twoPi = 6.283185307179586477L;

// A real, even log spectrum as the power spectrum step leaves it: PS[N-k] = PS[k].
std::vector<double> evenSpectrum(std::uint32_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-20.0, 60.0);
    std::vector<double> ps(n);
    for (std::uint32_t k = 0; k <= n / 2; ++k) ps[k] = dist(gen);
    for (std::uint32_t k = n / 2 + 1; k < n; ++k) ps[k] = ps[n - k];
    return ps;
}

long double cosineSum(const std::vector<double>& x, std::uint32_t q) {
    const std::size_t n = x.size();
    long double sum = 0;
    // k*q is reduced mod n before scaling, so the angle stays within one turn even for large
    // products.
    for (std::size_t k = 0; k < n; ++k) sum += x[k] * cosl(twoPi * ((k * q) % n) / n);
    return sum;
}

long double meanOf(const std::vector<double>& v) {
    long double sum = 0;
    for (double x : v) sum += x;
    // Summed in long double, so the reference mean adds little rounding of its own to the 1e-11
    // comparisons.
    return sum / v.size();
}

void cepstrumOf(AnalysisRig& rig, const std::vector<double>& ps) {
    rig.state.powerSpectrum = ps;
    // The spectrum goes where the power spectrum step leaves it. Every call here passes 1 as the
    // last argument.
    PowerCepstrum(rig.settings, rig.state, rig.host, 1);
}

// ---------------------------------------------------------------------------------------------
// PowerCepstrum and smoothedSpectrum on both transform paths

class CepstrumPaths : public ::testing::TestWithParam<bool> {};

TEST_P(CepstrumPaths, ConstantSpectrumHasOnlyTheZeroQuefrency) {
    AnalysisRig rig(256);
    rig.state.referenceTransforms = GetParam();
    cepstrumOf(rig, std::vector<double>(256, -37.5));
    // No 1/N scaling: bin 0 is 256 · -37.5 = -9600, and every other quefrency is 0.
    EXPECT_NEAR(rig.state.cepstrumRe[0], 256 * -37.5, 1e-9);
    for (std::uint32_t q = 1; q < 256; ++q) EXPECT_NEAR(rig.state.cepstrumRe[q], 0.0, 1e-9) << q;
}

TEST_P(CepstrumPaths, CepstrumIsTheUnnormalisedCosineSum) {
    AnalysisRig rig(256);
    rig.state.referenceTransforms = GetParam();
    const auto ps = evenSpectrum(256, 21);
    cepstrumOf(rig, ps);
    // Bin 0 is N times the spectrum's mean, and every bin matches the unscaled cosine sum on
    // either path.
    EXPECT_NEAR(rig.state.cepstrumRe[0], static_cast<double>(256 * meanOf(ps)), 1e-9);
    for (std::uint32_t q = 0; q < 256; ++q)
        EXPECT_NEAR(rig.state.cepstrumRe[q], static_cast<double>(cosineSum(ps, q)), 1e-9) << q;
}

TEST_P(CepstrumPaths, SmoothedSpectrumKeepsTheLowQuefrenciesAndTheirMirror) {
    AnalysisRig rig(256);
    rig.state.referenceTransforms = GetParam();
    rig.settings.lifterThreshold = 15;
    for (bool zeroFirst : {false, true}) {
        rig.settings.zeroFirstBin = zeroFirst;
        const auto ps = evenSpectrum(256, 22);
        std::vector<double> pc(256);
        for (std::uint32_t q = 0; q < 256; ++q) pc[q] = static_cast<double>(cosineSum(ps, q));
        // Kept: 0..14 and 242..255, the 29 coefficients; bin 0 only without zeroFirstBin.
        std::vector<double> kept(256, 0.0);
        for (std::uint32_t q = 0; q < 256; ++q)
            if ((q < 15 || q > 241) && !(zeroFirst && q == 0)) kept[q] = pc[q];

        cepstrumOf(rig, ps);
        smoothedSpectrum(rig.settings, rig.state, rig.host);
        for (std::uint32_t k = 0; k < 256; ++k)
            EXPECT_NEAR(rig.state.cepstrumRe[k], static_cast<double>(cosineSum(kept, k) / 256),
                        1e-9)
                << "zeroFirstBin=" << zeroFirst << " k=" << k;
    }
}

// The cases are named reference and fast after referenceTransforms.
INSTANTIATE_TEST_SUITE_P(Cepstrum, CepstrumPaths, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "reference" : "fast"; });

// ---------------------------------------------------------------------------------------------
// lifter

struct LifterCase {
    std::uint16_t width, lifter;
    bool zeroFirstBin;
    std::vector<std::uint32_t> zeroed; // as runs: first, last, first, last...
};

class CepstrumLifter : public ::testing::TestWithParam<LifterCase> {};

TEST_P(CepstrumLifter, ZeroesExactlyTheHighQuefrencies) {
    const LifterCase& c = GetParam();
    AnalysisRig rig(c.width);
    rig.settings.lifterThreshold = c.lifter;
    rig.settings.zeroFirstBin = c.zeroFirstBin;
    std::vector<double> cepstrum(c.width);
    // Every coefficient starts non-zero (1+q), so a zero in the result means the lifter cleared
    // it.
    for (std::uint32_t q = 0; q < c.width; ++q) cepstrum[q] = 1.0 + q;
    lifter(rig.settings, cepstrum.data());
    for (std::uint32_t q = 0; q < c.width; ++q) {
        bool zero = false;
        for (std::size_t r = 0; r + 1 < c.zeroed.size(); r += 2)
            zero = zero || (q >= c.zeroed[r] && q <= c.zeroed[r + 1]);
        EXPECT_EQ(cepstrum[q], zero ? 0.0 : 1.0 + q)
            << "N=" << c.width << " L=" << c.lifter << " q=" << q;
    }
}

// The zeroed range is L..N-L, plus bin 0 with zeroFirstBin. 256 and 15 give 15..241, and 1024 and
// 30 give 30..994. At L = 128 only bin 128 is zeroed; at 129 and 255 the range is empty.
INSTANTIATE_TEST_SUITE_P(
    Cepstrum, CepstrumLifter,
    ::testing::Values(LifterCase{256, 15, false, {15, 241}},
                      LifterCase{256, 15, true, {0, 0, 15, 241}},
                      LifterCase{256, 1, true, {0, 255}}, LifterCase{256, 1, false, {1, 255}},
                      LifterCase{256, 128, false, {128, 128}}, LifterCase{256, 129, false, {}},
                      LifterCase{256, 255, true, {0, 0}}, LifterCase{1024, 30, false, {30, 994}}));

TEST(CepstrumSmoothed, LifterOfOneWithZeroFirstBinLeavesNothing) {
    AnalysisRig rig(256);
    rig.settings.lifterThreshold = 1;
    rig.settings.zeroFirstBin = true;
    cepstrumOf(rig, evenSpectrum(256, 23));
    smoothedSpectrum(rig.settings, rig.state, rig.host);
    // Lifter 1 keeps only bin 0, and zeroFirstBin clears it, so the whole smoothed spectrum is
    // zero.
    for (std::uint32_t k = 0; k < 256; ++k) EXPECT_EQ(rig.state.cepstrumRe[k], 0.0) << k;
}

TEST(CepstrumSmoothed, MeanLevelFollowsZeroFirstBin) {
    for (std::uint16_t lifter : {1, 15, 100}) {
        AnalysisRig rig(256);
        rig.settings.lifterThreshold = lifter;
        const auto ps = evenSpectrum(256, 24);

        rig.settings.zeroFirstBin = false;
        cepstrumOf(rig, ps);
        // Bin 0 carries N times the spectrum's mean. Keeping it gives the same mean after the 1/N
        // back transform, and clearing it leaves a mean of 0, whatever the lifter.
        smoothedSpectrum(rig.settings, rig.state, rig.host);
        EXPECT_NEAR(static_cast<double>(meanOf(rig.state.cepstrumRe)),
                    static_cast<double>(meanOf(ps)), 1e-11)
            << "L=" << lifter;

        rig.settings.zeroFirstBin = true;
        cepstrumOf(rig, ps);
        smoothedSpectrum(rig.settings, rig.state, rig.host);
        EXPECT_NEAR(static_cast<double>(meanOf(rig.state.cepstrumRe)), 0.0, 1e-11)
            << "L=" << lifter;
    }
}

TEST(CepstrumStandardize, CepstrumAndSmoothedSpectrumAreStandardizedWhenAsked) {
    AnalysisRig rig(256);
    // Stream 7's standardize flag gives the cepstrum a mean of 0.
    rig.settings.standardizeStream[7] = true;
    cepstrumOf(rig, evenSpectrum(256, 25));
    EXPECT_NEAR(static_cast<double>(meanOf(rig.state.cepstrumRe)), 0.0, 1e-12);

    rig.settings.standardizeStream[7] = false;
    rig.settings.standardizeStream[3] = true;
    // With zeroFirstBin off the lifter keeps the mean, so a zero mean here comes from
    // standardizing stream 3. Its deviation divides by N-1 = 255.
    rig.settings.zeroFirstBin = false;
    cepstrumOf(rig, evenSpectrum(256, 25));
    smoothedSpectrum(rig.settings, rig.state, rig.host);
    const auto& sps = rig.state.cepstrumRe;
    long double squares = 0;
    const long double mean = meanOf(sps);
    for (double x : sps) squares += (x - mean) * (x - mean);
    EXPECT_NEAR(static_cast<double>(mean), 0.0, 1e-12);
    EXPECT_NEAR(static_cast<double>(sqrtl(squares / 255)), 1.0, 1e-12);
}

TEST(CepstrumOutputs, CepstrumFillsItsStreamSlotAndTheSlide) {
    AnalysisRig rig(256);
    AnalysisSettings& s = rig.settings;
    RunState& st = rig.state;
    s.streamChosen.fill(false);
    s.streamChosen[3] = s.streamChosen[7] = true;
    // Slots and cells as a run registers them; the width's tables stay as the rig built them.
    registerStreams(s, st, rig.host);
    // The results file is open and a record is requested, so both the stream cells and the slide
    // are written.
    st.resultsFileOpen = true;
    st.saveRecordRequested = true;

    cepstrumOf(rig, evenSpectrum(256, 26));
    // A copy is taken because smoothedSpectrum leaves its result in cepstrumRe.
    const std::vector<double> pc = st.cepstrumRe;
    smoothedSpectrum(s, st, rig.host);
    const std::span<float> pcCells = streamCells(st, 7, s.halfWidth);
    const std::span<float> spsCells = streamCells(st, 3, s.halfWidth);
    // Each stream holds halfWidth+1 = 129 floats, while the slide holds all 256.
    ASSERT_EQ(pcCells.size(), 129u);
    ASSERT_EQ(spsCells.size(), 129u);
    for (std::uint32_t q = 0; q <= 128; ++q) {
        EXPECT_EQ(pcCells[q], static_cast<float>(pc[q])) << q;
        EXPECT_EQ(spsCells[q], static_cast<float>(st.cepstrumRe[q])) << q;
    }
    for (std::uint32_t q = 0; q < 256; ++q) {
        EXPECT_EQ(st.slide.powerCepstr[q], static_cast<float>(pc[q])) << q;
        EXPECT_EQ(st.slide.smoothedSpectr[q], static_cast<float>(st.cepstrumRe[q])) << q;
    }
}

TEST(CepstrumOutputs, PhaseIsWrittenOnlyForTheShownPoints) {
    AnalysisRig rig(256);
    rig.state.referenceTransforms = true;
    // Phase is preset to 5.0 so that entries left untouched can be seen.
    rig.state.phase.assign(256, 5.0);
    cepstrumOf(rig, evenSpectrum(256, 29));
    // Only the first shownPoints = 128 phase entries are rewritten; the rest keep 5.0.
    ASSERT_EQ(rig.settings.shownPoints, 128u);
    // An even spectrum has a real cepstrum: its phase is zero up to rounding.
    for (std::uint32_t q = 0; q < 128; ++q) EXPECT_NEAR(rig.state.phase[q], 0.0, 1e-9) << q;
    for (std::uint32_t q = 128; q < 256; ++q) EXPECT_EQ(rig.state.phase[q], 5.0) << q;
}

TEST(CepstrumOutputs, T0ReadoutShowsTheLastT0WhenTheSearchIsOff) {
    AnalysisRig rig(256, 16000.0);
    rig.settings.findT0Enabled = false;
    rig.state.t0Index = 123;
    cepstrumOf(rig, evenSpectrum(256, 27));
    // With the search off, t0Index is left as set and the label reuses it. At 16000 Hz, 123
    // samples at 16 per ms is 7.6875, shown rounded.
    EXPECT_EQ(rig.state.t0Index, 123);
    EXPECT_EQ(rig.host.view().text(Control::ViewerT0Label), "7.69"); // 123 / 16 ms
}

// ---------------------------------------------------------------------------------------------
// showLowQuefrencies

struct ReadoutCase {
    std::vector<double> pc;
    const char* expected;
};

class CepstrumReadout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(CepstrumReadout, ShowsTheFirstCoefficients) {
    AnalysisRig rig(256);
    rig.state.cepstrumRe.assign(256, 0.0);
    std::copy(GetParam().pc.begin(), GetParam().pc.end(), rig.state.cepstrumRe.begin());
    showLowQuefrencies(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.host.view().text(Control::ViewerLowQuefrenciesLabel), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cepstrum, CepstrumReadout,
    ::testing::Values(ReadoutCase{{1234567.0, 0.5, -1.5e-7, 123.456789},
                                  " PC[0]=1.23457E06; PC[1]=0.5; PC[2]=-1.5E-07; PC[3]=123.457"},
                      ReadoutCase{{-9600.0, 0.0, 1e-4, 2.0000004},
                                  " PC[0]=-9600; PC[1]=0; PC[2]=0.0001; PC[3]=2"}));

TEST(CepstrumReadout, ShorterCepstraShowFewerValues) {
    // A 2-point cepstrum shows both values, a 3-value cepstrum shows three, and a single value
    // gives "Not approachable".
    AnalysisRig rig(2);
    rig.state.cepstrumRe = {3.0, -2.25};
    showLowQuefrencies(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.host.view().text(Control::ViewerLowQuefrenciesLabel), " PC[0]=3; PC[1]=-2.25");

    AnalysisRig wide(256);
    wide.state.cepstrumRe = {1.0, 2.0, 3.0};
    showLowQuefrencies(wide.settings, wide.state, wide.host);
    EXPECT_EQ(wide.host.view().text(Control::ViewerLowQuefrenciesLabel),
              " PC[0]=1; PC[1]=2; PC[2]=3");

    wide.state.cepstrumRe = {1.0};
    showLowQuefrencies(wide.settings, wide.state, wide.host);
    EXPECT_EQ(wide.host.view().text(Control::ViewerLowQuefrenciesLabel), "Not approachable");
}

TEST(CepstrumReadout, NotWrittenWhenTheViewShowsNoReadouts) {
    AnalysisRig rig(256);
    rig.host.view().setText(Control::ViewerLowQuefrenciesLabel, "earlier");
    // With read-outs off, the label keeps its earlier text; once they are back on, the label is
    // written again.
    rig.host.view().setShowsReadouts(false);
    cepstrumOf(rig, evenSpectrum(256, 28));
    showLowQuefrencies(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.host.view().text(Control::ViewerLowQuefrenciesLabel), "earlier");

    rig.host.view().setShowsReadouts(true);
    showLowQuefrencies(rig.settings, rig.state, rig.host);
    // rfind at position 0 tests that the text begins with " PC[0]=".
    EXPECT_EQ(rig.host.view().text(Control::ViewerLowQuefrenciesLabel).rfind(" PC[0]=", 0), 0u);
}

} // namespace
} // namespace spectral
