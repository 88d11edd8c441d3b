// make-cath, spectral-batch and spc-dump --textgrid run as a user runs them, on a recording whose
// labels Praat wrote.
#include "files/results_reader.h"
#include "labels/label_files.h"
#include "vowel_synth.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace spectral {
namespace {

namespace fs = std::filesystem;

// status is the command's exit code when it exited normally, and -1 otherwise, for example when a
// signal ended it.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// The command's output and error streams go to two capture files beside dir, named after it, not
// inside it. Tests that compare the listing of dir before and after therefore never see them. Both
// files are read back and then removed.
Outcome run(const std::string& command, const fs::path& dir) {
    const fs::path out = dir.parent_path() / (dir.filename().string() + ".stdout");
    const fs::path err = dir.parent_path() / (dir.filename().string() + ".stderr");
    const int raw =
        std::system((command + " > '" + out.string() + "' 2> '" + err.string() + "'").c_str());
    // std::system returns a wait status on POSIX, so WIFEXITED and WEXITSTATUS decode it.
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, testing::readBytes(out),
              testing::readBytes(err)};
    fs::remove(out);
    fs::remove(err);
    return o;
}

// Single quotes keep the shell from splitting or expanding a path, such as a temporary directory
// path with spaces.
std::string quote(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The phones tier of the fixtures, in samples at 16 kHz, with the codes of phones.map.
struct Span {
    // begin is inclusive and end exclusive, so a sample at s.end belongs to the next span.
    std::int64_t begin, end;
    char code;
};
// Ranges not listed, such as 12800 to 14400 or 20000 onwards, are silence, because phonAt falls
// back to '#'.
const Span phoneSpans[] = {{1600, 6401, 'a'},
                           {6401, 8000, '#'},
                           {8000, 12800, 'e'},
                           {14400, 19200, 'i'},
                           {19200, 20000, '@'}};
// Three vowels of 0.3 s and four pauses of 0.1 s at 16 kHz: 3 × 4800 + 4 × 1600 = 20800 samples,
// 1.3 s.
constexpr std::int64_t sampleCount = 20800; // 1.3 s

// A linear scan over the spans. For example, sample 13000 lies in no span and yields '#'.
char phonAt(std::int64_t sample) {
    for (const Span& s : phoneSpans)
        if (sample >= s.begin && sample < s.end) return s.code;
    return '#';
}

// A 1.3 s recording (silence, a, silence, e, silence, i, silence) with the label fixtures.
struct Corpus {
    fs::path dir;
    // The name and the process id make the directory unique, so suites run in parallel do not
    // share it. remove_all clears anything left by an earlier crashed run before the recording and
    // fixtures are written.
    explicit Corpus(const std::string& name) {
        dir = fs::path(::testing::TempDir()) /
              ("make-cath-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto data = fixtures::synthesize({{'a', 200.0, 0.3, 'A', 'W', 30},
                                                {'e', 210.0, 0.3, 'A', 'W', 30},
                                                {'i', 190.0, 0.3, 'A', 'W', 30}},
                                               0.1, 16000, 3);
        // Every sample index the tests compute assumes this length, so a different synthesis
        // length fails here first.
        EXPECT_EQ(std::int64_t(data.samples.size()), sampleCount);
        fixtures::writeWav(dir / "corpus.wav", data.samples, 16000);
        for (const char* name : {"corpus_long.TextGrid", "corpus_short.TextGrid", "corpus.lab",
                                 "corpus.phn", "corpus.tsv", "phones.map", "speakers.map"})
            fs::copy_file(fs::path(LABEL_FIXTURES) / name, dir / name);
    }
    ~Corpus() { fs::remove_all(dir); }

    Outcome makeCath(const std::string& arguments) const {
        return run(std::string(MAKE_CATH_PROGRAM) + " " + arguments, dir);
    }
    // The names are sorted so two listings can be compared with ==, whatever order the directory
    // yields.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path operator/(const std::string& name) const { return dir / name; }
};

// The long TextGrid, with its tier chosen by name, gives the reference. Each other label format
// must then give byte-for-byte the same category file.
TEST(MakeCath, EveryLabelFormatGivesTheSameCategoryFile) {
    const Corpus c("formats");
    const std::string wave = quote(c / "corpus.wav");
    const std::string map = "--map " + quote(c / "phones.map");
    const Outcome reference = c.makeCath(map + " --tier phones --output " + quote(c / "ref.cath") +
                                         " " + wave + " " + quote(c / "corpus_long.TextGrid"));
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::string bytes = testing::readBytes(c / "ref.cath");
    // Four bytes per sample: 20800 samples make 83200 bytes.
    ASSERT_EQ(bytes.size(), std::size_t(4 * sampleCount));
    for (std::int64_t k = 0; k < sampleCount; ++k) {
        ASSERT_EQ(bytes[std::size_t(4 * k)], phonAt(k)) << "sample " << k;
        // The phon byte is followed by the three bytes "##" and NUL. The explicit length 3 keeps
        // the NUL in the compared string.
        ASSERT_EQ(bytes.substr(std::size_t(4 * k + 1), 3), std::string("##\0", 3)) << k;
    }
    for (const char* labels : {"corpus_short.TextGrid", "corpus.lab", "corpus.phn", "corpus.tsv"}) {
        // Only TextGrids take a tier, chosen here by number. --force is needed because other.cath
        // is left from the previous format.
        const std::string tier = std::string(labels).ends_with("TextGrid") ? " --tier 2" : "";
        const Outcome o = c.makeCath(map + tier + " --force --output " + quote(c / "other.cath") +
                                     " " + wave + " " + quote(c / labels));
        ASSERT_EQ(o.status, 0) << labels << ": " << o.err;
        EXPECT_EQ(testing::readBytes(c / "other.cath"), bytes) << labels;
    }
}

// make-cath is given person, gender and age tiers. spectral-batch then writes corpus.spc beside
// the wave. Each portion record must carry the categories found at that portion's centre.
TEST(MakeCath, ABatchRunLabelsEachPortionByTheIntervalAtItsCentre) {
    const Corpus c("batch");
    const Outcome made = c.makeCath(
        "--tier phones --map " + quote(c / "phones.map") + " --person-tier speaker --person-map " +
        quote(c / "speakers.map") + " --gender-tier gender --age-tier age --age 55 " +
        quote(c / "corpus.wav") + " " + quote(c / "corpus_short.TextGrid"));
    ASSERT_EQ(made.status, 0) << made.err;
    const Outcome batch =
        run(std::string(SPECTRAL_BATCH_PROGRAM) + " --quiet --streams 7 " + quote(c / "corpus.wav"),
            c.dir);
    ASSERT_EQ(batch.status, 0) << batch.err;

    ResultsReader reader(c / "corpus.spc");
    ResultsRecord record;
    std::uint64_t checked = 0;
    for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
        reader.read(i, record);
        // Slices count from 1 with a hop of 160 samples, and the centre lies 128 samples into the
        // portion. For example, slice 11 has its centre at 10 × 160 + 128 = 1728, inside 'a'.
        const std::int64_t centre = std::int64_t(record.slice - 1) * 160 + 128;
        if (centre >= sampleCount) break;  // past the labels the last record read stays
        // 0.65 s × 16000 = 10400 samples.
        const bool first = centre < 10400; // the speakers change at 0.65 s
        EXPECT_EQ(char(record.phon), phonAt(centre)) << "portion " << record.slice;
        EXPECT_EQ(char(record.person), first ? '1' : '2') << record.slice;
        EXPECT_EQ(char(record.gender), first ? 'F' : 'M') << record.slice;
        // After the speaker change the age is 55, the value also passed as --age.
        EXPECT_EQ(record.age, first ? 30 : 55) << record.slice;
        ++checked;
    }
    // Centres below 20800 belong to slices 1 to 130: slice 130 is centred at 20768, and slice 131
    // at 20928.
    EXPECT_EQ(checked, 130u);
}

// Each faulty run must exit with 1 and write the expected text to stderr in exactly one line. It
// must also leave the directory listing unchanged. Argument errors exit with 2, again with one
// line.
TEST(MakeCath, FaultsGiveOneLineAndLeaveNothingBehind) {
    const Corpus c("faults");
    // The intervals 0.1 to 0.5 s and 0.4 to 0.9 s overlap. late.tsv ends at 1.4 s, past the 1.3 s
    // recording. cut.TextGrid keeps only the first 200 bytes of a valid TextGrid.
    std::ofstream(c / "overlap.tsv") << "0.1\t0.5\ta\n0.4\t0.9\te\n";
    std::ofstream(c / "late.tsv") << "1.2\t1.4\ta\n";
    std::ofstream(c / "cut.TextGrid")
        << testing::readBytes(c / "corpus_short.TextGrid").substr(0, 200);
    std::ofstream(c / "old.cath") << "earlier labels";
    const std::string wave = quote(c / "corpus.wav") + " ";
    const std::string grid = quote(c / "corpus_short.TextGrid");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {wave + quote(c / "overlap.tsv"),
         "overlap.tsv: overlapping intervals \"a\" (line 1, 0.1 to 0.5 s) and \"e\" (line 2, 0.4 "
         "to 0.9 s)"},
        {wave + quote(c / "late.tsv"),
         "late.tsv: interval \"a\" (line 1, 1.2 to 1.4 s) ends after the recording, which has "
         "20800 samples (1.3 s)"},
        {"--tier nope " + wave + grid,
         "no tier \"nope\" (the phon tier); the TextGrid has \"words\", \"phones\", \"speaker\", "
         "\"gender\", \"age\", \"events\""},
        {wave + quote(c / "cut.TextGrid"), "cut.TextGrid: malformed TextGrid at line "},
        {"--tier phones " + wave + grid,
         "no code for the phon labels \"aa\" (1 interval), \"sil\" (1 interval), \"eh\" (1 "
         "interval), \"\xC9\x99\" (1 interval)"},
        {"--output " + quote(c / "old.cath") + " --tier phones --map " + quote(c / "phones.map") +
             " " + wave + grid,
         "old.cath exists (use --force to overwrite)"},
        {quote(c / "missing.wav") + " " + grid, "missing.wav: no such WAV file"},
    };
    // The listing is taken after the helper files are written, so only files a faulty run adds or
    // removes would show.
    const auto before = c.files();
    for (const auto& [arguments, expected] : cases) {
        const Outcome o = c.makeCath(arguments);
        EXPECT_EQ(o.status, 1) << expected;
        EXPECT_NE(o.err.find(expected), std::string::npos) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        EXPECT_EQ(c.files(), before) << expected;
    }
    EXPECT_EQ(testing::readBytes(c / "old.cath"), "earlier labels");

    // Five argument errors, including an empty command line, must be rejected with status 2.
    for (const char* arguments :
         {"--age 300 x.wav", "--format praat x.wav", "labels.tsv", "--person ab x.wav", ""}) {
        const Outcome o = c.makeCath(arguments);
        EXPECT_EQ(o.status, 2) << arguments;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

// This test chains make-cath, spectral-batch and spc-dump --textgrid. The dumped TextGrid must
// give one interval per phon run and one point per voiced portion. Fed back to make-cath, it must
// label every portion centre as the results do. When Praat is installed, Praat must read the same
// counts from it.
TEST(SpcDumpTextGrid, ReopensInPraatWithTheRunsAndPointsOfTheResults) {
    const Corpus c("export");
    ASSERT_EQ(c.makeCath("--tier phones --map " + quote(c / "phones.map") + " " +
                         quote(c / "corpus.wav") + " " + quote(c / "corpus_long.TextGrid"))
                  .status,
              0);
    ASSERT_EQ(
        run(std::string(SPECTRAL_BATCH_PROGRAM) + " --quiet " + quote(c / "corpus.wav"), c.dir)
            .status,
        0);
    const Outcome dump =
        run(std::string(SPC_DUMP_PROGRAM) + " --textgrid " + quote(c / "corpus.spc"), c.dir);
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::ofstream(c / "results.TextGrid") << dump.out;

    // What the results imply: one interval per run of equal phon codes, one point per portion
    // with an F0, both over the portions centred inside the recording.
    ResultsReader reader(c / "corpus.spc");
    ResultsRecord record;
    std::string runs;
    std::size_t points = 0;
    std::vector<std::pair<std::int64_t, char>> centres;
    for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
        reader.read(i, record);
        const std::int64_t centre = std::int64_t(record.slice - 1) * 160 + 128;
        // Portions centred past the recording are skipped, so the counts cover the same portions
        // the TextGrid spans.
        if (centre >= sampleCount) continue;
        centres.emplace_back(centre, char(record.phon));
        // A code is appended only when it differs from the last one, so a run of portions such as
        // "#aaa#" adds "#a#".
        if (runs.empty() || runs.back() != char(record.phon)) runs += char(record.phon);
        if (record.f0 > 0) ++points;
    }
    // The sequence follows phoneSpans: silence, a, silence, e, silence, i, then '@' and the final
    // silence.
    EXPECT_EQ(runs, "#a#e#i@#");

    // The TextGrid ends with the recording, so it makes a category file again, one that labels
    // each portion's centre as the results do.
    const Outcome back = c.makeCath("--tier phon --output " + quote(c / "back.cath") + " " +
                                    quote(c / "corpus.wav") + " " + quote(c / "results.TextGrid"));
    ASSERT_EQ(back.status, 0) << back.err;
    const std::string again = testing::readBytes(c / "back.cath");
    ASSERT_EQ(again.size(), std::size_t(4 * sampleCount));
    // Only the portion centres are compared, because the boundaries fall between centres rather
    // than on the labelled samples.
    for (const auto& [centre, phon] : centres)
        EXPECT_EQ(again[std::size_t(4 * centre)], phon) << "sample " << centre;

    const auto tiers = parseLabels(dump.out, LabelFormat::TextGrid, 16000);
    // Two tiers are expected. The first holds the phon intervals, and its labels are concatenated
    // for comparison with runs.
    ASSERT_EQ(tiers.size(), 2u);
    std::string labels;
    for (const auto& interval : tiers[0].intervals) labels += interval.label;
    EXPECT_EQ(labels, runs);
    // The boundary between the first '#' and 'a' runs lies halfway between the centres of the
    // last '#' portion and the first 'a' portion, within half a hop of the labelled 1600.
    EXPECT_NEAR(double(tiers[0].intervals[0].end), 1600.0, 80.0);

    // command -v fails when praat is not on the PATH, and the Praat part is then skipped.
    if (std::system("command -v praat > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "praat is not installed (scripts/deps.sh installs it): the TextGrid was "
                        "not reopened in Praat";
    // The script counts the intervals of tier 1 and the points of tier 2 and joins the tier 1
    // labels. It prints them on one line as intervals, points, labels. With runs "#a#e#i@#", the
    // line starts with 8.
    std::ofstream(c / "count.praat")
        << "grid = Read from file: \"" << (c / "results.TextGrid").string() << "\"\n"
        << "intervals = Get number of intervals: 1\n"
        << "points = Get number of points: 2\n"
        << "labels$ = \"\"\n"
        << "for i to intervals\n"
        << "    label$ = Get label of interval: 1, i\n"
        << "    labels$ = labels$ + label$\n"
        << "endfor\n"
        << "writeInfoLine: intervals, \" \", points, \" \", labels$\n";
    const Outcome praat = run("praat --run " + quote(c / "count.praat"), c.dir);
    ASSERT_EQ(praat.status, 0) << praat.err;
    EXPECT_EQ(praat.out,
              std::to_string(runs.size()) + " " + std::to_string(points) + " " + runs + "\n");
}

} // namespace
} // namespace spectral
