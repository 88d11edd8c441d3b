/*
 * Tests the stream bookkeeping: registerStreams numbering, naming and showing the chosen output
 * streams; packOriginalWindow storing the input window as pairs of 16-bit samples; and the
 * check-box codes built from the settings. Stream ids 0 to 11 select streams, and streamSlot
 * entries 11 to 30 hold the multi-mean sub-streams, each entry either a slot number or
 * unchosenSlot. Each registered stream owns 129 float cells of streamArray starting at slot × 129,
 * so packing finds stream 0 through its slot and needs registerStreams to have run first. The
 * parameterized suites describe cases as plain structs whose label names the instance.
 */
#include "files/streams.h"

#include "view/run_view.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;

// Cells are compared by bit pattern, since they hold packed 16-bit pairs and a fill pattern rather
// than float values.
std::uint32_t bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// Clears every choice first, so exactly the listed ids end up chosen; an empty list leaves none.
void choose(AnalysisSettings& s, std::initializer_list<int> ids) {
    s.streamChosen.fill(false);
    for (int id : ids) s.streamChosen[id] = true;
}

// ---------------------------------------------------------------------------------------------
// Slot map

struct SlotCase {
    const char* label;
    std::vector<int> chosen;
    std::uint8_t streams;
    // Each pair maps a streamSlot entry to its expected slot.
    std::vector<std::pair<int, int>> slots; // entry -> slot; every other entry stays 255
};

// gtest prints a parameter through this in failure messages, so only the label shows.
std::ostream& operator<<(std::ostream& os, const SlotCase& c) {
    return os << c.label;
}

class StreamsSlotMap : public ::testing::TestWithParam<SlotCase> {};

TEST_P(StreamsSlotMap, NumbersChosenStreamsInIdOrderThenTheMultiMeanSubStreams) {
    const SlotCase& c = GetParam();
    AnalysisRig rig(256);
    rig.settings.streamChosen.fill(false);
    for (int id : c.chosen) rig.settings.streamChosen[id] = true;
    // Multi mean registers only while the power cepstrum is computed, so this lets the cases with
    // stream 11 register it.
    rig.settings.doPC = true;

    registerStreams(rig.settings, rig.state, rig.host);

    EXPECT_EQ(rig.state.nbrOfStreams, c.streams);
    // Every entry starts as unchosenSlot, then the case's pairs overwrite theirs.
    std::vector<int> expected(streamSlotEntries, unchosenSlot);
    for (auto [entry, slot] : c.slots) expected[entry] = slot;
    for (int entry = 0; entry < streamSlotEntries; ++entry)
        EXPECT_EQ(rig.state.streamSlot[entry], expected[entry]) << "entry " << entry;
    // The view's stream count box shows the same count.
    EXPECT_EQ(rig.host.view().text(Control::ViewerStreamCountEdit), std::to_string(c.streams));
    ASSERT_EQ(rig.state.streamArray.size(), c.streams * 129u);
    // Each of the streams × 129 cells starts with the same fill pattern.
    for (float cell : rig.state.streamArray) ASSERT_EQ(bits(cell), 0x7F7FFFFFu);
    EXPECT_EQ(rig.state.streamNames.size(), c.streams);
    EXPECT_TRUE(rig.host.shown.empty());
}

// Maps entries first..last to consecutive slots from firstSlot; identity(11, 30, 1) maps 11 to 1
// and 30 to 20.
std::vector<std::pair<int, int>> identity(int first, int last, int firstSlot) {
    std::vector<std::pair<int, int>> pairs;
    for (int e = first; e <= last; ++e) pairs.emplace_back(e, firstSlot + (e - first));
    return pairs;
}

std::vector<std::pair<int, int>> everything() {
    // All 31 entries, each to the slot with its own number: the layout when every stream is
    // chosen.
    return identity(0, 30, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamsSlotMap,
    ::testing::Values(SlotCase{"only 4 and 9", {4, 9}, 2, {{4, 0}, {9, 1}}},
                      SlotCase{
                          "every stream", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 31, everything()},
                      SlotCase{"multi mean and PC",
                               {7, 11},
                               21,
                               [] {
                                   auto p = identity(11, 30, 1);
                                   p.emplace_back(7, 0);
                                   return p;
                               }()},
                      SlotCase{"defaults",
                               {0, 1, 4, 5, 6, 7, 9, 10},
                               8,
                               {{0, 0}, {1, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {9, 6}, {10, 7}}}));

TEST(StreamsSlotMap, MultiMeanNeedsThePowerCepstrum) {
    AnalysisRig rig(256);
    choose(rig.settings, {1, 11});
    // Without doPC the multi mean is dropped, leaving stream 1 alone and entry 11 unchosen.
    rig.settings.doPC = false;
    registerStreams(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.state.nbrOfStreams, 1);
    EXPECT_EQ(rig.state.streamSlot[11], unchosenSlot);
}

TEST(StreamsSlotMap, NoStreamChosenFallsBackToThePowerCepstrumAlone) {
    AnalysisRig rig(256);
    choose(rig.settings, {});
    // The fallback that chooses stream 7 must leave doPS as it was.
    const bool psBefore = rig.settings.doPS;

    registerStreams(rig.settings, rig.state, rig.host);

    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0], "There was no out stream chosen, so the PC out will be arbitrary "
                                 "chosen.\rYou can change it after unlocking the output settings");
    // The fallback marks stream 7 chosen in the settings and ticks its output box in the view.
    EXPECT_TRUE(rig.settings.streamChosen[7]);
    EXPECT_TRUE(rig.host.view().checked(Control::ViewerOutputPCBox));
    EXPECT_EQ(rig.settings.doPS, psBefore);
    EXPECT_EQ(rig.state.nbrOfStreams, 1);
    EXPECT_EQ(rig.state.streamSlot[7], 0);
    EXPECT_EQ(rig.state.streamNames, std::vector<std::string>{"7.  Power cepstrum (PC)"});
    EXPECT_EQ(rig.host.view().text(Control::ViewerStreamCountEdit), "1");
}

TEST(StreamsSlotMap, PlannedCountMatchesTheRegisteredOne) {
    for (auto ids : {std::vector<int>{}, std::vector<int>{3}, std::vector<int>{0, 11},
                     std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}) {
        AnalysisRig rig(256);
        rig.settings.streamChosen.fill(false);
        for (int id : ids) rig.settings.streamChosen[id] = true;
        rig.settings.doPC = true;
        // plannedStreamCount works from the settings alone, before registration. The empty set
        // must also count the one fallback stream.
        const int planned = plannedStreamCount(rig.settings);
        registerStreams(rig.settings, rig.state, rig.host);
        EXPECT_EQ(planned, rig.state.nbrOfStreams) << ids.size() << " ids";
    }
}

// ---------------------------------------------------------------------------------------------
// Names

struct NameCase {
    const char* label;
    std::vector<int> chosen;
    std::vector<int> standardized;
    // ccrBundle selects the stream the multi mean works over: 0 for vPS, 2 for vPC, 3 for cPC in
    // these cases.
    std::uint8_t bundle;
    // The streamSlot entry whose name is checked.
    int entry;
    const char* name;
    Control startBox;
    const char* startCaption;
    Control outputBox;
    const char* outputCaption;
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) {
    return os << c.label;
}

class StreamsNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(StreamsNames, DropTheAcceleratorAndMarkStandardizationAfterTheFirstDot) {
    const NameCase& c = GetParam();
    AnalysisRig rig(256);
    rig.settings.streamChosen.fill(false);
    for (int id : c.chosen) rig.settings.streamChosen[id] = true;
    for (int id : c.standardized) rig.settings.standardizeStream[id] = true;
    rig.settings.ccrBundle = c.bundle;
    rig.settings.doPC = true;

    registerStreams(rig.settings, rig.state, rig.host);

    // The name is found through the entry's slot, so an unregistered entry fails the bound check
    // first.
    const std::uint8_t slot = rig.state.streamSlot[c.entry];
    ASSERT_LT(slot, rig.state.nbrOfStreams);
    EXPECT_EQ(rig.state.streamNames[slot], c.name);
    // The start box shows the full caption, the output box only the id, dot and any mark.
    EXPECT_EQ(rig.host.view().text(c.startBox), c.startCaption);
    EXPECT_EQ(rig.host.view().text(c.outputBox), c.outputCaption);
}

// The cases show the "&" dropped, "$" placed after the first dot (past one blank if one follows),
// and the phase unmarked even with standardizeStream[2] set. The multi mean is marked when the
// stream under ccrBundle is standardized: bundle 0 with stream 5 marks it, bundle 3 with stream 5
// does not. Sub-stream names end in "_" and the entry.
INSTANTIATE_TEST_SUITE_P(Streams, StreamsNames,
                         ::testing::Values(NameCase{"standardized stream 0",
                                                    {0},
                                                    {0},
                                                    0,
                                                    0,
                                                    "0. $ Original input window",
                                                    Control::StartStreamSignalBox,
                                                    "0. $ Original input window",
                                                    Control::ViewerOutputSignalBox,
                                                    "0.$"},
                                           NameCase{"plain PS",
                                                    {1},
                                                    {},
                                                    0,
                                                    1,
                                                    "1.  Power spectrum (PS)",
                                                    Control::StartStreamPSBox,
                                                    "1.  Power spectrum (PS)",
                                                    Control::ViewerOutputPSBox,
                                                    "1."},
                                           NameCase{"phase is never standardized",
                                                    {2},
                                                    {2},
                                                    0,
                                                    2,
                                                    "2.  Spectrum phase  (aPS)",
                                                    Control::StartStreamAPSBox,
                                                    "2.  Spectrum phase  (aPS)",
                                                    Control::ViewerOutputAPSBox,
                                                    "2."},
                                           NameCase{"two-digit id",
                                                    {10},
                                                    {10},
                                                    0,
                                                    10,
                                                    "10. $ Mel power cepstrum (mPC)",
                                                    Control::StartStreamMPCBox,
                                                    "10. $ Mel power cepstrum (mPC)",
                                                    Control::ViewerOutputMPCBox,
                                                    "10.$"},
                                           NameCase{"multi mean over a standardized vPS",
                                                    {11},
                                                    {5},
                                                    0,
                                                    11,
                                                    "11. $Multi Mean (mmvPS)_11",
                                                    Control::StartStreamMultiMeanBox,
                                                    "11. Multi Mean (mmvPS)",
                                                    Control::ViewerOutputMultiMeanBox,
                                                    "11.$Multi Mean"},
                                           NameCase{"last multi-mean sub-stream over cPC",
                                                    {11},
                                                    {5},
                                                    3,
                                                    30,
                                                    "11. Multi Mean (mmcPC)_30",
                                                    Control::StartStreamMultiMeanBox,
                                                    "11. Multi Mean (mmcPC)",
                                                    Control::ViewerOutputMultiMeanBox,
                                                    "11.Multi Mean"}));

TEST(StreamsNames, StayTheSameWhenRegisteredTwiceAndLoseTheMarkWhenUnstandardized) {
    AnalysisRig rig(256);
    choose(rig.settings, {0, 3, 11});
    rig.settings.standardizeStream[0] = true;
    rig.settings.standardizeStream[3] = true;
    rig.settings.standardizeStream[9] = true;
    // Bundle 2 works over vPC, so standardizeStream[9] is what marks the multi mean here.
    rig.settings.ccrBundle = 2;
    rig.settings.doPC = true;

    registerStreams(rig.settings, rig.state, rig.host);
    const std::vector<std::string> first = rig.state.streamNames;
    // Registering again must not add a second mark.
    registerStreams(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.state.streamNames, first);
    // Slots follow id order over the chosen 0, 3 and 11, so stream 3 is slot 1 and the multi mean
    // slot 2.
    EXPECT_EQ(first[1], "3. $ Cepstraly smoothed PS (sPS)");
    EXPECT_EQ(first[2], "11. $Multi Mean (mmvPC)_11");

    // After clearing 3 and 9, re-registration drops both marks, and the output box becomes "3.".
    rig.settings.standardizeStream[3] = false;
    rig.settings.standardizeStream[9] = false;
    registerStreams(rig.settings, rig.state, rig.host);
    EXPECT_EQ(rig.state.streamNames[1], "3.  Cepstraly smoothed PS (sPS)");
    EXPECT_EQ(rig.state.streamNames[2], "11. Multi Mean (mmvPC)_11");
    EXPECT_EQ(rig.host.view().text(Control::ViewerOutputSPSBox), "3.");
}

struct MarkCase {
    const char* caption;
    bool standardized;
    const char* expected;
};

class StreamsMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(StreamsMark, IsIdempotentAndRemovable) {
    const MarkCase& c = GetParam();
    // Marking twice must equal marking once; with false the mark is removed rather than added.
    const std::string once = markStandardization(c.caption, c.standardized);
    EXPECT_EQ(once, c.expected);
    EXPECT_EQ(markStandardization(once, c.standardized), once);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamsMark,
    ::testing::Values(MarkCase{"7.  Power &cepstrum (PC)", true, "7. $ Power cepstrum (PC)"},
                      MarkCase{"7. $ Power cepstrum (PC)", true, "7. $ Power cepstrum (PC)"},
                      MarkCase{"7. $ Power cepstrum (PC)", false, "7.  Power cepstrum (PC)"},
                      MarkCase{"7. x$", false, "7. x$"}, // a "$" elsewhere is not the mark
                      MarkCase{"7.", true, "7.$"}, MarkCase{"no dot &here", true, "no dot here"}));

// ---------------------------------------------------------------------------------------------
// Stream 0 packing

TEST(StreamsOriginalWindow, PacksRoundedSamplePairsAndEndsWithTheMarker) {
    AnalysisRig rig(256);
    // The list order does not matter: slots follow id order, so stream 0 gets slot 0 and stream 1
    // slot 1.
    choose(rig.settings, {1, 0});
    // Packing happens only while the results file is open.
    rig.state.resultsFileOpen = true;
    registerStreams(rig.settings, rig.state, rig.host);

    std::vector<double> samples(256);
    // Sample k is 100k + 7, negative for odd k, so each cell packs a positive low half and a
    // negative high half; the largest, 25507, fits 16 bits.
    for (int k = 0; k < 256; ++k) samples[k] = (k % 2 ? -1.0 : 1.0) * (100 * k + 7);
    samples[0] = 2.5;      // ties go to even: 2
    samples[1] = -3.5;     // -4
    samples[2] = 32767.4;  // 32767
    samples[3] = -32768.0; // 0x8000
    samples[4] = 40000.0;  // out of range: clamped to 32767
    samples[5] = -40000.0; // -32768
    samples[6] = 32767.5;  // rounds to 32768, clamped to 32767
    samples[7] = -32768.5; // ties go to even: -32768
    packOriginalWindow(rig.settings, rig.state, samples);

    const std::uint8_t slot = rig.state.streamSlot[0];
    const float* cells = rig.state.streamArray.data() + slot * 129;
    // Cell 0 packs 2 low and -4 (0xFFFC) high; cells 1 to 3 pack 32767 low and -32768 high.
    EXPECT_EQ(bits(cells[0]), 0xFFFC0002u);
    EXPECT_EQ(bits(cells[1]), 0x80007FFFu);
    EXPECT_EQ(bits(cells[2]), 0x80007FFFu);
    EXPECT_EQ(bits(cells[3]), 0x80007FFFu);
    // The remaining cells carry the background pairs unchanged.
    for (int j = 4; j < 128; ++j) {
        const auto low = static_cast<std::uint16_t>(std::int16_t(100 * (2 * j) + 7));
        const auto high = static_cast<std::uint16_t>(std::int16_t(-(100 * (2 * j + 1) + 7)));
        ASSERT_EQ(bits(cells[j]), std::uint32_t(low) | std::uint32_t(high) << 16) << "cell " << j;
    }
    // After the 128 sample cells, cell 128 holds the end marker.
    EXPECT_EQ(bits(cells[128]), 0x83007D00u);
    // The PS slot is untouched.
    const float* ps = rig.state.streamArray.data() + rig.state.streamSlot[1] * 129;
    // Packing stream 0 must not spill into stream 1's cells.
    for (int j = 0; j < 129; ++j) ASSERT_EQ(bits(ps[j]), 0x7F7FFFFFu);
}

// Every value that needs care, at every position: the samples are packed several at a time
// where they can be, one pair at a time at the end of a portion that leaves a few over.
TEST(StreamsOriginalWindow, EverySampleIsRoundedTheSameWhereverItLies) {
    AnalysisRig rig(256);
    choose(rig.settings, {1, 0});
    rig.state.resultsFileOpen = true;
    registerStreams(rig.settings, rig.state, rig.host);
    const std::uint8_t slot = rig.state.streamSlot[0];
    const float* cells = rig.state.streamArray.data() + slot * 129;
    const double inf = std::numeric_limits<double>::infinity();
    // NaN packs as 0, infinities and huge values clamp, ties round to even (-2.5 to -2, 32766.5 to
    // 32766), and the smallest positive double rounds to 0.
    const std::vector<std::pair<double, std::int16_t>> cases = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {inf, 32767},
        {-inf, -32768},
        {-0.5, 0},
        {0.5, 0},
        {1.5, 2},
        {-1.5, -2},
        {-2.5, -2},
        {32766.5, 32766},
        {-32767.5, -32768},
        {1e300, 32767},
        {-1e300, -32768},
        {0x1p-1074, 0},
    };
    // k × 37 − 4000 stays within 16 bits for every k below 256 and differs at each position, so a
    // misplaced sample shows.
    const auto background = [](int k) { return std::int16_t(k * 37 - 4000); };
    // 256 samples fill all 128 cells; 250 stop at 125 cells and end the portion on a few pairs.
    for (const std::size_t count : {256u, 250u}) {
        std::vector<double> samples(count);
        for (std::size_t k = 0; k < count; ++k) samples[k] = background(int(k));
        for (const auto& [value, expected] : cases)
            for (std::size_t at = 0; at < count; ++at) {
                samples[at] = value;
                packOriginalWindow(rig.settings, rig.state, samples);
                // Restoring the background keeps exactly one unusual sample per call.
                samples[at] = background(int(at));
                // Every cell is checked, so a value must land in its own half and leave its
                // neighbours untouched.
                for (std::size_t j = 0; j < count / 2; ++j) {
                    const std::int16_t first = 2 * j == at ? expected : background(int(2 * j));
                    const std::int16_t second =
                        2 * j + 1 == at ? expected : background(int(2 * j + 1));
                    ASSERT_EQ(bits(cells[j]), std::uint32_t(std::uint16_t(first)) |
                                                  std::uint32_t(std::uint16_t(second)) << 16)
                        << value << " at " << at << " of " << count << ", cell " << j;
                }
            }
    }
}

struct PackGuardCase {
    const char* label;
    bool chosen;
    bool fileOpen;
    bool packed;
};

class StreamsOriginalWindowGuard : public ::testing::TestWithParam<PackGuardCase> {};

TEST_P(StreamsOriginalWindowGuard, PacksOnlyForAChosenStreamAndAnOpenFile) {
    const PackGuardCase& c = GetParam();
    AnalysisRig rig(256);
    choose(rig.settings, {0, 7});
    rig.state.resultsFileOpen = true;
    registerStreams(rig.settings, rig.state, rig.host);
    // The choice and file flag change after registration, so stream 0 keeps slot 0 and only the
    // guard decides whether packing runs.
    rig.settings.streamChosen[0] = c.chosen;
    rig.state.resultsFileOpen = c.fileOpen;
    // This overload packs from frameRe; 1000 + k puts 1002 and 1003 into cell 1.
    for (std::uint32_t k = 0; k < 256; ++k) rig.state.frameRe[k] = 1000.0 + k;

    packOriginalWindow(rig.settings, rig.state);

    // Stream 0 holds slot 0, so cell 128 is its marker cell and cell 1 its second pair.
    EXPECT_EQ(bits(rig.state.streamArray[128]) == 0x83007D00u, c.packed);
    EXPECT_EQ(bits(rig.state.streamArray[1]) == (1002u | 1003u << 16), c.packed);
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamsOriginalWindowGuard,
                         ::testing::Values(PackGuardCase{"chosen, open", true, true, true},
                                           PackGuardCase{"not chosen", false, true, false},
                                           PackGuardCase{"file closed", true, false, false}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in parameter
                             // names, so every other character becomes "_".
                             std::string name = info.param.label;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// Check-box codes

TEST(StreamsCodes, OutputCodeMapsStreamsToTheirRowsAndCarriesTheBundle) {
    AnalysisSettings s;
    // Defaults: streams 0, 1, 4, 5, 6, 7, 9, 10 -> rows 0, 2, 6, 5, 4, 8, 10, 9.
    EXPECT_EQ(outputCodeOf(s),
              0x0001 | 0x0004 | 0x0040 | 0x0020 | 0x0010 | 0x0100 | 0x0400 | 0x0200);
    choose(s, {2, 3, 8, 11});
    s.ccrBundle = 3;
    // Streams 2, 3, 8 and 11 set rows 7, 3, 11 and 12, and bundle 3 lands in bits 13 and 14 as
    // 0x6000.
    EXPECT_EQ(outputCodeOf(s), 0x0080 | 0x0008 | 0x0800 | 0x1000 | 0x6000);
    choose(s, {});
    s.ccrBundle = 1;
    // With no stream chosen the code holds only bundle 1, 0x2000.
    EXPECT_EQ(outputCodeOf(s), 0x2000);
}

TEST(StreamsCodes, StandardizeCodeHasTheWeightedSignalAndZeroBinButNeverThePhase) {
    AnalysisSettings s;
    s.zeroFirstBin = false;
    EXPECT_EQ(standardizeCodeOf(s), 0);
    s.standardizeStream[2] = true; // the phase cannot be standardized
    s.curves.standardizeWeighted = true;
    s.standardizeStream[6] = true;
    s.standardizeStream[8] = true;
    s.zeroFirstBin = true;
    // The weighted curve gives 0x0002, stream 6 gives 0x0010, stream 8 gives 0x0800 and
    // zeroFirstBin gives 0x2000; stream 2 adds nothing.
    EXPECT_EQ(standardizeCodeOf(s), 0x0002 | 0x0010 | 0x0800 | 0x2000);
    // Multi mean over cPC (stream 8, standardized) marks row 12 only while multi mean is chosen.
    s.ccrBundle = 3;
    // Bundle 3 points the multi mean at the standardized stream 8, but row 12 waits until stream
    // 11 is chosen.
    EXPECT_EQ(standardizeCodeOf(s) & 0x1000, 0);
    s.streamChosen[11] = true;
    EXPECT_EQ(standardizeCodeOf(s) & 0x1000, 0x1000);
}

TEST(StreamsCodes, MultiMeanInfluenceCodesCarryTheBundleInBitsThirteenAndFourteen) {
    for (std::uint8_t b = 0; b < 4; ++b) {
        const InfluenceCodes codes = influenceCodes(11, b);
        // Each bundle step adds 0x2000 to both codes: b = 1 gives rigid 0x431F and weak 0x221C.
        EXPECT_EQ(codes.rigid, 0x231F + b * 0x2000) << int(b);
        EXPECT_EQ(codes.weak, 0x021C + b * 0x2000) << int(b);
    }
    // Other rows do not depend on the bundle.
    EXPECT_EQ(influenceCodes(8, 3).rigid, influenceCodes(8, 0).rigid);
}

} // namespace
} // namespace spectral
