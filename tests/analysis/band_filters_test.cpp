/*
 * Tests filtersShape's gain curves for each filter choice: the log-frequency bells around 300,
 * 1000 and 4000 Hz, their normalised sum, and the all-ones curve of No. Sample rates are chosen so
 * that the centre frequencies fall on whole bins.
 */
#include "analysis/band_filters.h"
#include "view/run_view.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

enum Filter : std::uint8_t { No = 0, Band300 = 1, Band1000 = 2, Band4000 = 3, Summ = 4 };

// Returns a reference to state.filterGain, so the caller reads it before the next call overwrites
// it.
const std::vector<double>& gainsFor(AnalysisRig& rig, Filter choice) {
    rig.settings.filterChoice = choice;
    filtersShape(rig.settings, rig.state, rig.host);
    return rig.state.filterGain;
}

TEST(BandFilterBells, Band300AtSixtyTwoAndAHalfHertzPerBin) {
    AnalysisRig rig(256, 16000.0); // fr = 62.5 Hz
    const auto& g = gainsFor(rig, Band300);
    ASSERT_EQ(g.size(), 129u);
    // The gains cover bins 0..128. Bin 5 (312.5 Hz) is the bin nearest 300 Hz, and bin 0 is left
    // out of the search.
    EXPECT_EQ(std::max_element(g.begin() + 1, g.end()) - g.begin(), 5); // 312.5 Hz
    EXPECT_NEAR(g[5], 0.9974, 1e-4);
    EXPECT_NEAR(g[64], 2.5e-5, 0.05e-5); // 4000 Hz
    // The bell checked in long double: exp(-2 (ln(f/300))^2 / (log10(4000/300))^2) at f = 312.5
    // Hz.
    const long double v = powl(log10l(4000.0L / 300), 2);
    EXPECT_NEAR(g[5], static_cast<double>(expl(-2 * powl(logl(312.5L / 300), 2) / v)), 1e-15);
    EXPECT_EQ(rig.host.view().text(Control::ViewerSmallPanelTitleLabel), "Filters shape");
}

// Bins at exact multiples: fr = 37.5 Hz puts 150, 300 and 600 Hz on bins 4, 8 and 16.
TEST(BandFilterBells, CentreIsOneAndAnOctaveAwayIsPoint468) {
    AnalysisRig rig(256, 9600.0);
    const auto& g = gainsFor(rig, Band300);
    EXPECT_NEAR(g[8], 1.0, 1e-15);
    // One octave off: 2 (ln 2)^2 / (log10 13.33)^2 ≈ 0.759, and exp(-0.759) ≈ 0.468, the same on
    // both sides.
    EXPECT_NEAR(g[16], 0.468, 5e-4);
    EXPECT_NEAR(g[4], 0.468, 5e-4);
    EXPECT_NEAR(g[4], g[16], 1e-12); // symmetric on the log axis
}

struct CentreCase {
    Filter choice;
    std::uint32_t centreBin;
};

class BandFilterCentres : public ::testing::TestWithParam<CentreCase> {};

TEST_P(BandFilterCentres, PeakAtItsCentreFrequency) {
    // 256 points at 25600 Hz give 100 Hz per bin, so bin c is c·100 Hz and bin 2c lies an octave
    // above it.
    AnalysisRig rig(256, 25600.0); // fr = 100 Hz
    const auto& g = gainsFor(rig, GetParam().choice);
    EXPECT_NEAR(g[GetParam().centreBin], 1.0, 1e-15);
    EXPECT_EQ(std::max_element(g.begin() + 1, g.end()) - g.begin(),
              static_cast<std::ptrdiff_t>(GetParam().centreBin));
    // One octave either side of the centre.
    EXPECT_NEAR(g[2 * GetParam().centreBin], 0.468, 5e-4);
}

INSTANTIATE_TEST_SUITE_P(BandFilter, BandFilterCentres,
                         ::testing::Values(CentreCase{Band300, 3}, CentreCase{Band1000, 10},
                                           CentreCase{Band4000, 40}));

TEST(BandFilterSumm, NormalisedSumOfTheThreeBells) {
    AnalysisRig rig(256, 25600.0); // 300, 1000, 4000 Hz on bins 3, 10, 40
    const auto& g = gainsFor(rig, Summ);
    // Once the three bells are summed and normalised, each centre's gain stays below 1.
    EXPECT_NEAR(g[3], 0.715, 1e-3);
    EXPECT_NEAR(g[10], 0.964, 1e-3);
    EXPECT_NEAR(g[40], 0.612, 1e-3);
    EXPECT_LT(g[128], 0.5);
}

TEST(BandFilterBinZero, BandsLeaveBinZeroAndNoRestoresIt) {
    AnalysisRig rig(256, 16000.0);
    // Bin 0 starts at 0 and Band1000 leaves it there. No writes 1 to all 129 bins, and the band
    // filters afterwards keep that 1.
    ASSERT_EQ(rig.state.filterGain[0], 0.0); // freshly allocated
    EXPECT_EQ(gainsFor(rig, Band1000)[0], 0.0);

    const auto& none = gainsFor(rig, No);
    EXPECT_EQ(none, std::vector<double>(129, 1.0));

    for (Filter band : {Band300, Band4000, Summ}) {
        const auto& g = gainsFor(rig, band);
        EXPECT_EQ(g[0], 1.0) << int(band);
        EXPECT_LT(g[100], 1.0) << int(band);
    }
    EXPECT_EQ(gainsFor(rig, No), std::vector<double>(129, 1.0));
}

} // namespace
} // namespace spectral
