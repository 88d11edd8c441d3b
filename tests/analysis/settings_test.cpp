/*
 * Checks the settings code that reacts to a new window width, lifter threshold or hop, and the
 * code that works out which analyses and stream slots a run needs. setWindowWidth parses and
 * rounds the entry, resizes the buffers, rebuilds the transform, weight and mel tables, updates
 * the run view's edits, shows reminders and leaves Command::Recompute set. A rejected entry must
 * throw before any of that state changes. setLifterThreshold and setJumpFromRate clip or round
 * single values and write them back. deriveAnalysisNeeds turns chosen streams and shown curves
 * into the do* switches, and assignStreamSlots maps chosen stream ids to consecutive slots.
 */
#include "analysis/settings.h"
#include "view/run_view.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

// ---------------------------------------------------------------------------------------------
// nearestPowerOfTwo

struct PowerCase {
    long long entry;
    // Empty when the entry has no acceptable power of two.
    std::optional<std::uint16_t> expected;
};

class SettingsNearestPowerOfTwo : public ::testing::TestWithParam<PowerCase> {};

TEST_P(SettingsNearestPowerOfTwo, RoundsInTheLogarithmicSense) {
    // Rounding uses the geometric midpoint. Between 256 and 512 the boundary is √(256 · 512) ≈
    // 362.04, so 362 goes down and 363 goes up; likewise 3 goes to 4 (√8 ≈ 2.83) and 5 to 4 (√32 ≈
    // 5.66).
    EXPECT_EQ(nearestPowerOfTwo(GetParam().entry), GetParam().expected)
        << "entry " << GetParam().entry;
}

// 46341 passes √(32768 · 65536) ≈ 46340.95 and would round to 65536, which is beyond
// std::uint16_t; it, and 0 and negative entries, are expected to give no result.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsNearestPowerOfTwo,
    ::testing::Values(PowerCase{1, 1}, PowerCase{2, 2}, PowerCase{3, 4}, PowerCase{5, 4},
                      PowerCase{6, 8}, PowerCase{300, 256}, PowerCase{362, 256},
                      PowerCase{363, 512}, PowerCase{384, 512}, PowerCase{1000, 1024},
                      PowerCase{40000, 32768}, PowerCase{46340, 32768},
                      PowerCase{46341, std::nullopt}, PowerCase{65535, std::nullopt},
                      PowerCase{65536, std::nullopt}, PowerCase{0, std::nullopt},
                      PowerCase{-4, std::nullopt}));

// ---------------------------------------------------------------------------------------------
// setWindowWidth: accepted entries

struct WidthCase {
    const char* text;
    std::uint16_t width;
};

std::ostream& operator<<(std::ostream& os, const WidthCase& c) {
    return os << '"' << c.text << "\" -> " << c.width;
}

class SettingsWidthAccepted : public ::testing::TestWithParam<WidthCase> {};

TEST_P(SettingsWidthAccepted, StoresThePowerOfTwoAndSizesEveryBuffer) {
    AnalysisRig rig(256);
    // The command is set to Idle first, so the Recompute expected afterwards must come from the
    // width change.
    rig.state.command = Command::Idle;
    setWindowWidth(rig.settings, rig.state, rig.host, GetParam().text);

    const AnalysisSettings& s = rig.settings;
    const RunState& st = rig.state;
    const std::uint32_t n = GetParam().width;
    // Per-bin tables cover bins 0..N/2, which is N/2 + 1 entries.
    const std::size_t bins = n / 2 + 1;
    EXPECT_EQ(s.windowWidth, n);
    EXPECT_EQ(s.halfWidth, n / 2);
    EXPECT_EQ(s.widthSquared, n * n);
    EXPECT_EQ(s.melBandCount, n / 2);
    // The rig runs at 16000 Hz, so N = 256 gives a resolution of 62.5 Hz and a rectangle filling
    // of 127.
    EXPECT_DOUBLE_EQ(s.freqResolution, 16000.0 / n);
    EXPECT_EQ(s.rectangleFilling, n / 2 - 1);
    EXPECT_EQ(rig.host.view().text(Control::StartWindowWidthEdit), std::to_string(n));
    EXPECT_EQ(rig.host.view().text(Control::ViewerWindowWidthEdit), std::to_string(n));
    EXPECT_EQ(rig.host.view().text(Control::ViewerRectangleFillingEdit), std::to_string(n / 2 - 1));
    EXPECT_EQ(st.command, Command::Recompute);

    // Every per-sample buffer holds N entries after the change.
    for (const auto* v : {&st.weights, &st.frameRe, &st.frameIm, &st.rawPortion, &st.powerSpectrum,
                          &st.phase, &st.cepstrumRe, &st.cepstrumIm, &st.pcCopy,
                          &st.componentVector, &st.cosTable, &st.sinTable})
        EXPECT_EQ(v->size(), n);
    EXPECT_EQ(st.bitReversal.size(), n);
    EXPECT_EQ(st.filterGain.size(), bins);
    EXPECT_EQ(st.melBin.size(), bins);
    EXPECT_EQ(st.melFreq.size(), bins);

    // The tables of the new width are in place: transform stages, weights, mel bands.
    std::uint16_t stages = 0;
    while ((1u << stages) < n) ++stages;
    // fftStages is log2 N, for example 8 for N = 256.
    EXPECT_EQ(st.fftStages, stages);
    // cosTable[1] is the cosine of one N-th of a turn, the weight at the centre sample N/2 is
    // exactly 1, and the top mel band sits at the Nyquist frequency of 8000 Hz.
    EXPECT_NEAR(st.cosTable[1], std::cos(2 * 3.14159265358979323846 / n), 1e-15);
    EXPECT_EQ(st.weights[n / 2], 1.0);
    EXPECT_NEAR(st.melFreq[n / 2], 8000.0, 1e-6);
}

// Entries are rounded, so they need not be powers of two: "300" gives 256, and "46340" still gives
// 32768.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsWidthAccepted,
                         ::testing::Values(WidthCase{"300", 256}, WidthCase{"384", 512},
                                           WidthCase{"1000", 1024}, WidthCase{"40000", 32768},
                                           WidthCase{"46340", 32768}, WidthCase{"2", 2},
                                           WidthCase{"3", 4}, WidthCase{"128", 128}));

// ---------------------------------------------------------------------------------------------
// setWindowWidth: rejected entries change nothing

struct WidthSnapshot {
    std::uint16_t windowWidth, halfWidth, melBandCount, rectangleFilling, lifterThreshold;
    Command command;
    std::uint16_t fftStages;
    std::uint32_t widthSquared, shownPoints;
    double freqResolution;
    // Buffer sizes, with meanSum and history read from their first entry and recorded as 0 when
    // empty.
    std::size_t weights, frameRe, cepstrumRe, bitReversal, filterGain, melBin, meanSum, historyRow0;
    std::vector<double> weightValues;
    // These hold, in order, the start window width, viewer width and rectangle filling edit texts.
    std::string edit9, edit5, edit7;
};

// Captures everything a width change touches, including buffer sizes, the weight values and the
// edit texts, so a rejected entry can be shown to leave all of it as it was.
WidthSnapshot snapshot(AnalysisRig& rig) {
    const AnalysisSettings& s = rig.settings;
    const RunState& st = rig.state;
    const RunView& v = rig.host.view();
    return {s.windowWidth,
            s.halfWidth,
            s.melBandCount,
            s.rectangleFilling,
            s.lifterThreshold,
            st.command,
            st.fftStages,
            s.widthSquared,
            s.shownPoints,
            s.freqResolution,
            st.weights.size(),
            st.frameRe.size(),
            st.cepstrumRe.size(),
            st.bitReversal.size(),
            st.filterGain.size(),
            st.melBin.size(),
            st.meanSum.empty() ? 0 : st.meanSum[0].size(),
            st.history.empty() ? 0 : st.history[0].rowLength,
            st.weights,
            v.text(Control::StartWindowWidthEdit),
            v.text(Control::ViewerWindowWidthEdit),
            v.text(Control::ViewerRectangleFillingEdit)};
}

// Compares field by field, so a failure names the value that changed.
void expectUnchanged(const WidthSnapshot& a, const WidthSnapshot& b) {
    EXPECT_EQ(a.windowWidth, b.windowWidth);
    EXPECT_EQ(a.halfWidth, b.halfWidth);
    EXPECT_EQ(a.melBandCount, b.melBandCount);
    EXPECT_EQ(a.rectangleFilling, b.rectangleFilling);
    EXPECT_EQ(a.lifterThreshold, b.lifterThreshold);
    EXPECT_EQ(a.command, b.command);
    EXPECT_EQ(a.fftStages, b.fftStages);
    EXPECT_EQ(a.widthSquared, b.widthSquared);
    EXPECT_EQ(a.shownPoints, b.shownPoints);
    EXPECT_EQ(a.freqResolution, b.freqResolution);
    EXPECT_EQ(a.weights, b.weights);
    EXPECT_EQ(a.frameRe, b.frameRe);
    EXPECT_EQ(a.cepstrumRe, b.cepstrumRe);
    EXPECT_EQ(a.bitReversal, b.bitReversal);
    EXPECT_EQ(a.filterGain, b.filterGain);
    EXPECT_EQ(a.melBin, b.melBin);
    EXPECT_EQ(a.meanSum, b.meanSum);
    EXPECT_EQ(a.historyRow0, b.historyRow0);
    EXPECT_EQ(a.weightValues, b.weightValues);
    EXPECT_EQ(a.edit9, b.edit9);
    EXPECT_EQ(a.edit5, b.edit5);
    EXPECT_EQ(a.edit7, b.edit7);
}

class SettingsWidthRejected : public ::testing::TestWithParam<const char*> {};

TEST_P(SettingsWidthRejected, ThrowsAndChangesNothing) {
    AnalysisRig rig(512);
    // Values a partial width change would overwrite.
    rig.settings.rectangleFilling = 100;
    rig.settings.lifterThreshold = 20;
    rig.settings.windowShape = WindowShape::Hann;
    rig.state.command = Command::Idle;
    // Taken before the call; the snapshot taken after must match it in every field.
    const WidthSnapshot before = snapshot(rig);

    EXPECT_THROW(setWindowWidth(rig.settings, rig.state, rig.host, GetParam()),
                 std::invalid_argument);
    expectUnchanged(snapshot(rig), before);
    // No message may be shown either.
    EXPECT_TRUE(rig.host.shown.empty());
}

// Rejected entries: those too large after rounding, zero or negative, non-numeric or empty, "1",
// and "256.5" and "1e3", since the whole text must be an integer. A width of 1 is refused even
// though nearestPowerOfTwo(1) gives 1.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsWidthRejected,
                         ::testing::Values("50000", "46341", "65536", "70000", "0", "-4", "abc", "",
                                           "1", "256.5", "1e3"));

// ---------------------------------------------------------------------------------------------
// setWindowWidth: messages and derived settings

TEST(SettingsWidth, ChangeShowsTheJumpAndLifterReminder) {
    AnalysisRig rig(256, 16000.0, 10.0);
    ASSERT_EQ(rig.settings.jumpPoints, 160);
    ASSERT_EQ(rig.settings.lifterThreshold, 15);
    setWindowWidth(rig.settings, rig.state, rig.host, "512");
    // The reminder quotes the hop in points and the lifter in points and milliseconds: 15 / 16000
    // s = 0.9375 ms, printed as 0.938.
    const std::vector<std::string> expected{
        "You have changed windows width, may be, windows jump should be changed. Now it is =160 "
        "points, while windows width is=512 points\r\nCheck also lifter treshold point, it is "
        "now=15 i.e. 0.938ms. Change it, if necessary, with \"cepstral lifter cut-off "
        "treshold\"."};
    // The text must match exactly, including its embedded line break.
    EXPECT_EQ(rig.host.shown, expected);
}

TEST(SettingsWidth, SameWidthShowsNothingButStillPostsRecompute) {
    AnalysisRig rig(256);
    rig.state.command = Command::Idle;
    // "300" rounds to the current 256, so no reminder is shown, yet the recompute is still set.
    setWindowWidth(rig.settings, rig.state, rig.host, "300");
    EXPECT_TRUE(rig.host.shown.empty());
    EXPECT_EQ(rig.settings.windowWidth, 256);
    EXPECT_EQ(rig.state.command, Command::Recompute);
}

TEST(SettingsWidth, RebuildsTheDerivedSettings) {
    AnalysisRig rig(256);
    AnalysisSettings& s = rig.settings;
    // Starting values that the width change must replace.
    s.spectrumRange = 10;
    s.spectrumRangeDefault = 30;
    s.gaussDeviationPoints = 100;
    s.gaussRatioDivisor = 400;
    s.lifterThreshold = 40;
    s.wideCepstra = true;
    rig.state.t0FixedIndex = 3;
    setWindowWidth(s, rig.state, rig.host, "1024");

    // For width 1024 both spectrum range values become 80, and the reset button's text follows
    // them.
    EXPECT_EQ(s.spectrumRange, 80);
    EXPECT_EQ(s.spectrumRangeDefault, 80);
    EXPECT_EQ(rig.host.view().text(Control::ViewerSpectrumZoomResetButton), "Reset 80");
    // 0.25 equals gaussDeviationPoints / gaussRatioDivisor = 100 / 400.
    EXPECT_DOUBLE_EQ(s.gaussDeviation, 0.25);
    // t0FixedIndex follows the lifter threshold of 40; with wideCepstra set, the shown cepstrum
    // points equal it as well.
    EXPECT_EQ(rig.state.t0FixedIndex, 40);
    EXPECT_EQ(s.cepstrumShownPoints, 40);

    // Without wideCepstra, the shown cepstrum points come from shownPoints instead.
    s.wideCepstra = false;
    setWindowWidth(s, rig.state, rig.host, "2048");
    EXPECT_EQ(s.cepstrumShownPoints, 1024); // shownPoints: half the points
}

// The start window's averaging edit feeds the count while it is enabled and holds 1..255.
TEST(SettingsWidth, TakesTheAveragingCountFromTheEnabledStartEdit) {
    AnalysisRig rig(256);
    // The cases run in order on one rig. After "50" is accepted, an unparsable entry, an entry
    // outside 1..255 or a disabled edit each leave 50, and "255" is the highest value accepted.
    const std::vector<std::tuple<std::string, bool, int>> cases = {
        {"50", true, 50},  {"abc", true, 50}, {"0", true, 50},
        {"256", true, 50}, {"20", false, 50}, {"255", true, 255}};
    for (const auto& [text, enabled, expected] : cases) {
        // A disabled edit is passed as nullopt.
        rig.settings.startAveragingEntry = enabled ? std::optional(text) : std::nullopt;
        setWindowWidth(rig.settings, rig.state, rig.host, "256");
        EXPECT_EQ(rig.settings.averagingFrames, expected) << text << " " << enabled;
        // Slot 0's averaging count tracks averagingFrames.
        EXPECT_EQ(rig.settings.averagingFramesPerStream[0], std::uint32_t(expected));
    }
}

struct LifterClampCase {
    std::uint16_t lifter;
    const char* newWidth;
    // Messages expected after the width-change reminder, in order.
    std::vector<std::string> shownAfterReminder;
};

class SettingsWidthLifterClamp : public ::testing::TestWithParam<LifterClampCase> {};

TEST_P(SettingsWidthLifterClamp, LifterEndsBelowTheNewWidth) {
    AnalysisRig rig(256, 16000.0, 10.0);
    rig.settings.lifterThreshold = GetParam().lifter;
    setWindowWidth(rig.settings, rig.state, rig.host, GetParam().newWidth);

    ASSERT_FALSE(rig.host.shown.empty());
    EXPECT_EQ(rig.host.shown[0].rfind("You have changed windows width", 0), 0u);
    const std::vector<std::string> rest(rig.host.shown.begin() + 1, rig.host.shown.end());
    EXPECT_EQ(rest, GetParam().shownAfterReminder);
    // Both cases end at 127, one below the width of 128; the value goes to both lifter edits and
    // to t0FixedIndex.
    EXPECT_EQ(rig.settings.lifterThreshold, 127);
    EXPECT_EQ(rig.host.view().text(Control::StartLifterEdit), "127");
    EXPECT_EQ(rig.host.view().text(Control::ViewerLifterEdit), "127");
    EXPECT_EQ(rig.state.t0FixedIndex, 127);
}

// A lifter of 200 exceeds the width of 128, so a warning quoting 200 / 16000 s = 12.5 ms follows
// the reminder.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsWidthLifterClamp,
    ::testing::Values(
        LifterClampCase{200,
                        "128",
                        {"There is no possibility to evaluate the F0 frequency due to setting of "
                         "lifter treshold at 200 point, i.e. 12.500 ms when rate=16000Hz\r\nYou "
                         "can change the treshold with the \"cepstral lifter cut-off treshold\" "
                         "edit window; you should divide it by sampling rate to obtain the "
                         "liftering treshold time"}},
        // Equal to the width: no warning, but still clamped.
        LifterClampCase{128, "128", {}}));

// ---------------------------------------------------------------------------------------------
// setLifterThreshold

struct LifterCase {
    const char* text;
    std::uint16_t expected;
};

class SettingsLifter : public ::testing::TestWithParam<LifterCase> {};

TEST_P(SettingsLifter, ClipsAndWritesBack) {
    AnalysisRig rig(256);
    // 33 is the value kept when the entry is not a whole number.
    rig.settings.lifterThreshold = 33;
    // Returns the text written back to the edit, which is the stored value after clipping.
    const std::string written = setLifterThreshold(rig.settings, GetParam().text);
    EXPECT_EQ(rig.settings.lifterThreshold, GetParam().expected) << '"' << GetParam().text << '"';
    EXPECT_EQ(written, std::to_string(GetParam().expected));
}

// At width 256 entries are clipped into 1..127: 0 becomes 1, and 128 or 200 become 127. "abc",
// "12.5" and "" leave 33.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsLifter,
                         ::testing::Values(LifterCase{"0", 1}, LifterCase{"1", 1},
                                           LifterCase{"40", 40}, LifterCase{"127", 127},
                                           LifterCase{"128", 127}, LifterCase{"200", 127},
                                           LifterCase{"abc", 33}, LifterCase{"12.5", 33},
                                           LifterCase{"", 33}));

// ---------------------------------------------------------------------------------------------
// setJumpFromRate

struct JumpCase {
    double rate, jumpMs;
    std::uint16_t expected;
};

class SettingsJump : public ::testing::TestWithParam<JumpCase> {};

// jumpPoints is round(rate · jumpMs / 1000) with ties to even. For example, 160.5 goes to 160,
// 161.5 to 162, 0.5 to 0, 2.5 to 2, 3.5 to 4 and 65534.5 to 65534; 65535 is the largest hop
// accepted.
TEST_P(SettingsJump, RoundsToNearestWithTiesToEven) {
    AnalysisRig rig(256);
    rig.settings.jumpMs = GetParam().jumpMs;
    // The result is written to both hop edits as well as to jumpPoints.
    setJumpFromRate(rig.settings, rig.host, GetParam().rate);
    EXPECT_EQ(rig.settings.jumpPoints, GetParam().expected)
        << GetParam().rate << " Hz, " << GetParam().jumpMs << " ms";
    EXPECT_EQ(rig.host.view().text(Control::StartJumpSamplesEdit),
              std::to_string(GetParam().expected));
    EXPECT_EQ(rig.host.view().text(Control::ViewerJumpSamplesEdit),
              std::to_string(GetParam().expected));
}

// The halves are exact in binary, so each case is a true tie.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsJump,
                         ::testing::Values(JumpCase{16000, 10, 160}, JumpCase{44100, 10, 441},
                                           JumpCase{16000, 10.03125, 160},
                                           JumpCase{16000, 10.09375, 162},
                                           JumpCase{8000, 0.0625, 0}, JumpCase{16000, 0.15625, 2},
                                           JumpCase{16000, 0.21875, 4},
                                           JumpCase{16000, 4095.90625, 65534},
                                           JumpCase{65535, 1000, 65535}));

class SettingsJumpOutOfRange : public ::testing::TestWithParam<JumpCase> {};

TEST_P(SettingsJumpOutOfRange, ThrowsAndKeepsTheHop) {
    // The rig starts at 160 points, so the hop kept after a failed call can be checked.
    AnalysisRig rig(256, 16000.0, 10.0);
    rig.settings.jumpMs = GetParam().jumpMs;
    // A result outside 0..65535 throws std::out_of_range and leaves the hop and its edits
    // unchanged.
    EXPECT_THROW(setJumpFromRate(rig.settings, rig.host, GetParam().rate), std::out_of_range);
    EXPECT_EQ(rig.settings.jumpPoints, 160);
    EXPECT_EQ(rig.host.view().text(Control::StartJumpSamplesEdit), "160");
}

// 65535 · 1001 / 1000 ≈ 65600.5 is too large, and −1 ms gives −16 points.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsJumpOutOfRange,
                         ::testing::Values(JumpCase{65535, 1001, 0},
                                           // 65535.5 rounds to the even 65536
                                           JumpCase{16000, 4095.96875, 0}, JumpCase{16000, -1, 0}));

// ---------------------------------------------------------------------------------------------
// allocateWidthBuffers

TEST(SettingsAllocate, SizesEveryBufferForTheWidth) {
    AnalysisRig rig(256);
    AnalysisSettings& s = rig.settings;
    RunState& st = rig.state;
    // Three streams, so the stream array size shows one row of halfWidth + 1 = 257 cells per
    // stream.
    st.nbrOfStreams = 3;
    // The width is set directly; allocateWidthBuffers derives halfWidth, widthSquared and
    // shownPoints from it.
    s.windowWidth = 512;
    allocateWidthBuffers(s, st, rig.host);

    EXPECT_EQ(s.halfWidth, 256);
    EXPECT_EQ(s.widthSquared, 262144u);
    // With the rig's settings shownPoints equals halfWidth; with showHalfPoints turned off it
    // becomes the whole width.
    EXPECT_EQ(s.shownPoints, 256u);
    for (const auto* v : {&st.weights, &st.frameRe, &st.frameIm, &st.rawPortion, &st.powerSpectrum,
                          &st.phase, &st.cepstrumRe, &st.cepstrumIm, &st.pcCopy,
                          &st.componentVector, &st.cosTable, &st.sinTable})
        EXPECT_EQ(v->size(), 512u);
    EXPECT_EQ(st.bitReversal.size(), 512u);
    EXPECT_EQ(st.melBin.size(), 257u);
    EXPECT_EQ(st.melFreq.size(), 257u);
    EXPECT_EQ(st.filterGain.size(), 257u);
    // 3 streams · 257 cells.
    EXPECT_EQ(st.streamArray.size(), 3u * 257u);

    const Slide& slide = st.slide;
    for (const auto* v :
         {&slide.signal, &slide.weightedSignal, &slide.powerSpectr, &slide.slideAngle,
          &slide.powerCepstr, &slide.smoothedSpectr, &slide.melSmoothSpectr, &slide.melCepstr,
          &slide.cPCarr, &slide.vPCarr, &slide.vPSarr})
        EXPECT_EQ(v->size(), 512u);
    // cPSarr and meanSum each hold 21 vectors, as many as the averaging slots checked below.
    ASSERT_EQ(slide.cPSarr.size(), 21u);
    for (const auto& v : slide.cPSarr) EXPECT_EQ(v.size(), 512u);

    ASSERT_EQ(st.meanSum.size(), 21u);
    for (const auto& v : st.meanSum) EXPECT_EQ(v.size(), 512u);

    s.showHalfPoints = false;
    allocateWidthBuffers(s, st, rig.host);
    EXPECT_EQ(s.shownPoints, 512u);
}

TEST(SettingsAllocate, SlotFrameCountsAndHistories) {
    AnalysisRig rig(256);
    AnalysisSettings& s = rig.settings;
    RunState& st = rig.state;
    s.averagingFrames = 35;
    allocateWidthBuffers(s, st, rig.host);

    // Slot 0 takes averagingFrames, slot 1 takes 7, and each slot k from 2 to 20 takes 3k frames:
    // 6, 9, …, 60.
    std::vector<std::uint32_t> expected{35, 7};
    for (std::uint32_t k = 2; k <= 20; ++k) expected.push_back(3 * k);
    const std::vector<std::uint32_t> perStream(s.averagingFramesPerStream.begin(),
                                               s.averagingFramesPerStream.end());
    EXPECT_EQ(perStream, expected);
    EXPECT_EQ(st.historyCount, expected);
    ASSERT_EQ(st.history.size(), 21u);
    for (std::size_t k = 0; k < 21; ++k) {
        EXPECT_EQ(st.history[k].rows, expected[k]) << "slot " << k;
        // Each history has as many rows as its slot's frame count, and each row holds halfWidth +
        // 1 = 129 bins.
        EXPECT_EQ(st.history[k].rowLength, 129u) << "slot " << k;
        EXPECT_EQ(st.history[k].values.size(), expected[k] * 129u) << "slot " << k;
    }
}

struct FramesMaxCase {
    std::int32_t averagingFrames;
    bool multiMean;
    std::uint16_t expected;
};

class SettingsAllocateFramesMax : public ::testing::TestWithParam<FramesMaxCase> {};

TEST_P(SettingsAllocateFramesMax, IsTheLargestCountInUse) {
    AnalysisRig rig(256);
    rig.settings.averagingFrames = GetParam().averagingFrames;
    rig.settings.doMultiMean = GetParam().multiMean;
    allocateWidthBuffers(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.settings.averagingFramesMax, GetParam().expected);
    EXPECT_EQ(rig.settings.averagingFramesPerStream[0],
              static_cast<std::uint32_t>(GetParam().averagingFrames));
}

// Without multi-mean the maximum is averagingFrames itself; with it, the maximum is never below
// the 60 frames of slot 20.
INSTANTIATE_TEST_SUITE_P(Settings, SettingsAllocateFramesMax,
                         ::testing::Values(FramesMaxCase{35, false, 35},
                                           FramesMaxCase{35, true, 60},
                                           FramesMaxCase{100, true, 100},
                                           FramesMaxCase{5, false, 5}, FramesMaxCase{5, true, 60}));

TEST(SettingsAllocate, LifterReachingTheWidthIsClampedAndWrittenToBothEdits) {
    AnalysisRig rig(256);
    // 300 is past the width of 256 and becomes 255, one below it, in the setting and in both
    // edits.
    rig.settings.lifterThreshold = 300;
    allocateWidthBuffers(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.settings.lifterThreshold, 255);
    EXPECT_EQ(rig.host.view().text(Control::StartLifterEdit), "255");
    EXPECT_EQ(rig.host.view().text(Control::ViewerLifterEdit), "255");

    // Below the width it is left alone (setLifterThreshold owns the tighter limit).
    rig.settings.lifterThreshold = 200;
    allocateWidthBuffers(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.settings.lifterThreshold, 200);
}

// ---------------------------------------------------------------------------------------------
// deriveAnalysisNeeds

struct Needs {
    bool ps, aps, sps, cps, vps, msps, pc, cpc, vpc, mpc, multi;
    bool operator==(const Needs&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Needs& n) {
    return os << "PS=" << n.ps << " aPS=" << n.aps << " sPS=" << n.sps << " cPS=" << n.cps
              << " vPS=" << n.vps << " msPS=" << n.msps << " PC=" << n.pc << " cPC=" << n.cpc
              << " vPC=" << n.vpc << " mPC=" << n.mpc << " multi=" << n.multi;
}

// Collects the eleven switches in the order of the table's columns.
Needs needsOf(const AnalysisSettings& s) {
    return {s.doPS, s.doAPS, s.doSPS, s.doCPS, s.doVPS,      s.doMsPS,
            s.doPC, s.doCPC, s.doVPC, s.doMPC, s.doMultiMean};
}

struct NeedsCase {
    const char* name;
    // Stream ids to choose; every other id is cleared.
    std::vector<int> streams;
    bool showGraphs;
    // Optional setter for the curve toggles; nullptr leaves them as constructed.
    void (*curves)(CurveToggles&);
    bool forceF0;
    Needs expected;
};

std::ostream& operator<<(std::ostream& os, const NeedsCase& c) {
    return os << c.name;
}

class SettingsNeeds : public ::testing::TestWithParam<NeedsCase> {};

TEST_P(SettingsNeeds, DerivesTheSwitches) {
    AnalysisSettings s;
    s.streamChosen.fill(false);
    for (int id : GetParam().streams) s.streamChosen[id] = true;
    s.showGraphs = GetParam().showGraphs;
    if (GetParam().curves) GetParam().curves(s.curves);
    s.forceF0 = GetParam().forceF0;
    // Start from the opposite of the expectation so a switch that is never written shows.
    const Needs e = GetParam().expected;
    s.doPS = !e.ps;
    s.doAPS = !e.aps;
    s.doSPS = !e.sps;
    s.doCPS = !e.cps;
    s.doVPS = !e.vps;
    s.doMsPS = !e.msps;
    s.doPC = !e.pc;
    s.doCPC = !e.cpc;
    s.doVPC = !e.vpc;
    s.doMPC = !e.mpc;
    s.doMultiMean = !e.multi;
    deriveAnalysisNeeds(s);
    EXPECT_EQ(needsOf(s), e);
}

constexpr bool T = true, F = false;

// Each chosen stream pulls in the steps it is built from. Stream 6 needs PS, sPS, PC and mPC;
// stream 5 needs PS, PC, cPC and vPC; stream 4 needs PS, PC and cPC; stream 2 needs only PS;
// stream 11 needs PS, PC and multi-mean. forceF0 alone needs PS and PC, and shown curves count
// only while showGraphs is set.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsNeeds,
    ::testing::Values(
        //              PS aPS sPS cPS vPS msPS PC cPC vPC mPC multi
        NeedsCase{"only_msPS", {6}, false, nullptr, false, {T, F, T, F, F, T, T, F, F, T, F}},
        NeedsCase{"only_vPS", {5}, false, nullptr, false, {T, F, F, F, T, F, T, T, T, F, F}},
        NeedsCase{"only_cPS", {4}, false, nullptr, false, {T, F, F, T, F, F, T, T, F, F, F}},
        NeedsCase{"only_aPS", {2}, false, nullptr, false, {T, T, F, F, F, F, F, F, F, F, F}},
        NeedsCase{"only_multi", {11}, false, nullptr, false, {T, F, F, F, F, F, T, F, F, F, T}},
        NeedsCase{"nothing", {}, false, nullptr, false, {F, F, F, F, F, F, F, F, F, F, F}},
        NeedsCase{"forceF0", {}, false, nullptr, true, {T, F, F, F, F, F, T, F, F, F, F}},
        NeedsCase{"defaults",
                  {0, 1, 4, 5, 6, 7, 9, 10},
                  true,
                  nullptr,
                  false,
                  {T, F, T, T, T, T, T, T, T, T, F}},
        NeedsCase{"aligned_cPS_shown",
                  {},
                  true,
                  [](CurveToggles& c) { c.alignConstantPS = true; },
                  false,
                  {T, F, F, T, F, F, T, T, F, F, F}},
        NeedsCase{"sPS_curve_shown",
                  {},
                  true,
                  [](CurveToggles& c) { c.smoothedSpectrum = true; },
                  false,
                  {T, F, T, F, F, F, T, F, F, F, F}},
        NeedsCase{"curves_hidden",
                  {},
                  false,
                  [](CurveToggles& c) {
                      // These curves are switched on while showGraphs is false, so they request
                      // nothing.
                      c.powerSpectrum = c.spectrumPhase = c.melCepstrum = c.varyingPC = true;
                  },
                  false,
                  {F, F, F, F, F, F, F, F, F, F, F}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// assignStreamSlots

TEST(SettingsSlots, ChosenStreamsTakeConsecutiveSlots) {
    AnalysisSettings s;
    RunState st;
    s.streamChosen.fill(false);
    s.streamChosen[4] = s.streamChosen[9] = true;
    // Chosen ids get consecutive slots in id order starting from 0; every other id holds
    // unchosenSlot.
    assignStreamSlots(s, st);
    EXPECT_EQ(st.nbrOfStreams, 2);
    for (int id = 0; id < streamSlotEntries; ++id) {
        const int expected = id == 4 ? 0 : id == 9 ? 1 : unchosenSlot;
        EXPECT_EQ(st.streamSlot[id], expected) << "id " << id;
    }
}

TEST(SettingsSlots, MultiMeanAddsTwentySubStreams) {
    AnalysisSettings s;
    RunState st;
    s.streamChosen.fill(true);
    s.doPC = true;
    assignStreamSlots(s, st);
    // The eleven ids 0..10 plus twenty multi-mean slots make 31, and with every id chosen each
    // slot equals its id.
    EXPECT_EQ(st.nbrOfStreams, 31);
    for (int id = 0; id < streamSlotEntries; ++id) EXPECT_EQ(st.streamSlot[id], id) << id;
}

TEST(SettingsSlots, SubStreamsFollowTheLowerChosenIds) {
    AnalysisSettings s;
    RunState st;
    s.streamChosen.fill(false);
    s.streamChosen[1] = s.streamChosen[11] = true;
    s.doPC = true;
    assignStreamSlots(s, st);
    // Id 1 takes slot 0 and id 11 takes slot 1; the multi-mean slots follow, so id 30 ends at slot
    // 20 and the count is 21.
    EXPECT_EQ(st.nbrOfStreams, 21);
    EXPECT_EQ(st.streamSlot[1], 0);
    EXPECT_EQ(st.streamSlot[11], 1);
    EXPECT_EQ(st.streamSlot[30], 20);
    EXPECT_EQ(st.streamSlot[0], unchosenSlot);
}

TEST(SettingsSlots, MultiMeanNeedsTheCepstrum) {
    AnalysisSettings s;
    RunState st;
    s.streamChosen.fill(false);
    s.streamChosen[11] = true;
    // Without the power cepstrum, choosing id 11 assigns no slot at all.
    s.doPC = false;
    assignStreamSlots(s, st);
    EXPECT_EQ(st.nbrOfStreams, 0);
    EXPECT_EQ(st.streamSlot[11], unchosenSlot);
}

} // namespace
} // namespace spectral
