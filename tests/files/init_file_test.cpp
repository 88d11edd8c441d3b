/*
 * Tests the init file SpectrInit.txt. writeInitFile stores eleven CRLF lines in single-byte
 * Latin-1: five paths, the examples text, four category names, and a codes line holding the
 * standardize code, the output code, the averaging frame count and the categories-from-center
 * index. initFile reads the file back into AnalysisSettings and RunState and decodes the bits of
 * the two codes into per-stream flags. The fixture gives each test its own directory and helpers
 * to write exact bytes, read them back and list what else is in the directory. The cases cover
 * round trips, bit decoding and range checks on the codes line, missing, short and LF-ended files,
 * truncation of names, read failures that keep what was read before, and write failures that must
 * leave the old file as it was.
 */
#include "files/init_file.h"

#include "support/scripted_host.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace spectral {
namespace {

using testing::FileSizeLimit;
using testing::ScriptedHost;
namespace fs = std::filesystem;

const std::array<std::string, 4> defaultNames{"phon", "person", "gender", "age"};

// The stream ids whose flag is set.
std::vector<int> idsOf(const std::array<bool, streamCount>& flags) {
    std::vector<int> ids;
    for (int id = 0; id < streamCount; ++id)
        if (flags[id]) ids.push_back(id);
    return ids;
}

// Eleven lines with the given line 11; long enough (well over 128 bytes) to be read.
std::string initText(const std::string& codes, const std::string& eol = "\r\n") {
    const std::string data = "/home/operator/apl/annotation/AnnotationResults/";
    const std::string results = "/home/operator/apl/spectrum/SpectrResults/";
    std::string text;
    for (const std::string& line :
         {data + "vowels_a.wav", results + "vowels_a.spc", results + "vowels_aReport.txt",
          results + "vowels_aGaussSearch.txt", data + "vowels_a.cath", std::string("12"),
          std::string("vowel"), std::string("speaker"), std::string("sex"), std::string("years"),
          codes})
        text += line + eol;
    return text;
}

// Each test gets a fresh directory. read() passes "/home/operator" as the home directory, from
// which the default cath path is built.
class InitFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterized suite names contain '/', which would otherwise turn the name into nested
        // directories.
        std::string name = std::string("init_") + info->test_suite_name() + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::path(::testing::TempDir()) / name;
        // Clears anything left by an earlier run of the same test so the directory starts empty.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file() const { return dir_ / "SpectrInit.txt"; }

    // Binary and truncating, so the file holds exactly these bytes, including a deliberately short
    // or malformed content.
    void writeRaw(const std::string& bytes) const {
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string readRaw() const {
        std::ifstream in(file(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Used to check that writing leaves no extra file, such as a temporary copy, next to
    // SpectrInit.txt.
    std::vector<std::string> directoryEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    void read() { initFile(settings_, state_, host_, dir_, "/home/operator"); }

    // The exact text of the single message expected after any read failure; it embeds the full
    // path twice.
    std::string readFailure() const {
        const std::string p = file().string();
        return "There was something wrong with reading initial settings, check the \"" + p +
               "\" file, or delete it\r\nTurn to the author if problem will repeat\r\r"
               "The file \"" +
               p + "\" was opened for reading (Reset)";
    }
    // The same text serves both write failures; only the trailing state differs: " was closed"
    // when the file could not be created, " was opened for down writing" when writing stopped
    // partway.
    static std::string writeFailure(const std::string& p, const std::string& fileState) {
        return "There was something wrong with writing initial settings, check the \"" + p +
               "\" file (open, inspect and save, resaving helps, may be the file was corrupted "
               "in some way or had been already opened by some other program), or delete "
               "it\r\nTurn to the author if problem will repeat\r\rFile \"" +
               p + "\"" + fileState;
    }

    fs::path dir_;
    AnalysisSettings settings_;
    RunState state_;
    ScriptedHost host_;
};

// ---------------------------------------------------------------------------------------------
// Writing and reading back

struct RoundTripCase {
    const char* name;
    std::array<std::string, 5> paths; // wave, results, report, gauss, category
    // Stored verbatim even when it is no number; examplesValue holds what it is expected to mean
    // once read.
    std::string examples;
    std::array<std::string, 4> categoryNames;
    std::uint16_t standardizeCode;
    // Written as decimal numbers on the codes line. Bits 13 and 14 of the output code carry the
    // bundle, so the code as a whole must survive unchanged.
    std::uint16_t outputCode;
    std::int32_t averagingFrames;
    std::uint8_t categoriesFromCenter;
    // What the codes and texts mean once read back.
    std::uint16_t examplesValue;
    // The stream ids expected from the output code's bits; bit 1 and bit 15 choose none.
    std::vector<int> chosen;
    std::uint8_t bundle;
    std::vector<int> standardized;
    // Set by bit 1 of the standardize code.
    bool weightedStandardized;
    // Set by bit 13 of the standardize code.
    bool zeroFirstBin;
};

std::ostream& operator<<(std::ostream& os, const RoundTripCase& c) {
    return os << c.name;
}

class InitFileRoundTrip : public InitFileTest,
                          public ::testing::WithParamInterface<RoundTripCase> {};

// Writes from fresh source objects, then reads into the fixture's own objects, so every value
// checked must have come through the file.
TEST_P(InitFileRoundTrip, RestoresEveryStoredChoice) {
    const RoundTripCase& c = GetParam();
    AnalysisSettings source;
    RunState sourceState;
    sourceState.wavePath = c.paths[0];
    sourceState.resultsPath = c.paths[1];
    sourceState.reportPath = c.paths[2];
    sourceState.gaussPath = c.paths[3];
    sourceState.cathPath = c.paths[4];
    source.searchExamplesText = c.examples;
    source.categoryNames = c.categoryNames;
    sourceState.standardizeCode = c.standardizeCode;
    sourceState.outputCode = c.outputCode;
    source.averagingFrames = c.averagingFrames;
    source.categoriesFromCenter = c.categoriesFromCenter;
    writeInitFile(source, sourceState, host_, dir_);
    // Any message means the write failed; front() names the first one.
    ASSERT_TRUE(host_.shown.empty()) << host_.shown.front();

    // Starts from the opposite index, so a read that skipped the codes line would fail this test.
    settings_.categoriesFromCenter = 1 - c.categoriesFromCenter;
    read();

    EXPECT_TRUE(host_.shown.empty()) << host_.shown.front();
    EXPECT_EQ(state_.wavePath.string(), c.paths[0]);
    EXPECT_EQ(state_.resultsPath.string(), c.paths[1]);
    EXPECT_EQ(state_.reportPath.string(), c.paths[2]);
    EXPECT_EQ(state_.gaussPath.string(), c.paths[3]);
    EXPECT_EQ(state_.cathPath.string(), c.paths[4]);
    EXPECT_EQ(settings_.searchExamplesText, c.examples);
    EXPECT_EQ(settings_.searchExamplesPerClass, c.examplesValue);
    EXPECT_EQ(settings_.categoryNames, c.categoryNames);
    EXPECT_EQ(state_.standardizeCode, c.standardizeCode);
    EXPECT_EQ(state_.outputCode, c.outputCode);
    EXPECT_EQ(settings_.averagingFrames, c.averagingFrames);
    // Slot 0 of the per-stream counts receives the same value as the overall count.
    EXPECT_EQ(settings_.averagingFramesPerStream[0], std::uint32_t(c.averagingFrames));
    EXPECT_EQ(settings_.categoriesFromCenter, c.categoriesFromCenter);
    EXPECT_EQ(idsOf(settings_.streamChosen), c.chosen);
    EXPECT_EQ(settings_.ccrBundle, c.bundle);
    EXPECT_EQ(idsOf(settings_.standardizeStream), c.standardized);
    EXPECT_EQ(settings_.curves.standardizeWeighted, c.weightedStandardized);
    EXPECT_EQ(settings_.zeroFirstBin, c.zeroFirstBin);
    // The multi-mean flag follows stream 11 and is derived, not stored separately.
    EXPECT_EQ(settings_.doMultiMean, settings_.streamChosen[11]);
}

// Each path built on this is longer than 255 characters, while a category name in the third case
// is exactly 255, showing that paths are not cut the way names are.
const std::string longDirectory = "/home/zo\u00eb/" + std::string(280, 'd') + "/";

// Worked example for the second case: 28672 = 4096 + 8192 + 16384 sets bit 12 (stream 11) and bits
// 13 and 14 (bundle 3). 4098 = 4096 + 2 sets bit 12 (standardize stream 11) and bit 1 (weighted).
// The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    InitFile, InitFileRoundTrip,
    ::testing::Values(
        // Output bits 0, 2, 3, 8, 10; standardize bits 0, 2, 8 and 13 (zeroFirstBin).
        RoundTripCase{"LatinOneTexts",
                      {"/home/zo\u00eb/apl/annotation/AnnotationResults/\u00c4rger_1.wav",
                       "/home/zo\u00eb/apl/spectrum/SpectrResults/stra\u00dfe.spc",
                       "/home/zo\u00eb/R\u00e9sum\u00e9/stra\u00dfeReport.txt",
                       "/home/zo\u00eb/R\u00e9sum\u00e9/stra\u00dfeGaussSearch.txt",
                       "/home/zo\u00eb/apl/annotation/AnnotationResults/\u00c4rger_1.cath"},
                      "15",
                      {"Phon\u00e8me", "Sprecher", "Geschlecht", "\u00c4lter (J.)"},
                      8453,
                      1293,
                      40,
                      0,
                      15,
                      {0, 1, 3, 7, 9},
                      0,
                      {0, 1, 7},
                      false,
                      true},
        // Bundle "cPC" (bits 13-14 = 3) with only the multi mean chosen; the weighted signal
        // and the multi mean standardized, zeroFirstBin off; an examples text that is no number.
        RoundTripCase{
            "CcrBundleCpcWithMultiMean",
            {"/data/a.wav", "/data/a.spc", "/data/aReport.txt", "/data/aGauss.txt", "/data/a.cath"},
            "twenty",
            {"Laut", "Person", "Geschlecht", "Alter"},
            4098,
            28672,
            31,
            1,
            20,
            {11},
            3,
            {11},
            true,
            false},
        // Every row on: all twelve streams, bundle "cPS"; paths far longer than the 255
        // characters a name may have, and a name of exactly 255.
        RoundTripCase{"EveryBitAndLongTexts",
                      {longDirectory + "w.wav", longDirectory + "r.spc", longDirectory + "p.txt",
                       longDirectory + "g.txt", longDirectory + "c.cath"},
                      "32000",
                      {std::string(255, 'n'), "b", "c", "d"},
                      0x3FFF,
                      0x3FFF,
                      255,
                      0,
                      32000,
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                      1,
                      {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11},
                      true,
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

// A fixture that was never read still holds defaults for everything not set here.
TEST_F(InitFileTest, WritesElevenLatinOneLinesWithCrLf) {
    writeRaw(std::string(1000, 'x')); // a longer old file must not leave a tail behind
    state_.wavePath = "/home/zo\u00eb/a.wav";
    state_.resultsPath = "/res/a.spc";
    state_.reportPath = "/res/aReport.txt";
    state_.gaussPath = "/res/aGaussSearch.txt";
    state_.cathPath = "/home/zo\u00eb/a.cath";
    settings_.searchExamplesText = "20";
    // Characters outside Latin-1 become '?' in the file; ó and â each become one byte.
    settings_.categoryNames = {"phon", "\u0141\u00f3d\u017a", "gender", "\u00e2ge"};
    state_.standardizeCode = 8192;
    state_.outputCode = 1781;
    settings_.averagingFrames = 35;
    settings_.categoriesFromCenter = 1;

    writeInitFile(settings_, state_, host_, dir_);

    EXPECT_TRUE(host_.shown.empty());
    // The codes line reads standardize code, output code, frame count, index, separated by single
    // spaces.
    EXPECT_EQ(readRaw(), "/home/zo\xEB/a.wav\r\n"
                         "/res/a.spc\r\n"
                         "/res/aReport.txt\r\n"
                         "/res/aGaussSearch.txt\r\n"
                         "/home/zo\xEB/a.cath\r\n"
                         "20\r\n"
                         "phon\r\n"
                         "?\xF3"
                         "d?\r\n"
                         "gender\r\n"
                         "\xE2"
                         "ge\r\n"
                         "8192 1781 35 1\r\n");
    // Only the init file may remain after a successful write.
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"SpectrInit.txt"});
}

// ---------------------------------------------------------------------------------------------
// Line 11

TEST_F(InitFileTest, OutputCodeZeroFallsBackToThePowerCepstrum) {
    // The index starts at 0 so the file's 1 is visibly applied even though a message is shown.
    settings_.categoriesFromCenter = 0;
    writeRaw(initText("0 0 35 1"));

    read();

    EXPECT_EQ(host_.shown, std::vector<std::string>{
                               "The code of out checkbox states is =0; it must point at least to "
                               "one output stream\r\nNow we take  change this situation by "
                               "pointing to the PC stream"});
    // An output code of 0 is replaced by 256, bit 8, which chooses stream 7 and turns on doPC; the
    // replaced code is also kept in the state.
    EXPECT_EQ(idsOf(settings_.streamChosen), std::vector<int>{7});
    EXPECT_EQ(state_.outputCode, 256);
    EXPECT_EQ(settings_.categoriesFromCenter, 1);
    EXPECT_TRUE(settings_.doPC);
}

// Both values below 0 and above 1 are refused with one message. The index keeps its previous
// value, while the rest of the codes line is still applied: 1024 is bit 10, which chooses stream
// 9.
TEST_F(InitFileTest, CategoriesIndexOutOfRangeKeepsTheChoice) {
    for (const char* index : {"2", "-1"}) {
        SCOPED_TRACE(index);
        host_.shown.clear();
        settings_.categoriesFromCenter = 0;
        writeRaw(initText(std::string("0 1024 35 ") + index));

        read();

        EXPECT_EQ(host_.shown,
                  std::vector<std::string>{"Error in initFile, i.e. in the \r\"" + file().string() +
                                           "\" \r" + index + " is out of range <0, 1>"});
        EXPECT_EQ(settings_.categoriesFromCenter, 0);
        // The rest of the line still counts.
        EXPECT_EQ(idsOf(settings_.streamChosen), std::vector<int>{9});
    }
}

struct OutputCodeCase {
    std::uint16_t code;
    std::vector<int> chosen;
    std::uint8_t bundle;
};

std::ostream& operator<<(std::ostream& os, const OutputCodeCase& c) {
    return os << "output code " << c.code;
}

class InitFileOutputCode : public InitFileTest,
                           public ::testing::WithParamInterface<OutputCodeCase> {};

// The bundle starts at 2, so cases expecting 0 show that the bundle is taken from the code rather
// than kept.
TEST_P(InitFileOutputCode, ChoosesTheStreamsOfItsBits) {
    settings_.ccrBundle = 2;
    writeRaw(initText("0 " + std::to_string(GetParam().code) + " 35 1"));

    read();

    EXPECT_TRUE(host_.shown.empty());
    EXPECT_EQ(idsOf(settings_.streamChosen), GetParam().chosen);
    EXPECT_EQ(settings_.ccrBundle, GetParam().bundle);
}

// Each bit from 0 to 12 maps to one stream, and bit 1 maps to none. The bundle cases OR in 256 so
// they also choose stream 7. Bit 15 leaves the bundle at 0.
INSTANTIATE_TEST_SUITE_P(
    InitFile, InitFileOutputCode,
    ::testing::Values(OutputCodeCase{1u << 0, {0}, 0}, OutputCodeCase{1u << 1, {}, 0},
                      OutputCodeCase{1u << 2, {1}, 0}, OutputCodeCase{1u << 3, {3}, 0},
                      OutputCodeCase{1u << 4, {6}, 0}, OutputCodeCase{1u << 5, {5}, 0},
                      OutputCodeCase{1u << 6, {4}, 0}, OutputCodeCase{1u << 7, {2}, 0},
                      OutputCodeCase{1u << 8, {7}, 0}, OutputCodeCase{1u << 9, {10}, 0},
                      OutputCodeCase{1u << 10, {9}, 0}, OutputCodeCase{1u << 11, {8}, 0},
                      OutputCodeCase{1u << 12, {11}, 0}, OutputCodeCase{(1u << 13) | 256, {7}, 1},
                      OutputCodeCase{(2u << 13) | 256, {7}, 2},
                      OutputCodeCase{(3u << 13) | 256, {7}, 3},
                      OutputCodeCase{(1u << 15) | 256, {7}, 0}));

struct StandardizeCodeCase {
    std::uint16_t code;
    std::vector<int> standardized;
    bool weighted;
    bool zeroFirstBin;
};

std::ostream& operator<<(std::ostream& os, const StandardizeCodeCase& c) {
    return os << "standardize code " << c.code;
}

class InitFileStandardizeCode : public InitFileTest,
                                public ::testing::WithParamInterface<StandardizeCodeCase> {};

// The output code 256 is valid on its own, so only the standardize code varies between cases.
TEST_P(InitFileStandardizeCode, TicksTheBoxesOfItsBits) {
    writeRaw(initText(std::to_string(GetParam().code) + " 256 35 1"));

    read();

    EXPECT_TRUE(host_.shown.empty());
    EXPECT_EQ(idsOf(settings_.standardizeStream), GetParam().standardized);
    EXPECT_EQ(settings_.curves.standardizeWeighted, GetParam().weighted);
    EXPECT_EQ(settings_.zeroFirstBin, GetParam().zeroFirstBin);
}

// Bit 1 sets only the weighted flag, bit 7 standardizes no stream, and bit 13 sets only
// zeroFirstBin.
INSTANTIATE_TEST_SUITE_P(InitFile, InitFileStandardizeCode,
                         ::testing::Values(StandardizeCodeCase{0, {}, false, false},
                                           StandardizeCodeCase{1u << 0, {0}, false, false},
                                           StandardizeCodeCase{1u << 1, {}, true, false},
                                           StandardizeCodeCase{1u << 2, {1}, false, false},
                                           StandardizeCodeCase{1u << 3, {3}, false, false},
                                           StandardizeCodeCase{1u << 4, {6}, false, false},
                                           StandardizeCodeCase{1u << 5, {5}, false, false},
                                           StandardizeCodeCase{1u << 6, {4}, false, false},
                                           StandardizeCodeCase{1u << 7, {}, false, false},
                                           StandardizeCodeCase{1u << 8, {7}, false, false},
                                           StandardizeCodeCase{1u << 9, {10}, false, false},
                                           StandardizeCodeCase{1u << 10, {9}, false, false},
                                           StandardizeCodeCase{1u << 11, {8}, false, false},
                                           StandardizeCodeCase{1u << 12, {11}, false, false},
                                           StandardizeCodeCase{1u << 13, {}, false, true}));

// Each case is the count text written on the codes line, the count expected afterwards, and the
// one message expected.
struct AveragingCase {
    const char* count;
    std::int32_t frames;
    std::string message; // empty: none
};

std::ostream& operator<<(std::ostream& os, const AveragingCase& c) {
    return os << "count " << c.count;
}

class InitFileAveraging : public InitFileTest,
                          public ::testing::WithParamInterface<AveragingCase> {};

// The count starts at 35, so rejected values are visible. 256 is clamped to 255, while 0 and
// negative values keep the previous 35.
TEST_P(InitFileAveraging, KeepsTheCountBetweenOneAnd255) {
    settings_.averagingFrames = 35;
    writeRaw(initText(std::string("0 256 ") + GetParam().count + " 1"));

    read();

    std::vector<std::string> expected;
    if (!GetParam().message.empty()) expected.push_back(GetParam().message);
    EXPECT_EQ(host_.shown, expected);
    EXPECT_EQ(settings_.averagingFrames, GetParam().frames);
    EXPECT_EQ(settings_.averagingFramesPerStream[0], std::uint32_t(GetParam().frames));
}

INSTANTIATE_TEST_SUITE_P(
    InitFile, InitFileAveraging,
    ::testing::Values(
        AveragingCase{"1", 1, ""}, AveragingCase{"255", 255, ""},
        AveragingCase{"256", 255,
                      "The \"256\" in the \"Nbr of frames  in averaging\" must be <256!"},
        AveragingCase{"0", 35, "The \"0\" in the \"Nbr of frames  in averaging\" must be >0!"},
        AveragingCase{"-3", 35, "The \"-3\" in the \"Nbr of frames  in averaging\" must be >0!"}));

// Output code 4096 is bit 12, which chooses stream 11, the multi mean. That raises the maximum
// above the 40 read; with only stream 7 (256) chosen, the maximum equals the count.
TEST_F(InitFileTest, AveragingMaximumFollowsTheMultiMeanChoice) {
    writeRaw(initText("0 4096 40 1"));
    read();
    EXPECT_EQ(settings_.averagingFramesMax, 60); // slot 20 averages 60 frames

    writeRaw(initText("0 256 40 1"));
    read();
    EXPECT_EQ(settings_.averagingFramesMax, 40);
}

// ---------------------------------------------------------------------------------------------
// Missing, short and differently ended files

TEST_F(InitFileTest, MissingFileSetsOnlyTheCategoryPath) {
    state_.wavePath = "/keep/a.wav";
    const AnalysisSettings before = settings_;

    read();

    EXPECT_TRUE(host_.shown.empty());
    EXPECT_EQ(state_.cathPath, fs::path("/home/operator/apl/annotation/AnnotationResults/*.cath"));
    EXPECT_EQ(state_.wavePath, fs::path("/keep/a.wav"));
    EXPECT_EQ(settings_.categoryNames, before.categoryNames);
    EXPECT_EQ(settings_.streamChosen, before.streamChosen);
    EXPECT_FALSE(fs::exists(file()));
}

// The tail is fixed, and the wave path is padded with 'w' so the file is exactly 0, 127 or 128
// bytes. Only 128 is read. The shorter files are ignored silently and leave even the cath path
// empty, unlike a missing file.
TEST_F(InitFileTest, FilesShorterThan128BytesAreIgnored) {
    // Short paths, so that the wave path's length sets the file size exactly.
    const std::string rest = "\r\nr\r\np\r\ng\r\nc\r\n5\r\nn1\r\nn2\r\nn3\r\nn4\r\n8192 2 40 0\r\n";
    for (const std::size_t size : {std::size_t(0), std::size_t(127), std::size_t(128)}) {
        SCOPED_TRACE(size);
        settings_ = AnalysisSettings{};
        state_ = RunState{};
        writeRaw(size == 0 ? "" : std::string(size - rest.size(), 'w') + rest);
        ASSERT_EQ(fs::file_size(file()), size);

        read();

        EXPECT_TRUE(host_.shown.empty());
        const bool taken = size >= 128;
        EXPECT_EQ(settings_.categoryNames[0], taken ? "n1" : "phon");
        EXPECT_EQ(settings_.averagingFrames, taken ? 40 : 35);
        EXPECT_EQ(state_.cathPath, fs::path(taken ? "c" : ""));
    }
}

// Three variants: LF throughout, LF without a final line end, and CRLF without a final line end.
// All must read like the CRLF original.
TEST_F(InitFileTest, AcceptsLfLineEndsAndAMissingFinalLineEnd) {
    std::string crlfUnended = initText("4 1293 40 0");
    // Drops the final "\r\n" of the codes line.
    crlfUnended.resize(crlfUnended.size() - 2);
    std::string lfUnended = initText("4 1293 40 0", "\n");
    lfUnended.pop_back();
    for (const std::string& text : {initText("4 1293 40 0", "\n"), lfUnended, crlfUnended}) {
        settings_ = AnalysisSettings{};
        state_ = RunState{};
        writeRaw(text);

        read();

        EXPECT_TRUE(host_.shown.empty());
        EXPECT_EQ(state_.wavePath, fs::path("/home/operator/apl/annotation/AnnotationResults/"
                                            "vowels_a.wav"));
        EXPECT_EQ(settings_.searchExamplesText, "12");
        EXPECT_EQ(settings_.categoryNames,
                  (std::array<std::string, 4>{"vowel", "speaker", "sex", "years"}));
        // 1293 = 1024 + 256 + 8 + 4 + 1 gives bits 10, 8, 3, 2 and 0, which are streams 9, 7, 3, 1
        // and 0. Standardize code 4 is bit 2, which is stream 1.
        EXPECT_EQ(idsOf(settings_.streamChosen), (std::vector<int>{0, 1, 3, 7, 9}));
        EXPECT_EQ(idsOf(settings_.standardizeStream), std::vector<int>{1});
        EXPECT_EQ(settings_.averagingFrames, 40);
        EXPECT_EQ(settings_.categoriesFromCenter, 0);
    }
}

// The first name is replaced by 300 'a' characters and the examples text by 256 '7' characters;
// each replacement keeps its surrounding line ends.
TEST_F(InitFileTest, NamesAndExamplesAreCutAt255Characters) {
    std::string text = initText("0 256 35 1");
    const std::string longName(300, 'a');
    text.replace(text.find("\r\nvowel\r\n"), 9, "\r\n" + longName + "\r\n");
    text.replace(text.find("\r\n12\r\n"), 6, "\r\n" + std::string(256, '7') + "\r\n");
    writeRaw(text);

    read();

    EXPECT_TRUE(host_.shown.empty());
    EXPECT_EQ(settings_.categoryNames[0], std::string(255, 'a'));
    EXPECT_EQ(settings_.categoryNames[1], "speaker");
    // Both are cut to 255 characters; the neighbouring name is unaffected.
    EXPECT_EQ(settings_.searchExamplesText, std::string(255, '7'));
}

// ---------------------------------------------------------------------------------------------
// Read failures

struct ReadFailureCase {
    const char* name;
    std::string text;
    std::array<std::string, 4> names; // the names in force afterwards
};

std::ostream& operator<<(std::ostream& os, const ReadFailureCase& c) {
    return os << c.name;
}

class InitFileReadFailure : public InitFileTest,
                            public ::testing::WithParamInterface<ReadFailureCase> {};

// The output code starts at 1234 so the test can show that nothing from the codes line was
// applied.
TEST_P(InitFileReadFailure, ReportsAndKeepsWhatWasReadBefore) {
    state_.outputCode = 1234;
    const AnalysisSettings before = settings_;
    writeRaw(GetParam().text);

    read();

    // Exactly one message, whatever went wrong.
    EXPECT_EQ(host_.shown, std::vector<std::string>{readFailure()});
    EXPECT_EQ(state_.wavePath, fs::path("/home/operator/apl/annotation/AnnotationResults/"
                                        "vowels_a.wav"));
    EXPECT_EQ(state_.cathPath, fs::path("/home/operator/apl/annotation/AnnotationResults/"
                                        "vowels_a.cath"));
    // Lines read before the failure stay in force, so the names depend on where the file broke
    // off.
    EXPECT_EQ(settings_.categoryNames, GetParam().names);
    // Nothing of line 11 nor the examples text (taken last) is applied.
    EXPECT_EQ(state_.outputCode, 1234);
    EXPECT_EQ(settings_.streamChosen, before.streamChosen);
    EXPECT_EQ(settings_.averagingFrames, before.averagingFrames);
    EXPECT_EQ(settings_.searchExamplesText, before.searchExamplesText);
}

const std::array<std::string, 4> readNames{"vowel", "speaker", "sex", "years"};

// Keeps the first lines of CRLF text, each with its line end; the text must have at least that
// many lines.
std::string cutAfterLine(std::string text, int lines) {
    std::size_t at = 0;
    for (int k = 0; k < lines; ++k) at = text.find("\r\n", at) + 2;
    return text.substr(0, at);
}

// Malformed or out-of-range numbers, a missing codes line, and a file ending after the second
// name, where the last two names keep their defaults "gender" and "age".
INSTANTIATE_TEST_SUITE_P(
    InitFile, InitFileReadFailure,
    ::testing::Values(
        ReadFailureCase{"NotANumber", initText("0 x1 35 1"), readNames},
        ReadFailureCase{"ThreeNumbers", initText("0 256 35"), readNames},
        ReadFailureCase{"NumberWithTrailingText", initText("0 256abc 35 1"), readNames},
        ReadFailureCase{"CodeBeyond16Bits", initText("70000 256 35 1"), readNames},
        ReadFailureCase{"NegativeCode", initText("0 -256 35 1"), readNames},
        ReadFailureCase{"NoLine11", cutAfterLine(initText("0 256 35 1"), 10), readNames},
        ReadFailureCase{"EndsAfterTheSecondName",
                        cutAfterLine(initText("0 256 35 1"), 8),
                        {"vowel", "speaker", "gender", "age"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Write failures


TEST_F(InitFileTest, InterruptedRewriteLeavesTheOldFileIntact) {
    const std::string old = initText("8192 1781 35 1");
    writeRaw(old);
    state_.wavePath = "/home/operator/" + std::string(400, 'w') + ".wav";
    state_.outputCode = 256;
    {
        FileSizeLimit limit(100);
        // If the limit could not be set, the write would succeed and the test would prove nothing,
        // so it stops here.
        ASSERT_TRUE(limit.active());
        writeInitFile(settings_, state_, host_, dir_);
    }

    EXPECT_EQ(host_.shown, std::vector<std::string>{
                               writeFailure(file().string(), " was opened for down writing")});
    EXPECT_EQ(readRaw(), old);
    EXPECT_EQ(directoryEntries(), std::vector<std::string>{"SpectrInit.txt"});
}

// Two directories in which no file can be created: one that does not exist and one that is a
// regular file. Both produce the " was closed" message.
TEST_F(InitFileTest, UncreatableFileIsReported) {
    std::ofstream(dir_ / "plain") << "not a directory";
    for (const fs::path& directory : {dir_ / "removed", dir_ / "plain"}) {
        SCOPED_TRACE(directory.string());
        host_.shown.clear();

        writeInitFile(settings_, state_, host_, directory);

        const std::string p = (directory / "SpectrInit.txt").string();
        EXPECT_EQ(host_.shown, std::vector<std::string>{writeFailure(p, " was closed")});
    }
    // Writing does not create a missing directory.
    EXPECT_FALSE(fs::exists(dir_ / "removed"));
    // The plain file still holds its 15 bytes, "not a directory", so it was not replaced.
    EXPECT_EQ(fs::file_size(dir_ / "plain"), 15u);
}

} // namespace
} // namespace spectral
