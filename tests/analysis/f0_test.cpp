/*
 * Tests findT0, which picks the cepstral index taken as the pitch period, and the per-example
 * fixed index it records. Parameterised cases set a few values in a cepstrum that is otherwise −1
 * and check the chosen index, the frequency derived from it at 16 kHz, the output record and the
 * stored cepstrum value. The second test steps one state through the flags that decide when the
 * fixed index is captured.
 */
#include "analysis/f0.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

// A sparse cepstrum layout paired with the index findT0 should return for it.
struct T0Case {
    const char* name;
    std::vector<std::pair<int, double>> peaks; // index, value; everything else -1
    std::uint16_t expected;
};

class FindT0 : public ::testing::TestWithParam<T0Case> {};

TEST_P(FindT0, TakesTheFirstLargestPositiveValueInTheRange) {
    AnalysisRig rig(256); // lifter 15, half 128
    std::vector<double> pc(256, -1.0);
    for (auto [index, value] : GetParam().peaks) pc[index] = value;
    const auto t0 = findT0(rig.settings, rig.state, rig.host, pc.data());
    EXPECT_EQ(t0, GetParam().expected);
    // F0 is 16000 divided by the index; e.g. index 80 gives 200 Hz.
    EXPECT_DOUBLE_EQ(rig.state.f0Hz, 16000.0 / GetParam().expected);
    EXPECT_FLOAT_EQ(rig.state.outputRecord.pF0, static_cast<float>(16000.0 / GetParam().expected));
    EXPECT_FLOAT_EQ(rig.state.cepstrumAtT0, static_cast<float>(pc[t0]));
}

// Together the cases fix the search range as 15 to 128 inclusive, ties going to the smaller index
// and an all non-positive range giving 128.
INSTANTIATE_TEST_SUITE_P(
    F0, FindT0,
    ::testing::Values(T0Case{"single", {{80, 3.0}}, 80},
                      T0Case{"tie_takes_smaller_index", {{40, 2.0}, {90, 2.0}}, 40},
                      T0Case{"all_non_positive_gives_half", {{50, 0.0}}, 128},
                      T0Case{"below_lifter_ignored", {{14, 9.0}, {100, 1.0}}, 100},
                      T0Case{"lifter_and_half_included", {{15, 1.0}, {128, 0.5}}, 15},
                      T0Case{"half_itself", {{128, 0.5}}, 128},
                      T0Case{"beyond_half_ignored", {{129, 9.0}, {20, 0.1}}, 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(F0, FixedIndexIsTakenOncePerExampleOutsideAveragingRuns) {
    AnalysisRig rig(256);
    std::vector<double> pc(256, -1.0);
    pc[60] = 5.0;
    pc[70] = 2.0;
    rig.state.exampleStarted = true;
    rig.state.averagingRunActive = true; // not during a refill
    // While averagingRunActive is set the fixed index is not captured and keeps the value
    // lifterThreshold.
    findT0(rig.settings, rig.state, rig.host, pc.data());
    EXPECT_EQ(rig.state.t0FixedIndex, rig.settings.lifterThreshold);
    rig.state.averagingRunActive = false;
    // With the flag cleared, the current T0 of 60 is captured and exampleStarted is cleared, so
    // later calls keep 60.
    findT0(rig.settings, rig.state, rig.host, pc.data());
    EXPECT_EQ(rig.state.t0FixedIndex, 60);
    EXPECT_FALSE(rig.state.exampleStarted);
    pc[60] = 1.0; // T0 moves to 70, the fixed index stays
    findT0(rig.settings, rig.state, rig.host, pc.data());
    EXPECT_EQ(rig.state.t0FixedIndex, 60);
    // The fixed-index value is re-read from the current cepstrum on each call: pc[60] is now 1.0.
    EXPECT_FLOAT_EQ(rig.state.cepstrumAtT0Fixed, 1.0f);
    EXPECT_FLOAT_EQ(rig.state.cepstrumAtT0, 2.0f);
}

} // namespace
} // namespace spectral
