/*
 * Tests the batch tool's command line and its runs. The option tests check how parseBatchOptions
 * and batchSettings turn arguments into analysis settings and output paths, and which messages
 * refuse bad command lines. The run tests each make a BatchDir with a short synthesized s.wav and
 * s.cath, call runBatchFile or runBatch, and then read the outputs back: the results through
 * ResultsReader, the report as text split into CRLF lines. A test that sets batchInterrupted
 * clears it again before it ends, because later tests in the same process also read that flag.
 */
#include "batch/batch_dir.h"
#include "batch/batch_host.h"
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "files/results_reader.h"
#include "support/test_files.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace spectral {
namespace {

namespace fs = std::filesystem;

// Takes the list by value, so the tests can pass braced lists of literals.
BatchOptions parse(std::vector<std::string> args) {
    return parseBatchOptions(args);
}

TEST(BatchOptions, DefaultsGiveTheDefaultAnalysis) {
    const BatchOptions o = parse({"a.wav"});
    const AnalysisSettings s = batchSettings(o);
    EXPECT_EQ(s.windowWidth, 256);
    EXPECT_EQ(s.jumpMs, 10.0);
    EXPECT_EQ(s.windowShape, WindowShape::Hamming);
    EXPECT_EQ(s.lifterThreshold, 15);
    EXPECT_EQ(s.averagingFrames, 35);
    EXPECT_EQ(s.filterChoice, 0);
    EXPECT_EQ(s.categoriesFromCenter, 1);
    EXPECT_TRUE(s.zeroFirstBin);
    EXPECT_FALSE(s.neperScale);
    EXPECT_FALSE(s.stepwise);
    EXPECT_FALSE(s.showGraphs);
    // One flag per stream, in stream order from 0 to 11.
    const std::array<bool, streamCount> defaults{true, true, false, false, true, true,
                                                 true, true, false, true,  true, false};
    EXPECT_EQ(s.streamChosen, defaults);
    EXPECT_GE(o.jobs, 1u);
    // Without --output or --output-dir, the results go next to the WAV file, and the category file
    // is looked for there with the extension .cath.
    EXPECT_EQ(resultsPathFor(o, "/x/y/a.wav"), fs::path("/x/y/a.spc"));
    EXPECT_EQ(cathPathFor(o, "/x/y/a.wav"), fs::path("/x/y/a.cath"));
}

TEST(BatchOptions, EveryOptionReachesTheSettings) {
    const BatchOptions o = parse({"--width",
                                  "300",
                                  "--jump-ms",
                                  "5",
                                  "--window",
                                  "gauss",
                                  "--gauss-dev",
                                  "100",
                                  "--gauss-ratio",
                                  "400",
                                  "--rect-fill",
                                  "20",
                                  "--lifter",
                                  "200",
                                  "--mel-basis",
                                  "1000",
                                  "--averaging",
                                  "7",
                                  "--filter",
                                  "summ",
                                  "--streams",
                                  "7,11",
                                  "--standardize",
                                  "1,2,7",
                                  "--bundle",
                                  "cPC",
                                  "--categories-from",
                                  "start",
                                  "--no-zero-first-bin",
                                  "--nepers",
                                  "--jobs",
                                  "3",
                                  "--force",
                                  "--quiet",
                                  "--output-dir",
                                  "/out",
                                  "a.wav",
                                  "b.wav"});
    const AnalysisSettings s = batchSettings(o);
    EXPECT_EQ(s.windowWidth, 256); // 300 moves to the nearest power of two
    // With the width of 256, the lifter given as 200 comes out as 127.
    EXPECT_EQ(s.lifterThreshold, 127);
    EXPECT_EQ(s.jumpMs, 5.0);
    EXPECT_EQ(s.windowShape, WindowShape::Gauss);
    // 0.25 is the given deviation of 100 divided by the given ratio of 400.
    EXPECT_DOUBLE_EQ(s.gaussDeviation, 0.25);
    EXPECT_EQ(s.rectangleFillingEntry, 20);
    EXPECT_EQ(s.melBasis, 1000.0f);
    EXPECT_EQ(s.averagingFrames, 7);
    // "summ" is stored as filter choice 4.
    EXPECT_EQ(s.filterChoice, 4);
    EXPECT_TRUE(s.streamChosen[7] && s.streamChosen[11]);
    EXPECT_TRUE(s.streamChosen[8]); // multi mean over cPC also writes cPC
    EXPECT_TRUE(s.doMultiMean && s.doCPC && s.doPC);
    EXPECT_TRUE(s.standardizeStream[1] && s.standardizeStream[7]);
    EXPECT_FALSE(s.standardizeStream[2]);
    // The bundle name "cPC" is stored as 3.
    EXPECT_EQ(s.ccrBundle, 3);
    EXPECT_EQ(s.categoriesFromCenter, 0);
    EXPECT_FALSE(s.zeroFirstBin);
    EXPECT_TRUE(s.neperScale);
    EXPECT_EQ(o.jobs, 3u);
    EXPECT_TRUE(o.force && o.quiet);
    // --output-dir replaces only the directory; the name is still the WAV file's stem with .spc.
    EXPECT_EQ(resultsPathFor(o, "/x/b.wav"), fs::path("/out/b.spc"));
}

TEST(BatchOptions, BadCommandLinesAreRefusedWithTheOptionNamed) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no WAV file"},
        {{"--bogus", "a.wav"}, "--bogus: unknown option"},
        {{"--width", "abc", "a.wav"}, "--width: \"abc\" is not an integer"},
        {{"--width", "50000", "a.wav"}, "--width: 50000 is outside"},
        {{"--averaging", "256", "a.wav"}, "--averaging: 256 is outside 1..255"},
        {{"--window", "triangle", "a.wav"}, "--window: \"triangle\" is not one of"},
        {{"--streams", "1,12", "a.wav"}, "--streams: 12 is outside 0..11"},
        {{"--jump-ms", "a.wav"}, "--jump-ms: \"a.wav\" is not a number"},
        // Decimal options take plain decimal numbers, as whole-number options take plain digits.
        {{"--jump-ms", " 5", "a.wav"}, "--jump-ms: \" 5\" is not a number"},
        {{"--jump-ms", "0x10", "a.wav"}, "--jump-ms: \"0x10\" is not a number"},
        {{"--jump-ms", "-5", "a.wav"}, "--jump-ms: \"-5\" is not a number"},
        {{"--mel-basis", "1e3", "a.wav"}, "--mel-basis: \"1e3\" is not a number"},
        {{"--mel-basis", "7.0.0", "a.wav"}, "--mel-basis: \"7.0.0\" is not a number"},
        {{"a.wav", "--lifter"}, "--lifter: needs a value"},
        {{"--cath", "c.cath", "a.wav", "b.wav"}, "--cath and --output take one WAV file only"},
        {{"--output", "o.spc", "--output-dir", "d", "a.wav"}, "exclude each other"},
    };
    // Each command line must throw invalid_argument whose message contains the expected part.
    // ADD_FAILURE catches a command line that was accepted.
    for (const auto& [args, expected] : cases) {
        try {
            parseBatchOptions(args);
            ADD_FAILURE() << "accepted: " << expected;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

TEST(BatchOptions, HelpListsEveryOption) {
    const std::string usage = batchUsage();
    // "--output " carries a trailing space so that "--output-dir" alone cannot satisfy it.
    for (const char* option : {"--cath",
                               "--output ",
                               "--output-dir",
                               "--width",
                               "--jump-ms",
                               "--window",
                               "--gauss-dev",
                               "--gauss-ratio",
                               "--rect-fill",
                               "--lifter",
                               "--mel-basis",
                               "--averaging",
                               "--filter",
                               "--streams",
                               "--standardize",
                               "--bundle",
                               "--categories-from",
                               "--no-zero-first-bin",
                               "--nepers",
                               "--jobs",
                               "--force",
                               "--quiet"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

using testing::BatchDir;

TEST(BatchRun, WritesTheResultsUnderTheFinalNameOnly) {
    BatchDir d("ok");
    const BatchOptions o = parse({"--width", "512", "--streams", "7", (d.dir / "s.wav").string()});
    const BatchFileResult r = runBatchFile(o, d.dir / "s.wav");
    ASSERT_TRUE(r.ok) << r.error;
    // Only the final name appears next to the inputs, with no temporary file.
    EXPECT_EQ(d.files(), (std::vector<std::string>{"s.cath", "s.spc", "s.wav"}));
    ResultsReader reader(d.dir / "s.spc");
    EXPECT_EQ(reader.header().windowWidth, 512);
    EXPECT_EQ(reader.header().streamCount, 1);
    EXPECT_EQ(reader.portionCount(), r.portions);
    // One portion every 160 samples (10 ms at 16 kHz) plus the one at sample 0.
    EXPECT_EQ(r.portions, d.data.samples.size() / 160 + 1);
}

TEST(BatchRun, BadInputsFailWithOneLineAndLeaveNoOutput) {
    BatchDir d("bad");
    std::ofstream(d.dir / "broken.wav") << "RIFF0000WAVEjunk";
    fs::copy_file(d.dir / "s.cath", d.dir / "broken.cath");
    // A regular file where --output-dir names a directory, so no directory can be used there.
    std::ofstream(d.dir / "blocker") << "a file where a directory should be";
    fs::copy_file(d.dir / "s.wav", d.dir / "done.wav");
    fs::copy_file(d.dir / "s.cath", d.dir / "done.cath");
    // Without --force, this existing results file makes done.wav fail and must stay untouched.
    std::ofstream(d.dir / "done.spc") << "earlier results";

    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{(d.dir / "missing.wav").string()}, "no such WAV file"},
        {{(d.dir / "broken.wav").string()}, "cannot be analysed"},
        {{"--output-dir", (d.dir / "blocker").string(), (d.dir / "s.wav").string()},
         "no output directory"},
        {{"--cath", (d.dir / "none.cath").string(), (d.dir / "s.wav").string()},
         "no category file"},
        {{(d.dir / "done.wav").string()}, "exists (use --force to overwrite)"},
        // 4096 ms at 16 kHz: a jump of 65536 samples, one more than a jump can be.
        {{"--jump-ms", "4096", (d.dir / "s.wav").string()},
         "The jump between portions would be 65536 samples (jump 4096.0000 ms at 16000.0 Hz), "
         "but at most 65535 samples fit."},
    };
    // Taken after the setup. Each failing run must leave exactly these names.
    const auto before = d.files();
    for (const auto& [args, expected] : cases) {
        const BatchOptions o = parse(args);
        std::ostringstream errors;
        EXPECT_EQ(runBatch(o, errors, false), 1) << expected;
        const std::string text = errors.str();
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(d.files(), before) << expected; // nothing partial left behind
    }
    std::ifstream kept(d.dir / "done.spc");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier results");
}

TEST(BatchRun, ReportWithSlidesOfChosenPortions) {
    BatchDir d("report");
    const BatchOptions o = parse({"--report", "--slides", "2,5", (d.dir / "s.wav").string()});
    const BatchFileResult r = runBatchFile(o, d.dir / "s.wav");
    ASSERT_TRUE(r.ok) << r.error;
    std::ifstream in(d.dir / "sReport.txt", std::ios::binary);
    const std::string report{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(report.find("Slice number: 2; "), std::string::npos);
    EXPECT_NE(report.find("Slice number: 5; "), std::string::npos);
    // Only the chosen slides 2 and 5 appear in the report; slide 3 does not.
    EXPECT_EQ(report.find("Slice number: 3; "), std::string::npos);
    EXPECT_NE(report.find("Analysis parameters:"), std::string::npos);
    // The report names the results file by its final name.
    EXPECT_NE(report.find((d.dir / "s.spc").string()), std::string::npos);
    // The report must never name the temporary results file.
    EXPECT_EQ(report.find(".partial-"), std::string::npos);
}

// A run that writes no averaging component keeps no running sums, unless a slide reads them: a
// slide of such a run shows the components a run writing them shows.
TEST(BatchRun, ASlideShowsTheAveragingOfARunThatWritesNone) {
    BatchDir d("slide-sums");
    auto slide = [&](const std::string& streams) {
        // --force lets the second call overwrite the outputs of the first.
        const BatchOptions o = parse({"--force", "--streams", streams, "--report", "--slides",
                                      "20", (d.dir / "s.wav").string()});
        const BatchFileResult r = runBatchFile(o, d.dir / "s.wav");
        EXPECT_TRUE(r.ok) << r.error;
        std::ifstream in(d.dir / "sReport.txt", std::ios::binary);
        const std::string report{std::istreambuf_iterator<char>(in), {}};
        const std::size_t from = report.find("Slice number: 20; ");
        EXPECT_NE(from, std::string::npos);
        // Keeps slide 20's text up to the first "Table 1." after it.
        return report.substr(from, report.find("Table 1.", from) - from);
    };
    const std::string withComponents = slide("4,5,7,8,9");
    // The reference run shows the cPC column, so the comparison below covers the averaging
    // components.
    ASSERT_NE(withComponents.find("\tcPC"), std::string::npos);
    EXPECT_EQ(slide("7"), withComponents);
}

// A band filter leaves bin 0 at the gain "no" gave it when the start window was activated, so
// PS[0] of every portion is what it is without a filter, while the band itself is weighted.
TEST(BatchRun, BandFiltersLeaveBinZeroAsWithoutAFilter) {
    BatchDir d("filter");
    auto powerSpectra = [&](const std::string& filter) {
        // Each filter's results are moved to a name of their own, so later runs neither collide
        // with them nor overwrite them.
        const fs::path out = d.dir / ("ps-" + filter + ".spc");
        const BatchOptions o = parse({"--streams", "1", "--filter", filter, "--force", "--cath",
                                      (d.dir / "s.cath").string(), (d.dir / "s.wav").string()});
        const BatchFileResult r = runBatchFile(o, d.dir / "s.wav");
        EXPECT_TRUE(r.ok) << r.error;
        fs::rename(d.dir / "s.spc", out);
        ResultsReader reader(out);
        std::vector<std::vector<float>> spectra;
        ResultsRecord record;
        for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
            reader.read(i, record);
            // Slot 0 holds the power spectrum, stream 1, the only stream chosen.
            const auto ps = record.slot(0, reader.cellsPerSlot());
            spectra.emplace_back(ps.begin(), ps.end());
        }
        return spectra;
    };
    const auto plain = powerSpectra("no");
    ASSERT_FALSE(plain.empty());
    for (const std::string filter : {"300", "1000", "4000", "summ"}) {
        const auto filtered = powerSpectra(filter);
        ASSERT_EQ(filtered.size(), plain.size()) << filter;
        int bandChanged = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            EXPECT_EQ(filtered[i][0], plain[i][0]) << filter << " portion " << i;
            // Counts the portions where bin 20 changed. At least one must, or the filter had no
            // effect on the band.
            bandChanged += filtered[i][20] != plain[i][20];
        }
        EXPECT_GT(bandChanged, 0) << filter;
    }
}

// Choosing multi mean puts 31 into the averaging edit; a count that was given stays.
TEST(BatchOptions, MultiMeanAveragesThirtyOneFramesUnlessToldOtherwise) {
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"a.wav"}, 35},
        {{"--streams", "11", "a.wav"}, 31},
        {{"--streams", "1,11", "--averaging", "20", "a.wav"}, 20},
        {{"--averaging", "20", "--streams", "11", "a.wav"}, 20},
        {{"--streams", "1,7", "a.wav"}, 35},
    };
    for (const auto& [args, frames] : cases) {
        const BatchOptions o = parse(args);
        // args[1] only labels the failure message.
        EXPECT_EQ(o.averaging, frames) << args[1];
        EXPECT_EQ(batchSettings(o).averagingFrames, frames) << args[1];
    }
    EXPECT_NE(batchUsage().find("[35; 31 with stream 11]"), std::string::npos);
}

// Files named relative to the working directory are stored and reported by their full paths,
// as a file dialog gives them; an ordinary pass reports the Gauss search file it would propose.
TEST(BatchRun, ResultsAndReportNameFilesByFullPaths) {
    BatchDir d("full-paths");
    // The path relative to the current working directory. The test fails if no relative form
    // exists.
    const fs::path relative = fs::relative(d.dir / "s.wav");
    ASSERT_TRUE(relative.is_relative());
    const BatchOptions o = parse({"--report", relative.string()});
    const BatchFileResult r = runBatchFile(o, relative);
    ASSERT_TRUE(r.ok) << r.error;
    ResultsReader reader(d.dir / "s.spc");
    EXPECT_EQ(reader.header().wavePath, (d.dir / "s.wav").string());
    EXPECT_EQ(reader.header().categoryPath, (d.dir / "s.cath").string());

    const auto lines = testing::crlfLines(testing::readBytes(d.dir / "sReport.txt"));
    const std::vector<std::string> expected = {"Report file path:",
                                               "  " + (d.dir / "sReport.txt").string(),
                                               "Input files paths:",
                                               "  " + (d.dir / "s.wav").string(),
                                               "  " + (d.dir / "s.cath").string(),
                                               "Output files paths:",
                                               "  " + (d.dir / "s.spc").string(),
                                               "  " + (d.dir / "sGaussSearch.txt").string()};
    const auto at = std::find(lines.begin(), lines.end(), expected[0]);
    // The whole expected block must fit between the first line and the end of the report.
    ASSERT_LE(at + expected.size(), lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + expected.size()), expected);
}

// One recording's portions are analysed ahead in as many threads as there are jobs; the results
// file and the report must not depend on how many.
TEST(BatchRun, EveryJobCountGivesTheSameResults) {
    BatchDir d("jobs");
    const std::vector<std::vector<std::string>> settings = {
        {"--jump-ms", "1", "--report", "--slides", "3,200"},
        {"--jump-ms", "1", "--streams", "0,1,2,3,4,5,6,7,8,9,10,11", "--bundle", "vPC",
         "--averaging", "9", "--standardize", "1,3,7", "--filter", "1000"},
        {"--jump-ms", "2", "--width", "512", "--streams", "7,11", "--bundle", "cPS", "--report",
         "--slides", "150"},
    };
    for (const auto& options : settings) {
        std::string reference, referenceReport;
        // The first job count of each setting gives the reference, and the other counts are
        // compared with it.
        for (const char* jobs : {"1", "2", "7"}) {
            std::vector<std::string> args = options;
            for (const char* extra : {"--force", "--jobs", jobs}) args.emplace_back(extra);
            args.push_back((d.dir / "s.wav").string());
            const BatchFileResult r = runBatchFile(parse(args), d.dir / "s.wav");
            ASSERT_TRUE(r.ok) << r.error;
            // More than 200 portions, so the slide of portion 200 in the first setting exists.
            ASSERT_GT(r.portions, 200u);
            const std::string results = testing::readBytes(d.dir / "s.spc");
            std::string report;
            // Every line but the time stamps.
            const std::regex clock(R"(\d\d:\d\d:\d\d)");
            for (const std::string& l : testing::crlfLines(testing::readBytes(d.dir / "sReport.txt")))
                if (!std::regex_search(l, clock)) report += l + "\n";
            if (reference.empty()) {
                reference = results;
                referenceReport = report;
                continue;
            }
            // The comparison is inside EXPECT_TRUE so that a mismatch does not print the whole
            // binary results file.
            EXPECT_TRUE(results == reference) << options[3] << " --jobs " << jobs;
            EXPECT_TRUE(report == referenceReport) << options[3] << " --jobs " << jobs;
        }
        // The report is removed between settings, so one setting's report is never read as
        // another's.
        fs::remove(d.dir / "sReport.txt");
    }
}

TEST(BatchOptions, ReportTakesAnOptionalFileName) {
    // With no name given, the report goes beside the WAV file as its stem plus "Report.txt". A
    // name can follow as the next argument or after "=".
    EXPECT_EQ(reportPathFor(parse({"--report", "x/a.wav"}), "x/a.wav"), fs::path("x/aReport.txt"));
    EXPECT_EQ(reportPathFor(parse({"--report", "r.txt", "a.wav"}), "a.wav"), fs::path("r.txt"));
    EXPECT_EQ(reportPathFor(parse({"--report=r2.txt", "a.wav"}), "a.wav"), fs::path("r2.txt"));
    EXPECT_THROW(parse({"--slides", "1", "a.wav"}), std::invalid_argument); // needs --report
}

TEST(BatchRun, InterruptionRemovesThePartialResults) {
    BatchDir d("interrupt");
    const auto before = d.files();
    // The flag is set before the run, so the pass stops at once. Its partial results are removed,
    // and the directory ends as it began.
    batchInterrupted = true;
    const BatchFileResult r = runBatchFile(parse({(d.dir / "s.wav").string()}), d.dir / "s.wav");
    batchInterrupted = false;
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("interrupted"), std::string::npos);
    EXPECT_EQ(d.files(), before);
}

TEST(BatchRun, SeveralFilesGoToTheOutputDirectory) {
    BatchDir d("many");
    fs::copy_file(d.dir / "s.wav", d.dir / "t.wav");
    fs::copy_file(d.dir / "s.cath", d.dir / "t.cath");
    fs::create_directories(d.dir / "out");
    // Two jobs and two inputs. Both results must land in out under their own stems.
    const BatchOptions o = parse({"--jobs", "2", "--output-dir", (d.dir / "out").string(),
                                  (d.dir / "s.wav").string(), (d.dir / "t.wav").string()});
    std::ostringstream errors;
    EXPECT_EQ(runBatch(o, errors, false), 0) << errors.str();
    EXPECT_TRUE(fs::exists(d.dir / "out" / "s.spc"));
    EXPECT_TRUE(fs::exists(d.dir / "out" / "t.spc"));
}

} // namespace
} // namespace spectral
