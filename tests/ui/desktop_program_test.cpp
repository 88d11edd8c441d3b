// The desktop program as the operator meets it: both windows on one view, driven by clicks and
// typed text, the dialogs answered by a host that fails the test on any it did not expect.
#include "demo_run.h"
#include "desktop_program.h"
#include "files/init_file.h"
#include "files/results_reader.h"
#include "files/run_files.h"
#include "run/stream_selection.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <fstream>


namespace spectral {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedQtHost;

struct Desktop : testing::ProgramRig {
    std::unique_ptr<DesktopProgram> program;

    // Starts as the program's main() does.
    explicit Desktop(fs::path directory) : ProgramRig(std::move(directory)) {
        program = DesktopProgram::start(s, state, files, view, host, place(),
                                        [this](int code) { endedWith = code; });
    }
    QWidget* at(Control c) const override {
        if (QWidget* w = program->start().control(c)) return w;
        return program->viewer().control(c);
    }
    // The run waits in stepwise mode for the operator's next step.
    bool waitingForAStep() const { return host.waiting && state.portionNbr > 0; }
};

const std::array<bool, streamCount> streams1_7_9{false, true, false, false, false, false,
                                                 false, true, false, true, false, false};

// The init file beside the program proposes the demo's files, as the demo script's does.
fs::path programFolder(const testing::RunPlace& place) {
    const fs::path dir = place.dir / "program";
    fs::create_directories(dir);
    RunView plain;
    testing::proposeFiles(plain, place, dir);
    return dir;
}

TEST(DesktopProgram, ARunThroughBothWindowsWritesTheBatchRecordsAndTheInitFileKeepsTheChoices) {
    testing::RunPlace place("desktop_e2e");
    const fs::path folder = programFolder(place);
    {
        Desktop d(folder);
        d.host.expect("You have changed windows width");
        d.type(Control::StartWindowWidthEdit, "512");
        qobject_cast<QAbstractButton*>(
            d.at(Control::StartWindowShapeGroup)->findChild<QButtonGroup*>()->button(1))
            ->click();
        for (int id : {0, 4, 5, 6, 10}) d.setBox(startStreamBox(static_cast<Stream>(id)), false);
        EXPECT_EQ(d.s.streamChosen, streams1_7_9);
        // The visualization window's output boxes follow the start window's.
        for (int id = 0; id < streamCount; ++id)
            EXPECT_EQ(d.view.checked(outputStreamBox(static_cast<Stream>(id))),
                      streams1_7_9[id])
                << id;
        EXPECT_EQ(d.view.text(Control::ViewerOutputVPCBox), outputBoxCaption(d.s, Stream::vPC));
        EXPECT_TRUE(d.at(Control::StartStreamMsPSBox)->isEnabled());

        testing::expectRunDialogs(d.host, place);
        d.host.expect("Any change in the outputs streams content will start analysis")
            .expect("Analyses are finished.")
            .expect("start the analyses once more", QMessageBox::No)
            .expect("Program finished!");
        bool switched = false;
        d.host.onEvents = [&] {
            d.leavePreview();
            if (switched || !d.waitingForAStep()) return;
            // At the first portion: continuous performance, then on.
            switched = true;
            EXPECT_TRUE(d.program->viewer().isVisible());
            EXPECT_FALSE(d.at(Control::StartStreamMsPSBox)->isEnabled()); // outputs locked
            d.click(Control::ViewerStepwiseBox);
            d.click(Control::ViewerNextButton);
        };
        d.click(Control::StartRunButton);
        d.host.onEvents = nullptr;
        EXPECT_TRUE(switched);
        EXPECT_EQ(d.host.pending(), 0u);
        d.host.expect("Close program immediately?", QMessageBox::Yes);
        d.click(Control::StartFinishButton);
        EXPECT_EQ(d.endedWith, 0);
    }

    testing::expectRecordsOfTheBatch(place, "--width 512 --window gauss --streams 1,7,9");
    testing::expectReportSections(place.report);

    // The next start shows the choices again, in both windows.
    Desktop next(folder);
    EXPECT_EQ(next.s.streamChosen, streams1_7_9);
    EXPECT_TRUE(next.button(Control::StartStreamVPCBox)->isChecked());
    EXPECT_TRUE(next.button(Control::ViewerOutputVPCBox)->isChecked());
    EXPECT_FALSE(next.button(Control::StartStreamMsPSBox)->isChecked());
    EXPECT_EQ(next.state.wavePath, place.wave);
    EXPECT_EQ(next.state.resultsPath, place.results);
}

TEST(DesktopProgram, ClosingTheVisualizationWindowDuringARunKeepsACompleteResultsFile) {
    testing::RunPlace place("desktop_close");
    Desktop d(programFolder(place));
    testing::expectRunDialogs(d.host, place);
    bool closed = false;
    d.host.onEvents = [&] {
        d.leavePreview();
        if (closed || !d.waitingForAStep()) return;
        if (d.state.portionNbr < 4) {
            d.click(Control::ViewerNextButton);
        } else {
            closed = true;
            QCloseEvent close;
            QCoreApplication::sendEvent(&d.program->viewer(), &close);
        }
    };
    d.click(Control::StartRunButton);
    d.host.onEvents = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(d.endedWith, 0);

    ResultsReader reader(place.results);
    EXPECT_EQ(reader.portionCount(), 4u);
    ResultsRecord record;
    for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
        reader.read(i, record);
        EXPECT_EQ(record.slice, i + 1);
    }
    for (const auto& entry : fs::directory_iterator(place.dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "demo.wav" || name == "demo.cath" || name == "demo.spc" ||
                    name == "demoReport.txt" || name == "program")
            << "left behind: " << name;
    }
}

// An output box of the visualization window, once the outputs are unlocked, chooses the stream
// on the start window too, and the start window's standardize box of that stream follows.
TEST(DesktopProgram, OutputAndStandardizeBoxesOfBothWindowsStayInStep) {
    testing::RunPlace place("desktop_mirror");
    Desktop d(programFolder(place));
    ASSERT_FALSE(d.s.chosen(Stream::cPC));
    d.host.expect("Any change in the outputs streams content will start analysis");
    d.click(Control::ViewerLockOutputBox);
    d.click(Control::ViewerOutputCPCBox);
    EXPECT_TRUE(d.s.chosen(Stream::cPC));
    EXPECT_TRUE(d.button(Control::StartStreamCPCBox)->isChecked());
    EXPECT_TRUE(d.at(Control::StartStandardizeCPCBox)->isEnabled());
    EXPECT_TRUE(d.s.doCPC);
    EXPECT_TRUE(d.view.checked(Control::StartAnalysisCPCBox));

    d.click(Control::ViewerStandardizeCPCBox);
    EXPECT_TRUE(d.s.standardized(Stream::cPC));
    EXPECT_TRUE(d.button(Control::StartStandardizeCPCBox)->isChecked());
    EXPECT_EQ(d.view.text(Control::ViewerOutputCPCBox), outputBoxCaption(d.s, Stream::cPC));
    EXPECT_NE(d.view.text(Control::ViewerOutputCPCBox).find('$'), std::string::npos);

    d.click(Control::ViewerOutputCPCBox);
    EXPECT_FALSE(d.s.chosen(Stream::cPC));
    EXPECT_FALSE(d.button(Control::StartStreamCPCBox)->isChecked());
    EXPECT_FALSE(d.at(Control::StartStandardizeCPCBox)->isEnabled());
    EXPECT_EQ(d.view.text(Control::ViewerOutputCPCBox), "");

    // "Multi Mean" chooses stream 11 on the start window, which sets the single streams aside.
    d.host.expect("You can add (or remove) other streams to output on the next");
    d.click(Control::ViewerOutputMultiMeanBox);
    EXPECT_TRUE(d.button(Control::StartStreamMultiMeanBox)->isChecked());
    EXPECT_FALSE(d.button(Control::StartStreamPSBox)->isChecked());
    EXPECT_FALSE(d.at(Control::StartStreamPSBox)->isEnabled());
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.at(Control::StartAveragingFramesEdit))->text(), "31");
    EXPECT_TRUE(d.button(Control::ViewerOutputVPSBox)->isChecked()); // the bundle's stream
}

// The multi-mean bundle chosen in the visualization window is the start window's choice too,
// and moves the multi-mean row under the cepstra in the bundle's colour.
TEST(DesktopProgram, TheBundleChoiceIsTheSameInBothWindows) {
    testing::RunPlace place("desktop_bundle");
    Desktop d(programFolder(place));
    d.host.expect("Any change in the outputs streams content will start analysis");
    d.click(Control::ViewerLockOutputBox);
    d.host.expect("You can add (or remove) other streams to output on the next");
    d.click(Control::ViewerOutputMultiMeanBox);
    d.host.expect("After locking you will be offered to restart analysis from scratch");
    d.click(Control::ViewerLockDiagnosticBox); // the bundle group is in the diagnostic box
    auto* bundles = d.at(Control::ViewerBundleGroup)->findChild<QButtonGroup*>();
    bundles->button(3)->click(); // cPC
    EXPECT_EQ(d.s.ccrBundle, 3);
    EXPECT_EQ(d.view.position(Control::StartBundleGroup), 3);
    EXPECT_EQ(d.button(Control::StartStreamMultiMeanBox)->text().toStdString(),
              "11. Multi Mean (mmcPC)");
    EXPECT_TRUE(d.s.chosen(Stream::cPC));
    EXPECT_EQ(d.program->viewer().view().visualization().bundleColour, colour::lime);
    EXPECT_EQ(d.at(Control::ViewerOutputMultiMeanBox)->y(),
              d.at(Control::ViewerCPCCurveBox)->geometry().bottom() + 5);
}

std::string contents(const fs::path& path) {
    return testing::readBytes(path);
}

// The files of a run's folder: no temporary may be left behind.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Switches to continuous performance at the first portion and lets the run go on.
std::function<void()> continuousFromTheFirstPortion(Desktop& d, bool& switched) {
    return [&d, &switched] {
        d.leavePreview();
        if (switched || !d.waitingForAStep()) return;
        switched = true;
        d.click(Control::ViewerStepwiseBox);
        d.click(Control::ViewerNextButton);
    };
}

// A jump whose hop at the recording's rate is 0 samples is refused as soon as the WAV is chosen:
// no other dialog, the previous results and report keep their bytes, and once the jump is
// corrected the program runs as usual.
TEST(DesktopProgram, ARunWithoutAUsableHopIsRefusedBeforeAnyFileIsTouchedAndRunsOnceCorrected) {
    testing::RunPlace place("desktop_refused", 8000);
    std::ofstream(place.results) << "previous results";
    std::ofstream(place.report) << "previous report";
    Desktop d(programFolder(place));
    const auto before = namesIn(place.dir);
    EXPECT_EQ(d.s.jumpMs, 10.0); // the program's own jump
    d.type(Control::StartJumpMsEdit, "0.0625"); // one sample at 16 kHz, half a sample at 8 kHz
    d.host.expectFile("Open wave file", place.wave.string())
        .expect("The jump between portions is 0 samples (jump 0.0625 ms at 8000.0 Hz). Set a "
                "jump of at least one sample and start the analysis again.");
    d.click(Control::StartRunButton);
    EXPECT_EQ(d.host.pending(), 0u);
    EXPECT_EQ(contents(place.results), "previous results");
    EXPECT_EQ(contents(place.report), "previous report");
    EXPECT_EQ(namesIn(place.dir), before);
    EXPECT_FALSE(d.state.runFinished);
    EXPECT_TRUE(d.at(Control::StartRunButton)->isEnabled());

    d.type(Control::StartJumpMsEdit, "10");
    d.host.expectFile("Open wave file", place.wave.string())
        .expectFile("Open cath type file", place.cath.string())
        .expectFile("Save spectrum analysis results", place.results.string())
        .expect("[WhereSave] File \"" + place.results.string() + "\" exists, overwrite it?.",
                QMessageBox::Yes)
        .expectFile("Save to report file", place.report.string())
        .expect("[WhereSave] File \"" + place.report.string() + "\" exists, overwrite it?.",
                QMessageBox::Yes)
        .expect("End of file encountered!")
        .expect("End of the file reading! It was read 16000 numbers.")
        .expect("Any change in the outputs streams content will start analysis")
        .expect("Analyses are finished.")
        .expect("start the analyses once more", QMessageBox::No)
        .expect("Program finished!");
    bool switched = false;
    d.host.onEvents = continuousFromTheFirstPortion(d, switched);
    d.click(Control::StartRunButton);
    d.host.onEvents = nullptr;
    EXPECT_TRUE(switched);
    EXPECT_TRUE(d.state.runFinished);
    testing::expectRecordsOfTheBatch(place, "");
}

// A results file that cannot grow (a size limit, as a full disk) ends the run with one message
// naming the file and the cause; the previous file stays as it was and no temporary is left. The
// limit is reached during the pass (6 s), or only when the end of the pass writes out what the
// file's buffer still holds (2 s: some 800 KB of records in all, less than the buffer).
TEST(DesktopProgram, AWriteFailureEndsTheRunWithOneMessageAndKeepsThePreviousFile) {
    for (const double seconds : {6.0, 2.0}) {
        SCOPED_TRACE(seconds);
        testing::RunPlace place("desktop_write_failure", 16000, seconds);
        std::ofstream(place.results) << "previous results";
        Desktop d(programFolder(place));
        const auto before = namesIn(place.dir);
        d.host.expectFile("Open wave file", place.wave.string())
            .expectFile("Open cath type file", place.cath.string())
            .expectFile("Save spectrum analysis results", place.results.string())
            .expect("exists, overwrite it?", QMessageBox::Yes)
            .expectFile("Save to report file", place.report.string())
            .expect("does not exists.")
            .expect("End of file encountered!")
            .expect("End of the file reading! It was read " +
                    std::to_string(int(seconds * 16000)) + " numbers.");
        if (seconds < 3) d.host.expect("Any change in the outputs streams content");
        d.host.expect("cannot write the results file " + place.results.string() +
                    ": File too large.\r\nThe analysis was ended; the file was left as it was "
                    "before the run.");
        bool switched = false;
        d.host.onEvents = continuousFromTheFirstPortion(d, switched);
        {
            const testing::FileSizeLimit limit(256 * 1024);
            ASSERT_TRUE(limit.active());
            d.click(Control::StartRunButton);
        }
        d.host.onEvents = nullptr;
        EXPECT_TRUE(switched);
        EXPECT_EQ(d.host.pending(), 0u);
        EXPECT_EQ(contents(place.results), "previous results");
        EXPECT_EQ(namesIn(place.dir), before);
        EXPECT_TRUE(d.state.runFinished);
    }
}

// Resizing the visualization window during a continuous run redraws the strip and the run goes
// on to the end without waiting for a step, also when the resize moves the scroll bars.
TEST(DesktopProgram, AResizeDuringAContinuousRunKeepsItContinuous) {
    testing::RunPlace place("desktop_resize");
    Desktop d(programFolder(place));
    testing::expectRunDialogs(d.host, place);
    d.host.expect("Any change in the outputs streams content will start analysis")
        .expect("Analyses are finished.")
        .expect("start the analyses once more", QMessageBox::No)
        .expect("Program finished!");
    VisualizationWindow& viewer = d.program->viewer();
    bool switched = false;
    int resizes = 0, waitsAfterResizing = 0;
    std::optional<Command> postedByResizing;
    const auto continuous = continuousFromTheFirstPortion(d, switched);
    d.host.onEvents = [&] {
        continuous();
        if (resizes > 0 && d.waitingForAStep()) {
            ++waitsAfterResizing;
            d.click(Control::ViewerNextButton); // a stepwise run would wait here
        }
        if (!switched || viewer.view().drawing() || d.state.portionNbr < 20u * (resizes + 1u))
            return;
        if (resizes == 0) {
            // Smaller, scrolled to the far corner as an operator would leave it.
            viewer.resize(1200, 800);
            viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum());
            viewer.horizontalScrollBar()->setValue(viewer.horizontalScrollBar()->maximum());
            d.state.forceWait = false;
            d.state.command = Command::Idle;
            postedByResizing.reset();
        } else if (resizes == 1) {
            viewer.resize(1680, 1050); // the bars move back with the larger window
            if (d.state.command != Command::Idle) postedByResizing = d.state.command;
        } else {
            return;
        }
        ++resizes;
    };
    d.click(Control::StartRunButton);
    d.host.onEvents = nullptr;
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(postedByResizing, std::nullopt);
    EXPECT_EQ(waitsAfterResizing, 0);
    EXPECT_EQ(ResultsReader(place.results).portionCount(), 201u);
}

enum class Ending { CloseVisualization, Halt, CloseStart };
class EndingDuringASearch : public ::testing::TestWithParam<Ending> {};

// Ending the program while a windows search runs leaves a results file that reads whole: the
// run's records under a header of the run's layout, not of the streams the search chose.
TEST_P(EndingDuringASearch, LeavesAResultsFileThatReadsWhole) {
    testing::RunPlace place("desktop_search_end_" + std::to_string(int(GetParam())));
    const fs::path gauss = place.dir / "demoGaussSearch.txt";
    Desktop d(programFolder(place));
    testing::expectRunDialogs(d.host, place);
    bool searchStarted = false, ended = false;
    int streamsOfTheRun = 0;
    d.host.onEvents = [&] {
        d.leavePreview();
        if (!d.waitingForAStep()) return;
        if (!searchStarted) {
            if (d.state.portionNbr < 3) {
                d.click(Control::ViewerNextButton);
                return;
            }
            searchStarted = true;
            streamsOfTheRun = d.state.nbrOfStreams;
            d.click(Control::ViewerLockSearchBox);
            d.type(Control::ViewerSearchExamplesEdit, "1");
            d.type(Control::ViewerSearchGaussRangeEdit, "20, 22");
            d.host.expectFile("Save gaussian windows searching results", gauss.string())
                .expect("does not exists.");
            d.click(Control::ViewerSearchButton);
            return;
        }
        if (ended) return;
        // The search's first wait, before it chose its streams: on with it.
        if (!d.state.windowsSearchRunning) {
            d.click(Control::ViewerNextButton);
            return;
        }
        ended = true;
        QCloseEvent close;
        switch (GetParam()) {
        case Ending::CloseVisualization:
            QCoreApplication::sendEvent(&d.program->viewer(), &close);
            break;
        case Ending::Halt:
            d.click(Control::StartHaltButton);
            break;
        case Ending::CloseStart:
            QCoreApplication::sendEvent(&d.program->start(), &close);
            break;
        }
    };
    d.click(Control::StartRunButton);
    d.host.onEvents = nullptr;
    ASSERT_TRUE(ended);
    EXPECT_EQ(d.endedWith, 0);
    ResultsReader results(place.results);
    EXPECT_GE(results.portionCount(), 3u);
    EXPECT_EQ(results.header().streamCount, streamsOfTheRun);
    ResultsRecord record;
    for (std::uint64_t i = 0; i < results.portionCount(); ++i) {
        results.read(i, record);
        EXPECT_EQ(record.slice, i + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, EndingDuringASearch,
                         ::testing::Values(Ending::CloseVisualization, Ending::Halt,
                                           Ending::CloseStart));

} // namespace
} // namespace spectral
