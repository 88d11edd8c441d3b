// The start window driven as an operator drives it: typed text, clicks, and the modal dialogs
// answered by a host that fails the test on any dialog nobody expected.
#include "demo_run.h"
#include "files/init_file.h"
#include "files/results_reader.h"
#include "files/streams.h"
#include "files/run_files.h"
#include "qt_host.h"
#include "start_window.h"
#include "support/test_files.h"
#include "vowel_synth.h"
#include "windows_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <deque>
#include <functional>

namespace spectral {
namespace {

namespace fs = std::filesystem;
using testing::DialogHost;
using testing::expectRunDialogs;
using testing::proposeFiles;
using testing::RunPlace;

struct Program : testing::ProgramRig {
    std::unique_ptr<StartWindow> window;

    explicit Program(fs::path directory, QSize screen = {1920, 1080})
        : ProgramRig(std::move(directory)) {
        if (screen.width() < 1680)
            host.expect("The interface of the program was prepared for the 1680x1050",
                        QMessageBox::Ignore);
        window = std::make_unique<StartWindow>(s, state, files, host, view,
                                               StartWindow::Options{dir, screen, false});
        window->endProgram = [this](int code) { endedWith = code; };
    }
    QWidget* at(Control c) const override { return window->control(c); }
    std::string text(Control c) const {
        if (auto* e = qobject_cast<QLineEdit*>(at(c))) return e->text().toStdString();
        return view.text(c);
    }
};

fs::path scratchDir() {
    return testing::scratchFile("start_window", "dir");
}

TEST(StartWindowCreation, DefaultsOnTheControls) {
    Program p(scratchDir());
    EXPECT_EQ(p.window->windowTitle(), "Spectral Analysis - Start");
    EXPECT_EQ(p.text(Control::StartWindowWidthEdit), "256");
    EXPECT_EQ(p.text(Control::StartLifterEdit), "15");
    EXPECT_EQ(p.text(Control::StartMelBasisEdit), "700");
    EXPECT_EQ(p.text(Control::StartAveragingFramesEdit), "35");
    EXPECT_EQ(p.text(Control::StartJumpSamplesEdit), "160");
    EXPECT_EQ(p.text(Control::StartSamplingRateEdit), "16000.0");
    EXPECT_EQ(p.view.text(Control::StartPromptLabel),
              "Click \"Step analysis (Run)\" to start wave signal preview");
    EXPECT_EQ(p.view.text(Control::StartWaveChunkIdValue), "xxxxxx");
    EXPECT_TRUE(p.at(Control::StartWindowWidthEdit)->isEnabledTo(p.window.get()));
    EXPECT_FALSE(p.at(Control::StartJumpSamplesEdit)->isEnabled());
    EXPECT_TRUE(p.at(Control::StartShowViewerButton)->isHidden());
    EXPECT_TRUE(p.at(Control::StartPreviewBox)->isHidden());
    EXPECT_FALSE(p.view.enabled(Control::StartPreviewBackButton));
    EXPECT_FALSE(p.view.enabled(Control::StartBreakReadingButton));
    EXPECT_TRUE(p.view.checked(Control::StartAnalysisPCBox));
    EXPECT_FALSE(p.view.enabled(Control::StartStandardizeMultiMeanBox));
    EXPECT_EQ(p.s.averagingFrames, 35); // the value the edit shows
}

TEST(StartWindowCreation, SmallScreenIsToldAndAbortEnds) {
    DialogHost* host = nullptr;
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    WindowsView view{s, state};
    DialogHost h(view);
    host = &h;
    host->expect("Your screen parameters are: 1280x800.", QMessageBox::Abort);
    StartWindow w(s, state, files, h, view, {scratchDir(), {1280, 800}, false});
    EXPECT_TRUE(w.ended());
}

struct EditCase {
    const char* name;
    Control edit;
    const char* typed;
    std::vector<std::string> messages;
    std::string shown;
    std::function<double(const AnalysisSettings&)> value;
    double expected;
};

class ParameterEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(ParameterEdit, ChecksStoresAndWritesBack) {
    const EditCase& c = GetParam();
    Program p(scratchDir());
    for (const auto& m : c.messages) p.host.expect(m);
    p.type(c.edit, c.typed);
    EXPECT_EQ(p.text(c.edit), c.shown);
    EXPECT_DOUBLE_EQ(c.value(p.s), c.expected);
}

const std::string averagingQuote =
    "\" in the \"Constant contribution remove Frame nbr in averaging\"";

INSTANTIATE_TEST_SUITE_P(
    StartWindow, ParameterEdit,
    ::testing::Values(
        EditCase{"LifterLeadingDigits", Control::StartLifterEdit, "12a", {}, "12",
                 [](const auto& s) { return double(s.lifterThreshold); }, 12},
        EditCase{"LifterCutToHalfWidth", Control::StartLifterEdit, "500", {}, "127",
                 [](const auto& s) { return double(s.lifterThreshold); }, 127},
        EditCase{"LifterNoDigitsIsOne", Control::StartLifterEdit, "x", {}, "1",
                 [](const auto& s) { return double(s.lifterThreshold); }, 1},
        EditCase{"FillingHalfWidthIsOne", Control::StartRectangleFillingEdit, "128", {}, "1",
                 [](const auto& s) { return double(s.rectangleFilling); }, 1},
        EditCase{"FillingBelowHalfStays", Control::StartRectangleFillingEdit, "127", {}, "127",
                 [](const auto& s) { return double(s.rectangleFilling); }, 127},
        EditCase{"FillingNotInteger", Control::StartRectangleFillingEdit, "1x",
                 {"1x is not an integer!, try again."}, "1x",
                 [](const auto& s) { return double(s.rectangleFilling); }, 127},
        EditCase{"MelBasisEmptyKeeps700", Control::StartMelBasisEdit, "", {" is not a number!"},
                 "700", [](const auto& s) { return double(s.melBasis); }, 700},
        EditCase{"MelBasisReal", Control::StartMelBasisEdit, "650.5", {" is not a number!"},
                 "650.5", [](const auto& s) { return double(s.melBasis); }, 650.5},
        // 37 samples are 2.3125 ms exactly; the three-decimal text rounds the tie to even.
        EditCase{"JumpChangesSamples", Control::StartJumpMsEdit, "2.3", {}, "2.312",
                 [](const auto& s) { return double(s.jumpPoints); }, 37},
        EditCase{"JumpNotANumberTakes5", Control::StartJumpMsEdit, "abc",
                 {"Text \"abc\" is not a number!\r\nCorrect it (may be you have used point "
                  "instead of comma (or vice versa, depending on locales)).\r\nWe take 5 as "
                  "default"},
                 "5.000", [](const auto& s) { return double(s.jumpPoints); }, 80},
        EditCase{"JumpUnderOneSampleIsOne", Control::StartJumpMsEdit, "0", {}, "0.062",
                 [](const auto& s) { return double(s.jumpPoints); }, 1},
        EditCase{"AveragingBelowOne", Control::StartAveragingFramesEdit, "0",
                 {"The \"0" + averagingQuote + " must be >0!"}, "0",
                 [](const auto& s) { return double(s.averagingFrames); }, 35},
        EditCase{"AveragingNotInteger", Control::StartAveragingFramesEdit, "12x",
                 {"The \"12x" + averagingQuote + " is not an integer!",
                  "The \"12x" + averagingQuote + " is not an integer!"},
                 "12x", [](const auto& s) { return double(s.averagingFrames); }, 12},
        EditCase{"AveragingAbove255", Control::StartAveragingFramesEdit, "300", {}, "300",
                 [](const auto& s) { return double(s.averagingFrames); }, 255},
        EditCase{"WidthToPowerOfTwo", Control::StartWindowWidthEdit, "500",
                 {"You have changed windows width"}, "512",
                 [](const auto& s) { return double(s.windowWidth); }, 512},
        EditCase{"WidthNotANumber", Control::StartWindowWidthEdit, "abc",
                 {"There is something wrong with the \"abc\". correct it"}, "256",
                 [](const auto& s) { return double(s.windowWidth); }, 256}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JumpEdit, FourDecimalsWhenTheSampleCountStaysTheSame) {
    Program p(scratchDir());
    p.type(Control::StartJumpMsEdit, "2.3");
    ASSERT_EQ(p.text(Control::StartJumpSamplesEdit), "37");
    p.type(Control::StartJumpMsEdit, "2.3");
    EXPECT_EQ(p.text(Control::StartJumpMsEdit), "2.3125");
    EXPECT_EQ(p.view.text(Control::ViewerJumpSamplesEdit), "37");
}

TEST(StreamBoxes, MultiMeanClickDisablesTheOthersAndSets31) {
    Program p(scratchDir());
    p.host.expect("You can add (or remove) other streams to output on the next");
    p.setBox(Control::StartStreamMultiMeanBox, true);
    for (int id = 0; id <= 10; ++id) {
        auto* box = qobject_cast<QAbstractButton*>(p.at(startStreamBox(static_cast<Stream>(id))));
        EXPECT_FALSE(box->isChecked()) << id;
        EXPECT_FALSE(box->isEnabled()) << id;
    }
    EXPECT_EQ(p.text(Control::StartAveragingFramesEdit), "31");
    EXPECT_FALSE(p.at(Control::StartBundleGroup)->isHidden());
}

TEST(StreamBoxes, StandardizeClickMarksTheOutputCaption) {
    Program p(scratchDir());
    p.setBox(Control::StartStandardizePCBox, true);
    EXPECT_EQ(p.view.text(Control::ViewerOutputPCBox), "7. $ Power cepstrum (PC)");
    p.setBox(Control::StartStandardizePCBox, false);
    EXPECT_EQ(p.view.text(Control::ViewerOutputPCBox), "7.  Power cepstrum (PC)");
}

TEST(ProgramEnd, NextActivationAfterAFinishedRunEndsIt) {
    Program p(scratchDir());
    p.state.runFinished = true;
    p.host.expect("Program terminated");
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(p.window.get(), &activate);
    EXPECT_EQ(p.endedWith, 0);
}

TEST(ProgramEnd, FinishSavesTheInitFileAndAsks) {
    Program p(scratchDir());
    fs::remove(initFilePath(p.dir));
    p.host.expect("Close program immediately?", QMessageBox::No);
    p.click(Control::StartFinishButton);
    EXPECT_TRUE(fs::exists(initFilePath(p.dir)));
    EXPECT_EQ(p.endedWith, -1);
    p.host.expect("Close program immediately?", QMessageBox::Yes);
    p.click(Control::StartFinishButton);
    EXPECT_EQ(p.endedWith, 0);
}

TEST(EndToEnd, WindowRunEqualsTheBatchRecordsAndTheInitFileKeepsTheChoices) {
    RunPlace place("e2e");
    {
        Program p(place.dir / "program");
        proposeFiles(p.view, place, p.dir);
        p.host.expect("You have changed windows width");
        p.type(Control::StartWindowWidthEdit, "512");
        qobject_cast<QAbstractButton*>(
            p.at(Control::StartWindowShapeGroup)->findChild<QButtonGroup*>()->button(1))
            ->click();
        for (int id : {0, 4, 5, 6, 10}) p.setBox(startStreamBox(static_cast<Stream>(id)), false);
        p.setBox(Control::StartContinuousBox, true);
        EXPECT_EQ(p.s.streamChosen, (std::array<bool, streamCount>{false, true, false, false,
                                                                  false, false, false, true,
                                                                  false, true, false, false}));
        expectRunDialogs(p.host, place);
        p.host.expect("Analyses are finished.")
            .expect("start the analyses once more", QMessageBox::No)
            .expect("Program finished!");
        p.host.onEvents = [&p] { p.leavePreview(); };
        p.click(Control::StartRunButton);
        p.host.onEvents = nullptr;
        EXPECT_EQ(p.host.pending(), 0u);
        p.host.expect("Close program immediately?", QMessageBox::Yes);
        p.click(Control::StartFinishButton);
        EXPECT_EQ(p.endedWith, 0);
    }

    testing::expectRecordsOfTheBatch(place, "--width 512 --window gauss --streams 1,7,9");

    testing::expectReportSections(place.report);

    // The next start shows the choices again.
    Program next(place.dir / "program");
    initFile(next.s, next.state, next.host, next.dir);
    next.window->showChoices();
    EXPECT_EQ(next.s.streamChosen, (std::array<bool, streamCount>{false, true, false, false,
                                                                   false, false, false, true,
                                                                   false, true, false, false}));
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(next.at(Control::StartStreamVPCBox))->isChecked());
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(next.at(Control::StartStreamMsPSBox))->isChecked());
    EXPECT_EQ(next.state.wavePath, place.wave);
    EXPECT_EQ(next.state.resultsPath, place.results);
}

TEST(EndToEnd, ClosingDuringARunLeavesACompleteResultsFile) {
    RunPlace place("close");
    Program p(place.dir / "program");
    proposeFiles(p.view, place, p.dir);
    expectRunDialogs(p.host, place);
    bool closed = false;
    p.host.onEvents = [&] {
        p.leavePreview();
        if (p.state.portionNbr == 0 || closed) return;
        if (p.state.portionNbr < 6) {
            p.state.command = Command::Next;
        } else {
            closed = true;
            QCloseEvent close;
            QCoreApplication::sendEvent(p.window.get(), &close);
        }
    };
    p.click(Control::StartRunButton);
    p.host.onEvents = nullptr;
    EXPECT_TRUE(closed);
    EXPECT_EQ(p.endedWith, 0);

    ResultsReader reader(place.results);
    EXPECT_GE(reader.portionCount(), 5u);
    EXPECT_LE(reader.portionCount(), 7u);
    // Whole records, one per portion in order, each with its labels.
    ResultsRecord record;
    for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
        reader.read(i, record);
        EXPECT_EQ(record.slice, i + 1);
        EXPECT_NE(record.phon, 0);
    }
    for (const auto& entry : fs::directory_iterator(place.dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "demo.wav" || name == "demo.cath" || name == "demo.spc" ||
                    name == "demoReport.txt" || name == "program")
            << "left behind: " << name;
    }
}

} // namespace
} // namespace spectral
