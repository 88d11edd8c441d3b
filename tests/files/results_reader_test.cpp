/*
 * Tests the results-file reader against a file written by the program's own save path, against
 * damaged copies of it and against random bytes. WrittenRun fills the rig's settings and state and
 * calls WhatToSave with the parameters omitted. It then calls outRecordToFile once per portion,
 * seeks back and calls WhatToSave again with the parameters written, so every sample and cell in
 * the file is known. The read tests compare the reader's header and records with those inputs. The
 * failure tests expect a ResultsFormatError whose message names the file.
 */
#include "files/results_reader.h"

#include "files/results_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "support/analysis_rig.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace spectral {
namespace {

using namespace spectral::testing;

using testing::AnalysisRig;
namespace fs = std::filesystem;

// Truncates first, so a shorter file written later to the same path, as in the garbage loop, keeps
// no leftover bytes from an earlier round.
void writeFile(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Stores the word lowest byte first, and at() throws rather than writing past the end. As the
// cases below use it, the word at offset 0 holds the window width in its low half and the stream
// count in its high half, so 256 | 23 << 16 becomes bytes 00 01 17 00.
void putWord(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) bytes.at(offset + b) = static_cast<unsigned char>(word >> (8 * b));
}

// Gives each portion its own samples in -2000..2000, so a record read back from the wrong portion
// shows up; portion 1, k 0 gives 1000 % 4001 - 2000 = -1000, and k 1 gives -963.
std::int16_t sampleOf(std::uint32_t portion, int k) {
    return static_cast<std::int16_t>((k * 37 + int(portion) * 1000) % 4001 - 2000);
}

// A finished run written by the program itself: header, `portions` data records, the final
// header over the first eight records.
struct WrittenRun {
    // The header test reads back a window width of 256 and a sampling rate of 16000 from this rig.
    AnalysisRig rig{256, 16000.0, 10.0};
    RunFiles files;
    fs::path path = scratchFile("results_reader_test", "run.spc");

    explicit WrittenRun(std::uint32_t portions) {
        AnalysisSettings& s = rig.settings;
        RunState& st = rig.state;
        s.streamChosen.fill(false);
        // Only streams 0, 1, 7 and 11 are chosen, yet the header test expects 23 slots: one each
        // for 0, 1 and 7, and slots 3 to 22 for stream 11, entries 11 to 30.
        for (int id : {0, 1, 7, 11}) s.streamChosen[id] = true;
        s.doPC = true;
        s.ccrBundle = 2;
        s.standardizeStream[1] = true;
        s.standardizeStream[9] = true;
        s.windowShape = WindowShape::Gauss;
        s.zeroFirstBin = false;
        // Accented names check that non-ASCII text survives the header round trip.
        s.categoryNames = {"phon", "personné", "gender", "âge"};
        // Both codes are derived only after the settings above are final, so they describe this
        // run.
        st.outputCode = outputCodeOf(s);
        st.standardizeCode = standardizeCodeOf(s);
        for (unsigned char c : {'a', 'i'}) st.metPhonSet.set(c);
        st.metPersonSet.set('K');
        st.metGenderSet.set('F');
        st.metAgeSet.set(7);
        // Age 200 lies above the 7-bit range, so the set is checked beyond ASCII values.
        st.metAgeSet.set(200);
        st.metPhonCount = 2;
        st.metPersonCount = st.metGenderCount = 1;
        st.metAgeCount = 2;
        st.wavePath = "/data/Málaga/a.wav";
        st.cathPath = "/data/Málaga/a.cath";
        EXPECT_TRUE(files.results.create(path));
        st.resultsFileOpen = true;

        // This first header pass comes before any record; the second pass at the end overwrites it
        // once the portion count and influence codes are known.
        WhatToSave(s, st, files, rig.host, ParametersSection::Omitted);
        std::vector<double> samples(256);
        for (std::uint32_t p = 1; p <= portions; ++p) {
            for (int k = 0; k < 256; ++k) samples[k] = sampleOf(p, k);
            // The reader is expected to hand these samples back unpacked as record.signal.
            packOriginalWindow(s, st, samples);
            // Entries 1, 7, 11 and 30 land in slots 1, 2, 3 and 22; portion 2, entry 7, cell 3
            // holds 200 + 7 + 1.5 = 208.5, exact in float.
            for (int entry : {1, 7, 11, 30}) {
                const auto cells = streamCells(st, entry, s.halfWidth);
                for (std::size_t j = 0; j < cells.size(); ++j)
                    cells[j] = float(p) * 100.0f + float(entry) + 0.5f * float(j);
            }
            OutputRecord& out = st.outputRecord;
            out.out_sliceNbr = p;
            // Phon and age alternate, so odd and even portions read back differently.
            out.phon = p % 2 ? 'a' : 'i';
            out.person = 'K';
            out.gender = 'F';
            out.age = p % 2 ? 7 : 200;
            out.pF0 = 100.0f + float(p);
            outRecordToFile(s, st, files, rig.host);
        }
        // Set before the rewrite, so the header's lastPortion equals the number of records
        // written.
        st.portionNbr = portions;
        st.influenceCodesReady = true;
        files.results.seekStart();
        WhatToSave(s, st, files, rig.host, ParametersSection::Written);
        files.results.close();
        // Writing must not have shown any message through the rig's host.
        EXPECT_TRUE(rig.host.shown.empty());
    }
};

// ---------------------------------------------------------------------------------------------

TEST(ResultsReader, ReadsBackTheHeaderTheProgramWrote) {
    WrittenRun run(3);
    ResultsReader reader(run.path);
    const ResultsHeader& h = reader.header();

    EXPECT_EQ(h.windowWidth, 256);
    EXPECT_EQ(h.streamCount, 23);
    // 129 cells per slot, which is 256 / 2 + 1; 4 bytes each over 23 slots, plus 12 bytes, gives
    // 11880.
    EXPECT_EQ(h.recordSize, 12u + 4 * 23 * 129);
    EXPECT_EQ(reader.portionCount(), 3u);
    EXPECT_TRUE(h.parametersComplete);
    EXPECT_EQ(h.windowShape, 1);
    EXPECT_EQ(h.f0WindowShape, 1);
    EXPECT_FALSE(h.zeroFirstBin);
    EXPECT_EQ(h.jumpPoints, 160);
    // Streams 0, 1, 7, 11 over vPC (rows 0, 2, 8, 12, bundle 2); PS and the bundle standardized.
    EXPECT_EQ(h.outputCode, 0x0001 | 0x0004 | 0x0100 | 0x1000 | 0x4000);
    EXPECT_EQ(h.standardizeCode, 0x0004 | 0x0400 | 0x1000);
    EXPECT_EQ(h.samplingRate, 16000);
    EXPECT_EQ(h.streamSlotCount, 20);
    EXPECT_EQ(h.averagingFrames, 35);
    EXPECT_EQ(h.metCounts, (std::array<std::uint8_t, 4>{2, 1, 1, 2}));
    EXPECT_TRUE(h.metSets[0].test('a') && h.metSets[0].test('i'));
    EXPECT_EQ(h.metSets[0].count(), 2u);
    EXPECT_TRUE(h.metSets[1].test('K') && h.metSets[2].test('F'));
    EXPECT_TRUE(h.metSets[3].test(7) && h.metSets[3].test(200));
    EXPECT_EQ(h.categoryNames, (std::array<std::string, 4>{"phon", "personné", "gender", "âge"}));
    EXPECT_EQ(h.lastPortion, 3u);
    EXPECT_EQ(h.ccrBundle, 2);
    EXPECT_EQ(h.lifterThreshold, 15);
    EXPECT_EQ(h.averagingCounts[0], 35);
    EXPECT_EQ(h.averagingCounts[1], 7);
    EXPECT_EQ(h.averagingCounts[19], 57);
    EXPECT_EQ(h.wavePath, "/data/Málaga/a.wav");
    EXPECT_EQ(h.categoryPath, "/data/Málaga/a.cath");

    ASSERT_EQ(h.streams.size(), 23u);
    struct Expected {
        std::size_t slot;
        const char* name;
        int id, entry;
        const char* tag;
        std::uint8_t domain;
        std::uint16_t lastIndex;
        std::uint16_t rigid;
    };
    // Slots 3 and 22 both belong to stream 11 and differ only in entry and tag.
    for (const Expected& e : {
             Expected{0, "0.  Original input window", 0, 0, "signal", 2, 255, 0x0001},
             Expected{1, "1. $ Power spectrum (PS)", 1, 1, "PS", 3, 128, 0x0007},
             Expected{2, "7.  Power cepstrum (PC)", 7, 7, "PC", 4, 128, 0x0107},
             Expected{3, "11. $Multi Mean (mmvPC)_11", 11, 11, "mm11", 4, 128, 0x631F},
             Expected{22, "11. $Multi Mean (mmvPC)_30", 11, 30, "mm30", 4, 128, 0x631F},
         }) {
        const StreamInfo& info = h.streams[e.slot];
        EXPECT_EQ(info.slot, e.slot);
        EXPECT_EQ(info.name, e.name);
        EXPECT_EQ(info.id, e.id) << e.name;
        EXPECT_EQ(info.entry, e.entry) << e.name;
        EXPECT_EQ(info.tag, e.tag);
        EXPECT_EQ(info.descriptor.domain, e.domain) << e.name;
        EXPECT_EQ(info.descriptor.lastIndex, e.lastIndex) << e.name;
        EXPECT_EQ(info.descriptor.rigidInfluence, e.rigid) << e.name;
    }
}

TEST(ResultsReader, ReadsBackTheDataRecordsWithTheSignalUnpacked) {
    WrittenRun run(3);
    ResultsReader reader(run.path);
    const std::size_t cells = reader.cellsPerSlot();
    ASSERT_EQ(cells, 129u);

    ResultsRecord record;
    for (std::uint32_t p = 1; p <= 3; ++p) {
        // The read index counts from zero, while record.slice carries the one-based portion
        // number.
        reader.read(p - 1, record);
        EXPECT_EQ(record.slice, p);
        EXPECT_EQ(record.phon, p % 2 ? 'a' : 'i');
        EXPECT_EQ(record.person, 'K');
        EXPECT_EQ(record.gender, 'F');
        EXPECT_EQ(record.age, p % 2 ? 7 : 200);
        EXPECT_EQ(record.f0, 100.0f + float(p));
        ASSERT_EQ(record.cells.size(), 23 * cells);
        for (auto [slot, entry] : {std::pair{1, 1}, {2, 7}, {3, 11}, {22, 30}}) {
            const auto values = record.slot(std::size_t(slot), cells);
            for (std::size_t j = 0; j < cells; ++j)
                ASSERT_EQ(values[j], float(p) * 100.0f + float(entry) + 0.5f * float(j))
                    << "portion " << p << " slot " << slot << " value " << j;
        }
        ASSERT_EQ(record.signal.size(), 256u);
        for (int k = 0; k < 256; ++k)
            ASSERT_EQ(record.signal[k], sampleOf(p, k)) << "portion " << p << " sample " << k;
        EXPECT_TRUE(record.signalMarkerOk);
    }
    // An index past the last portion is a caller error, reported as std::out_of_range and not as a
    // format error.
    EXPECT_THROW(reader.read(3, record), std::out_of_range);
}

// ---------------------------------------------------------------------------------------------
// Files that are not results files

struct CorruptCase {
    const char* label;
    // Receives the record size, so a case can cut the file on record boundaries.
    std::function<void(std::vector<unsigned char>&, std::size_t r)> damage;
    const char* problem; // part of the message
};

// Lets googletest print the case label when a parameter fails.
std::ostream& operator<<(std::ostream& os, const CorruptCase& c) {
    return os << c.label;
}

class ResultsReaderCorrupt : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(ResultsReaderCorrupt, IsRefusedWithAMessageNamingTheFileAndTheProblem) {
    const CorruptCase& c = GetParam();
    std::vector<unsigned char> bytes;
    std::size_t r = 0;
    {
        WrittenRun run(2);
        bytes = fileBytes(run.path);
        // The record size is taken from the run's own settings and state, not from the reader, so
        // the damage does not depend on the code under test.
        r = recordSize(run.rig.settings, run.rig.state);
    }
    c.damage(bytes, r);
    const fs::path path = scratchFile("results_reader_test", "damaged.spc");
    writeFile(path, bytes);
    try {
        ResultsReader reader(path);
        FAIL() << "accepted";
    } catch (const ResultsFormatError& e) {
        const std::string message = e.what();
        // rfind at position 0 only matches a prefix, so the message must begin with the path and a
        // colon.
        EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
}

// For "records too large", width 32768 with 31 streams makes 12 + 4 * 31 * 16385 bytes, far over
// 65532. Cutting 100 bytes leaves a size that is no multiple of the record size. At offset 4,
// record 0 repeats the record size and width, and the last two cases make it disagree with word 0.
INSTANTIATE_TEST_SUITE_P(
    ResultsReader, ResultsReaderCorrupt,
    ::testing::Values(
        CorruptCase{"empty", [](auto& b, std::size_t) { b.clear(); }, "too short"},
        CorruptCase{"width not a power of two",
                    [](auto& b, std::size_t) { putWord(b, 0, 255 | 23u << 16); }, "power of two"},
        CorruptCase{"width of one", [](auto& b, std::size_t) { putWord(b, 0, 1 | 23u << 16); },
                    "power of two"},
        CorruptCase{"no streams", [](auto& b, std::size_t) { putWord(b, 0, 256); },
                    "stream count 0"},
        CorruptCase{"records too large",
                    [](auto& b, std::size_t) { putWord(b, 0, 32768 | 31u << 16); },
                    "more than the 65532"},
        CorruptCase{"last record cut short", [](auto& b, std::size_t) { b.resize(b.size() - 100); },
                    "not a whole number"},
        CorruptCase{"header cut short", [](auto& b, std::size_t r) { b.resize(3 * r); },
                    "only 3 records"},
        CorruptCase{"other width in the parameter record",
                    [](auto& b, std::size_t r) { putWord(b, 4, std::uint32_t(r) | 512u << 16); },
                    "do not match"},
        CorruptCase{
            "other record size in the parameter record",
            [](auto& b, std::size_t r) { putWord(b, 4, std::uint32_t(r + 4) | 256u << 16); },
            "do not match"}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in parameter names, so every
        // other character of the label becomes an underscore.
        std::string name = info.param.label;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(ResultsReader, AMissingFileIsNamed) {
    const fs::path path = scratchFile("results_reader_test", "missing.spc");
    fs::remove(path);
    try {
        ResultsReader reader(path);
        FAIL() << "opened a missing file";
    } catch (const ResultsFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(path.string() + ": cannot open"), std::string::npos)
            << e.what();
    }
}

TEST(ResultsReader, AFileTruncatedAfterOpeningFailsOnTheLostRecord) {
    WrittenRun run(2);
    ResultsReader reader(run.path);
    const std::size_t r = reader.header().recordSize;
    // The header fills the first eight records, so nine and a half records keep portion 0 whole
    // and only half of portion 1.
    fs::resize_file(run.path, 9 * r + r / 2);
    ResultsRecord record;
    reader.read(0, record);
    EXPECT_EQ(record.slice, 1u);
    // The reader sized the file when it opened, so the lost record surfaces as a format error at
    // read time.
    EXPECT_THROW(reader.read(1, record), ResultsFormatError);
}

TEST(ResultsReader, GarbageAfterAPlausibleFirstWordNeverReadsOutOfBounds) {
    std::mt19937 random(20240611);
    const fs::path path = scratchFile("results_reader_test", "garbage.spc");
    for (int round = 0; round < 36; ++round) {
        // Widths cycle through 2 to 64 and stream counts through 1 to 31, giving record sizes from
        // 12 + 4 * 1 * 2 = 20 bytes upward.
        const std::uint32_t width = 2u << (round % 6); // 2..64
        const std::uint32_t streams = 1 + round % 31;
        const std::size_t r = 12 + 4 * std::size_t(streams) * (width / 2 + 1);
        if (r > 65532) continue;
        // Each file holds 8, 9 or 10 records, at least as many as the header takes.
        std::vector<unsigned char> bytes((8 + round % 3) * r);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        putWord(bytes, 0, width | streams << 16);
        // Every fourth round leaves record 0 random, so it is not expected to match word 0.
        const bool plausible = round % 4 != 0; // else record 0 disagrees
        if (plausible) putWord(bytes, 4, std::uint32_t(r) | width << 16);
        writeFile(path, bytes);
        try {
            ResultsReader reader(path);
            ASSERT_TRUE(plausible) << "round " << round;
            const ResultsHeader& h = reader.header();
            ASSERT_EQ(h.streams.size(), streams);
            for (const StreamInfo& s : h.streams) {
                // At most every byte of the slot, each as two UTF-8 bytes.
                ASSERT_LE(s.name.size(), 2 * 4 * reader.cellsPerSlot());
                // Stream entries must stay within -1 to 30 whatever bytes produced them.
                ASSERT_TRUE(s.entry >= -1 && s.entry <= 30);
            }
            ResultsRecord record;
            for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
                reader.read(i, record);
                ASSERT_EQ(record.cells.size(), streams * reader.cellsPerSlot());
                // A record either has no signal or exactly one sample per window position.
                ASSERT_TRUE(record.signal.empty() || record.signal.size() == width);
            }
        } catch (const ResultsFormatError&) {
            // Only the rounds with a random record 0 may be refused.
            ASSERT_FALSE(plausible) << "round " << round;
        }
    }
}

} // namespace
} // namespace spectral
