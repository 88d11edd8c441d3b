/*
 * Tests how input and output files are chosen. A scripted host replays open and save dialogs and
 * Yes/No/Retry/Abort answers in the order they are expected. The code under test runs against a
 * throwaway tree that holds a synthesized wave and its cath labels. The tests check proposed
 * names, dialog titles and filters, which files end up open, the paths left in the run state, the
 * init file written beside the program and the order of report sections. Place owns the temporary
 * tree. Choosing bundles the settings, run state, files, host and wave header that
 * prepareInputData shares, seeded with old paths so proposals can be told apart from them.
 */
#include "run/run_driver.h"
#include "analysis/wave_file.h"
#include "files/file_choice.h"
#include "files/run_files.h"
#include "support/scripted_host.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace spectral {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedHost;

// Builds one directory tree per test name under the system temp directory. The name keeps tests
// from sharing files, and remove_all runs first so leftovers from an earlier run that ended early
// cannot change what the dialogs find.
struct Place {
    fs::path root, wave, cath, resDir;
    explicit Place(const std::string& name) {
        root = fs::temp_directory_path() / ("spectral-choice-" + name);
        fs::remove_all(root);
        fs::create_directories(root / "data" / "rec");
        fs::create_directories(root / "res");
        wave = root / "data" / "rec" / "s1.wav";
        cath = root / "data" / "rec" / "s1.cath";
        resDir = root / "res";
        // One labelled segment becomes both a wave file and its cath labels, so both open dialogs
        // can be answered with files that really exist and read correctly.
        const auto rec = fixtures::synthesize({{'a', 200.0, 0.2, 'A', 'W', 30}}, 0.02, 16000, 1);
        fixtures::writeWav(wave, rec.samples, 16000);
        fixtures::writeCath(cath, rec.labels);
    }
    // Removing the tree in the destructor also cleans up when an assertion returns early from the
    // test body.
    ~Place() { fs::remove_all(root); }
};

// The state starts with an old wave and an old results file under res. Proposals then show which
// parts follow the newly chosen wave (the stem s1) and which follow the previous results (the res
// directory, and the quoted old.spc in the title). programDirectory points at the tree, so the
// init file is written there and not beside the test binary.
struct Choosing {
    AnalysisSettings settings;
    RunState state;
    RunFiles files;
    ScriptedHost host;
    WaveHeader header;
    explicit Choosing(const Place& place) {
        state.wavePath = place.root / "old.wav";
        state.resultsPath = place.resDir / "old.spc";
        state.programDirectory = place.root;
        settings.jumpMs = defaultJumpMs;
    }
    void prepare() { prepareInputData(settings, state, files, host, header); }
};

// Read in binary so CRLF line ends stay intact; the report test searches for them.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Expectations are consumed in order. Cancelling each save dialog and then answering Yes keeps the
// proposed name, so both output files are still created.
TEST(FileChoice, ProposalsFollowTheWaveAndThePreviousResults) {
    Place place("proposals");
    Choosing c(place);
    c.host.expectOpen("Open wave file", place.wave.string())
        .expectOpen("Open cath type file", place.cath.string())
        .expectSave("Save spectrum analysis results", std::nullopt)
        .expectAsk("[WhereSave] You have'nt pointed a file", Answer::Yes)
        .expectSave("Save to report file", std::nullopt)
        .expectAsk("[WhereSave] You have'nt pointed a file", Answer::Yes);
    c.prepare();
    // Only the four file dialogs are counted here (wave, cath, results, report), not the questions
    // asked in between.
    ASSERT_EQ(c.host.dialogs.size(), 4u);
    EXPECT_EQ(c.host.dialogs[1].fileName, place.cath.string());
    EXPECT_EQ(c.host.dialogs[1].title, "Open cath type file, eg. \"" + place.cath.string() + "\"");
    // The proposed results name is the previous results directory plus the chosen wave's stem plus
    // .spc. For the report, Report.txt is appended to the same stem.
    EXPECT_EQ(c.host.dialogs[2].fileName, (place.resDir / "s1.spc").string());
    EXPECT_EQ(c.host.dialogs[2].title,
              "Save spectrum analysis results, into eg. \"" + place.resDir.string() + "/old.spc\"");
    EXPECT_EQ(c.host.dialogs[3].fileName, (place.resDir / "s1Report.txt").string());
    EXPECT_EQ(c.host.dialogs[2].filter,
              "Dedicated files, i.e. *.spc|*.spc|All files, i.e. *.*|*.*");
    // Yes after a cancelled save dialog keeps the proposed name and creates that file.
    EXPECT_TRUE(c.files.results.isOpen());
    // The proposed results file did not exist before, so keeping it both creates it and shows the
    // "does not exists" notice quoted below.
    EXPECT_TRUE(fs::exists(place.resDir / "s1.spc"));
    EXPECT_TRUE(c.files.report.isOpen());
    EXPECT_TRUE(c.host.wasShown("[WhereSave] File \"" + (place.resDir / "s1.spc").string() +
                                "\" does not exists."));
    // The choices went into the init file beside the program.
    EXPECT_NE(readText(place.root / "SpectrInit.txt").find(place.wave.string()), std::string::npos);
}

// An existing results file answered No reopens the save dialog, and the second choice, s1b.spc, is
// taken. Then the report dialog is cancelled and both follow-up questions are answered Abort, so
// the run goes on without a report.
TEST(FileChoice, ExistingResultsAnsweredNoShowsTheDialogAgain) {
    Place place("existing");
    // The content "old" lets the test prove the No answer left this file untouched.
    std::ofstream(place.resDir / "s1.spc") << "old";
    Choosing c(place);
    c.host.expectOpen("Open wave file", place.wave.string())
        .expectOpen("Open cath type file", place.cath.string())
        .expectSave("Save spectrum analysis results", (place.resDir / "s1.spc").string())
        .expectAsk("exists, overwrite it?", Answer::No)
        .expectSave("Save spectrum analysis results", (place.resDir / "s1b.spc").string())
        .expectSave("Save to report file", std::nullopt)
        .expectAsk("[WhereSave] You have'nt pointed a file", Answer::Abort)
        .expectAsk("[openFiles], Report file", Answer::Abort);
    c.prepare();
    EXPECT_EQ(readText(place.resDir / "s1.spc"), "old");
    EXPECT_TRUE(c.files.results.isOpen());
    // The run state records the second choice, not the refused proposal.
    EXPECT_EQ(c.state.resultsPath, place.resDir / "s1b.spc");
    // Without a report, slides and histories cannot be asked for.
    EXPECT_FALSE(c.host.view().enabled(Control::ViewerSaveRecordButton));
    EXPECT_FALSE(c.host.view().enabled(Control::ViewerSaveHistoryButton));
    EXPECT_FALSE(c.files.report.isOpen());
}

// Abort after a cancelled input dialog does not return; it leaves prepareInputData by throwing
// ProgramHalt.
TEST(FileChoice, AbortOnAnInputFileEndsTheProgram) {
    Place place("abort");
    Choosing c(place);
    c.host.expectOpen("Open wave file", std::nullopt)
        .expectAsk("[FileOpening] You haven't pointed a file", Answer::Abort);
    EXPECT_THROW(c.prepare(), ProgramHalt);
}

// Retry after a wave path that does not exist repeats the wave dialog. Aborting both output
// questions closes neither input step: the run keeps the second wave and simply has no results
// file open.
TEST(FileChoice, FalseInputFileCanBeRetried) {
    Place place("retry");
    Choosing c(place);
    c.host.expectOpen("Open wave file", (place.root / "nothing.wav").string())
        .expectAsk("[FileOpening] You have pointed false file", Answer::Retry)
        .expectOpen("Open wave file", place.wave.string())
        .expectOpen("Open cath type file", place.cath.string())
        .expectSave("Save spectrum analysis results", std::nullopt)
        .expectAsk("[WhereSave] You have'nt pointed a file", Answer::Abort)
        .expectAsk("[openFiles], Analysis results", Answer::Abort)
        .expectSave("Save to report file", std::nullopt)
        .expectAsk("[WhereSave] You have'nt pointed a file", Answer::Abort)
        .expectAsk("[openFiles], Report file", Answer::Abort);
    c.prepare();
    EXPECT_EQ(c.state.wavePath, place.wave);
    EXPECT_FALSE(c.files.results.isOpen());
}

// With the home directory "/home/u", every default path is derived from it: inputs under
// apl/annotation/AnnotationResults and outputs under apl/spectrum/SpectrResults.
TEST(FileChoice, DefaultPathsLiveUnderTheHomeDirectory) {
    RunState state;
    applyDefaultPaths(state, "/home/u");
    EXPECT_EQ(state.wavePath, fs::path("/home/u/apl/annotation/AnnotationResults/*.wav"));
    EXPECT_EQ(state.cathPath, fs::path("/home/u/apl/annotation/AnnotationResults/*.cath"));
    EXPECT_EQ(state.resultsPath,
              fs::path("/home/u/apl/spectrum/SpectrResults/signal_spectra_and_cepstra.spc"));
    EXPECT_EQ(state.reportPath,
              fs::path("/home/u/apl/spectrum/SpectrResults/signal_spectra_and_cepstra_report.txt"));
    EXPECT_EQ(state.gaussPath, fs::path("/home/u/apl/spectrum/SpectrResults/"
                                        "signal_spectra_and_cepstra_GaussSearchResults.txt"));
}

// splitPath returns the directory and the stem without its extension. fileInfo returns the size as
// decimal text and a time whose width matches the pattern given, or "not found" and "?" when the
// file is missing.
TEST(FileChoice, SplitPathAndFileInfo) {
    EXPECT_EQ(splitPath("/res/old.spc"), (std::pair<std::string, std::string>{"/res", "old"}));
    EXPECT_EQ(fileInfo("/no/such/file"), (std::pair<std::string, std::string>{"not found", "?"}));
    Place place("info");
    const auto [size, time] = fileInfo(place.cath);
    EXPECT_EQ(size, std::to_string(fs::file_size(place.cath)));
    EXPECT_EQ(time.size(), std::string("dd.mm.yyyy hh:nn:ss").size());
}

// A whole run with a report: its sections in file order; a second pass starts a new report with
// its first section and without the paths section.
TEST(FileChoice, ReportOfAWholeRunAndOfAFurtherPass) {
    // A whole run through spectrAnalyser with graphs and stepping off, streams 1, 5 and 7 chosen,
    // and two passes. The first pass writes s1.spc and the report; Yes starts another pass, which
    // asks to overwrite both files; No ends the run.
    Place place("report");
    Choosing c(place);
    c.settings.showGraphs = false;
    c.settings.stepwise = false;
    c.settings.jumpMs = 10;
    // Clearing first leaves exactly the three ids set below. deriveAnalysisNeeds is called after
    // the flags change so that the derived needs match them.
    c.settings.streamChosen = {};
    for (int id : {1, 5, 7}) c.settings.streamChosen[id] = true;
    deriveAnalysisNeeds(c.settings);
    const fs::path report = place.resDir / "s1Report.txt";
    c.host.expectOpen("Open wave file", place.wave.string())
        .expectOpen("Open cath type file", place.cath.string())
        .expectSave("Save spectrum analysis results", (place.resDir / "s1.spc").string())
        .expectSave("Save to report file", report.string())
        .expectAsk("start the analyses once more", Answer::Yes)
        .expectSave("Save spectrum analysis results", (place.resDir / "s1.spc").string())
        .expectAsk("exists, overwrite it?", Answer::Yes)
        .expectSave("Save to report file", report.string())
        .expectAsk("exists, overwrite it?", Answer::Yes)
        .expectAsk("start the analyses once more", Answer::No);

    spectrAnalyser(c.settings, c.state, c.files, c.host, "");

    // Read after the second pass has overwritten the file, so only that pass's sections are
    // present.
    const std::string second = readText(report);
    // The further pass: first section, no paths section, then the run's sections.
    EXPECT_EQ(second.find("Input files paths:"), std::string::npos);
    EXPECT_NE(second.find("Results from \""), std::string::npos);
    const std::vector<std::string> order = {"Spectral analyses started at: ",
                                            "Table 1",
                                            "Table 2",
                                            "Analysis parameters:",
                                            "Spectral analyses finished at: ",
                                            "Normalised streams:"};
    // Each search starts where the previous heading was found, so the headings must appear in this
    // order.
    std::size_t at = 0;
    for (const auto& heading : order) {
        const auto found = second.find(heading, at);
        ASSERT_NE(found, std::string::npos) << heading;
        at = found;
    }
    // The test expects one indented "    > " line per chosen stream, which gives 3 for streams 1,
    // 5 and 7.
    std::size_t streamLines = 0;
    for (std::size_t p = second.find("\r\n    > "); p != std::string::npos;
         p = second.find("\r\n    > ", p + 1))
        ++streamLines;
    EXPECT_EQ(streamLines, 3u);
}

} // namespace
} // namespace spectral
