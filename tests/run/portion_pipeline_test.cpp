#include "run/portion_pipeline.h"

#include <gtest/gtest.h>

#include <vector>

namespace spectral {
namespace {

// The search's workers take a window's weights from the cache: a window is computed once, and
// every setting the weights depend on tells windows apart.
TEST(WindowWeightsCache, ComputesEachWindowOnceAndTellsWindowsApart) {
    WindowWeightsCache cache;
    int computed = 0;
    auto weightsOf = [&](const AnalysisSettings& s) {
        return cache
            .of(s,
                [&] {
                    ++computed;
                    return WindowWeightsCache::Weights{{double(computed)},
                                                       static_cast<long double>(computed)};
                })
            .values.front();
    };
    AnalysisSettings gauss;
    gauss.windowShape = WindowShape::Gauss;
    gauss.gaussDeviationPoints = 10;
    const double first = weightsOf(gauss);

    std::vector<AnalysisSettings> others(5, gauss);
    others[0].gaussDeviationPoints = 11;
    others[1].windowShape = WindowShape::Hann;
    others[2].windowWidth = 512;
    others[3].rectangleFilling = 7;
    others[4].gaussRatioDivisor = 100;
    for (const AnalysisSettings& other : others) EXPECT_NE(weightsOf(other), first);
    EXPECT_EQ(computed, 6);

    EXPECT_EQ(weightsOf(gauss), first);
    EXPECT_EQ(weightsOf(others[2]), 4.0);
    EXPECT_EQ(computed, 6);
}

} // namespace
} // namespace spectral
