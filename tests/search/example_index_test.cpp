/*
 * Tests the two-pass search that finds example sounds in a labelled recording. Each test
 * synthesises vowels separated by silences and writes their per-sample labels as a category file.
 * It then runs FindAddresses, which records the begin of every span plus a closing boundary in the
 * index's register. Then it runs FindCenters, which walks that register and takes one example per
 * realisation whose centre window is accepted, up to a per-class limit for each sound and person.
 * The fixture shares the rig, the open files and the index across both passes, so build() must run
 * addresses before centres. Tests that loop over cases close the category file and reset the index
 * before loading again.
 */
#include "search/example_index.h"

#include "files/run_files.h"
#include "view/run_view.h"
#include "support/analysis_rig.h"
#include "vowel_synth.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace spectral {
namespace {

using spectral::testing::crlfLines;
using spectral::testing::readBytes;

using testing::AnalysisRig;
namespace fs = std::filesystem;

// Every fixture runs at 8 kHz with a 64-point window: a 0.02 s vowel is 160 samples, a 0.005 s
// silence 40, so spans and addresses can be worked out by hand.
constexpr double rate = 8000.0;
constexpr std::uint16_t width = 64;
// Fill value that the index leaves in register slots past the boundary and in example slots past
// totNbrOfEx; the tests compare against it to see which slots were written.
constexpr std::uint32_t unused = 0xFFFFFFFF;
// These status strings are compared verbatim in the report test, so any change to their spelling
// or line break must be made there too.
constexpr const char* addressesStatus = "Windows Search - find adresses of selected sounds\r\nWait";
constexpr const char* centresStatus =
    "Windows Search - find adresses of centers of realizations of selected sounds\r\nWait";

// The person code also picks the fifth field: 'A' gets 'W', every other code gets 'M'. With the
// default 0.02 s a vowel is 160 samples at 8 kHz.
fixtures::VowelSegment vowel(char phon, char person, double seconds = 0.02) {
    return {phon, 200.0, seconds, person, person == 'A' ? 'W' : 'M', 2};
}

// The silence goes before every vowel and once after the last, so four vowels give spans # a # e #
// a # o # and 40 + 4 × 200 = 840 labels. A silence of 0 leaves the first vowel at sample 0.
fixtures::Recording record(const std::vector<fixtures::VowelSegment>& vowels,
                           double silence = 0.005) {
    return fixtures::synthesize(vowels, silence, static_cast<int>(rate), 7u);
}

// Used for report lines whose tail varies, such as those ending in a time stamp.
bool contains(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(prefix); });
}

// Right-aligns by prepending spaces; for example, pad("40", 10) gives eight spaces then "40". Text
// already as wide or wider is returned unchanged, not cut.
std::string pad(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

class ExampleIndexTest : public ::testing::Test {
protected:
    // Each test gets its own directory named after suite and test, so tests never share a report.
    // It is emptied first in case an earlier run left files there.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("example_index_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        reportPath_ = dir_ / "report.txt";
    }
    // Both files are closed before the directory is removed, so the removal does not meet files
    // that are still open.
    void TearDown() override {
        files.categories.close();
        files.report.close();
        fs::remove_all(dir_);
    }

    // Writes the labels, opens them and a fresh report; the signal has `samples` samples (the
    // label count when 0).
    void load(const std::vector<fixtures::CathRecord>& labels, std::uint32_t samples = 0,
              const std::string& name = "rec.cath") {
        const fs::path path = dir_ / name;
        fixtures::writeCath(path, labels);
        // An ASSERT failing inside this void helper only returns from load; the calling test goes
        // on, so later checks may report follow-on failures.
        ASSERT_TRUE(files.categories.open(path));
        ASSERT_TRUE(files.report.create(reportPath_));
        rig.state.cathPath = path;
        // The default of one sample per label makes the file complete. ShortCategoryFile passes
        // 540 for 440 labels to make the category file end early.
        rig.state.sampleCount = samples != 0 ? samples : static_cast<std::uint32_t>(labels.size());
    }

    void findAddresses() {
        FindAddresses(rig.settings, rig.state, files, rig.host, index, addressesStatus);
    }
    void findCenters() {
        FindCenters(rig.settings, rig.state, files, rig.host, index, centresStatus);
    }
    // The order matters: FindCenters reads the register that FindAddresses leaves in the index.
    void build() {
        findAddresses();
        findCenters();
    }

    // Flushing first makes everything written so far visible in the file; the bytes are then split
    // at CRLF.
    std::vector<std::string> reportLines() {
        files.report.flush();
        return crlfLines(readBytes(reportPath_));
    }

    AnalysisRig rig{width, rate, 1.0}; // a hop of 8 points
    RunFiles files;
    // Tests with several cases replace this with a default-constructed index so that no result
    // carries over between cases.
    SoundExampleIndex index;
    fs::path dir_, reportPath_;
};

// One accepted example as three sample addresses: begin, centre and end of the realisation.
struct Example {
    std::uint32_t begin, centre, end;
    bool operator==(const Example&) const = default;
};

// Lets gtest print a failing comparison of Example vectors field by field.
std::ostream& operator<<(std::ostream& out, const Example& e) {
    return out << "{" << e.begin << ", " << e.centre << ", " << e.end << "}";
}

// Gathers the first totNbrOfEx entries of the three parallel example arrays. The slots beyond them
// keep the unused fill and are checked separately.
std::vector<Example> acceptedExamples(const SoundExampleIndex& index) {
    std::vector<Example> examples;
    for (std::size_t e = 0; e < index.totNbrOfEx; ++e)
        examples.push_back({index.exampleBegins[e], index.exampleCentres[e], index.exampleEnds[e]});
    return examples;
}

TEST_F(ExampleIndexTest, RegistersRealisationsPersonsAndExamplesOfAKnownRecording) {
    const auto rec = record({vowel('a', 'B'), vowel('e', 'B'), vowel('a', 'B'), vowel('a', 'A'),
                             vowel('o', 'A'), vowel('i', 'A'), vowel('u', 'B')});
    load(rec.labels);
    build();

    // The sound table follows the selected set a e i o u y, not the order of appearance. So 'y'
    // gets index 5 although no 'y' is spoken, and a code outside the set, such as '#', maps to
    // 255.
    EXPECT_EQ(index.phonCount, 6);
    EXPECT_EQ(std::string(index.soundCodes.begin(), index.soundCodes.begin() + 6), "aeiouy");
    EXPECT_EQ(index.soundIndexOf['y'], 5);
    EXPECT_EQ(index.soundIndexOf['#'], 255);

    // Persons in order of appearance, whatever their codes.
    EXPECT_EQ(index.personCount, 2);
    // B speaks first, so B is person 0 and A is person 1.
    EXPECT_EQ(index.personIndexOf['B'], 0);
    EXPECT_EQ(index.personIndexOf['A'], 1);
    EXPECT_EQ(index.personIndexOf['C'], 255);
    EXPECT_TRUE(index.personSet.test('A') && index.personSet.test('B'));
    EXPECT_EQ(index.personSet.count(), 2u);

    // Silences separate the vowels, so every span is one realisation; then the boundary.
    ASSERT_EQ(index.registerCount, rec.segments.size());
    // The labels number 40 + 7 × 200 = 1440, and the register holds 1440 / jumpPoints + 1 slots
    // whatever the number of spans.
    ASSERT_EQ(index.soundsIndexRegister.size(), rec.labels.size() / rig.settings.jumpPoints + 1);
    for (std::size_t i = 0; i < rec.segments.size(); ++i)
        EXPECT_EQ(index.soundsIndexRegister[i], rec.segments[i].begin) << i;
    // The entry after the last span holds the boundary, which here equals the label count, 1440.
    EXPECT_EQ(index.soundsIndexRegister[index.registerCount], rec.labels.size());
    for (std::size_t i = index.registerCount + 1; i < index.soundsIndexRegister.size(); ++i)
        EXPECT_EQ(index.soundsIndexRegister[i], unused) << i;

    // Every 160-sample vowel holds its 64-point centre window: centre = begin + 80 - 32.
    std::vector<Example> expected;
    for (const auto& span : rec.segments)
        if (span.phon != '#')
            expected.push_back({std::uint32_t(span.begin), std::uint32_t(span.begin + 48),
                                std::uint32_t(span.end)});
    EXPECT_EQ(acceptedExamples(index), expected);
    // All seven vowels are taken, because no class comes near the limit of 20.
    EXPECT_EQ(index.totNbrOfEx, 7);

    // [sound][person]: person 0 is B, person 1 is A.
    const std::vector<std::vector<std::uint16_t>> counts{{2, 1}, {1, 0}, {0, 1},
                                                         {0, 1}, {1, 0}, {0, 0}};
    EXPECT_EQ(index.classCounts, counts);
    EXPECT_EQ(index.fullClasses, 0u);
    // No class filled, so the centre pass walked every register entry.
    EXPECT_EQ(index.registerEntriesScanned, index.registerCount);

    // Capacity: 20 per class x 6 sounds x 2 persons; the unused slots keep their fill.
    ASSERT_EQ(index.exampleBegins.size(), 240u);
    ASSERT_EQ(index.exampleCategories.size(), 240u);
    for (std::size_t e = index.totNbrOfEx; e < 240; ++e) {
        EXPECT_EQ(index.exampleBegins[e], unused);
        EXPECT_EQ(index.exampleCentres[e], unused);
        EXPECT_EQ(index.exampleEnds[e], unused);
    }
    // bestPortionAddresses keeps its fill after both passes.
    EXPECT_TRUE(std::all_of(index.bestPortionAddresses.begin(), index.bestPortionAddresses.end(),
                            [](std::uint32_t a) { return a == unused; }));

    // The bar shows the share of the register left after the last example: the 'u' at entry
    // 13 of 15 leaves 1/15 of it.
    const RunView& view = rig.host.view();
    EXPECT_EQ(view.text(Control::ViewerSearchPercentLabel), "7%");
    EXPECT_EQ(view.position(Control::ViewerSearchProgress), 7);
}

// Thirty 0.5 s vowels give 40 + 30 × (4000 + 40) = 121240 labels; the ASSERT guards that the file
// really exceeds the size the test is about.
TEST_F(ExampleIndexTest, ReadsTheWholeFileWithBlockReadsAndEndsAtFullProgress) {
    // Longer than one read block, so the scan has to continue across blocks.
    std::vector<fixtures::VowelSegment> vowels;
    for (int k = 0; k < 30; ++k) vowels.push_back(vowel("aeiouy"[k % 6], 'A', 0.5));
    const auto rec = record(vowels);
    ASSERT_GT(rec.labels.size(), 100000u);
    load(rec.labels);
    int percentShown = 0;
    // Counts calls to the host's event hook. It is expected to reach 101, one call for each shown
    // percentage from 0% to 100%.
    rig.host.onProcessEvents = [&] { ++percentShown; };
    findAddresses();

    ASSERT_EQ(index.registerCount, rec.segments.size());
    for (std::size_t i = 0; i < rec.segments.size(); ++i)
        EXPECT_EQ(index.soundsIndexRegister[i], rec.segments[i].begin) << i;
    EXPECT_EQ(rig.host.view().text(Control::ViewerSearchPercentLabel), "100%");
    // Events run once per shown percentage, not once per record.
    EXPECT_EQ(percentShown, 101);
}

TEST_F(ExampleIndexTest, CentreAddressDecidesWhetherARealisationIsTaken) {
    struct Case {
        const char* what;
        std::vector<fixtures::VowelSegment> vowels;
        double silence;
        std::vector<Example> accepted;
    };
    // The first case takes the vowel at 40..200 with centre 40 + 48 = 88. In the last case the 'e'
    // at 176..216 has its centre at 164, inside the earlier 'a', and is rejected because that span
    // belongs to another sound. In the fourth case the same centre falls in an earlier 'a', so
    // that 'a' is taken.
    const std::vector<Case> cases{
        {"a window-long vowel after a silence", {vowel('a', 'A')}, 0.005, {{40, 88, 200}}},
        // 48 samples from 40: midpoint 64, centre 32 lies in the silence.
        {"a vowel shorter than a window", {vowel('a', 'A', 0.006)}, 0.005, {}},
        // Midpoint 24 is below 32, so it is the centre itself.
        {"a short vowel at the file start keeps its midpoint",
         {vowel('a', 'A', 0.006), vowel('e', 'A')},
         0.0,
         {{0, 24, 48}, {48, 96, 208}}},
        // The second 'a' spans 176..216; its centre 164 falls back into the first 'a'.
        {"a centre in an earlier realisation of the same sound",
         {vowel('a', 'A'), vowel('a', 'A', 0.005)},
         0.001,
         {{8, 56, 168}, {176, 164, 216}}},
        {"a centre in an earlier realisation of another sound",
         {vowel('a', 'A'), vowel('e', 'A', 0.005)},
         0.001,
         {{8, 56, 168}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The category file is closed before load reopens it for the next case, and the index is
        // cleared so the previous case's examples do not count.
        files.categories.close();
        index = SoundExampleIndex{};
        load(record(c.vowels, c.silence).labels);
        build();
        EXPECT_EQ(acceptedExamples(index), c.accepted);
    }
}

TEST_F(ExampleIndexTest, NoExampleTakenGivesEmptyListsAndAZeroTable) {
    struct Case {
        const char* what;
        bool relabelVowels;
        std::uint16_t perClass;
        std::size_t capacity;
    };
    // Relabelling every vowel to 'm' leaves no selected sound to take. A limit of 0 also sizes the
    // example arrays to 0 instead of 20 × 6 × 2.
    const Case cases[] = {
        {"no selected sound in the file", true, 20, 20 * 6 * 2},
        {"a per-class limit of 0", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.categories.close();
        index = SoundExampleIndex{};
        auto rec = record({vowel('a', 'A'), vowel('e', 'B'), vowel('a', 'B')});
        if (c.relabelVowels)
            for (auto& label : rec.labels)
                if (label.phon != '#') label.phon = 'm';
        rig.settings.searchExamplesPerClass = c.perClass;
        load(rec.labels);
        build();

        EXPECT_EQ(index.totNbrOfEx, 0);
        EXPECT_EQ(index.fullClasses, 0u);
        EXPECT_EQ(index.exampleBegins.size(), c.capacity);
        // The count table still has 6 × 2 zeros, because sounds and persons are registered even
        // when no example is taken.
        EXPECT_EQ(index.classCounts,
                  std::vector<std::vector<std::uint16_t>>(6, std::vector<std::uint16_t>(2, 0)));

        const auto lines = reportLines();
        const auto first = std::find(lines.begin(), lines.end(),
                                     "Number of examples 0, max number of examples for each "
                                     "selected sound " +
                                         std::to_string(c.perClass) + ".");
        ASSERT_NE(first, lines.end());
        const std::vector<std::string> expected{
            "",
            "Indexes of examples: begin, center, end of realization",
            "Number of the \"phon\" cathegories 6, number of the \"person\" cathegories 2, number "
            "of full filled classes 0.",
            "Counts of collected examples of selected sounds (cathegory \"phon\") in cathegories "
            "\"person\"",
            "A",
            "  phon       a     e     i     o     u     y",
            "  count      0     0     0     0     0     0",
            "B",
            "  phon       a     e     i     o     u     y",
            "  count      0     0     0     0     0     0",
        };
        // Requires the count line, the expected lines and at least one line after them.
        ASSERT_GE(lines.end() - first, std::ptrdiff_t(expected.size() + 2));
        EXPECT_EQ(std::vector<std::string>(first + 1, first + 1 + expected.size()), expected);
        // With no examples, no Beginings/Centers/Ends rows are written at all.
        EXPECT_FALSE(contains(lines, "Beginings"));
    }
}

// With 15 vowels per class and a limit of 20, all 45 are taken. Full 20-entry blocks use wider
// columns (5 and 11) than the shorter last block (4 and 10), as the four-example report also
// shows.
TEST_F(ExampleIndexTest, FortyFiveExamplesPrintTwoWideBlocksAndANarrowOne) {
    std::vector<fixtures::VowelSegment> vowels;
    for (int k = 0; k < 45; ++k) vowels.push_back(vowel("aei"[k % 3], 'A'));
    rig.settings.printAllSoundsIndex = true;
    load(record(vowels).labels);
    build();
    ASSERT_EQ(index.totNbrOfEx, 45);

    // Vowel k spans 40 + 200k .. 200 + 200k; its centre is 48 past its begin.
    const auto row = [](std::string label, int first, int last, bool wide, int offset) {
        for (int e = first; e < last; ++e)
            label += std::string(wide ? " " : "") + pad(std::to_string(e + 1), wide ? 5 : 4) +
                     pad(std::to_string(40 + 200 * e + offset), wide ? 11 : 10);
        return label;
    };
    std::vector<std::string> expected;
    const auto block = [&](int first, int last, bool wide) {
        expected.push_back(row("Beginings ", first, last, wide, 0));
        expected.push_back(row("Centers   ", first, last, wide, 48));
        expected.push_back(row("Ends      ", first, last, wide, 160));
        expected.push_back("");
    };
    block(0, 20, true);
    block(20, 40, true);
    block(40, 45, false);
    // Checks the helper itself against a literal row, so an error in row() cannot hide a matching
    // error in the report.
    EXPECT_EQ(expected[0].substr(0, 44), "Beginings      1         40     2        240");
    EXPECT_EQ(expected[8].substr(0, 38), "Beginings   41      8040  42      8240");

    const auto lines = reportLines();
    const auto heading = std::find(lines.begin(), lines.end(),
                                   "Indexes of examples: begin, center, end of realization");
    ASSERT_GE(lines.end() - heading, std::ptrdiff_t(expected.size() + 1));
    EXPECT_EQ(std::vector<std::string>(heading + 1, heading + 1 + expected.size()), expected);
    EXPECT_TRUE((heading + 1 + expected.size())->starts_with("Number of the \"phon\""));

    // The register listing: 91 realisations and the boundary, 20 entries a line, after an empty
    // line.
    const auto listing =
        std::find(lines.begin(), lines.end(),
                  "Sounds index register (contains also the uppest boundary of the last sound)");
    // The heading, the empty line, five listing lines and the Finished line.
    ASSERT_GE(lines.end() - listing, 8);
    EXPECT_EQ(*(listing + 1), "");
    std::vector<std::uint32_t> registerValues;
    // Silence k starts at 200k and vowel k at 40 + 200k. The trailing silence at 9000 and the
    // boundary at 9040 make 92 entries: four lines of 20 and one of 12.
    for (int k = 0; k < 45; ++k) {
        registerValues.push_back(k == 0 ? 0 : 200 * k);
        registerValues.push_back(40 + 200 * k);
    }
    registerValues.push_back(9000);
    registerValues.push_back(9040);
    for (int line = 0; line < 5; ++line) {
        std::string text;
        // Each entry is a space, the 1-based index padded to 6 and the address padded to 10.
        for (int i = 20 * line; i < std::min(20 * line + 20, 92); ++i)
            text +=
                " " + pad(std::to_string(i + 1), 6) + pad(std::to_string(registerValues[i]), 10);
        EXPECT_EQ(*(listing + 2 + line), text) << line;
    }
    EXPECT_TRUE((listing + 7)->starts_with("FindAddresses procedure. Finished at "));
}

TEST_F(ExampleIndexTest, ScanEndsOnceEveryClassIsFull) {
    struct Case {
        const char* what;
        const char* phons;
        std::uint32_t scanned;
        std::uint32_t fullClasses;
    };
    const Case cases[] = {
        // One person: six classes, full after the 'y' at register entry 11.
        {"every vowel met once before the repeats", "aeiouyaei", 12, 6},
        // No 'y': that class never fills, so the whole register is walked.
        {"one class stays empty", "aeiouaei", 17, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.categories.close();
        index = SoundExampleIndex{};
        std::vector<fixtures::VowelSegment> vowels;
        for (const char* p = c.phons; *p != 0; ++p) vowels.push_back(vowel(*p, 'A'));
        // With a limit of 1 and a single person, each of the six classes fills on its first
        // realisation. The scan stops once fullClasses reaches 6, and each full class holds
        // exactly one example.
        rig.settings.searchExamplesPerClass = 1;
        load(record(vowels).labels);
        build();
        EXPECT_EQ(index.registerEntriesScanned, c.scanned);
        EXPECT_EQ(index.fullClasses, c.fullClasses);
        EXPECT_EQ(index.totNbrOfEx, c.fullClasses);
        EXPECT_TRUE(contains(reportLines(), "Number of the \"phon\" cathegories 6, number of the "
                                            "\"person\" cathegories 1, number of full filled "
                                            "classes " +
                                                std::to_string(c.fullClasses) + "."));
    }
}

TEST_F(ExampleIndexTest, ShortCategoryFileIsReportedAndTheBoundaryIsTheSignalEnd) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"a short name", "short.cath"},
        {"a name that makes the message longer than 255 characters",
         std::string(200, 'n') + ".cath"},
    };
    const auto rec = record({vowel('a', 'A'), vowel('e', 'A')});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.categories.close();
        index = SoundExampleIndex{};
        // Clears the messages of the previous case so that exactly one message is expected.
        rig.host.shown.clear();
        load(rec.labels, 540, c.name);
        findAddresses();

        // Two vowels give 40 + 2 × 200 = 440 labels against the 540 samples given to load. The
        // shown message is cut to 255 characters, which only matters for the 200-character name.
        const std::string full = "Program error in procedure \"SoundsIndexRegister\"\r\nThe \"" +
                                 (dir_ / c.name).string() +
                                 "\" reached end of file, but it was read 440 element instead of "
                                 "expected 540 elements";
        const std::string message = full.substr(0, 255);
        ASSERT_EQ(rig.host.shown.size(), 1u);
        EXPECT_EQ(rig.host.shown[0], message);

        const auto lines = crlfLines(readBytes(reportPath_));
        const auto start = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.starts_with("FindAddresses procedure. Start at ");
        });
        ASSERT_GE(lines.end() - start, 4);
        const auto messageLines = crlfLines(message);
        EXPECT_EQ(std::vector<std::string>(start + 1, start + 1 + messageLines.size()),
                  messageLines);
        // The same message is written to the report right after the Start line. The pass then goes
        // on to print the sound set, so the error does not end it.
        EXPECT_TRUE((start + 1 + messageLines.size())->starts_with("selectedSoundsSet: {"));

        // The five spans # a # e # are still registered, and the boundary is the given signal
        // length 540, not the 440 labels read.
        EXPECT_EQ(index.registerCount, 5u);
        EXPECT_EQ(index.soundsIndexRegister[5], 540u);
    }
}

TEST_F(ExampleIndexTest, BreakRequestStopsWithoutTheRestOfTheOutput) {
    const auto rec = record({vowel('a', 'A'), vowel('e', 'A'), vowel('i', 'A'), vowel('o', 'A')});

    // Half way through the file.
    load(rec.labels);
    // The break is set from inside the event hook when the bar shows 50%, so the address pass
    // stops mid-file with part of the register filled.
    rig.host.onProcessEvents = [&] {
        if (rig.host.view().text(Control::ViewerSearchPercentLabel) == "50%")
            rig.state.searchBreakRequested = true;
    };
    findAddresses();
    EXPECT_LT(index.registerCount, rec.segments.size());
    EXPECT_GT(index.registerCount, 0u);
    auto lines = reportLines();
    EXPECT_TRUE(contains(lines, "FindAddresses procedure. Start at "));
    // A break leaves the report without the summary that follows the scan and without the Finished
    // line.
    EXPECT_FALSE(contains(lines, "selectedSoundsSet"));
    EXPECT_FALSE(contains(lines, "FindAddresses procedure. Finished at "));

    // After the first example: the reset is the first event point, the example the second.
    files.categories.close();
    index = SoundExampleIndex{};
    rig.state.searchBreakRequested = false;
    // The hook is cleared and the break flag reset so the rebuild of the register runs to the end.
    rig.host.onProcessEvents = nullptr;
    load(rec.labels);
    findAddresses();
    int calls = 0;
    // calls is declared before the lambda that captures it by reference. The second event point
    // comes right after the first example, so exactly one is kept.
    rig.host.onProcessEvents = [&] {
        if (++calls == 2) rig.state.searchBreakRequested = true;
    };
    findCenters();
    EXPECT_EQ(index.totNbrOfEx, 1);
    lines = reportLines();
    EXPECT_TRUE(contains(lines, "FindCenters procedure. Start at "));
    EXPECT_FALSE(contains(lines, "Number of examples"));
    EXPECT_FALSE(contains(lines, "FindCenters procedure. Finished at "));
}

TEST_F(ExampleIndexTest, ReportOfASmallRecordingLineByLine) {
    // B says a, e; then A says a, o. Spans: # 0, a 40, # 200, e 240, # 400, a 440, # 600,
    // o 640, # 800, end 840.
    const auto rec = record({vowel('a', 'B'), vowel('e', 'B'), vowel('a', 'A'), vowel('o', 'A')});
    // Four vowels: 40 + 4 × 200 = 840 labels.
    ASSERT_EQ(rec.labels.size(), 840u);
    rig.settings.printAllSoundsIndex = true;
    load(rec.labels);
    build();

    // Marks where a time stamp stands in the expected text. Lines holding it compare the text
    // before it exactly and match the rest against the day.month.year hour:minute:second pattern.
    const std::string stamp = "<time>";
    // The count rows are headed A and B by person index, not by person code. Index 0 is B, the
    // first speaker, so the row headed A holds B's counts: one 'a' and one 'e'.
    const std::string text =
        "\n\rWindows Search - find adresses of selected sounds\r\nWait\r\n"
        "FindAddresses procedure. Start at <time>\r\n"
        "selectedSoundsSet: {a, e, i, o, u, y, }\r\n"
        "Person set: {A, B, }\r\n"
        "Found numbers of:\r\n"
        " sounds  cathegories values: phon        9                         \r\n"
        " person      2\r\n"
        "Sounds index register (contains also the uppest boundary of the last sound)\r\n"
        "\r\n"
        "      1         0      2        40      3       200      4       240      5       400"
        "      6       440      7       600      8       640      9       800     10       840\r\n"
        "FindAddresses procedure. Finished at <time>\r\n"
        "\r\n"
        "Windows Search - find adresses of centers of realizations of selected sounds\r\nWait\r\n"
        "FindCenters procedure. Start at <time>\r\n"
        "Number of examples 4, max number of examples for each selected sound 20.\r\n"
        "\r\n"
        "Indexes of examples: begin, center, end of realization\r\n"
        "Beginings    1        40   2       240   3       440   4       640\r\n"
        "Centers      1        88   2       288   3       488   4       688\r\n"
        "Ends         1       200   2       400   3       600   4       800\r\n"
        "\r\n"
        "Number of the \"phon\" cathegories 6, number of the \"person\" cathegories 2, number of "
        "full filled classes 0.\r\n"
        "Counts of collected examples of selected sounds (cathegory \"phon\") in cathegories "
        "\"person\"\r\n"
        "A\r\n"
        "  phon       a     e     i     o     u     y\r\n"
        "  count      1     1     0     0     0     0\r\n"
        "B\r\n"
        "  phon       a     e     i     o     u     y\r\n"
        "  count      1     0     0     1     0     0\r\n"
        "FindCenters procedure. Finished at <time>\r\n";

    files.report.flush();
    const std::string written = readBytes(reportPath_);
    // The last line must end in CRLF; otherwise the line counts of written and expected text would
    // not line up.
    ASSERT_TRUE(written.ends_with("\r\n"));
    const auto expected = crlfLines(text);
    const auto actual = crlfLines(written);
    ASSERT_EQ(actual.size(), expected.size());
    const std::regex timeStamp(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto at = expected[i].find(stamp);
        if (at == std::string::npos) {
            EXPECT_EQ(actual[i], expected[i]) << "line " << i;
        } else {
            EXPECT_EQ(actual[i].substr(0, at), expected[i].substr(0, at)) << "line " << i;
            EXPECT_TRUE(std::regex_match(actual[i].substr(at), timeStamp)) << actual[i];
        }
    }
}

} // namespace
} // namespace spectral
