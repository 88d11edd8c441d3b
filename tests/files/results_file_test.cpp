/*
 * Checks the .spc results file a run writes. The file starts with a header of eight records of R
 * bytes each, R being 12 bytes plus 4 per stream cell, and then holds one record per analysed
 * portion. ResultsRig opens the file on a scratch path with the chosen streams; WhatToSave writes
 * the header and returns where the data records start, counted in 32-bit words; outRecordToFile
 * appends a data record. The helpers read the file back as little-endian words, so each field can
 * be compared with a value the test works out, shown in hex on a mismatch. Further tests cover
 * category-name trimming, path truncation and Latin-1 coding, header values too large to store,
 * and the messages shown for closed files or failed writes.
 */
#include "files/results_file.h"

#include "files/run_files.h"
#include "files/streams.h"
#include "view/run_view.h"
#include "support/analysis_rig.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace spectral {
namespace {

using namespace spectral::testing;

using testing::AnalysisRig;
namespace fs = std::filesystem;

// The word left in header cells that the header does not set, and in stream cells once the header
// has been written.
constexpr std::uint32_t fill = 0x7F7FFFFF;

std::uint32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
    // Assembles bytes little-endian whatever the host order. at() throws past the end, so a short
    // file fails the test instead of being read out of range.
    return std::uint32_t(bytes.at(offset)) | std::uint32_t(bytes.at(offset + 1)) << 8 |
           std::uint32_t(bytes.at(offset + 2)) << 16 | std::uint32_t(bytes.at(offset + 3)) << 24;
}

// The words of record k of a file of R-byte records.
std::vector<std::uint32_t> recordWords(const std::vector<unsigned char>& bytes, std::size_t r,
                                       std::size_t k) {
    // r / 4 words, starting at byte k × r.
    std::vector<std::uint32_t> words(r / 4);
    for (std::size_t w = 0; w < words.size(); ++w) words[w] = wordAt(bytes, k * r + 4 * w);
    return words;
}

// Packs the text bytes little-endian into r / 4 zeroed words, so "ab" with r = 8 gives 0x00006261
// and then 0. The text must fit in r bytes.
std::vector<std::uint32_t> textWords(const std::string& text, std::size_t r) {
    std::vector<std::uint32_t> words(r / 4, 0);
    for (std::size_t i = 0; i < text.size(); ++i)
        words[i / 4] |= std::uint32_t(static_cast<unsigned char>(text[i])) << (8 * (i % 4));
    return words;
}

void expectWords(const std::vector<std::uint32_t>& actual,
                 const std::vector<std::uint32_t>& expected, const char* record) {
    // ASSERT stops at the first mismatched word and prints both words in hex.
    ASSERT_EQ(actual.size(), expected.size()) << record;
    for (std::size_t w = 0; w < actual.size(); ++w)
        ASSERT_EQ(actual[w], expected[w]) << record << ", word " << w << std::hex << " got 0x"
                                          << actual[w] << " expected 0x" << expected[w];
}

// A run with its results file created empty.
struct ResultsRig {
    // Settings and state of a run with W, rate and jump as given to the constructor.
    AnalysisRig rig;
    RunFiles files;
    fs::path path;

    explicit ResultsRig(std::uint16_t width = 256, double rate = 16000.0, double jumpMs = 10.0,
                        std::initializer_list<int> streams = {7})
        : rig(width, rate, jumpMs) {
        // Clears every stream first, so that only the listed ones are chosen.
        rig.settings.streamChosen.fill(false);
        for (int id : streams) rig.settings.streamChosen[id] = true;
        rig.settings.doPC = true;
        // The results file is created empty on a scratch path.
        path = scratchFile("results_file_test", "out.spc");
        EXPECT_TRUE(files.results.create(path));
        // The file is marked open in the run state as well as in files, so the writers treat it as
        // open.
        rig.state.resultsFileOpen = true;
        // These paths end up in header records 6 and 7.
        rig.state.wavePath = "/data/recordings/vowels.wav";
        rig.state.cathPath = "/data/recordings/vowels.cath";
    }

    AnalysisSettings& s() { return rig.settings; }
    RunState& state() { return rig.state; }
    // Omitted by default, so the analysis parameters are not appended to the report.
    std::uint32_t whatToSave(ParametersSection section = ParametersSection::Omitted) {
        return WhatToSave(rig.settings, rig.state, files, rig.host, section);
    }
    void writeRecord() { outRecordToFile(rig.settings, rig.state, files, rig.host); }
    std::vector<unsigned char> bytes() {
        // Records are buffered, so they are flushed before the file is read.
        files.results.flush();
        return fileBytes(path);
    }
};

// ---------------------------------------------------------------------------------------------
// Record size

struct SizeCase {
    std::uint16_t width;
    std::vector<int> streams;
    std::uint32_t size;
};

class ResultsFileRecordSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResultsFileRecordSize, IsTwelveBytesPlusFourPerStreamCell) {
    // R = 12 + 4 × slots × (W/2 + 1). For W = 256 one stream gives 12 + 4 × 129 = 528. All twelve
    // streams take 31 slots: 12 + 4 × 31 × 129 = 16008. W = 2 gives 2 cells, so 20. W = 4096 with
    // streams 1 and 7 gives 2 × 2049 cells, so 16404.
    const SizeCase& c = GetParam();
    AnalysisRig rig(c.width);
    rig.settings.streamChosen.fill(false);
    for (int id : c.streams) rig.settings.streamChosen[id] = true;
    rig.settings.doPC = true;
    // The slots are worked out here, before recordSize reads them.
    registerStreams(rig.settings, rig.state, rig.host);
    EXPECT_EQ(recordSize(rig.settings, rig.state), c.size);
}

INSTANTIATE_TEST_SUITE_P(ResultsFile, ResultsFileRecordSize,
                         ::testing::Values(SizeCase{256, {7}, 528},
                                           SizeCase{
                                               256, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 16008},
                                           SizeCase{2, {7}, 20}, SizeCase{4096, {1, 7}, 16404}));

// ---------------------------------------------------------------------------------------------
// The header, byte by byte

TEST(ResultsFileHeader, WrittenFromTheStartTakesEightRecordsAndEveryFieldIsInPlace) {
    ResultsRig r(256, 16000.0, 10.0, {7});
    AnalysisSettings& s = r.s();
    RunState& st = r.state();
    s.windowShape = WindowShape::Hann;
    s.zeroFirstBin = true;
    st.standardizeCode = 0x2004;
    st.outputCode = 0x0100;
    for (unsigned char c : {'a', 'e'}) st.metPhonSet.set(c);
    st.metPersonSet.set('K');
    st.metGenderSet.set('M');
    st.metAgeSet.set(35);
    st.metPhonCount = 2;
    st.metPersonCount = st.metGenderCount = st.metAgeCount = 1;
    st.outputRecord.out_sliceNbr = 99;
    st.outputRecord.phon = 'o';
    st.outputRecord.pF0 = 123.5f;

    // The returned position is in words: 8 records × 528 bytes / 4 = 1056.
    const std::uint32_t position = r.whatToSave();

    constexpr std::size_t R = 12 + 4 * 129; // one stream of 129 cells
    EXPECT_EQ(position, 8 * R / 4);
    EXPECT_EQ(position, 1056u);
    const auto bytes = r.bytes();
    ASSERT_EQ(bytes.size(), 8 * R);
    EXPECT_TRUE(r.rig.host.shown.empty()) << r.rig.host.shown.front();
    // One byte per category count: 2 phon values, then 1 each for person, gender and age.
    const std::uint32_t metCounts = 2 | 1 << 8 | 1 << 16 | 1u << 24;
    // The rate takes the low 16 bits. The top byte holds 35, the basic averaging count that also
    // opens record 5.
    const std::uint32_t rateWord = 16000 | 20 << 16 | 35u << 24;

    // The record starts as all fill, so only the words the header sets differ.
    std::vector<std::uint32_t> rec0(R / 4, fill);
    rec0[0] = 256 | 1 << 16;
    rec0[1] = 528 | 256 << 16;
    rec0[2] = 2 | 2 << 8 | 1 << 16 | 160u << 24; // Hann twice, sPS[0]:=0, jump 160
    rec0[3] = 0x2004 | 0x0100u << 16;
    rec0[R / 4 - 2] = metCounts;
    rec0[R / 4 - 1] = rateWord;
    expectWords(recordWords(bytes, R, 0), rec0, "record 0");

    // Record 1 holds the four category names, each ended by a zero byte, 23 bytes in all, and zero
    // padding.
    expectWords(recordWords(bytes, R, 1),
                textWords(std::string("phon\0person\0gender\0age\0", 23), R), "record 1");

    std::vector<std::uint32_t> rec2(R / 4, fill);
    rec2[0] = 0; // no portion analysed yet
    // The stream name with its zero byte is 24 bytes, that is six words, after the portion word.
    const std::string name("7.  Power cepstrum (PC)\0", 24);
    const auto nameWords = textWords(name, 24);
    std::copy(nameWords.begin(), nameWords.end(), rec2.begin() + 1);
    rec2[R / 4 - 2] = 0 | 1 << 8 | 1 << 16 | 1u << 24; // bundle 0 in place of the phon count
    rec2[R / 4 - 1] = rateWord;
    expectWords(recordWords(bytes, R, 2), rec2, "record 2");

    // Unlike records 0 and 2, record 3 starts from zero.
    std::vector<std::uint32_t> rec3(R / 4, 0);
    rec3[0] = 0x01010301;
    rec3[1] = 4;                 // cepstrum, range code 0
    rec3[2] = 128 | 2000u << 16; // last index W/2; the cepstrum panel's range with no curve shown
    rec3[3] = 0x00FF0000;        // blue
    rec3[4] = 0;                 // influence codes: not worked out yet
    rec3[R / 4 - 1] = 1602 / 5 | 15u << 16;
    expectWords(recordWords(bytes, R, 3), rec3, "record 3");

    // Each category has a 256-bit set of 8 words, at words 0, 8, 16 and 24. For example 'a' (97)
    // lands in word 3 at bit 1.
    std::vector<std::uint32_t> rec4(R / 4, 0);
    rec4[0 + 'a' / 32] |= 1u << ('a' % 32);
    rec4[0 + 'e' / 32] |= 1u << ('e' % 32);
    rec4[8 + 'K' / 32] |= 1u << ('K' % 32);
    rec4[16 + 'M' / 32] |= 1u << ('M' % 32);
    rec4[24 + 35 / 32] |= 1u << (35 % 32);
    expectWords(recordWords(bytes, R, 4), rec4, "record 4");

    // One byte per averaging slot, 20 in all: 35, 7, then 3k for k = 2 to 19.
    std::vector<unsigned char> counts = {35, 7};
    for (int k = 2; k < 20; ++k) counts.push_back(static_cast<unsigned char>(3 * k));
    expectWords(recordWords(bytes, R, 5), textWords(std::string(counts.begin(), counts.end()), R),
                "record 5");
    expectWords(recordWords(bytes, R, 6), textWords("/data/recordings/vowels.wav", R), "record 6");
    expectWords(recordWords(bytes, R, 7), textWords("/data/recordings/vowels.cath", R), "record 7");

    // The cells are back at the fill value and the portion's own fields are untouched.
    for (float cell : st.streamArray) ASSERT_EQ(std::bit_cast<std::uint32_t>(cell), fill);
    EXPECT_EQ(st.outputRecord.out_sliceNbr, 99u);
    EXPECT_EQ(st.outputRecord.phon, 'o');
    EXPECT_EQ(st.outputRecord.pF0, 123.5f);
}

TEST(ResultsFileHeader, RewrittenAfterTheRunCarriesTheLastPortionAndTheInfluenceCodes) {
    ResultsRig r(256, 16000.0, 10.0, {0, 1, 11});
    r.s().ccrBundle = 2;
    r.whatToSave();
    const std::size_t R = recordSize(r.s(), r.state());
    // Streams 0 and 1 take slots 0 and 1, and multi mean over bundle 2 takes slots 2 to 21, so R =
    // 12 + 4 × 22 × 129.
    ASSERT_EQ(R, 12u + 4 * 22 * 129);
    // Three data records follow the header, for portions 1 to 3.
    for (std::uint32_t portion = 1; portion <= 3; ++portion) {
        r.state().outputRecord.out_sliceNbr = portion;
        r.writeRecord();
    }
    const auto before = r.bytes();

    r.state().portionNbr = 3;
    r.state().influenceCodesReady = true;
    // Seeking to the start makes the second header overwrite the first eight records in place.
    ASSERT_TRUE(r.files.results.seekStart());
    // 2R words is the same 8R bytes as the first header.
    EXPECT_EQ(r.whatToSave(ParametersSection::Written), 2 * R);
    const auto after = r.bytes();

    // The file still holds 8 header and 3 data records.
    ASSERT_EQ(after.size(), 11 * R);
    EXPECT_TRUE(std::equal(before.begin() + 8 * R, before.end(), after.begin() + 8 * R))
        << "the data records stay";
    // Word 0 of record 2 now holds portion 3, where the first header had 0.
    EXPECT_EQ(wordAt(after, 2 * R), 3u);
    const auto rec3 = recordWords(after, R, 3);
    // Value 3 of slot k sits at word 1 + k*129 + 3: rigid code low, weak code high.
    EXPECT_EQ(rec3[1 + 0 * 129 + 3], 0x0001u | 0x0001u << 16);  // signal
    EXPECT_EQ(rec3[1 + 1 * 129 + 3], 0x0007u | 0x0007u << 16);  // PS
    EXPECT_EQ(rec3[1 + 2 * 129 + 3], 0x631Fu | 0x421Cu << 16);  // mm over vPC
    EXPECT_EQ(rec3[1 + 21 * 129 + 3], 0x631Fu | 0x421Cu << 16); // its last
    EXPECT_EQ(rec3[1 + 2 * 129 + 0], 4u);                       // a cepstrum bundle
    EXPECT_EQ(rec3[1 + 0 * 129 + 1], 255u | 0x7F7Fu << 16);     // stream 0 ends at W-1
    EXPECT_EQ(rec3[1 + 2 * 129 + 2], 0x0000FFFFu);              // the vPC bundle is drawn in yellow
}

TEST(ResultsFileHeader, AppendsTheAnalysisParametersToTheReportUnlessToldNotTo) {
    ResultsRig r(256, 16000.0, 10.0, {7});
    // A report file is opened alongside the results, so the header can append its parameters
    // there.
    const fs::path report = scratchFile("results_file_test", "report.txt");
    ASSERT_TRUE(r.files.report.create(report));
    auto reportText = [&] {
        r.files.report.flush();
        const auto bytes = fileBytes(report);
        return std::string(bytes.begin(), bytes.end());
    };

    r.whatToSave(ParametersSection::Omitted);
    EXPECT_EQ(reportText().find("Analysis parameters:"), std::string::npos);
    // Seeking to the start lets the second header overwrite the first.
    r.files.results.seekStart();
    r.whatToSave(ParametersSection::Written);
    const std::string text = reportText();
    EXPECT_NE(text.find("Analysis parameters:"), std::string::npos);
    EXPECT_NE(text.find("7.  Power cepstrum (PC)"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Category names

struct NamesCase {
    // The four input names, the byte limit, and the expected trimmed names and joined text.
    std::vector<std::string> names;
    std::size_t limit;
    std::vector<std::string> trimmed;
    std::string text;
};

// gtest prints a failing case through this, since the names can be hundreds of characters long.
std::ostream& operator<<(std::ostream& os, const NamesCase& c) {
    return os << "limit " << c.limit << ", first name " << c.names[0].size() << " characters";
}

class ResultsFileCategoryNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ResultsFileCategoryNames, TrimLongestFirstAndJoinBelowTheLimit) {
    const NamesCase& c = GetParam();
    const CategoryNamesText out =
        categoryNamesText({c.names[0], c.names[1], c.names[2], c.names[3]}, c.limit);
    EXPECT_EQ(std::vector<std::string>(out.trimmed.begin(), out.trimmed.end()), c.trimmed);
    EXPECT_EQ(out.text, c.text);
    // The joined text must stay strictly below the limit.
    EXPECT_LT(out.text.size(), c.limit);
}

const std::string x255(255, 'x');
const std::string y255(255, 'y');

// In the last case 4 × 131 = 524 characters of trimmed names are kept. The text then holds 131 +
// 131 + 131 + 126 characters plus four zero bytes, 523 bytes, below 524.
INSTANTIATE_TEST_SUITE_P(
    ResultsFile, ResultsFileCategoryNames,
    ::testing::Values(
        // Everything fits.
        NamesCase{{"phon", "person", "gender", "age"},
                  524,
                  {"phon", "person", "gender", "age"},
                  std::string("phon\0person\0gender\0age\0", 23)},
        // R = 20: the sum 19 is cut to 16 longest names first, last first; "gend" no longer
        // fits whole with its zero byte, so it keeps what leaves the text below 16 bytes.
        NamesCase{{"phon", "person", "gender", "age"},
                  16,
                  {"phon", "perso", "gend", "age"},
                  std::string("phon\0perso\0gen\0", 15)},
        // One long name is cut alone until the sum fits.
        NamesCase{{"a", std::string(300, 'x'), "bb", "ccc"},
                  16,
                  {"a", std::string(10, 'x'), "bb", "ccc"},
                  std::string("a\0xxxxxxxxxx\0b\0", 15)},
        // Four long names end at a common length.
        NamesCase{
            {x255, y255, x255, y255},
            524,
            {x255.substr(0, 131), y255.substr(0, 131), x255.substr(0, 131), y255.substr(0, 131)},
            x255.substr(0, 131) + '\0' + y255.substr(0, 131) + '\0' + x255.substr(0, 131) + '\0' +
                y255.substr(0, 126) + '\0'}));

TEST(ResultsFileCategoryNames, SmallRecordShowsTheTotalAndTheTrimmedNames) {
    // W = 2 gives R = 20, too short for the names.
    ResultsRig r(2, 16000.0, 10.0, {7}); // R = 20
    r.s().categoryNames = {"phon", "person", "gender", "age"};
    cathNamesDescr(r.s(), r.files, r.rig.host, 20);
    const auto bytes = r.bytes();
    // The joined text is padded with zero bytes to the full 20-byte record.
    const std::string expected("phon\0perso\0gen\0\0\0\0\0\0", 20);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
    RunView& view = r.rig.host.view();
    // The caption shows the untrimmed sum 4 + 6 + 6 + 3 = 19. The labels show the trimmed names,
    // so the third is "gend" although the text keeps only "gen".
    EXPECT_EQ(view.text(Control::StartWaveFmtIdCaption), "Total length=19");
    EXPECT_EQ(view.text(Control::ViewerCategory1NameLabel), "phon");
    EXPECT_EQ(view.text(Control::ViewerCategory2NameLabel), "perso");
    EXPECT_EQ(view.text(Control::ViewerCategory3NameLabel), "gend");
    EXPECT_EQ(view.text(Control::ViewerCategory4NameLabel), "age");
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST(ResultsFilePaths, LongerThanARecordKeepTheirLastCharactersWithoutAZero) {
    ResultsRig r(256, 16000.0, 10.0, {7});
    std::string path = "/";
    while (path.size() < 600) path += "dir" + std::to_string(path.size()) + "/";
    path.resize(600);
    // A 600-character path in 528-byte records keeps its last 528 characters, filling the record
    // with no zero byte.
    const std::string kept = path.substr(600 - 528);
    r.state().wavePath = path;

    r.whatToSave();

    const auto bytes = r.bytes();
    ASSERT_EQ(bytes.size(), 8u * 528);
    // Record 6 holds the wave path.
    EXPECT_EQ(std::string(bytes.begin() + 6 * 528, bytes.begin() + 7 * 528), kept);
    ASSERT_EQ(r.rig.host.shown.size(), 1u);
    // One message gives both the full path and the tail saved.
    EXPECT_EQ(r.rig.host.shown[0], "Streams are too short to register full path, i.e. the path \"" +
                                       path + "\" will be saved as \"" + kept + "\"");
}

TEST(ResultsFilePaths, GoToDiskInLatin1) {
    ResultsRig r(256, 16000.0, 10.0, {7});
    r.state().cathPath = "/data/Łódź/é.cath"; // Ł has no Latin-1 form
    r.whatToSave();
    const auto bytes = r.bytes();
    // Ł and ź become '?', ó becomes F3 and é becomes E9. The literal is split after \xF3 so that
    // 'd' is not read as a hex digit.
    const std::string expected = "/data/?\xF3"
                                 "d?/\xE9.cath";
    EXPECT_EQ(std::string(bytes.begin() + 7 * 528, bytes.begin() + 7 * 528 + expected.size()),
              expected);
    // The path is shorter than the record, so a zero byte ends it.
    EXPECT_EQ(bytes[7 * 528 + expected.size()], 0);
}

// ---------------------------------------------------------------------------------------------
// Parameters that do not fit

TEST(ResultsFileParameters, AJumpAbove255StopsTheRegisteringAtItemFour) {
    ResultsRig r(256, 44100.0, 10.0, {7});
    // 44100 Hz × 10 ms = 441 jump points, more than a byte can hold.
    ASSERT_EQ(r.s().jumpPoints, 441);
    r.whatToSave();

    ASSERT_EQ(r.rig.host.shown.size(), 1u);
    EXPECT_EQ(r.rig.host.shown[0],
              "Subroutine \"AnalysisParamRegister\" stopped at 4. Probably streams are too short "
              "(=128 points, it is needed however 4 at least.)\r\nSome analysis parameters will "
              "not be recorded.\r\n\"AnalysisParamRegister\" is a procedure, which registers "
              "into the *.spc analysis results file all parameters of the analysis.\r\nIt goes "
              "to the very begining of the file to do it. Final registering is done after "
              "analysis are finished.");
    const auto bytes = r.bytes();
    // Word 1 was written before the stop, words 2 and 3 keep the fill, and the last word, with the
    // rate, is still written.
    EXPECT_EQ(wordAt(bytes, 4), 528u | 256u << 16);
    EXPECT_EQ(wordAt(bytes, 8), fill);
    EXPECT_EQ(wordAt(bytes, 12), fill);
    EXPECT_EQ(wordAt(bytes, 528 - 4), 44100u | 20u << 16 | 35u << 24);
}

TEST(ResultsFileParameters, ANarrowWindowWarnsOnceAboutTheDescriptorCodes) {
    // W = 4 gives W/2 + 1 = 3 cells per slot, so R = 12 + 4 × 3 = 24 bytes.
    ResultsRig r(4, 16000.0, 1.0, {7}); // 3 cells per slot: no room for value 3
    r.state().wavePath = "/w.wav";      // paths that fit the 24-byte records
    r.state().cathPath = "/c.cath";
    const std::string warning =
        "Due to too small windows width (=4) data \"standOutChecksStates\" pertaining settings of "
        "the \"Output\" and the \"Standa rdize\" check boxes could not be transfered\r\nAny "
        "other analysis will be still correct.";
    r.whatToSave();
    r.files.results.seekStart();
    // The header is written a second time on the same file, but the warning is still shown only
    // once.
    r.whatToSave();
    EXPECT_EQ(r.rig.host.shown, std::vector<std::string>{warning});

    // Creating the file again starts a new run of analyses, so the warning is shown again.
    ASSERT_TRUE(r.files.results.create(r.path)); // analyses started once more
    r.whatToSave();
    EXPECT_EQ(r.rig.host.shown.size(), 2u);
}

struct ProblemCase {
    const char* label;
    std::uint16_t width;
    std::vector<int> streams;
    double rate;
    std::int32_t averagingFrames;
    bool refused;
};

std::ostream& operator<<(std::ostream& os, const ProblemCase& c) {
    return os << c.label;
}

class ResultsFileHeaderProblem : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ResultsFileHeaderProblem, RefusesWhatTheHeaderCannotStore) {
    const ProblemCase& c = GetParam();
    AnalysisSettings s;
    RunState state;
    s.windowWidth = c.width;
    s.streamChosen.fill(false);
    for (int id : c.streams) s.streamChosen[id] = true;
    s.doPC = true;
    s.samplingRate = c.rate;
    s.averagingFrames = c.averagingFrames;
    // Slot 0 gets the same count, because the check covers the per-slot counts as well.
    s.averagingFramesPerStream[0] = static_cast<std::uint32_t>(c.averagingFrames);
    const auto problem = resultsHeaderProblem(s, state);
    EXPECT_EQ(problem.has_value(), c.refused) << (problem ? *problem : "");
    if (problem) {
        EXPECT_NE(problem->find("cannot describe"), std::string::npos);
    }
}

const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The cases bracket each limit. Cells are summed over slots: 31 × 513 = 15903 and 7 × 2049 = 14343
// pass, while 8 × 2049 = 16392 fails. With no stream chosen, one slot of 8193 cells passes, while
// one stream of 16385 fails. The rate must stay below 65536, and the frame count must fit a byte.
INSTANTIATE_TEST_SUITE_P(
    ResultsFile, ResultsFileHeaderProblem,
    ::testing::Values(
        ProblemCase{"defaults", 256, {7}, 16000, 35, false},
        ProblemCase{"31 streams of 513", 1024, all, 16000, 35, false},
        ProblemCase{"7 streams of 2049", 4096, {0, 1, 2, 3, 4, 5, 6}, 16000, 35, false},
        ProblemCase{"8 streams of 2049", 4096, {0, 1, 2, 3, 4, 5, 6, 7}, 16000, 35, true},
        ProblemCase{"no stream counts as one", 16384, {}, 16000, 35, false},
        ProblemCase{"one stream of 16385", 32768, {7}, 16000, 35, true},
        ProblemCase{"rate 65535.4", 256, {7}, 65535.4, 35, false},
        ProblemCase{"rate 65536", 256, {7}, 65536, 35, true},
        ProblemCase{"255 frames", 256, {7}, 16000, 255, false},
        ProblemCase{"256 frames", 256, {7}, 16000, 256, true}));

TEST(ResultsFileHeaderProblem, ChecksEveryStoredAveragingSlot) {
    AnalysisSettings s;
    RunState state;
    // Slots 0 to 19 are stored, one byte each, so 256 in slot 19 is refused while slot 20 is not
    // checked.
    s.averagingFramesPerStream[19] = 256;
    EXPECT_TRUE(resultsHeaderProblem(s, state).has_value());
    s.averagingFramesPerStream[19] = 57;
    s.averagingFramesPerStream[20] = 1000; // slot 20 has no place in the header
    EXPECT_FALSE(resultsHeaderProblem(s, state).has_value());
}

// ---------------------------------------------------------------------------------------------
// Data records

TEST(ResultsFileRecords, FollowTheHeaderWithTheSliceCellsCategoriesAndF0) {
    ResultsRig r(256, 16000.0, 10.0, {0, 7});
    const std::uint32_t position = r.whatToSave();
    // Streams 0 and 7 give 2 slots of 129 cells, 1044 bytes.
    const std::size_t R = recordSize(r.s(), r.state());
    ASSERT_EQ(R, 12u + 4 * 2 * 129);

    std::vector<double> samples(256);
    for (int k = 0; k < 256; ++k) samples[k] = k - 128;
    // Packs the 256 samples two per word: word j holds sample 2j in its low 16 bits and sample 2j
    // + 1 in its high bits, so -128 is stored as 0xFF80.
    packOriginalWindow(r.s(), r.state(), samples);
    // The second slot, PC, starts at cell 129.
    float* pc = r.state().streamArray.data() + 129;
    for (int j = 0; j < 129; ++j) pc[j] = 0.25f * j;
    OutputRecord& out = r.state().outputRecord;
    out.out_sliceNbr = 7;
    out.phon = 'a';
    out.person = 'K';
    out.gender = 'M';
    out.age = 200;
    out.pF0 = 187.5f;
    r.writeRecord();

    const auto bytes = r.bytes();
    ASSERT_EQ(bytes.size(), 9 * R);
    // The word position × 4 is the byte offset 8R, just past the header.
    const std::size_t at = 4 * std::size_t(position);
    ASSERT_EQ(at, 8 * R);
    EXPECT_EQ(wordAt(bytes, at), 7u);
    for (int j = 0; j < 128; ++j) {
        const auto low = static_cast<std::uint16_t>(2 * j - 128);
        const auto high = static_cast<std::uint16_t>(2 * j + 1 - 128);
        ASSERT_EQ(wordAt(bytes, at + 4 + 4 * j), low | std::uint32_t(high) << 16) << j;
    }
    EXPECT_EQ(wordAt(bytes, at + 4 + 4 * 128), 0x83007D00u);
    for (int j = 0; j < 129; ++j)
        ASSERT_EQ(wordAt(bytes, at + 4 + 4 * (129 + j)), std::bit_cast<std::uint32_t>(0.25f * j));
    // The four categories take one byte each in the word at R - 8, and F0 is the last word, as a
    // float.
    EXPECT_EQ(wordAt(bytes, at + R - 8), 'a' | 'K' << 8 | 'M' << 16 | 200u << 24);
    EXPECT_EQ(wordAt(bytes, at + R - 4), std::bit_cast<std::uint32_t>(187.5f));
}

TEST(ResultsFileRecords, NothingIsWrittenWhenStreamsAreNotSaved) {
    ResultsRig r(256, 16000.0, 10.0, {7});
    // With saving off, neither the header nor any record reaches the file, and nothing is shown.
    r.s().saveChosenStreams = false;
    r.whatToSave();
    r.writeRecord();
    EXPECT_TRUE(r.bytes().empty());
    EXPECT_TRUE(r.rig.host.shown.empty());
}

TEST(ResultsFileRecords, ARecordWithoutStreamsIsNotWrittenAtAll) {
    ResultsRig r(256, 16000.0, 10.0, {7});
    // No header is written here; a record with zero streams is refused with a message and writes
    // nothing.
    r.state().nbrOfStreams = 0;
    r.writeRecord();
    EXPECT_TRUE(r.bytes().empty());
    EXPECT_EQ(r.rig.host.shown,
              std::vector<std::string>{
                  "Some programm error occured in the procedure \"outRecordToFile\" probably "
                  "because the \"nbrOfStreams\" =0\r\n is aequal to 0; program will be halted "
                  "now even if not. Turn to the author."});
}

TEST(ResultsFileRecords, AClosedFileGetsNoHeaderAndAMessage) {
    AnalysisRig rig(256);
    RunFiles files;
    const auto slotsBefore = rig.state.streamSlot;
    // Files are never created: WhatToSave returns 0, shows one message and leaves the stream slots
    // as they were.
    EXPECT_EQ(WhatToSave(rig.settings, rig.state, files, rig.host, ParametersSection::Omitted), 0u);
    EXPECT_EQ(rig.host.shown,
              std::vector<std::string>{
                  "[WhatToSave] Error: The output record file is not opened; turn to the author or "
                  "find the reason in the program code.\r\nProbably nothing will be saved or "
                  "saved without content description"});
    EXPECT_EQ(rig.state.streamSlot, slotsBefore);
}

TEST(ResultsFileRecords, WriteFailuresAreReportedByTheWriter) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full to fail writes on";
    // All twelve streams take 31 slots, so one record is 16008 bytes.
    ResultsRig r(256, 16000.0, 10.0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    registerStreams(r.s(), r.state(), r.rig.host);
    ASSERT_TRUE(r.files.results.create("/dev/full"));
    r.rig.host.shown.clear();
    // Earlier records fill the file's buffer but for a little: the writes below are the ones
    // that send its bytes out and fail.
    ASSERT_TRUE(r.files.results.writeWords(std::vector<std::uint32_t>((1 << 18) - 1024, 0)));

    // Words sized to one 16008-byte record, the array SaveCathNames fills.
    std::vector<std::uint32_t> words(16008 / 4, 0);
    // The names and paths SaveCathNames writes overflow the buffer, so the failed write shows a
    // message naming where it stopped.
    SaveCathNames(r.s(), r.files, r.rig.host, words.size(), words);
    ASSERT_EQ(r.rig.host.shown.size(), 1u);
    const std::string& saveMessage = r.rig.host.shown[0];
    EXPECT_EQ(saveMessage.rfind("Some error occured in the procedure \"SaveCathNames\".\r\nIt "
                                "failed at the point ",
                                0),
              0u);
    EXPECT_NE(saveMessage.find(" while writing down the output path.\r\nThere was to write "
                               "4001sings into the array \"singleArr\". Its capacity was 4001"),
              std::string::npos);

    // The next data record also fails, and its message begins with the nbrOfStreams of 31.
    r.writeRecord();
    ASSERT_EQ(r.rig.host.shown.size(), 2u);
    EXPECT_EQ(r.rig.host.shown[1].rfind("Some programm error occured in the procedure "
                                        "\"outRecordToFile\" probably because the "
                                        "\"nbrOfStreams\" =31\r\n",
                                        0),
              0u);
}

} // namespace
} // namespace spectral
