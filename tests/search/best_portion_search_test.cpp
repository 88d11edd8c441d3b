/*
 * Tests the best-window search end to end on synthesized vowel recordings, together with the
 * parsing of its range fields and the layout of its report tables. Recording writes a labelled
 * wave and category file to a fresh temporary directory. SearchRig loads that recording with the
 * results, report and Gauss files open, as a run leaves them, and calls windowsSearch. Analysis
 * reruns single portions and averaging runs on a copy of the rig's signal and settings, so a test
 * can recompute which candidate and which Gauss index the search should pick. The output files are
 * then read back as CRLF lines, cut into tables with rowsAfterHead and groups, and parsed row by
 * row. Host hooks script stepwise commands and breaks.
 */
#include "search/best_portion_search.h"

#include "run/dispatcher.h"
#include "analysis/wave_file.h"
#include "analysis/weighting_windows.h"
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "files/run_files.h"
#include "base/format.h"
#include "view/run_view.h"
#include "search/search_report.h"
#include "support/scripted_host.h"
#include "vowel_synth.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace spectral {
namespace {

using spectral::testing::crlfLines;
using spectral::testing::readBytes;

namespace fs = std::filesystem;
using testing::ScriptedHost;

// The synthesized recording's sample rate; the rig's settings and the jump below are derived from
// it.
constexpr int rate = 16000;
// Portion numbers follow from it, a portion at sample p being number p / jump + 1, so 48000 gives
// 301.
constexpr std::uint32_t jump = 160; // 10 ms
// Compared verbatim with the messages the host records, so the text has to match character for
// character.
constexpr const char* brokenMessage = " Widows searching broken on demand; click once more the "
                                      "command \"Search Windows\" to do it again from scratch";

// Splits at runs of whitespace. Blanks never become fields, but a "-" placeholder counts as a
// word, which keeps the 17-column rows at 17 words.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Returns the index of the first line at or after from that starts with prefix, or lines.size()
// when there is none; callers compare the result with the size.
std::size_t find(const std::vector<std::string>& lines, const std::string& prefix,
                 std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].starts_with(prefix)) return i;
    return lines.size();
}

// Like find, but the line must match whole. from is clamped to the size first, so a start past the
// end returns the size instead of moving the iterator out of range.
std::size_t findExact(const std::vector<std::string>& lines, const std::string& line,
                      std::size_t from = 0) {
    const auto at =
        std::find(lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end(), line);
    return std::size_t(at - lines.begin());
}

std::size_t count(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::size_t(std::count_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.starts_with(prefix); }));
}

// A labelled recording of vowels with known F0 on disk, with the three output files beside it.
struct Recording {
    // dir is unique for each name under the test temp directory; results, report and Gauss file
    // all share the rec stem beside the wave.
    fs::path dir, wave, cath, results, report, gauss;
    fixtures::Recording data;

    Recording(const std::string& name, const std::vector<fixtures::VowelSegment>& vowels)
        : Recording(name, fixtures::synthesize(vowels, 0.05, rate, 5)) {}

    // Recreates the directory empty, so files left by an earlier run can never be read back as
    // this run's output.
    Recording(const std::string& name, fixtures::Recording recording) : data(std::move(recording)) {
        dir = fs::path(::testing::TempDir()) / ("windows-search-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        wave = dir / "rec.wav";
        cath = dir / "rec.cath";
        results = dir / "rec.spc";
        report = dir / "recReport.txt";
        gauss = dir / "recGaussSearch.txt";
        fixtures::writeWav(wave, data.samples, rate);
        // A copy is taken, so the fixture keeps exactly one label per sample.
        auto labels = data.labels;
        // Record k labels signal[k]; signal[0] is the zero before the first sample.
        labels.insert(labels.begin(), labels.front());
        // The category file therefore holds one record more than there are samples.
        fixtures::writeCath(cath, labels);
    }
    // Deletes every output file. Each test declares its rig after the recording, so the rig closes
    // its files before this runs.
    ~Recording() { fs::remove_all(dir); }
};

// Two persons: 'a' twice and 'e' once by A, 'a' and 'o' once by B: five examples with two per
// class at most.
std::vector<fixtures::VowelSegment> fiveVowels() {
    // The last four fields of each segment form its category record, which the report prints under
    // ph, per, gen and age; in order, the phonemes read a, e, a, o, a.
    return {{'a', 180.0, 0.25, 'A', 'W', 2},
            {'e', 210.0, 0.25, 'A', 'W', 2},
            {'a', 125.0, 0.25, 'B', 'M', 3},
            {'o', 110.0, 0.25, 'B', 'M', 3},
            {'a', 190.0, 0.25, 'A', 'W', 2}};
}

// A loaded recording with its files open, as a run leaves them when the search button is hit.
struct SearchRig {
    AnalysisSettings settings;
    RunState state;
    RunFiles files;
    ScriptedHost host;
    WindowsSearchRun run;

    // Keeps the search small: two examples per class, Gauss indexes 1 to 3, candidates m = -2..2
    // around each centre, and five averaging frames.
    explicit SearchRig(const Recording& rec) {
        settings.showGraphs = false;
        settings.stepwise = false;
        settings.samplingRate = rate;
        settings.jumpMs = 10;
        // The tests assume the jump derived here is 160 samples, the same as jump above, because
        // they rebuild the candidate addresses as centre + m * jump.
        setJumpFromRate(settings, host, rate);
        setWindowWidth(settings, state, host, "256");
        // The typed text and its number are set together, since the settings hold them in separate
        // fields.
        settings.searchExamplesText = "2";
        settings.searchExamplesPerClass = 2;
        settings.searchGaussIndexRange = {1, 3};
        settings.searchBestPartRange = {-2, 2};
        settings.searchAveragingFrames = 5;
        // The needs are derived only after the switches they depend on are final, and before the
        // signal is loaded.
        deriveAnalysisNeeds(settings);
        state.wavePath = rec.wave;
        state.cathPath = rec.cath;
        WaveHeader header;
        EXPECT_TRUE(readWaveHead(host, rec.wave, header));
        // The signal buffer is sized with the window width that setWindowWidth just set.
        EXPECT_TRUE(allocateSignal(host, state, header, settings.windowWidth));
        loadSignalSamples(host, state, rec.wave, header);
        files.categories.open(rec.cath);
        EXPECT_TRUE(files.results.create(rec.results));
        // The file objects are created directly, so the flag a run keeps for the open results file
        // is set by hand.
        state.resultsFileOpen = true;
        EXPECT_TRUE(files.report.create(rec.report));
        EXPECT_TRUE(files.gauss.create(rec.gauss));
        state.command = Command::Idle; // as a pass starts
        // Drops the messages shown during setup, so the tests see only what the search shows.
        host.shown.clear();
    }
    // Closes all four files before the Recording deletes its directory.
    ~SearchRig() {
        files.results.close();
        files.report.close();
        files.gauss.close();
        files.categories.close();
    }

    // Runs the whole search in one call; waits and breaks can happen only inside it, through
    // host.onProcessEvents.
    void search() { windowsSearch(settings, state, files, host, run, ">Button12Click"); }
    // Closes the report so that it can be read whole.
    std::vector<std::string> report() {
        files.report.close();
        // Every output line ends in CRLF, which is where crlfLines splits.
        return crlfLines(readBytes(files.report.path()));
    }
};

// The analysis of single portions on a copy of a rig's signal and settings, independent of the
// search's stepping and of what it analysed before.
struct Analysis {
    AnalysisSettings s;
    RunState st;
    ScriptedHost host;

    // The settings are copied, and setWindowWidth is called again so that this state's
    // width-dependent buffers exist. The signal is copied too, so the rig's own state is never
    // changed.
    explicit Analysis(const SearchRig& rig) : s(rig.settings) {
        setWindowWidth(s, st, host, std::to_string(s.windowWidth));
        st.windowsSearchRunning = true; // as during the search, whose frames these are
        st.signal = rig.state.signal;
        st.sampleCount = rig.state.sampleCount;
        host.shown.clear();
    }
    // One portion with the given shape (and Gauss deviation index).
    void portion(std::uint32_t position, int shape, int gaussIndex = 0) {
        // Sets the deviation the same way the search does, index / gaussRatioDivisor: index 3 with
        // the scaler 200 printed in the Gauss file gives 0.015.
        s.windowShape = static_cast<WindowShape>(shape);
        s.gaussDeviationPoints = gaussIndex;
        s.gaussDeviation = double(gaussIndex) / s.gaussRatioDivisor;
        windowWeights(s, st, host);
        st.portionNbr = position / jump + 1;
        // The portion must be copied before the spectra are analysed, because the analysis reads
        // the copied samples.
        copyPortion(s, st, std::int32_t(position));
        analysePortionSpectra(s, st, host, std::int32_t(position), true);
    }
    // The averaging run that ends at `address`: its frames, the last at the address.
    void averagingRun(std::uint32_t address, int shape, int gaussIndex = 0) {
        // The frame count is capped by averagingFramesMax and by the whole jumps before the
        // address: with a cap of 5 at address 48000, min(5, 300) gives 5 frames.
        const std::uint32_t frames = std::min<std::uint32_t>(s.averagingFramesMax, address / jump);
        // k runs from frames - 1 down to 0, so the oldest frame comes first and the last one sits
        // at the address itself; testing k-- > 0 keeps the unsigned count from wrapping.
        for (std::uint32_t k = frames; k-- > 0;) portion(address - k * jump, shape, gaussIndex);
    }
};

// One row of the 17-column tables that the Gauss file and the final pass share; columns 2 to 5,
// the category letters, are not kept.
struct ParsedRow {
    int example = 0;
    std::uint32_t address = 0;
    int shape = 0;
    std::string name, gaussValue, gaussIndex;
    int t0 = 0, t0Fixed = 0;
    double cepstrumFixed = 0, cepstrum = 0, vps = 0;
    std::string vpsMax, t0Max;
};

// When the word count is wrong, the failure is recorded and a default row is returned, so the
// caller's checks fail instead of stoi throwing on a short row.
ParsedRow parseRow(const std::string& line) {
    const auto w = words(line);
    EXPECT_EQ(w.size(), 17u) << line;
    ParsedRow r;
    if (w.size() != 17) return r;
    r.example = std::stoi(w[0]);
    r.address = std::uint32_t(std::stoul(w[1]));
    r.shape = std::stoi(w[6]);
    r.name = w[7];
    r.gaussValue = w[8];
    r.gaussIndex = w[9];
    r.t0 = std::stoi(w[10]);
    r.t0Fixed = std::stoi(w[11]);
    r.cepstrumFixed = std::stod(w[12]);
    r.cepstrum = std::stod(w[13]);
    r.vps = std::stod(w[14]);
    r.vpsMax = w[15];
    r.t0Max = w[16];
    return r;
}

// The rows between the 17-column head's closing rule and `endPrefix`.
std::vector<std::string> rowsAfterHead(const std::vector<std::string>& lines, std::size_t from,
                                       const std::string& endPrefix) {
    // The head is a 137-dash rule, three lines of 135 characters and a second rule; rows start on
    // the line after it.
    const std::string rule137(137, '-');
    std::size_t at = findExact(lines, rule137, from);
    EXPECT_LT(at + 4, lines.size());
    for (int l = 1; l <= 3; ++l) EXPECT_EQ(lines[at + l].size(), 135u) << lines[at + l];
    EXPECT_EQ(lines[at + 4], rule137);
    std::vector<std::string> rows;
    // Collection stops at the first line that starts with endPrefix, or at the end of the file.
    for (std::size_t i = at + 5; i < lines.size() && !lines[i].starts_with(endPrefix); ++i)
        rows.push_back(lines[i]);
    return rows;
}

// Rows grouped by the empty line that ends each example.
std::vector<std::vector<std::string>> groups(const std::vector<std::string>& rows) {
    // Starts with one open group. Each empty line closes it and opens the next, so the rows a, b,
    // "", c, "" become {a, b} and {c}.
    std::vector<std::vector<std::string>> out(1);
    for (const auto& row : rows) {
        if (row.empty())
            out.emplace_back();
        else
            out.back().push_back(row);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
}

// Only the second number loses its sign ("3, -7" gives 7 and "-4,-4" gives -4, 4), while the first
// keeps it.
TEST(WindowsSearchRanges, ParseIntegerPair) {
    struct Case {
        const char* text;
        int first, second;
    } cases[] = {
        {"1, 200", 1, 200}, {"-20, 20", -20, 20}, {"  3,   -7", 3, 7},
        {"5,0", 5, 0},      {"-4,-4", -4, 4},     {"+2, +9", 2, 9},
    };
    for (const auto& c : cases) {
        const auto [first, second] = parseIntegerPair(c.text);
        EXPECT_EQ(first, c.first) << c.text;
        EXPECT_EQ(second, c.second) << c.text;
    }
    // The comma must follow the first number at once, nothing may follow the second, and 40000 is
    // rejected, as it does not fit the 16-bit pairs the settings hold.
    for (const char* bad : {"", "5", "a, 5", "5, a", "1 ,5", "1, 5 ", "40000, 1", "1;2"})
        EXPECT_THROW(parseIntegerPair(bad), std::invalid_argument) << bad;
}

// The pair must be positive and ascending. Signs are dropped, 0 becomes 1 and a reversed pair is
// swapped, so "0, -5" gives 1,5 and "-7, 3" gives 3,7; each correction is written back as
// "first,second" with no blank.
TEST(WindowsSearchRanges, GaussRangeIsCorrectedAfterAWarning) {
    const std::string caption(gaussRangeCaption);
    const std::string notAPair = "check and correct he \"" + caption +
                                 "\" text. It is not a pair of some integer numbers\r\nCorrect it";
    const std::string improper = "The \"" + caption +
                                 "\" contains improper values, they should be>0 and the first "
                                 "must be > second one\r\nNow they will be corrected "
                                 "automatically.\r\nCheck them and correct manually if necessary";
    struct Case {
        const char* text;
        int first, second;
        const char* rewritten; // nullptr: left as typed
        std::vector<std::string> messages;
    } cases[] = {
        {"1, 200", 1, 200, nullptr, {}},
        {"0, -5", 1, 5, "1,5", {improper}},
        {"300, 20", 20, 300, "20,300", {improper}},
        {"-7, 3", 3, 7, "3,7", {improper}},
        {"x, y", 1, 1, "1,1", {notAPair, improper}},
        {"x, 4", 1, 4, "1,4", {notAPair, improper}},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        const RangeFieldCheck check = checkGaussRangeText(c.text, caption, host);
        EXPECT_EQ(check.range.first, c.first) << c.text;
        EXPECT_EQ(check.range.second, c.second) << c.text;
        EXPECT_EQ(check.rewritten.has_value(), c.rewritten != nullptr) << c.text;
        if (c.rewritten && check.rewritten) {
            EXPECT_EQ(*check.rewritten, c.rewritten);
        }
        // Focus returns to the field exactly when a message was shown.
        EXPECT_EQ(check.refocus, !c.messages.empty()) << c.text;
        EXPECT_EQ(host.shown, c.messages) << c.text;
    }
}

// Only the second number is made positive, and a pair whose first value exceeds the second is
// swapped with a warning, so the first may stay negative: "30, -4" becomes 4,30.
TEST(WindowsSearchRanges, BestPartRangeIsSwappedWhenReversed) {
    const std::string caption = "Best part search range*[10ms]";
    const std::string improper = "The \"" + caption +
                                 "\" contains improper values, the first must be > second "
                                 "one\r\nNow they will be corrected automatically.\r\nCheck them "
                                 "and correct manually if necessary";
    struct Case {
        const char* text;
        int first, second;
        const char* rewritten;
        bool warned;
    } cases[] = {
        {"-20, 20", -20, 20, nullptr, false},
        // The second number is made positive first, and 20 is not below 20.
        {"20, -20", 20, 20, nullptr, false},
        {"5, 3", 3, 5, "3,5", true},
        {"30, -4", 4, 30, "4,30", true},
        {"-3, 0", -3, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        ScriptedHost host;
        const RangeFieldCheck check = checkBestPartRangeText(c.text, caption, host);
        EXPECT_EQ(check.range, (std::pair<std::int16_t, std::int16_t>(c.first, c.second)))
            << c.text;
        EXPECT_EQ(check.rewritten.has_value(), c.rewritten != nullptr) << c.text;
        if (c.rewritten && check.rewritten) {
            EXPECT_EQ(*check.rewritten, c.rewritten);
        }
        EXPECT_EQ(host.shown,
                  c.warned ? std::vector<std::string>{improper} : std::vector<std::string>{})
            << c.text;
    }
    // Neither number parses: the message, and 0,0 is not reversed, so nothing is rewritten.
    ScriptedHost host;
    // Both numbers fail to parse here, which gives 0,0.
    const RangeFieldCheck check = checkBestPartRangeText("left, right", caption, host);
    EXPECT_TRUE(check.refocus);
    EXPECT_FALSE(check.rewritten);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_TRUE(host.shown[0].starts_with("check and correct he \"" + caption + "\" text."));
}

// A long head is 7 columns for the row start, 45 for each candidate and 27 + 17 for the end, so
// three candidates make 186. A short head is 51 wide, and the closing rule is 186 equals signs.
TEST(WindowsSearchReport, TableHeadsAndRowsHaveTheirWidths) {
    const auto head = crlfLines(bestPartTableHead(false, 3));
    ASSERT_EQ(head.size(), 5u);
    for (const auto& l : head) EXPECT_EQ(l.size(), 7u + 3 * 45 + 27 + 17) << l;
    for (const auto& l : crlfLines(bestPartTableHead(true, 3))) EXPECT_EQ(l.size(), 51u) << l;
    EXPECT_EQ(crlfLines(bestPartClosingRule(3))[0], std::string(7 + 3 * 45 + 44, '='));
    const TCath cath{'a', 'A', 'W', 2};
    // Values are printed without decimals, so 5.5 appears as 6 in every value column.
    EXPECT_EQ(bestPartRowStart(4) + bestPartCandidate(-2, 1234, 80, 1234, 5.5f, 5.5f) +
                  bestPartEnd(-2, 80, 1234, 5.5f, cath),
              "     4| -2      1234   80      1234       6       6| -2   80      1234       6|   "
              "a   A   W   2|\r\n");

    const auto columns = crlfLines(finalResultsColumnHead());
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], " Exam       add-   ph  per  gen  age win-          windows  Gauss  "
                          "Gauss   T0   T0   cpstr_T0  cpstr_T0   vPSstDev   vPSstDev        T0");
    for (const auto& c : columns) EXPECT_EQ(c.size(), 135u);

    SearchRow row;
    row.example = 3;
    row.address = 48000;
    row.categories = {'o', 'B', 'M', 3};
    row.shape = 1;
    row.name = "Gauss";
    row.gaussDeviation = 0.015;
    row.gaussIndexText = "3";
    row.t0Index = 128;
    row.t0FixedIndex = 127;
    row.cepstrumAtT0Fixed = 1.26f;
    row.cepstrumAtT0 = -0.75f;
    row.vpsStdDev = 2.5f;
    row.vpsMaxGaussIndex = 2;
    row.t0MaxGaussIndex = 3;
    // Cepstra are printed with one decimal (1.26 as 1.3, -0.75 as -0.8), the spread with four and
    // the deviation with three.
    EXPECT_EQ(searchRunRow(row), "  3       48000    o   B    M    3    1            Gauss  0.015 "
                                 "    3   128   127        1.3     -0.8     2.5000          2      "
                                 "  3\r\n");
    row.name = "GaussT0best";
    EXPECT_EQ(
        searchBestRow(row, BestRowKind::T0Best),
        "   3       48000    o   B    M    3    1      GaussT0best 0.015     3   128   127    "
        "    1.3     -0.8     2.5000          -        3\r\n");
    row.name = "GaussStDevBest";
    EXPECT_TRUE(searchBestRow(row, BestRowKind::StDevBest).ends_with("         2       - \r\n"));
    // A shape row prints "-" in both Gauss columns and in both best-index columns.
    row.shape = 5;
    row.name = searchShapeName(5);
    EXPECT_EQ(searchShapeRow(row), "   3       48000    o   B    M    3    5   Blackman_Harri    - "
                                   "    -    128   127        1.3     -0.8     2.5000          -  "
                                   "      -\r\n");
    const char* names[] = {"Hamming",       "Gauss",          "Hann",           "Flat_Top",
                           "Keiser_Bessel", "Blackman_Harri", "Blackman_Nutal", "Rectangle"};
    // Shape numbers 0 to 7 index the names in this order, the one the final pass writes its rows
    // in.
    for (int shape = 0; shape < 8; ++shape) EXPECT_EQ(searchShapeName(shape), names[shape]);
}

// A number as wide as its field or wider keeps one blank before it, so the fields of a row stay
// apart (the first field after a "|" only when wider); numbers that fit keep the usual layout.
TEST(WindowsSearchReport, WideNumbersNeverGlueTwoFields) {
    const TCath cath{'a', 'A', 'W', 2};
    struct Case {
        std::string row, expected;
    };
    // A value too wide for its field, such as 4000000000, or the lowest float printed as
    // -3.4E+0038, keeps a single blank before it.
    const Case cases[] = {
        {bestPartCandidate(-2, 1234, 80, 11525, 5.5f, -3.4028235e38f),
         " -2      1234   80     11525       6 -3.4E+0038|"},
        {bestPartCandidate(-20, 1234567890, 80, 4000000000u, -12345678.0f, 5.5f),
         "-20 1234567890   80 4000000000 -12345678       6|"},
        {bestPartCandidate(-200, 1, 80, 1, 5.5f, 5.5f),
         " -200         1   80         1       6       6|"},
        {bestPartEnd(-2, 80, 11525, -3.4028235e38f, cath),
         " -2   80     11525 -3.4E+0038|   a   A   W   2|\r\n"},
        {crlfLines(bestPartHistogram(-100000, {1, 1234567}))[3], " -100000 -99999"},
        {crlfLines(bestPartHistogram(-100000, {1, 1234567}))[5], "     1 1234567"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.row, c.expected);
    // 1e12 is printed with three decimals, and the columns around it stay apart.
    const std::string summary = searchSummaryTable(7, 1e12L, 8, 2.5L, 40);
    EXPECT_NE(summary.find("      7 1000000000000.000          40"), std::string::npos)
        << summary;
}

// Closing one output file makes the search name that file and exit: the stage stays Idle and
// nothing is written to the report.
TEST(WindowsSearch, MissingOutputFilesStopTheSearchBeforeAnything) {
    Recording rec("missing", fiveVowels());
    SearchRig rig(rec);
    rig.files.gauss.close();
    rig.search();
    EXPECT_EQ(rig.host.shown,
              (std::vector<std::string>{
                  "[WindowsSearch] Windows search can not be performed because you have not chosen "
                  "file for saving gauss windows analyses results (*Gaus.txt).Procedure will be "
                  "exited now"}));
    EXPECT_EQ(rig.run.stage, SearchStage::Idle);
    EXPECT_TRUE(rig.report().empty());

    // All three missing: the list is cut to 255 characters before the last sentence.
    rig.files.results.close();
    rig.host.shown.clear();
    rig.search();
    ASSERT_EQ(rig.host.shown.size(), 1u);
    // The message is 255 characters long plus the length of the sentence appended after the cut.
    EXPECT_EQ(rig.host.shown[0].size(), 255u + std::string("Procedure will be exited now").size());
    EXPECT_TRUE(rig.host.shown[0].ends_with("(*Report.txt).\r\nWindows search canProcedure will be "
                                            "exited now"))
        << rig.host.shown[0];
}

// Runs a whole search and checks each result against a recomputation made with Analysis, and every
// table against its file.
TEST(WindowsSearch, CompleteSearchWritesBothFilesAndItsBestsAgreeWithTheAnalysis) {
    Recording rec("complete", fiveVowels());
    SearchRig rig(rec);
    rig.settings.windowShape = WindowShape::Hann; // restored at the end
    rig.search();
    const WindowsSearchRun& run = rig.run;
    ASSERT_FALSE(run.broken);
    ASSERT_EQ(run.index.totNbrOfEx, 5);
    // When it ends, the search clears its running flag, restores the button caption and closes the
    // Gauss file itself.
    EXPECT_FALSE(rig.state.windowsSearchRunning);
    EXPECT_EQ(rig.settings.windowShape, WindowShape::Hann);
    EXPECT_EQ(rig.host.view().text(Control::ViewerSearchButton), "Search Windows");
    EXPECT_FALSE(rig.files.gauss.isOpen());
    EXPECT_TRUE(rig.host.wasShown("Searching for optimal window finished. Find results in the "
                                  "report, i.e. in \"" +
                                  rec.report.string() +
                                  "\"\r\nCheck settings and continue with analyses"));
    EXPECT_FALSE(rig.host.wasShown(brokenMessage));

    // Best portions: the Hamming portion with the highest cepstrum at T0 among the candidates
    // centre + m * jump, m = -2..2, the first of equal values kept.
    Analysis hamming(rig);
    const auto& index = run.index;
    std::vector<std::uint32_t> histogram(5, 0);
    for (int e = 0; e < 5; ++e) {
        // Starting below every value means that on a tie the first candidate wins, because a later
        // one replaces it only when strictly greater.
        float best = lowestSingle;
        std::uint32_t bestAddress = index.exampleCentres[e];
        int bestM = 0;
        for (int m = -2; m <= 2; ++m) {
            // The arithmetic is signed and 64-bit, so a negative m * jump cannot wrap the unsigned
            // centre.
            const std::int64_t candidate = std::int64_t(index.exampleCentres[e]) + m * int(jump);
            ASSERT_GE(candidate, index.exampleBegins[e]);
            // The 256 is the window width, so every candidate portion must lie wholly inside its
            // example.
            ASSERT_LE(candidate + 256, index.exampleEnds[e]);
            hamming.portion(std::uint32_t(candidate), 0);
            if (hamming.st.cepstrumAtT0 > best) {
                best = hamming.st.cepstrumAtT0;
                bestAddress = std::uint32_t(candidate);
                bestM = m;
            }
        }
        EXPECT_EQ(index.bestPortionAddresses[e], bestAddress) << e;
        EXPECT_EQ(run.bestPortionIndexes[e], bestM) << e;
        EXPECT_FLOAT_EQ(run.bestPortionValues[e], best) << e;
        // Histogram bins run from m = -2 at bin 0 to m = 2 at bin 4.
        ++histogram[std::size_t(bestM + 2)];
        EXPECT_EQ(index.exampleCategories[e].TcPhon, "aeaoa"[e]);
    }
    EXPECT_EQ(run.iBestHist, histogram);

    // Gauss pass: T0 fixed by the Hamming run at the best portion; the index with the highest
    // cepstrum there and the one with the widest vPS spread.
    std::vector<int> t0Best(5), vpsBest(5), t0Fixed(5);
    std::vector<std::vector<double>> fixedCepstrum(5), spread(5);
    for (int e = 0; e < 5; ++e) {
        const std::uint32_t a = index.bestPortionAddresses[e];
        Analysis an(rig);
        // A Hamming averaging run at the best address fixes T0; each Gauss index j then reads the
        // cepstrum at that fixed index.
        an.averagingRun(a, 0);
        t0Fixed[e] = an.st.t0Index;
        an.st.t0FixedIndex = an.st.t0Index;
        float bestFixed = lowestSingle, bestSpread = lowestSingle;
        for (int j = 1; j <= 3; ++j) {
            an.averagingRun(a, 1, j);
            fixedCepstrum[e].push_back(an.st.cepstrumAtT0Fixed);
            spread[e].push_back(an.st.vpsStdDev);
            // Both picks keep the first, lowest index on a tie, for the same reason as the best
            // portions.
            if (an.st.cepstrumAtT0Fixed > bestFixed)
                bestFixed = an.st.cepstrumAtT0Fixed, t0Best[e] = j;
            if (an.st.vpsStdDev > bestSpread) bestSpread = an.st.vpsStdDev, vpsBest[e] = j;
        }
    }
    EXPECT_EQ(run.t0MaxGaussIndexes, std::vector<std::uint16_t>(t0Best.begin(), t0Best.end()));
    EXPECT_EQ(run.vpsMaxGaussIndexes, std::vector<std::uint16_t>(vpsBest.begin(), vpsBest.end()));

    // The Gauss file: parameter header, the head, three run rows and an empty line per example,
    // the closing lines, one empty line per example of the final pass, the end rule.
    const auto gauss = crlfLines(readBytes(rec.gauss));
    // The header has fixed positions: the data paths come first, then the width, the examples, the
    // range and the deviation scaler.
    EXPECT_EQ(find(gauss, "Analysed data"), 2u);
    EXPECT_EQ(gauss[3], rec.wave.string());
    EXPECT_EQ(gauss[4], rec.cath.string());
    EXPECT_EQ(gauss[6], "             Widows width (points)  256");
    EXPECT_EQ(gauss[10], "            Nbr of sounds examples  2");
    EXPECT_EQ(gauss[11], "  Range of Gauss windows searching  1, 3");
    EXPECT_EQ(gauss[13], "Gauss standard deviation scaler 200");
    // The first pass's rows end at its 118-dash closing rule.
    const auto firstRows = rowsAfterHead(gauss, 0, std::string(118, '-'));
    const auto firstGroups = groups(firstRows);
    ASSERT_EQ(firstGroups.size(), 5u);
    for (int e = 0; e < 5; ++e) {
        ASSERT_EQ(firstGroups[e].size(), 3u);
        for (int j = 1; j <= 3; ++j) {
            const ParsedRow r = parseRow(firstGroups[e][j - 1]);
            EXPECT_EQ(r.example, e);
            EXPECT_EQ(r.address, index.bestPortionAddresses[e]);
            EXPECT_EQ(r.shape, 1);
            EXPECT_EQ(r.name, "Gauss");
            // The printed deviation is j / 200 with three decimals, so index 3 gives 0.015.
            EXPECT_EQ(r.gaussValue, fmt::strReal(j / 200.0L, 0, 3));
            EXPECT_EQ(r.gaussIndex, std::to_string(j));
            EXPECT_EQ(r.t0Fixed, t0Fixed[e]);
            // The file prints the cepstrum with one decimal, so rounding can differ by up to 0.05.
            EXPECT_NEAR(r.cepstrumFixed, fixedCepstrum[e][j - 1], 0.051);
            // The spread is printed with four decimals, so the tolerance is 1e-4, scaled up for
            // spreads above 1.
            EXPECT_NEAR(r.vps, spread[e][j - 1], 1e-4 * std::max(1.0, spread[e][j - 1]));
        }
        // The last run row carries the example's two bests.
        const ParsedRow last = parseRow(firstGroups[e][2]);
        EXPECT_EQ(last.vpsMax, std::to_string(vpsBest[e]));
        EXPECT_EQ(last.t0Max, std::to_string(t0Best[e]));
    }
    const std::size_t closing = findExact(gauss, std::string(118, '-'));
    ASSERT_LT(closing + 1, gauss.size());
    // Every example's runs reach back the full five frames: 5 examples x 4 runs x 5 frames.
    EXPECT_TRUE(std::regex_match(
        gauss[closing + 1], std::regex(R"(Finished at \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\. There )"
                                       R"(was 100 searched nbr of windows\*nbr of examples)")))
        << gauss[closing + 1];
    // After the finish line come six empty lines and then the end rule, the file's last line.
    ASSERT_EQ(gauss.size(), closing + 2 + 5 + 2);
    for (std::size_t i = closing + 2; i < closing + 8; ++i) EXPECT_EQ(gauss[i], "");
    EXPECT_EQ(gauss.back(), std::string(109, '-'));

    // The report: best portions table, histogram, the summary of the Gauss pass, the final pass.
    const auto report = rig.report();
    EXPECT_EQ(report[0], "--------------------------- windowsSearch --------------------");
    EXPECT_EQ(report[1], "Results of searching for the best weighting window");
    // The short best-portions head is 51 dashes wide; the example rows start five lines below it.
    const std::size_t bestHead = findExact(report, std::string(51, '-'));
    ASSERT_LT(bestHead + 12, report.size());
    EXPECT_EQ(report[bestHead - 1].substr(1, 18), "best cepstr. value");
    for (int e = 0; e < 5; ++e) {
        const auto w = words(report[bestHead + 5 + e]);
        ASSERT_EQ(w.size(), 9u) << report[bestHead + 5 + e];
        EXPECT_EQ(w[0], std::to_string(e) + "|");
        EXPECT_EQ(w[1], std::to_string(run.bestPortionIndexes[e]));
        EXPECT_EQ(w[3], std::to_string(index.bestPortionAddresses[e]));
        // The best value is printed with no decimals.
        EXPECT_EQ(w[4], fmt::strReal(run.bestPortionValues[e], 0, 0) + "|");
        EXPECT_EQ(w[5], std::string(1, "aeaoa"[e]));
    }
    EXPECT_EQ(report[bestHead + 10], std::string(51, '='));
    EXPECT_EQ(report[bestHead + 12], "Histogramm of the best portions addresses deviations");
    EXPECT_EQ(report[bestHead + 14], "    -2    -1     0     1     2");
    std::string counts;
    for (auto c : histogram) counts += fmt::strInt(c, 6);
    EXPECT_EQ(report[bestHead + 16], counts);

    const std::size_t summary = find(report, "Item");
    ASSERT_LT(summary + 3, report.size());
    // Returns the mean rounded half to even and the population deviation, computed as sqrt(E[x^2]
    // - mean^2) and clamped at 0 against rounding. For {2, 2, 3, 2, 3} that gives a mean of 2 and
    // a deviation of sqrt(6 - 5.76) = 0.49.
    auto meanOf = [](const std::vector<int>& v) {
        long double sum = 0, sq = 0;
        for (int x : v) sum += x, sq += (long double)x * x;
        return std::pair{
            fmt::roundHalfEven(sum / v.size()),
            std::sqrt(std::max(0.0L, sq / v.size() - (sum / v.size()) * (sum / v.size())))};
    };
    const auto [vpsMean, vpsDev] = meanOf(vpsBest);
    const auto [t0Mean, t0Dev] = meanOf(t0Best);
    // The mean has width 6, the deviation width 14 with three decimals, and the example count (5)
    // width 12.
    EXPECT_EQ(
        report[summary + 2],
        "The best standard deviation of the Gauss window for sounds recognition               " +
            fmt::strInt(vpsMean, 6) + fmt::strReal(vpsDev, 14, 3) + fmt::strInt(5, 12));
    EXPECT_EQ(report[summary + 3],
              "The best standard deviation of the Gauss window for fundamental period "
              "determination " +
                  fmt::strInt(t0Mean, 6) + fmt::strReal(t0Dev, 14, 3) + fmt::strInt(5, 12));

    // Final pass: per example the Hamming row, one or two best rows at the mean indices, the
    // Gauss row and six more shapes, then an empty line.
    const std::size_t finalStart = find(report, "WSperformer procedure. Started at", summary);
    ASSERT_LT(finalStart, report.size());
    const auto finalGroups =
        groups(rowsAfterHead(report, finalStart, "WSperformer procedure. Finished at"));
    ASSERT_EQ(finalGroups.size(), 5u);
    // When the two mean indexes are equal, a single best row stands for both.
    const std::size_t bestRows = vpsMean == t0Mean ? 1 : 2;
    const char* shapeNames[] = {"Hamming",       "Gauss",          "Hann",           "Flat_Top",
                                "Keiser_Bessel", "Blackman_Harri", "Blackman_Nutal", "Rectangle"};
    for (int e = 0; e < 5; ++e) {
        const auto& g = finalGroups[e];
        ASSERT_EQ(g.size(), 8 + bestRows) << e;
        std::vector<ParsedRow> rows;
        for (const auto& line : g) rows.push_back(parseRow(line));
        EXPECT_EQ(rows[0].name, "Hamming");
        EXPECT_EQ(rows[1].name, vpsMean == t0Mean ? "GaussStDevBest" : "GaussT0best");
        EXPECT_EQ(rows[1].gaussIndex, std::to_string(vpsMean == t0Mean ? vpsMean : t0Mean));
        if (bestRows == 2) {
            EXPECT_EQ(rows[2].name, "GaussStDevBest");
        }
        for (int shape = 0; shape < 8; ++shape) {
            // Shape 0 is row 0, and the other shapes follow the best rows; with two best rows, the
            // Gauss shape is row 3.
            const ParsedRow& r = rows[shape == 0 ? 0 : shape + bestRows];
            EXPECT_EQ(r.shape, shape);
            EXPECT_EQ(r.name, shapeNames[shape]);
            EXPECT_EQ(r.example, e);
            EXPECT_EQ(r.address, index.bestPortionAddresses[e]);
            EXPECT_EQ(r.t0Fixed, t0Fixed[e]);
        }
        // The Hamming row is the portion at the best address analysed with the Hamming window.
        hamming.portion(index.bestPortionAddresses[e], 0);
        EXPECT_EQ(rows[0].t0, hamming.st.t0Index);
        EXPECT_EQ(rows[0].t0, t0Fixed[e]);
        EXPECT_EQ(rows[0].gaussValue, "-");
        // The Rectangle row: cepstrum at the fixed T0 of the last frame with that window.
        Analysis rect(rig);
        rect.st.t0FixedIndex = std::uint16_t(t0Fixed[e]);
        rect.averagingRun(index.bestPortionAddresses[e], 7);
        EXPECT_EQ(rows.back().t0, rect.st.t0Index);
        EXPECT_NEAR(rows.back().cepstrumFixed, rect.st.cepstrumAtT0Fixed, 0.051);
    }
    // Each of the two completed passes, the Gauss pass and the final pass, writes a start line and
    // a finish line.
    EXPECT_EQ(count(report, "WSperformer procedure. Finished at"), 2u);
    EXPECT_EQ(count(report, "WindowsSearchChecks procedure. Started at"), 2u);
    // The report ends with the rule, the finish message and the Finished line, in that order.
    EXPECT_EQ(report[report.size() - 3], std::string(109, '-'));
    EXPECT_EQ(report[report.size() - 2],
              "Windows Search finished, find results in the report, i.e. in \"" +
                  rec.report.string() + "\"");
    EXPECT_TRUE(report.back().starts_with("Finished at "));
    EXPECT_TRUE(report.back().ends_with(". There was " + std::to_string(run.analysedFrames) +
                                        " searched nbr of windows*nbr of examples."));
}

// Without a window to show them, only the last frame of an averaging run has its averaging
// components computed (the earlier ones move the running sums on): the search writes what it
// writes when every frame's components are computed and shown.
TEST(WindowsSearch, UnshownFramesLeaveTheReportAndGaussFileAsShownOnes) {
    Recording rec("unshown", fiveVowels());
    // Time stamps are the only part allowed to differ, so they are replaced before the bytes are
    // compared.
    const std::regex stamp(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
    std::string report[2], gauss[2];
    for (bool shown : {true, false}) {
        SearchRig rig(rec);
        rig.host.view().setShowsReadouts(shown);
        rig.search();
        ASSERT_FALSE(rig.run.broken);
        rig.files.report.close();
        rig.files.gauss.close();
        // The bool is the index, so slot 1 holds the shown run and slot 0 the unshown one.
        report[shown] = std::regex_replace(readBytes(rec.report), stamp, "<time>");
        gauss[shown] = std::regex_replace(readBytes(rec.gauss), stamp, "<time>");
    }
    // This makes sure the shown report reached the final pass, so the two are not equal merely by
    // both being short.
    ASSERT_NE(report[1].find("StDevBest"), std::string::npos);
    EXPECT_EQ(report[0], report[1]);
    EXPECT_EQ(gauss[0], gauss[1]);
}

// Without the short layout, every candidate m = -1..1 gets its own 45-wide block in the row, each
// led by m and its address.
TEST(WindowsSearch, LongLayoutListsEveryAnalysedCandidate) {
    Recording rec("long", {{'a', 160.0, 0.25, 'A', 'W', 2}, {'u', 220.0, 0.25, 'B', 'M', 3}});
    SearchRig rig(rec);
    rig.settings.printOnlyBestParts = false;
    rig.settings.searchBestPartRange = {-1, 1};
    rig.settings.searchGaussIndexRange = {2, 2};
    rig.search();
    ASSERT_FALSE(rig.run.broken);
    ASSERT_EQ(rig.run.index.totNbrOfEx, 2);
    const auto report = rig.report();
    EXPECT_EQ(count(report, "\"centr idx m\""), 1u);
    const std::size_t head = findExact(report, std::string(7 + 3 * 45 + 44, '-'));
    ASSERT_LT(head + 8, report.size());
    for (int e = 0; e < 2; ++e) {
        const std::string& row = report[head + 5 + e];
        EXPECT_EQ(row.size(), 7u + 3 * 45 + 27 + 17) << row;
        for (int m = -1; m <= 1; ++m) {
            // Block m starts at 7 + 45 * (m + 1), right after the 7-column row start.
            const auto block = words(row.substr(7 + 45 * (m + 1), 45));
            ASSERT_EQ(block.size(), 6u);
            EXPECT_EQ(block[0], std::to_string(m));
            EXPECT_EQ(block[1], std::to_string(rig.run.index.exampleCentres[e] + m * int(jump)));
        }
    }
    EXPECT_EQ(report[head + 7], std::string(7 + 3 * 45 + 44, '='));
}

// A break requested in any stage still writes the common end: the broken message, the finish
// message, the report's end lines and the closed Gauss file.
TEST(WindowsSearch, BreakInEachStageEndsWithTheBrokenMessageAndTheCommonEnd) {
    struct Case {
        SearchStage stage;
        // The two lines before the end rule: where the stage stopped writing.
        std::string lastLines[2];
        bool gaussClosed; // the first pass's closing lines are in the Gauss file
    } cases[] = {
        {SearchStage::Addresses, {"FindAddresses procedure. Start at", ""}, false},
        {SearchStage::Centres, {"FindCenters procedure. Start at", ""}, false},
        // The first example's row was started when the break came.
        {SearchStage::BestPortions, {std::string(51, '='), "     0|"}, false},
        {SearchStage::GaussPass, {"Start at", ""}, false},
        {SearchStage::FinalPass, {std::string(137, '-'), ""}, true},
    };
    Recording rec("break", fiveVowels());
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.stage));
        SearchRig rig(rec);
        // The search calls the hook while it yields. The break is requested only once the run has
        // reached the stage under test.
        rig.host.onProcessEvents = [&] {
            if (rig.run.stage == c.stage) rig.state.searchBreakRequested = true;
        };
        rig.search();
        EXPECT_TRUE(rig.run.broken);
        EXPECT_TRUE(rig.host.wasShown(brokenMessage));
        EXPECT_TRUE(rig.host.wasShown("Searching for optimal window finished. Find results in the "
                                      "report, i.e. in \"" +
                                      rec.report.string() +
                                      "\"\r\nCheck settings and continue with analyses"));
        EXPECT_FALSE(rig.state.windowsSearchRunning);
        EXPECT_EQ(rig.host.view().text(Control::ViewerSearchButton), "Search Windows");
        EXPECT_FALSE(rig.files.gauss.isOpen());
        // The window shape is back at the rig's default, Hamming, after any break.
        EXPECT_EQ(rig.settings.windowShape, WindowShape::Hamming);
        // A broken averaging pass keeps the buffer title.
        EXPECT_EQ(rig.host.view().text(Control::ViewerSearchAveragingLabel),
                  c.stage >= SearchStage::GaussPass ? "Averaging Buffer position" : "");

        const auto report = rig.report();
        ASSERT_GE(report.size(), 6u);
        // The end rule is the third line from the bottom, above the finish message and the
        // Finished line.
        const std::size_t rule = report.size() - 3;
        EXPECT_EQ(report[rule], std::string(109, '-'));
        EXPECT_TRUE(report[rule - 2].starts_with(c.lastLines[0])) << report[rule - 2];
        EXPECT_EQ(report[rule - 1], c.lastLines[1]);
        EXPECT_TRUE(report.back().starts_with("Finished at "));
        // The broken pass never finishes: one finish line per completed pass.
        EXPECT_EQ(count(report, "WSperformer procedure. Finished at"),
                  c.stage == SearchStage::FinalPass ? 1u : 0u);
        const auto gauss = crlfLines(readBytes(rec.gauss));
        EXPECT_EQ(gauss.back(), std::string(109, '-'));
        EXPECT_EQ(count(gauss, "Finished at"), c.gaussClosed ? 1u : 0u);
    }
}

// With zero examples, every stage still runs and writes its heads, while the tables, the summary
// counts and the window count are all zero.
TEST(WindowsSearch, NoExamplesRunsEveryStageWithEmptyTables) {
    Recording rec("none", {{'a', 160.0, 0.25, 'A', 'W', 2}, {'u', 220.0, 0.25, 'B', 'M', 3}});
    SearchRig rig(rec);
    rig.settings.searchExamplesText = "0";
    rig.settings.searchExamplesPerClass = 0;
    rig.search();
    EXPECT_FALSE(rig.run.broken);
    EXPECT_EQ(rig.run.index.totNbrOfEx, 0);
    EXPECT_EQ(rig.run.gaussExamples, 0u);
    EXPECT_EQ(rig.run.iBestHist, std::vector<std::uint32_t>(5, 0));
    const auto report = rig.report();
    const std::size_t summary = find(report, "Item");
    ASSERT_LT(summary + 3, report.size());
    EXPECT_TRUE(report[summary + 2].ends_with("     0         0.000           0"));
    EXPECT_TRUE(report[summary + 3].ends_with("     0         0.000           0"));
    // The final pass has its head and no row.
    const std::size_t finalStart = find(report, "WSperformer procedure. Started at", summary);
    EXPECT_TRUE(rowsAfterHead(report, finalStart, "WSperformer procedure. Finished at").empty());
    EXPECT_TRUE(report.back().ends_with(". There was 0 searched nbr of windows*nbr of examples."));
    const auto gauss = crlfLines(readBytes(rec.gauss));
    EXPECT_TRUE(rowsAfterHead(gauss, 0, std::string(118, '-')).empty());
}

// With silence, every candidate and every index ties, so the picks show the rule for ties: the
// first candidate (m = -2) and the lowest index (4).
TEST(WindowsSearch, EqualValuesKeepTheFirstCandidateAndTheLowestIndex) {
    // Silence labelled as two vowels: every portion has the same cepstrum and no vPS spread.
    fixtures::Recording silence;
    silence.samples.assign(8000, 0);
    // Two labelled halves of 4000 samples each, 0.25 s at 16000 Hz, make the two examples.
    silence.labels.assign(4000, {'a', 'A', 'W', 2});
    silence.labels.resize(8000, {'e', 'A', 'W', 2});
    Recording rec("equal", silence);
    SearchRig rig(rec);
    rig.settings.searchGaussIndexRange = {4, 6};
    rig.search();
    ASSERT_FALSE(rig.run.broken);
    ASSERT_EQ(rig.run.index.totNbrOfEx, 2);
    EXPECT_EQ(rig.run.bestPortionIndexes, (std::vector<std::int32_t>{-2, -2}));
    EXPECT_EQ(rig.run.iBestHist, (std::vector<std::uint32_t>{2, 0, 0, 0, 0}));
    EXPECT_EQ(rig.run.t0MaxGaussIndexes, (std::vector<std::uint16_t>{4, 4}));
    EXPECT_EQ(rig.run.vpsMaxGaussIndexes, (std::vector<std::uint16_t>{4, 4}));
    // Equal means: the Gauss window has one best row, written as the spread's best.
    const auto report = rig.report();
    const std::size_t finalStart =
        find(report, "WSperformer procedure. Started at", find(report, "Item"));
    const auto finalGroups =
        groups(rowsAfterHead(report, finalStart, "WSperformer procedure. Finished at"));
    ASSERT_EQ(finalGroups.size(), 2u);
    for (const auto& g : finalGroups) {
        // Eight shape rows plus one best row.
        ASSERT_EQ(g.size(), 9u);
        EXPECT_EQ(parseRow(g[1]).name, "GaussStDevBest");
        EXPECT_EQ(parseRow(g[1]).gaussIndex, "4");
    }
}

// A stepwise search must produce the same picks and Gauss rows as a continuous one, moving on only
// when the hook gives Next.
TEST(WindowsSearch, StepwisePerformanceWaitsForTheOperator) {
    Recording rec("stepwise", {{'a', 160.0, 0.25, 'A', 'W', 2}, {'u', 220.0, 0.25, 'B', 'M', 3}});
    SearchRig continuous(rec);
    continuous.settings.searchGaussIndexRange = {1, 2};
    continuous.search();
    const auto continuousRows = rowsAfterHead(crlfLines(readBytes(rec.gauss)), 0, "---");

    SearchRig stepwise(rec);
    stepwise.settings.searchGaussIndexRange = {1, 2};
    stepwise.settings.stepwise = true;
    int waits = 0;
    stepwise.host.onProcessEvents = [&] {
        // Nothing is analysed before the operator's first step.
        if (stepwise.run.stage == SearchStage::Waiting && waits < 50) {
            // The waits are capped at 50, after which the hook answers Next and the search goes
            // on.
            ++waits;
            EXPECT_EQ(stepwise.run.totalFrames, 0u);
            return;
        }
        // Next is given only while the command is Idle, so a command that is still pending is
        // never overwritten.
        if (stepwise.state.command == Command::Idle) stepwise.state.command = Command::Next;
    };
    stepwise.search();
    EXPECT_EQ(waits, 50);
    ASSERT_FALSE(stepwise.run.broken);
    EXPECT_EQ(stepwise.run.index.bestPortionAddresses, continuous.run.index.bestPortionAddresses);
    EXPECT_EQ(stepwise.run.t0MaxGaussIndexes, continuous.run.t0MaxGaussIndexes);
    EXPECT_EQ(stepwise.run.vpsMaxGaussIndexes, continuous.run.vpsMaxGaussIndexes);
    EXPECT_EQ(rowsAfterHead(crlfLines(readBytes(rec.gauss)), 0, "---"), continuousRows);
    // The first best part wait passes once without moving on: its candidate is analysed twice.
    EXPECT_EQ(stepwise.run.totalFrames, continuous.run.totalFrames + 1);
    EXPECT_TRUE(stepwise.settings.stepwise);
}

// The Gauss file's rows of a continuous search over the widths 1 and 2.
std::vector<std::string> continuousGaussRows(const Recording& rec) {
    // Builds its own rig, so the Gauss file it reads back is overwritten by the caller's next
    // search.
    SearchRig continuous(rec);
    continuous.settings.searchGaussIndexRange = {1, 2};
    continuous.search();
    return rowsAfterHead(crlfLines(readBytes(rec.gauss)), 0, "---");
}

// Commands that do not move on (a repaint, a changed frame count, the restart question)
// repeat the wait before the first example, which has no example in hand yet; a Break at the
// search's first wait ends it before anything is analysed.
TEST(WindowsSearch, TheFirstWaitsTakeEveryCommand) {
    Recording rec("waits", {{'a', 160.0, 0.25, 'A', 'W', 2}, {'u', 220.0, 0.25, 'B', 'M', 3}});
    const auto continuousRows = continuousGaussRows(rec);
    SearchRig stepwise(rec);
    stepwise.settings.searchGaussIndexRange = {1, 2};
    stepwise.settings.stepwise = true;
    int stayed = 0;
    stepwise.host.onProcessEvents = [&] {
        // A command that has not yet been taken is left alone.
        if (stepwise.state.command != Command::Idle) return;
        // Before the first example of the Gauss or a later pass, FramesChanged is answered three
        // times, and each answer must repeat the wait.
        const bool beforeFirst = stepwise.run.stage >= SearchStage::GaussPass &&
                                 stepwise.run.exampleNumber < 0 && stayed < 3;
        stepwise.state.command = beforeFirst ? Command::FramesChanged : Command::Next;
        // The bool adds 0 or 1.
        stayed += beforeFirst;
    };
    stepwise.search();
    ASSERT_FALSE(stepwise.run.broken);
    EXPECT_EQ(stayed, 3);
    EXPECT_EQ(rowsAfterHead(crlfLines(readBytes(rec.gauss)), 0, "---"), continuousRows);

    SearchRig broken(rec);
    broken.settings.stepwise = true;
    broken.host.onProcessEvents = [&] {
        // BreakPass is given at the first wait, before any frame is analysed.
        if (broken.run.stage == SearchStage::Waiting) broken.state.command = Command::BreakPass;
    };
    broken.search();
    EXPECT_TRUE(broken.run.broken);
    EXPECT_EQ(broken.run.totalFrames, 0u);
    EXPECT_TRUE(broken.host.wasShown(brokenMessage));
}

// Batch flags set the same search fields as the window, and the Gauss path defaults to the wave
// stem plus "GaussSearch.txt".
TEST(WindowsSearchBatch, OptionsReachTheSearchSettings) {
    const BatchOptions o = parseBatchOptions(
        {"--windows-search", "--examples", "3", "--gauss-range", "2, 9", "--best-part-range",
         "-4,6", "--search-averaging", "7", "--no-print-best-part-process",
         "--no-print-only-best-parts", "--gauss-file", "/out/g.txt", "/rec/a.wav"});
    const AnalysisSettings s = batchSettings(o);
    EXPECT_TRUE(o.windowsSearch);
    EXPECT_EQ(s.searchExamplesPerClass, 3);
    EXPECT_EQ(s.searchExamplesText, "3");
    EXPECT_EQ(s.searchGaussIndexRange, (std::pair<std::int16_t, std::int16_t>(2, 9)));
    EXPECT_EQ(s.searchBestPartRange, (std::pair<std::int16_t, std::int16_t>(-4, 6)));
    EXPECT_EQ(s.searchAveragingFrames, 7);
    EXPECT_FALSE(s.printBestPartProcess);
    EXPECT_FALSE(s.printOnlyBestParts);
    EXPECT_EQ(gaussPathFor(o, "/rec/a.wav"), fs::path("/out/g.txt"));
    EXPECT_EQ(gaussPathFor(parseBatchOptions({"--windows-search", "/rec/a.wav"}), "/rec/a.wav"),
              fs::path("/rec/aGaussSearch.txt"));
    // Batch parsing rejects what the window corrects: a Gauss range starting at 0, a reversed
    // range, a single best-part number, zero averaging frames, and --gauss-file without
    // --windows-search.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--windows-search", "--gauss-range", "0,5", "a.wav"},
          {"--windows-search", "--gauss-range", "9,2", "a.wav"},
          {"--windows-search", "--best-part-range", "3", "a.wav"},
          {"--windows-search", "--search-averaging", "0", "a.wav"},
          {"--gauss-file", "g.txt", "a.wav"}})
        EXPECT_THROW(parseBatchOptions(bad), std::invalid_argument) << bad[bad.size() - 2];
}

TEST(WindowsSearchBatch, SearchWritesTheReportAndTheGaussFile) {
    Recording rec("batch", {{'a', 160.0, 0.25, 'A', 'W', 2}, {'u', 220.0, 0.25, 'B', 'M', 3}});
    // The results file is removed first, so that the batch has to create it.
    fs::remove(rec.results);
    const BatchOptions o = parseBatchOptions({"--windows-search", "--examples", "1",
                                              "--gauss-range", "1,2", "--best-part-range", "-1,1",
                                              "--search-averaging", "3", rec.wave.string()});
    const BatchFileResult r = runBatchSearch(o, rec.wave);
    ASSERT_TRUE(r.ok) << r.error;
    // Two examples: 3 best part candidates, Hamming and two Gauss runs, eight shapes with one
    // or two Gauss runs, three frames per run.
    EXPECT_GE(r.searchedFrames, 2u * (3 + 3 * 3 + 8 * 3));
    EXPECT_LE(r.searchedFrames, 2u * (3 + 3 * 3 + 9 * 3));
    EXPECT_TRUE(fs::exists(rec.results));
    const auto report = crlfLines(readBytes(rec.report));
    EXPECT_EQ(report[0], "--------------------------- windowsSearch --------------------");
    EXPECT_TRUE(report.back().ends_with(" searched nbr of windows*nbr of examples."));
    EXPECT_EQ(count(report, "WSperformer procedure. Finished at"), 2u);
    const auto gauss = crlfLines(readBytes(rec.gauss));
    EXPECT_EQ(groups(rowsAfterHead(gauss, 0, std::string(118, '-'))).size(), 2u);

    // A second search does not overwrite the outputs unless asked to.
    const BatchFileResult again = runBatchSearch(o, rec.wave);
    EXPECT_FALSE(again.ok);
    EXPECT_NE(again.error.find("exists (use --force to overwrite)"), std::string::npos);
}

// The averaging runs' frames are weighted and transformed on --jobs threads; the averaging stays
// in order on the search's thread, so the report and the Gauss file are the same bytes for any
// number of jobs (time stamps aside).
TEST(WindowsSearchBatch, JobsGiveTheSameReportAndGaussFile) {
    Recording rec("jobs", fiveVowels());
    const std::regex stamp(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
    auto unstamped = [&](const fs::path& file) {
        return std::regex_replace(readBytes(file), stamp, "<time>");
    };
    std::string report, gauss;
    // The same search with 1, 2 and 7 jobs; the first result becomes the reference that the others
    // must match.
    for (const char* jobs : {"1", "2", "7"}) {
        const BatchOptions o = parseBatchOptions(
            {"--windows-search", "--force", "--jobs", jobs, "--gauss-range", "3,40",
             "--best-part-range", "-2,2", "--search-averaging", "9", rec.wave.string()});
        const BatchFileResult r = runBatchSearch(o, rec.wave);
        ASSERT_TRUE(r.ok) << r.error;
        // Five examples of five best part candidates; every other frame is an averaging run's.
        EXPECT_EQ(r.searchedFramesAhead, std::string(jobs) == "1" ? 0 : r.searchedFrames - 25)
            << jobs;
        if (report.empty()) {
            report = unstamped(rec.report);
            gauss = unstamped(rec.gauss);
            continue;
        }
        EXPECT_EQ(unstamped(rec.report), report) << jobs;
        EXPECT_EQ(unstamped(rec.gauss), gauss) << jobs;
    }
}

} // namespace
} // namespace spectral
