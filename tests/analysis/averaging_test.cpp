/*
 * Tests the running mean of PC vectors that averagingComponents keeps over a per-stream number of
 * portions: its ramp-up and slide, the resizing when that count changes, the varying streams
 * written in single and multi-mean modes, the slide's reported dynamics and the history length
 * check. Each test feeds synthetic portions through AveragingRig and compares state.meanSum or the
 * stream cells with means built directly from the same vectors.
 */
#include "analysis/averaging.h"
#include "analysis/cepstrum.h"
#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

// A symmetric PC vector that differs from portion to portion.
std::vector<double> portionVector(std::uint32_t n, int portion) {
    // The vector is mirrored so that x[n-k] = x[k]. For n = 64, portion 2 and k = 5 this gives 20
    // + 1.25 + 2 = 23.25 at both index 5 and index 59.
    std::vector<double> x(n);
    for (std::uint32_t k = 0; k <= n / 2; ++k) x[k] = portion * 10.0 + k * 0.25 + (k % 3);
    for (std::uint32_t k = n / 2 + 1; k < n; ++k) x[k] = x[n - k];
    return x;
}

struct AveragingRig : AnalysisRig {
    // A 64-point rig with graphs off and the results file marked open, as during a run that writes
    // results.
    explicit AveragingRig(int frames) : AnalysisRig(64) {
        settings.showGraphs = false;
        settings.averagingFrames = frames;
        allocateWidthBuffers(settings, state, host);
        state.resultsFileOpen = true;
    }
    void feed(int portion) {
        const auto x = portionVector(n(), portion);
        // The position passed is the portion times the jump, as for consecutive portions of a run.
        averagingComponents(settings, state, host, x.data(), portion * settings.jumpPoints);
    }
    // The mean of the PC vectors of the given portions divided by the count.
    std::vector<double> expectedMean(std::initializer_list<int> portions, int count) const {
        std::vector<double> mean(n(), 0.0);
        for (int p : portions) {
            const auto x = portionVector(n(), p);
            // Divides by count, not by the number of portions listed, because during ramp-up the
            // mean still divides by the full frame count.
            for (std::uint32_t k = 0; k < n(); ++k) mean[k] += x[k] / count;
        }
        return mean;
    }
    void expectMean(const std::vector<double>& expected, int slot = 0) const {
        for (std::uint32_t k = 0; k < n(); ++k)
            ASSERT_NEAR(state.meanSum[slot][k], expected[k], 1e-9) << "k=" << k;
    }
};

TEST(Averaging, SingleFrameMeanIsThePortionItself) {
    AveragingRig rig(1);
    rig.settings.doCPC = rig.settings.doVPC = rig.settings.doVPS = rig.settings.doCPS = true;
    rig.settings.streamChosen = {};
    rig.settings.streamChosen[4] = rig.settings.streamChosen[5] = true;
    rig.settings.streamChosen[9] = true;
    // Slots are assigned and buffers reallocated after choosing streams 4, 5 and 9, because the
    // rig allocated them for its own default choice.
    assignStreamSlots(rig.settings, rig.state);
    allocateWidthBuffers(rig.settings, rig.state, rig.host);
    for (int p = 0; p < 3; ++p) rig.feed(p);

    const auto x = portionVector(rig.n(), 2);
    rig.expectMean(x);
    const auto h = rig.settings.halfWidth;
    // With one frame the mean is the portion itself, so the varying PC is exactly zero and the vPS
    // is zero within rounding.
    for (float v : streamCells(rig.state, 9, h)) EXPECT_EQ(v, 0.0f);         // vPC
    for (float v : streamCells(rig.state, 5, h)) EXPECT_NEAR(v, 0.0f, 1e-9); // vPS

    // cPS is sPS of the same PC.
    std::vector<double> sps = x;
    std::vector<double> im(rig.n());
    lifter(rig.settings, sps.data());
    realBackTransform(rig.settings, rig.state, sps.data(), im.data());
    const auto cps = streamCells(rig.state, 4, h);
    for (std::uint32_t k = 0; k <= h; ++k) EXPECT_NEAR(cps[k], sps[k], 1e-4) << k;
}

TEST(Averaging, MeanRampsUpOverTheFirstPortionsThenSlides) {
    AveragingRig rig(4);
    rig.feed(0);
    rig.feed(1);
    rig.feed(2);
    // Three portions into four frames: the sum is still divided by 4.
    rig.expectMean(rig.expectedMean({0, 1, 2}, 4));
    rig.feed(3);
    rig.feed(4);
    rig.feed(5);
    rig.expectMean(rig.expectedMean({2, 3, 4, 5}, 4));
    // Six portions into four rows: the last row written is 5 mod 4 = 1.
    EXPECT_EQ(rig.state.historyRow[0], 5u % 4);
}

TEST(Averaging, ShorterCountKeepsTheNewestPortions) {
    AveragingRig rig(35);
    for (int p = 0; p < 40; ++p) rig.feed(p);
    // Dropping from 35 to 7 takes effect at the next portion. The mean then holds the six newest
    // old rows (34..39) plus that portion, the history shrinks to 7 rows, and no message is shown.
    rig.settings.averagingFramesPerStream[0] = 7;
    rig.feed(40);
    rig.expectMean(rig.expectedMean({34, 35, 36, 37, 38, 39, 40}, 7));
    EXPECT_EQ(rig.state.history[0].rows, 7u);
    EXPECT_EQ(rig.state.historyCount[0], 7u);
    EXPECT_TRUE(rig.host.shown.empty());
}

TEST(Averaging, LongerCountKeepsTheOldRowsAndZeroesTheRest) {
    AveragingRig rig(7);
    for (int p = 0; p < 12; ++p) rig.feed(p);
    // Growing to 35: the mean holds the new portion plus the six newest old rows (6..11), divided
    // by 35.
    rig.settings.averagingFramesPerStream[0] = 35;
    rig.feed(12);
    rig.expectMean(rig.expectedMean({6, 7, 8, 9, 10, 11, 12}, 35));
    EXPECT_EQ(rig.state.history[0].rows, 35u);
    // The next portion fills a zero row: nothing old is dropped.
    rig.feed(13);
    rig.expectMean(rig.expectedMean({6, 7, 8, 9, 10, 11, 12, 13}, 35));
}

TEST(Averaging, MultiMeanWritesOneVaryingCepstrumPerSlot) {
    AveragingRig rig(35);
    auto& s = rig.settings;
    s.streamChosen = {};
    s.streamChosen[11] = true;
    s.streamChosen[9] = true; // choosing multi mean also chooses the bundle's own stream
    s.ccrBundle = 2;          // vPC
    deriveAnalysisNeeds(s);
    assignStreamSlots(s, rig.state);
    allocateWidthBuffers(s, rig.state, rig.host);
    ASSERT_EQ(rig.state.nbrOfStreams, 21);
    for (int p = 0; p < 10; ++p) rig.feed(p);

    const auto x = portionVector(rig.n(), 9);
    const auto h = s.halfWidth;
    // Slot 1 averages 7 portions (3..9), slot 20 averages 60 (ramping up: 0..9 over 60).
    const auto mean7 = rig.expectedMean({3, 4, 5, 6, 7, 8, 9}, 7);
    const auto mean60 = rig.expectedMean({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 60);
    // Stream 11 holds slot 1 and stream 30 holds slot 20. Each varying cepstrum is the newest
    // portion minus that slot's own mean.
    const auto slot1 = streamCells(rig.state, 11, h), slot20 = streamCells(rig.state, 30, h);
    for (std::uint32_t k = 0; k <= h; ++k) {
        EXPECT_NEAR(slot1[k], x[k] - mean7[k], 1e-3) << k;
        EXPECT_NEAR(slot20[k], x[k] - mean60[k], 1e-3) << k;
    }
}

// With multi mean the slide's vPS column holds slot 0's vPS; the dynamics it reports must be
// that vector's deviation, not the last slot's.
TEST(Averaging, SlideDynamicsComeFromTheVaryingSpectrumItHolds) {
    AveragingRig rig(35);
    auto& s = rig.settings;
    s.streamChosen = {};
    s.streamChosen[11] = true;
    s.streamChosen[5] = true;
    s.ccrBundle = 0; // vPS
    deriveAnalysisNeeds(s);
    assignStreamSlots(s, rig.state);
    allocateWidthBuffers(s, rig.state, rig.host);
    for (int p = 0; p < 9; ++p) rig.feed(p);
    // The record is requested only before the tenth portion, so the slide captures that portion's
    // values.
    rig.state.saveRecordRequested = true;
    rig.feed(9);

    const auto& vps = rig.state.slide.vPSarr;
    ASSERT_EQ(vps.size(), rig.n());
    const std::vector<double> shown(vps.begin(), vps.end());
    const double deviation = static_cast<double>(meanAndDeviation(shown).deviation);
    ASSERT_GT(deviation, 0.0);
    // The tolerance is relative, as the deviation is recomputed from the floats the slide keeps.
    EXPECT_NEAR(rig.state.vpsStdDev, deviation, deviation * 1e-5);
}

TEST(Averaging, HistoryOfTheWrongLengthIsReported) {
    AveragingRig rig(35);
    History history;
    history.reset(30, 33);
    // A 30-row history checked against 35 frames reports; checked against 30 it stays silent, so
    // exactly one message is shown.
    checkHistoryLength(rig.host, "constantContributionRemove 1.", 35, history);
    checkHistoryLength(rig.host, "x", 30, history);
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0],
              "The averaging range value, i.e. the \"&Parameters\\Constant contribution remove "
              "Frame nbr in averaging\" value, now equal \"35\", should not differ from \"30\"!\r\n"
              "Program error, called from \"constantContributionRemove 1.\".The \"history\" array "
              "is too small. The averaging process will not be executed properly!");
}

} // namespace
} // namespace spectral
