/*
 * Checks how saveSlide and saveHistory write one analysed slice and the averaging history into the
 * report held by RunFiles. Each test gets its own report path in the test temp directory, removed
 * before and after the test, and reads the file back as lines that tabFields splits into columns.
 * fillSlide loads the AnalysisRig state with values whose place in the output can be read off, so
 * one check covers both the layout and which vector feeds which column. A save writes only while
 * saveRecordRequested is set and a report is open. A successful slide save clears that request and
 * zeroes the written vectors, so each further save needs fillSlide again.
 */
#include "files/slides.h"

#include "files/run_files.h"
#include "support/analysis_rig.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace spectral {
namespace {

using namespace spectral::testing;

using testing::AnalysisRig;
namespace fs = std::filesystem;

// Returns n spaces, used to rebuild the fixed-width padding the report writes.
std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// Splits at every tab and keeps empty pieces. A line ending in a tab yields a final empty field,
// so "3\tA\t" gives {"3", "A", ""}, and a line without tabs comes back as one field.
std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
        fields.push_back(line.substr(start, at - start));
    fields.push_back(line.substr(start));
    return fields;
}

class SlidesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The file name carries the suite and test name so no two tests share a report; the remove
        // clears whatever an earlier run left behind.
        path_ = fs::path(::testing::TempDir()) /
                (std::string("slides_") + info->test_suite_name() + "_" + info->name() + ".txt");
        fs::remove(path_);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion, so the report is closed and its file
        // removed in every case.
        files.report.close();
        fs::remove(path_);
    }
    // Tests that skip this call leave the report unopened, which is what the refusal tests rely
    // on.
    void open() { ASSERT_TRUE(files.report.create(path_)); }
    std::vector<std::string> written() {
        // The flush pushes buffered report text to the file before it is reopened for reading;
        // binary mode hands the line ends to crlfLines exactly as written.
        files.report.flush();
        std::ifstream in(path_, std::ios::binary);
        return crlfLines({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }

    // Column c of the slide holds c + 1 everywhere, the signal holds its index and cPS row k
    // holds 100 + k.
    void fillSlide() {
        Slide& slide = rig.state.slide;
        // Array index c lands in tab field c + 2 of a value line and is filled with c + 2, so
        // every field shows its own position. The null entry at index 4 skips field 6, the cPS
        // column, which comes from cPSarr row 0 instead.
        std::vector<float>* columns[] = {&slide.weightedSignal,
                                         &slide.powerSpectr,
                                         &slide.slideAngle,
                                         &slide.vPSarr,
                                         nullptr,
                                         &slide.smoothedSpectr,
                                         &slide.melSmoothSpectr,
                                         &slide.powerCepstr,
                                         &slide.vPCarr,
                                         &slide.cPCarr,
                                         &slide.melCepstr};
        for (std::size_t c = 0; c < std::size(columns); ++c)
            if (columns[c]) std::fill(columns[c]->begin(), columns[c]->end(), float(c + 2));
        for (std::size_t i = 0; i < slide.signal.size(); ++i) slide.signal[i] = float(i);
        // Row k of cPSarr feeds multi-mean slot k, hence 100 + k; row 0 is also the plain cPS
        // column.
        for (std::size_t k = 0; k < slide.cPSarr.size(); ++k)
            std::fill(slide.cPSarr[k].begin(), slide.cPSarr[k].end(), float(100 + k));
        // The report shows the first three categories as characters and the fourth as its number,
        // "42".
        slide.categories = {'\xE4', 'P', 'm', 42}; // a Latin-1 phon code
        rig.state.portionNbr = 12;
        rig.state.t0Index = 40;
        rig.state.cepstrumAtT0 = 1.23456f;
        rig.state.vpsStdDev = 0.5f;
        // saveSlide writes nothing unless this request is set.
        rig.state.saveRecordRequested = true;
    }

    AnalysisRig rig{256};
    RunFiles files;
    fs::path path_;
};

const std::string header = blanks(3) + "Nr\tSignal" + blanks(3) + "\tW.Signal" + blanks(9) +
                           "\tPS" + blanks(6) + "\tangle" + blanks(8) + "\tvPS" + blanks(8) +
                           "\tcPS" + blanks(8) + "\tsPS" + blanks(7) + "\tmsPS" + blanks(9) +
                           "\tPC" + blanks(8) + "\tvPC" + blanks(8) + "\tcPC" + blanks(8) +
                           "\tmPC" + "\t";

TEST_F(SlidesTest, SlideHasHeadW12ValueLinesAndTheRuler) {
    open();
    fillSlide();
    // With stream 11 (multi mean) off, each value line holds the point number, 12 values and a
    // trailing tab.
    rig.settings.streamChosen[11] = false;
    saveSlide(rig.settings, rig.state, files, rig.host);
    // A completed save clears the request.
    EXPECT_FALSE(rig.state.saveRecordRequested);

    const std::vector<std::string> lines = written();
    const std::vector<std::string> head = {
        "",
        "Slice number: 12; weighting window: &Hamming; points: 256",
        "",
        "T0 idx                              " + blanks(10) + "40",
        "Cepstrum amplitude at T0 idx        " + blanks(6) + "1.2346",
        "Dynamics of deconvoluted spectrum   " + blanks(6) + "0.5000",
        "Cath 1, i.e. phon: \"\xE4\", Cath 2, i.e. person: \"P\", Cath 3, i.e. gender: \"m\", Cath "
        "4, i.e. age: \"42\".",
        "",
        "The vectors components are written in columns separated with tabs",
        "",
        header,
    };
    // The header block, one value line for each of the 256 points, then the ruler line and an
    // empty line.
    ASSERT_EQ(lines.size(), head.size() + 256 + 2);
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << i;

    for (std::size_t i = 0; i < 256; ++i) {
        const std::vector<std::string> fields = tabFields(lines[head.size() + i]);
        ASSERT_EQ(fields.size(), 1u + 12u + 1u) << i; // number, 12 values, trailing tab
        EXPECT_EQ(fields[0], std::to_string(i));
        EXPECT_EQ(fields.back(), "");
    }
    // Each value is printed in scientific form with a four-digit exponent; only the cPS field
    // (100) breaks the 2 to 12 run.
    EXPECT_EQ(lines[head.size() + 3], "3\t 3.000E+0000\t 2.000E+0000\t 3.000E+0000\t 4.000E+0000"
                                      "\t 5.000E+0000\t 1.000E+0002\t 7.000E+0000\t 8.000E+0000"
                                      "\t 9.000E+0000\t 1.000E+0001\t 1.100E+0001\t 1.200E+0001\t");
    EXPECT_EQ(lines[head.size() + 256], std::string(88, '='));
    EXPECT_EQ(lines[head.size() + 257], "");
}

// With stream 11 on, the column header gains one right-aligned count per multi-mean slot and every
// value line gains 21 columns.
TEST_F(SlidesTest, MultiMeanAddsTwentyOneCountsAndColumns) {
    open();
    fillSlide();
    rig.settings.streamChosen[11] = true;
    saveSlide(rig.settings, rig.state, files, rig.host);

    const std::vector<std::string> lines = written();
    std::string counts;
    // Slot 0 is the basic count (35), slot 1 holds 7, slot k > 1 holds 3k.
    for (int count : {35, 7})
        counts += blanks(12 - std::to_string(count).size()) + std::to_string(count) + "\t";
    for (int k = 2; k <= 20; ++k)
        counts += blanks(12 - std::to_string(3 * k).size()) + std::to_string(3 * k) + "\t";
    // The head block has 11 lines with the column header last, so lines[10] is that header.
    EXPECT_EQ(lines[10], header + counts);

    // 1 number, 12 base values, 21 slot values and the trailing empty field make 35 fields.
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(tabFields(lines[11 + i]).size(), 1u + 33u + 1u) << i;
    // The slot-0 column repeats cPS; slot k shows 100 + k.
    const std::vector<std::string> fields = tabFields(lines[11 + 200]);
    // Field 6 is cPS, fields 13 to 33 are slots 0 to 20, so slot 0 repeats cPSarr row 0 and slot
    // 20 shows 120.
    EXPECT_EQ(fields[6], " 1.000E+0002");
    EXPECT_EQ(fields[13], " 1.000E+0002");
    EXPECT_EQ(fields[14], " 1.010E+0002");
    EXPECT_EQ(fields[33], " 1.200E+0002");
}

TEST_F(SlidesTest, WrittenValuesAreClearedFromTheSlide) {
    open();
    fillSlide();
    rig.settings.streamChosen[11] = true;
    saveSlide(rig.settings, rig.state, files, rig.host);
    const Slide& slide = rig.state.slide;
    auto zero = [](const std::vector<float>& v) {
        return std::all_of(v.begin(), v.end(), [](float x) { return x == 0.0f; });
    };
    // After a save every vector that was written reads zero, so the next slice is never mixed with
    // this one.
    for (const std::vector<float>* v :
         {&slide.signal, &slide.weightedSignal, &slide.powerSpectr, &slide.slideAngle,
          &slide.powerCepstr, &slide.smoothedSpectr, &slide.melSmoothSpectr, &slide.melCepstr,
          &slide.cPCarr, &slide.vPCarr, &slide.vPSarr})
        EXPECT_TRUE(zero(*v));
    for (const std::vector<float>& v : slide.cPSarr) EXPECT_TRUE(zero(v));
}

TEST_F(SlidesTest, FirstLineNamesTheShapeAndTheGaussDeviation) {
    struct Case {
        WindowShape shape;
        std::int32_t numerator;
        std::uint16_t divisor;
        std::string line;
    };
    // The Gauss deviation is numerator divided by divisor: 128 / 200 = 0.64, 100 / 200 = 0.5,
    // 1000000 / 1 = 1000000. Only the Gauss shape appends it, and each window name keeps its "&"
    // accelerator.
    const Case cases[] = {
        {WindowShape::Hamming, 128, 200,
         "Slice number: 12; weighting window: &Hamming; points: 256"},
        {WindowShape::Gauss, 128, 200,
         "Slice number: 12; weighting window: &Gauss; points: 256; Gauss standard deviation=0.64"},
        {WindowShape::Gauss, 100, 200,
         "Slice number: 12; weighting window: &Gauss; points: 256; Gauss standard deviation=0.5"},
        {WindowShape::Hann, 128, 200, "Slice number: 12; weighting window: H&ann; points: 256"},
        {WindowShape::Gauss, 1000000, 1,
         "Slice number: 12; weighting window: &Gauss; points: 256; Gauss standard "
         "deviation=1000000"},
        {WindowShape::Gauss, 1, 65535,
         "Slice number: 12; weighting window: &Gauss; points: 256; Gauss standard "
         "deviation=0.000015259021896696422"},
    };
    // All cases append to one report; fillSlide before each save restores the request flag and
    // values the previous save cleared.
    open();
    for (const Case& c : cases) {
        fillSlide();
        rig.settings.windowShape = c.shape;
        rig.settings.gaussDeviationPoints = c.numerator;
        rig.settings.gaussRatioDivisor = c.divisor;
        saveSlide(rig.settings, rig.state, files, rig.host);
    }
    std::vector<std::string> firsts;
    // Only a slice's first line starts with "Slice number: ", so matches come one per save, in
    // save order.
    for (const std::string& line : written())
        if (line.starts_with("Slice number: ")) firsts.push_back(line);
    ASSERT_EQ(firsts.size(), std::size(cases));
    for (std::size_t i = 0; i < firsts.size(); ++i) EXPECT_EQ(firsts[i], cases[i].line);
}

TEST_F(SlidesTest, SlideWithoutRequestWritesNothing) {
    open();
    fillSlide();
    // With the request cleared nothing is written, and the slide keeps its fill because clearing
    // happens only after a write.
    rig.state.saveRecordRequested = false;
    saveSlide(rig.settings, rig.state, files, rig.host);
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(rig.state.slide.signal[5], 5.0f);
}

TEST_F(SlidesTest, SlideWithoutReportIsRefused) {
    // No open() here, so no report exists and the save has to be refused through a host message.
    fillSlide();
    saveSlide(rig.settings, rig.state, files, rig.host);
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0],
              "The slide can not be saved because you have chosen \"Not save report\"");
    EXPECT_FALSE(rig.state.saveRecordRequested);
    // A refused save creates no file.
    EXPECT_FALSE(fs::exists(path_));
}

// ---- averaging history ----

class SlidesHistoryTest : public SlidesTest {
protected:
    // Element i of row j holds j + i / 1000, so row 2 prints 2.0000, 2.0010 and ends at 2.1280
    // after 129 values. Every meanSum element is 1.23456, printed as 1.235.
    void fillHistory() {
        for (std::size_t k = 0; k < rig.state.history.size(); ++k) {
            History& h = rig.state.history[k];
            for (std::uint32_t j = 0; j < h.rows; ++j)
                for (std::uint32_t i = 0; i < h.rowLength; ++i) h.row(j)[i] = j + i / 1000.0L;
            std::fill(rig.state.meanSum[k].begin(), rig.state.meanSum[k].end(), 1.23456);
        }
        rig.state.historyRow[0] = 6; // portion 7 filled row 6 of 35
        rig.state.historyRow[1] = 6; // and row 6 of 7
        // portionNbr appears as "slice nuber=7" in the history headings.
        rig.state.portionNbr = 7;
    }
};

TEST_F(SlidesHistoryTest, HistoryListsEverySlotWithItsRowsAndMean) {
    open();
    fillHistory();
    ASSERT_EQ(rig.state.history[0].rows, 35u);
    saveHistory(rig.settings, rig.state, files, rig.host);
    const std::vector<std::string> lines = written();

    ASSERT_GE(lines.size(), 40u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], std::string(80, '=') + "\t");
    EXPECT_EQ(lines[2], "History of PC averaging over time, showed here as \"cPC\", count=256, "
                        "slice nuber=7. Debug purpose, for convenient read in excel.");
    EXPECT_EQ(lines[3], "   i\t   j\t means terms vectors\t");
    // Slot 0's write point is historyRow[0] + 1 = 7, which still fits inside its 35 rows.
    EXPECT_EQ(lines[4], "0-th mean, 35 time-points; ring buffer write-point=7 (index counts from "
                        "0); slice nuber=7\t");
    for (std::size_t j = 0; j < 35; ++j) {
        const std::vector<std::string> fields = tabFields(lines[5 + j]);
        // Slot index, row index, 129 row values and the trailing empty field.
        ASSERT_EQ(fields.size(), 2u + 129u + 1u) << j;
        EXPECT_EQ(fields[0], "   0");
        EXPECT_EQ(fields[1], blanks(4 - std::to_string(j).size()) + std::to_string(j));
    }
    EXPECT_TRUE(lines[5 + 2].starts_with("   0\t   2\t  2.0000\t  2.0010\t  2.0020\t"));
    EXPECT_TRUE(lines[5 + 2].ends_with("\t  2.1280\t"));
    const std::vector<std::string> mean = tabFields(lines[5 + 35]);
    ASSERT_EQ(mean.size(), 2u + 129u + 1u);
    EXPECT_EQ(mean[0], "Mean   ");
    EXPECT_EQ(mean[1], "");
    EXPECT_EQ(mean[2], "   1.235");
    // Slot 1 wraps its write point; slot 20 is the last one listed.
    EXPECT_EQ(lines[5 + 36], "1-th mean, 7 time-points; ring buffer write-point=0 (index counts "
                             "from 0); slice nuber=7\t");
    // Slot 1 holds only 7 rows, so its write point 6 + 1 wraps to 0.
    std::size_t slots = 0, rows = 0, means = 0;
    for (const std::string& line : lines) {
        slots += line.find("-th mean, ") != std::string::npos;
        means += line.starts_with("Mean   \t\t");
        // A row line starts with the four-wide slot index, so its fifth character is a tab; the "
        // i" column header has the same shape and is left out.
        rows += line.size() > 5 && line[4] == '\t' && line[0] == ' ' && !line.starts_with("   i");
    }
    EXPECT_EQ(slots, 21u);
    EXPECT_EQ(means, 21u);
    // 35 + 7 + 3 × (2 + … + 20) = 42 + 627 = 669 row lines.
    std::size_t expectedRows = 35 + 7;
    for (int k = 2; k <= 20; ++k) expectedRows += 3 * k;
    EXPECT_EQ(rows, expectedRows);
    // The output ends with slot 20's mean line.
    EXPECT_TRUE(lines.back().starts_with("Mean   \t\t"));
}

TEST_F(SlidesHistoryTest, HistoryWithoutReportIsRefused) {
    fillHistory();
    // No report is open, so saveHistory only shows the refusal and creates no file.
    saveHistory(rig.settings, rig.state, files, rig.host);
    ASSERT_EQ(rig.host.shown.size(), 1u);
    EXPECT_EQ(rig.host.shown[0], "History of averaging process can not be saved due to that you "
                                 "have chosen \"Not save report\".");
    EXPECT_FALSE(fs::exists(path_));
}

} // namespace
} // namespace spectral
