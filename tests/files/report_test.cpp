/*
 * Checks the text the report writer produces for a run: the check-box code tables, the analysis
 * parameters section, the time stamps, the file paths and category names, and the list of
 * standardized streams. Tables are compared line by line after splitting on CRLF. Stamp lines
 * carry the current time, so they are matched by regular expression. ReportTest gives each test
 * its own temporary file, removed before and after, and reads it only after a flush because
 * written text stays buffered until then. Tests on /dev/full make writes fail, to see which call
 * reports it and what the host shows; tests that never open the report check that every writer
 * then returns true and writes nothing.
 */
#include "files/report.h"

#include "files/streams.h"
#include "support/analysis_rig.h"
#include "support/scripted_host.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace spectral {
namespace {

using namespace spectral::testing;

using testing::AnalysisRig;
using testing::ScriptedHost;
namespace fs = std::filesystem;

// Spells out the fixed column padding of the expected rows, so widths read as numbers rather than
// as long literals.
std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Fixture for tests that write into a real report file and read its bytes back.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The suite and test names go into the file name, so no two tests share a report file.
        path_ = fs::path(::testing::TempDir()) /
                (std::string("report_") + info->test_suite_name() + "_" + info->name() + ".txt");
        // Removes whatever an earlier run left, so tests that never open the report can check that
        // no file appears.
        fs::remove(path_);
    }
    void TearDown() override {
        // Runs for every test, including those that never opened the report, so close is also
        // called on an unopened report.
        report.close();
        fs::remove(path_);
    }
    // An ASSERT inside a void helper ends only the helper, not the test, so a failed create is
    // reported here and the test body goes on.
    void open() { ASSERT_TRUE(report.create(path_)); }
    std::string contents() {
        // Written text is buffered, so it is flushed before the bytes are read back from disk.
        report.flush();
        return readBytes(path_);
    }

    ReportFile report;
    fs::path path_;
};

// ---- check-box tables ----

TEST(ReportCodes, BinaryFormShowsBitsUpToTheHighestSetOne) {
    // Each form is 32 characters, a blank and a digit for each of 16 bits, least significant bit
    // first, padded with blanks after the highest set bit. Zero still shows one digit. For
    // example, 0x0107 sets bits 0, 1, 2 and 8, which gives nine digits in 18 characters plus 14
    // blanks.
    struct Case {
        std::uint16_t code;
        std::string form;
    };
    const Case cases[] = {
        {0x0000, " 0" + blanks(30)},
        {0x0001, " 1" + blanks(30)},
        {0x0107, " 1 1 1 0 0 0 0 0 1" + blanks(14)},
        {0x8000, " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1"},
        {0xFFFF, " 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(codeBinaryForm(c.code), c.form) << c.code;
}

// Streams 0, 1, 4, 5, 6, 7, 9, 10 chosen (output code 1909); PS and PC standardized with the
// first bins zeroed (standardize code 8452).
AnalysisSettings tableSettings() {
    // Settings shared by the three table tests; the codes they produce are pinned by the asserts
    // in the rigid-table test.
    AnalysisSettings s;
    s.streamChosen = {true, true, false, false, true, true, true, true, false, true, true, false};
    // Clears every standardize box first, so that only streams 1 (PS) and 7 (PC) are standardized.
    s.standardizeStream = {};
    s.standardizeStream[1] = true;
    s.standardizeStream[7] = true;
    s.zeroFirstBin = true;
    s.curves.standardizeWeighted = false;
    // Bundle 0 is the value row 14 of the table shows as "CCR bundle 0" with vPS.
    s.ccrBundle = 0;
    return s;
}

// Builds one stream row. The index is right-aligned in three columns and followed by ")". The
// caption is right-aligned in 50 columns, followed by the On/Off cells and a bar. The decimal code
// is right-aligned in 9 columns, followed by the binary form and the names, and the row ends with
// a full stop. So i = 3 starts "  3)" and i = 13 starts " 13)".
std::string row(int i, std::string_view caption, const std::string& cells, int decimal,
                const std::string& binary, const std::string& names) {
    std::string text = (i < 10 ? "  " : " ") + std::to_string(i) + ")" +
                       blanks(50 - caption.size()) + std::string(caption) + " " + cells + "|";
    const std::string number = std::to_string(decimal);
    return text + blanks(9 - number.size()) + number + "  |  " + binary + names + ".";
}

TEST(ReportTables, RigidTableMatchesLineByLine) {
    const AnalysisSettings s = tableSettings();
    RunState state;
    // Registers the output and standardize codes in state; the table reads them from there, so the
    // asserts below pin its inputs first.
    registerCheckBoxCodes(s, state);
    ASSERT_EQ(state.outputCode, 1909);
    ASSERT_EQ(state.standardizeCode, 8452);

    // Each On/Off cell is 12 characters wide, and every row has three of them, under the Output,
    // Analyses and Standardize headings.
    const std::string on = "  On        ", off = " Off        ";
    // Every name is written as ' "name", ' and only the last ", " is dropped, so names are
    // separated by a comma and two blanks.
    const std::string psPc = "| \"Power spectrum (PS)\",  \"Power Cepstrum (PC)\"";
    const std::string psPcZero = psPc + ",  \"cPS vPS sPS[0]:=0\"";
    const std::vector<std::string> expected = {
        "List of states of all checkboxes and checkboxes influencing the output streams",
        "The data are valid for results obtained with this program from version 8.1 on.",
        "",
        "CheckBox states, v. rigit:",
        std::string(255, '-'),
        "  i " + blanks(39) +
            "Stream name Output   Analyses  Standardize      | Codes of "
            "checkboxes (c[i]) influencing output| names of \"Standardize\" and "
            "the \"cPS vPS sPS[0]:=0\" check boxes turned on ",
        blanks(91) + "|" + std::string(46, '_') + "|",
        blanks(91) + "|  decimal  |  binary form                     | i.e. 8452 and c[i] ",
        std::string(91, '=') + "|" + std::string(164, '='),
        row(0, "Original signal", on + on + off, 1, " 1" + blanks(30), "| *"),
        row(1, "Weighted signal", off + off + off, 3, " 1 1" + blanks(28), "| *"),
        row(2, "Power spectrum (PS)", on + on + on, 7, " 1 1 1" + blanks(26),
            "| \"Power spectrum (PS)\""),
        row(3, "Smoothed PS (sPS)", off + off + off, 0x210F, " 1 1 1 1 0 0 0 0 1 0 0 0 0 1    ",
            psPcZero),
        row(4, "Mels from smoothed PS (msPS)", on + on + off, 0x211F,
            " 1 1 1 1 1 0 0 0 1 0 0 0 0 1    ", psPcZero),
        row(5, "Time centralized PS (vPS)", on + on + off, 0x2127,
            " 1 1 1 0 0 1 0 0 1 0 0 0 0 1    ", psPcZero),
        row(6, "Spectrum of time constant response (cPS)", on + on + off, 0x2147,
            " 1 1 1 0 0 0 1 0 1 0 0 0 0 1    ", psPcZero),
        row(7, "Signal spectrum phase (aPS)", off + off + off, 0, " 0" + blanks(30), "| *"),
        row(8, "Power Cepstrum (PC)", on + on + on, 0x0107, " 1 1 1 0 0 0 0 0 1" + blanks(14),
            psPc),
        row(9, "Mel PC (mPC)", on + on + off, 0x231F, " 1 1 1 1 1 0 0 0 1 1 0 0 0 1    ", psPcZero),
        row(10, "Time centralized PC (vPC)", on + on + off, 0x0507,
            " 1 1 1 0 0 0 0 0 1 0 1" + blanks(10), psPc),
        row(11, "PC of a time constant response (cPC)", off + off + off, 0x0907,
            " 1 1 1 0 0 0 0 0 1 0 0 1" + blanks(8), psPc),
        row(12, "Multi Mean", off + off + off, 0x231F, " 1 1 1 1 1 0 0 0 1 1 0 0 0 1    ",
            psPcZero),
        " 13)" + blanks(33) + "cPS vPS sPS[0]:=0   -" + blanks(8) + " " + on + "  -" + blanks(9) +
            "|        0  |   0" + blanks(30) + "| *.",
        " 14)" + blanks(40) + "CCR bundle   0" + blanks(10) + "vPS" + blanks(10) + "-" + blanks(9) +
            "|        0  |   0" + blanks(30) +
            "| -. Note, the  \"decimal  |  binary form\" in this row mean the \"CCR bundle\" "
            "radiogroups state index",
        std::string(91, '-') + "|" + std::string(11, '-') + "|" + std::string(34, '-') + "|" +
            std::string(118, '-'),
        blanks(15) +
            "Settings code of all \"standardize\" and the \"cPS vPS sPS[0]:=0\" check boxes: " +
            "|     8452  |   0 0 1 0 0 0 0 0 1 0 0 0 0 1    |",
        std::string(91, '-') + "|" + std::string(11, '-') + "|" + std::string(34, '-') + "|" +
            std::string(118, '-'),
        blanks(12) +
            "Settings code of all \"Output\" check boxes, and the \"CCR bundle\" radiogr state: " +
            "|     1909  |   1 0 1 0 1 1 1 0 1 1 1" + blanks(10) + "|",
        std::string(255, '-'),
        "",
        "* means \"This Out stream was not affected by standarize command nor by the \"cPS vPS "
        "sPS[0]:=0\" checkBox\"",
        "A and B means logical product",
    };
    // true asks for the rigid table, whose label line reads "v. rigit".
    const std::string table = checkBoxTable(s, state, true);
    // Every line, the last one included, ends with CRLF.
    ASSERT_TRUE(table.ends_with("\r\n"));
    const std::vector<std::string> lines = crlfLines(table);
    // The line count is checked first, so a missing or extra line fails once instead of shifting
    // every later comparison.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
}

TEST(ReportTables, WeakTableDiffersInLabelsAndWeakCodes) {
    const AnalysisSettings s = tableSettings();
    RunState state;
    registerCheckBoxCodes(s, state);
    // The same settings and registered state feed both tables; only the third argument differs.
    const std::vector<std::string> rigid = crlfLines(checkBoxTable(s, state, true));
    const std::vector<std::string> weak = crlfLines(checkBoxTable(s, state, false));
    ASSERT_EQ(weak.size(), rigid.size());

    const std::string on = "  On        ", off = " Off        ";
    EXPECT_EQ(weak[3], "CheckBox states, v. week:");
    EXPECT_NE(weak[5].find("Codes of checkboxes (d[i]) influencing output|"), std::string::npos);
    EXPECT_EQ(weak[7], blanks(91) + "|  decimal  |  binary form                     | i.e. 8452 "
                                    "and d[i] ");
    // msPS, mPC and the multi mean are the rows whose weak code differs from the rigid one.
    EXPECT_EQ(weak[9 + 4], row(4, "Mels from smoothed PS (msPS)", on + on + off, 0x201F,
                               " 1 1 1 1 1 0 0 0 0 0 0 0 0 1    ",
                               "| \"Power spectrum (PS)\",  \"cPS vPS sPS[0]:=0\""));
    // In the weak code of mPC, 0x021C sets bits 2, 3, 4 and 9 (4 + 8 + 16 + 512 = 540), which is
    // the binary form shown.
    EXPECT_EQ(weak[9 + 9], row(9, "Mel PC (mPC)", on + on + off, 0x021C,
                               " 0 0 1 1 1 0 0 0 0 1" + blanks(12), "| \"Power spectrum (PS)\""));
    EXPECT_EQ(weak[9 + 12], row(12, "Multi Mean", off + off + off, 0x021C,
                                " 0 0 1 1 1 0 0 0 0 1" + blanks(12), "| \"Power spectrum (PS)\""));
    for (std::size_t i = 0; i < rigid.size(); ++i) {
        if (i != 3 && i != 5 && i != 7 && i != 13 && i != 18 && i != 21) {
            EXPECT_EQ(weak[i], rigid[i]) << i;
        }
    }
}

TEST(ReportTables, BundleRowShowsTheStateIndexAboveBitTwelve) {
    AnalysisSettings s = tableSettings();
    s.streamChosen[11] = true; // output bit 12
    s.ccrBundle = 3;           // bits 13 and 14
    s.standardizeStream[8] = true;
    RunState state;
    registerCheckBoxCodes(s, state);
    // Stream 11 adds 0x1000 (bit 12) and bundle 3 adds 3 << 13 = 0x6000 to the 1909 of the shared
    // settings.
    ASSERT_EQ(state.outputCode, 1909 + 0x1000 + 0x6000);
    const std::vector<std::string> lines = crlfLines(checkBoxTable(s, state, true));

    const std::string on = "  On        ";
    // c[11] with bundle 3 is 0x231F + 3 * 0x2000 = 0x831F (the carry reaches bit 15); the
    // multi-mean box follows cPC's standardize box, but neither row is in that code.
    EXPECT_EQ(lines[9 + 12],
              row(12, "Multi Mean", on + on + on, 0x831F, " 1 1 1 1 1 0 0 0 1 1 0 0 0 0 0 1",
                  "| \"Power spectrum (PS)\",  \"Power Cepstrum (PC)\""));
    // Row 14 shows the chosen bundle and the stream it applies to, here cPC for bundle 3.
    EXPECT_EQ(lines[9 + 14], " 14)" + blanks(40) + "CCR bundle   3" + blanks(10) + "cPC" +
                                 blanks(10) + "-" + blanks(9) + "|        7  |   1 1 1" +
                                 blanks(26) +
                                 "| -. Note, the  \"decimal  |  binary form\" in this row mean "
                                 "the \"CCR bundle\" radiogroups state index");
}

// The writer registers the codes and writes both tables, each after its own "Table n." heading
// line.
TEST_F(ReportTest, TablesAreWrittenAsTableOneAndTableTwoAndRegisterTheCodes) {
    open();
    const AnalysisSettings s = tableSettings();
    RunState state;
    ScriptedHost host;
    EXPECT_TRUE(writeReportTables(s, state, report, host));
    EXPECT_EQ(state.outputCode, 1909);
    EXPECT_EQ(state.standardizeCode, 8452);
    EXPECT_TRUE(state.influenceCodesReady);

    // The expected text is built from a copy of the registered state, so the state the writer left
    // is the one checked above.
    RunState copy = state;
    const std::string expected = "\r\nTable 1.\r\n" + checkBoxTable(s, copy, true) +
                                 "\r\nTable 2.\r\n" + checkBoxTable(s, copy, false);
    EXPECT_EQ(contents(), expected);
    // A successful write shows nothing on the host.
    EXPECT_TRUE(host.shown.empty());
}

// With no report opened, the writer still returns true, but it registers nothing: outputCode stays
// 0 and the influence codes are not marked ready.
TEST_F(ReportTest, TablesWithoutAReportWriteAndRegisterNothing) {
    const AnalysisSettings s = tableSettings();
    RunState state;
    ScriptedHost host;
    EXPECT_TRUE(writeReportTables(s, state, report, host));
    EXPECT_EQ(state.outputCode, 0);
    EXPECT_FALSE(state.influenceCodesReady);
    EXPECT_TRUE(host.shown.empty());
}

// ---- analysis parameters ----

class ReportParametersTest : public ReportTest {
protected:
    // W = 256 at 16 kHz with a 10 ms jump (160 samples); 16000 samples, 15900 category records,
    // the pass ended at portion 99.
    void prepare(std::array<bool, streamCount> chosen) {
        // Runs registerStreams on the new choice, then sets the counts the section reports, so
        // every test starts from the same run figures.
        AnalysisSettings& s = rig.settings;
        s.streamChosen = chosen;
        s.standardizeStream = {};
        registerStreams(s, rig.state, rig.host);
        rig.state.sampleCount = 16000;
        rig.state.cathRecordCount = 15900;
        rig.state.portionNbr = 99;
        rig.state.metPhonCount = 5;
        rig.state.metPersonCount = 2;
        rig.state.metGenderCount = 1;
        rig.state.metAgeCount = 3;
        // Drops any messages that registering showed, so tests see only what the writer shows.
        rig.host.shown.clear();
    }
    // Splits the flushed file on CRLF so sections compare as whole lines.
    std::vector<std::string> written() { return crlfLines(contents()); }

    // W = 256 samples at 16 kHz with a 10 ms jump; the section below reports these values.
    AnalysisRig rig{256, 16000.0, 10.0};
};

// Item 4 gives 160 samples, that is 16000 Hz × 10 ms. Item 6 answers "no" because zeroFirstBin is
// off. The whole section is compared as one vector, so both the order and the number of items are
// checked.
TEST_F(ReportParametersTest, SectionListsItsItemsInOrder) {
    open();
    rig.settings.windowShape = WindowShape::Gauss;
    rig.settings.filterChoice = 2;
    rig.settings.zeroFirstBin = false;
    prepare({false, true, false, false, false, false, false, true, false, false, false, false});
    EXPECT_TRUE(writeAnalysisParameters(rig.settings, rig.state, report, rig.host));

    const std::vector<std::string> expected = {
        "Analysis parameters:",
        "  1) number of streams 2, i.e. (stream name):",
        "    > 1.  Power spectrum (PS)",
        "    > 7.  Power cepstrum (PC)",
        "",
        "  2) windows width  for F0 measurements 256 (temporary value accepted until windows "
        "width and shape for F0 measurements will be developed)",
        "  3) Size of records 1044 bytes", // 12 + 4 * 2 * 129
        "  4) Jump nbr samples 160 samples",
        "  5) weighting windows shape used for spectrum analyses nbr 1 i.e. Gauss",
        "  6) \"cPS vPS sPS[0]:=0\" , i.e. 0-th component of these streams =0? - no",
        "  7) filter nbr 2",
        "  8) weighting windows shape nbr used for F0 measurements 1 i.e.  (temporary value "
        "accepted until windows width and shape for F0measurements will be developed)",
        "",
        "  9) There was analysed 15680 of 15900 samples, i.e. 99 of 100 slices.",
        " 10) number of the \"phon\" values 5",
        " 11) number of the \"person\" values 2",
        " 12) number of the \"gender\" values 1",
        " 13) number of the \"age\" values 3",
        " 14) rate=16000",
        " 15) basic average frames (for vPS, cPS, vPC, cPC)=35",
    };
    EXPECT_EQ(written(), expected);
    EXPECT_TRUE(rig.host.shown.empty());
}

TEST_F(ReportParametersTest, ThreeChosenStreamsGiveThreeNameLinesInSlotOrder) {
    open();
    // Streams 3, 6 and 10 are chosen; each name line carries its stream number.
    prepare({false, false, false, true, false, false, true, false, false, false, true, false});
    writeAnalysisParameters(rig.settings, rig.state, report, rig.host);
    std::vector<std::string> names;
    for (const std::string& line : written())
        if (line.starts_with("    > ")) names.push_back(line.substr(6));
    const std::vector<std::string> expected = {"3.  Cepstraly smoothed PS (sPS)",
                                               "6.  Smoothed mel PS (msPS)",
                                               "10.  Mel power cepstrum (mPC)"};
    EXPECT_EQ(names, expected);
}

TEST_F(ReportParametersTest, MultiMeanAddsBundleAndTwentyTabbedCounts) {
    open();
    // Bundle 2, which the section names "vPC", is listed only because stream 11 (multi mean) is
    // chosen below.
    rig.settings.ccrBundle = 2;
    prepare({false, false, false, false, false, false, false, true, false, false, false, true});
    writeAnalysisParameters(rig.settings, rig.state, report, rig.host);
    const std::vector<std::string> lines = written();
    ASSERT_GE(lines.size(), 3u);
    const std::size_t n = lines.size();
    // The line before the three multi-mean lines is still item 15 of the common section.
    EXPECT_EQ(lines[n - 4], " 15) basic average frames (for vPS, cPS, vPC, cPC)=35");
    EXPECT_EQ(lines[n - 3], "CCR bundle=\"vPC\"; number of multimean=20");
    EXPECT_EQ(lines[n - 2], "Averaging constants:");
    // Slot 0 is the basic count, slot 1 holds 7, slot k > 1 holds 3k; slot 20 is not listed.
    std::string counts = "\t35\t7";
    for (int k = 2; k < 20; ++k) counts += "\t" + std::to_string(3 * k);
    EXPECT_EQ(lines[n - 1], counts);
    // There is one tab before each of 20 counts, for slots 0 to 19.
    EXPECT_EQ(std::count(counts.begin(), counts.end(), '\t'), 20);
}

// The report is never opened: the writer returns true and shows nothing.
TEST_F(ReportParametersTest, WithoutAReportNothingIsWrittenOrShown) {
    prepare({false, true, false, false, false, false, false, true, false, false, false, false});
    EXPECT_TRUE(writeAnalysisParameters(rig.settings, rig.state, report, rig.host));
    EXPECT_TRUE(rig.host.shown.empty());
}

// On /dev/full the section cannot reach the file, so the writer returns false and shows exactly
// one message.
TEST_F(ReportParametersTest, FailedWriteShowsTheRegisterMessage) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    ASSERT_TRUE(report.create("/dev/full"));
    prepare({false, true, false, false, false, false, false, true, false, false, false, false});
    EXPECT_FALSE(writeAnalysisParameters(rig.settings, rig.state, report, rig.host));
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0],
              "[AnalysisParamRegister], Could not write analysis parameters to report file. The "
              "report file probably was  not opened. Debug program or turn to the author.");
}

// ---- the other sections ----

const std::string stamp = R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)";

// The heading is an empty line, the start stamp, and the program's absolute path in quotes.
TEST_F(ReportTest, HeadingNamesTheStartTimeAndTheProgram) {
    open();
    AnalysisSettings s;
    RunState state;
    ScriptedHost host;
    EXPECT_TRUE(writeReportHeading(s, state, report, host));
    const std::string text = readBytes(path_); // flushed by the heading itself
    EXPECT_TRUE(
        std::regex_match(text, std::regex("\r\nWave and cath data reading started at: " + stamp +
                                          "\r\nResults from \"/.+\" launching\\.\r\n")))
        << text;
}

// Each stamp line is preceded by an empty line, so two CRLFs separate consecutive stamps.
TEST_F(ReportTest, StampLinesEachFollowAnEmptyLine) {
    open();
    EXPECT_TRUE(writeReadingFinished(report));
    EXPECT_TRUE(writeAnalysesStarted(report));
    EXPECT_TRUE(writeAnalysesFinished(report));
    const std::string text = readBytes(path_); // the last one flushes
    EXPECT_TRUE(std::regex_match(
        text, std::regex("\r\nWave and cath data reading finished at: " + stamp +
                         "\r\n\r\nSpectral analyses started at: " + stamp +
                         "\r\n\r\nSpectral analyses finished at: " + stamp + "\r\n")))
        << text;
}

// Each path and each name sits on its own line, indented by two blanks. "Größe" is written as the
// single Latin-1 bytes F6 and DF. The literal is split after \xDF so that the following 'e' is not
// read as another hex digit.
TEST_F(ReportTest, InitDataListsPathsAndNamesInLatin1) {
    open();
    AnalysisSettings s;
    s.categoryNames = {"vowel", "speaker", "Geschlecht", "Größe"};
    RunState state;
    state.reportPath = "/data/out/s1Report.txt";
    state.wavePath = "/data/rec/s1.wav";
    state.cathPath = "/data/rec/s1.cath";
    state.resultsPath = "/data/out/s1.spc";
    state.gaussPath = "/data/out/s1GaussSearch.txt";
    ScriptedHost host;
    EXPECT_TRUE(writeInitData(s, state, report, host));
    const std::string expected =
        "Report file path:\r\n  /data/out/s1Report.txt\r\n"
        "Input files paths:\r\n  /data/rec/s1.wav\r\n  /data/rec/s1.cath\r\n"
        "Output files paths:\r\n  /data/out/s1.spc\r\n"
        "  /data/out/s1GaussSearch.txt\r\n"
        "Cathegories names:\r\n  vowel\r\n  speaker\r\n  Geschlecht\r\n"
        "  Gr\xF6\xDF"
        "e\r\n0\r\n";
    EXPECT_EQ(readBytes(path_), expected);
}

// When the section cannot be written to /dev/full, writeInitData returns false.
TEST_F(ReportTest, InitDataReportsAFailedWrite) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    ASSERT_TRUE(report.create("/dev/full"));
    AnalysisSettings s;
    RunState state;
    ScriptedHost host;
    EXPECT_FALSE(writeInitData(s, state, report, host));
}

// Indices are set out of order, but the lines follow row order. "Weighted signal" is listed first,
// because of standardizeWeighted, and is followed by cPS and mPC.
TEST_F(ReportTest, NormalisedStreamsListTheStandardizedRowsInRowOrder) {
    open();
    AnalysisSettings s;
    s.standardizeStream = {};
    s.standardizeStream[10] = true; // mPC
    s.standardizeStream[4] = true;  // cPS
    s.standardizeStream[2] = true;  // the phase cannot be standardized
    s.curves.standardizeWeighted = true;
    s.streamChosen[11] = true; // multi mean on cPS (bundle 1) is standardized with it ...
    s.ccrBundle = 1;
    s.zeroFirstBin = true; // ... but neither it nor the zeroing box is listed
    RunState state;
    ScriptedHost host;
    EXPECT_TRUE(writeNormalisedStreams(s, state, report, host));
    EXPECT_EQ(contents(), "Normalised streams:\r\nWeighted signal\r\n"
                          "Spectrum of time constant response (cPS)\r\nMel PC (mPC)\r\n");
}

// A report that is never created turns every section writer into a no-op that returns true;
// nothing is shown and no file is made.
TEST_F(ReportTest, ClosedReportTakesNoSectionAndShowsNothing) {
    AnalysisSettings s;
    RunState state;
    ScriptedHost host;
    EXPECT_TRUE(writeReportHeading(s, state, report, host));
    EXPECT_TRUE(writeInitData(s, state, report, host));
    EXPECT_TRUE(writeReadingFinished(report));
    EXPECT_TRUE(writeAnalysesStarted(report));
    EXPECT_TRUE(writeAnalysesFinished(report));
    EXPECT_TRUE(writeNormalisedStreams(s, state, report, host));
    EXPECT_TRUE(host.shown.empty());
    EXPECT_FALSE(fs::exists(path_));
}

// Creating the same path again truncates it, so the first run's text is gone.
TEST_F(ReportTest, RecreatingStartsAnEmptyFile) {
    open();
    ASSERT_TRUE(report.write("old run\r\n"));
    report.close();
    open();
    ASSERT_TRUE(report.write("\r\n"));
    EXPECT_EQ(contents(), "\r\n");
}

} // namespace
} // namespace spectral
