// The start window driven as an operator drives it: typed text, clicks, and the modal dialogs
// answered by a host that fails the test on any dialog nobody expected.
#include "demo_run.h"
#include "files/init_file.h"
#include "base/format.h"
#include "files/results_reader.h"
#include "files/streams.h"
#include "files/run_files.h"
#include "qt_host.h"
#include "start/start_window.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>

#include <deque>
#include <functional>

namespace spectral {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedQtHost;
using testing::expectRunDialogs;
using testing::proposeFiles;
using testing::RunPlace;

// Pairs the rig's settings, run state, files, scripted host and view with one start window; each
// test builds its own, and the window goes when the Program does.
struct Program : testing::ProgramRig {
    std::unique_ptr<StartWindow> window;

    // The default screen is 1920 wide, at or above 1680, so no size notice is expected.
    explicit Program(fs::path directory, QSize screen = {1920, 1080})
        : ProgramRig(std::move(directory)) {
        // The defaults go into s and state before the window is built on them, so the controls
        // show them from the start.
        presetProgramDefaults(s, state, place());
        // A screen narrower than 1680 makes the window show its size notice while it is being
        // built, so the reply is queued first; Ignore lets construction go on, where
        // SmallScreenIsToldAndAbortEnds answers Abort and the window ends.
        if (screen.width() < 1680)
            host.expect("The interface of the program was prepared for the 1680x1050",
                        QMessageBox::Ignore);
        // The window is handed the screen size in its options rather than reading it, which is how
        // the small screen test passes 1280x800.
        window = std::make_unique<StartWindow>(s, state, files, host, view,
                                               StartWindow::Options{dir, screen, false});
        // Records the exit code instead of ending the process; the ProgramEnd tests read 0 once
        // the program ends and -1 after the operator declines to close.
        window->endProgram = [this](int code) { endedWith = code; };
    }
    // Answers the rig's control lookups with the window's own widgets.
    QWidget* at(Control c) const override { return window->control(c); }
    // A line edit is read from its widget, so the test sees what the operator sees; any other
    // control's text comes from the view.
    std::string text(Control c) const {
        if (auto* e = qobject_cast<QLineEdit*>(at(c))) return e->text().toStdString();
        return view.text(c);
    }
};

// Each test works in the scratch directory the support code gives for start_window.
fs::path scratchDir() {
    return testing::scratchFile("start_window", "dir");
}

// Checks the window as built, with no input: the edits' texts, the prompt, the hidden viewer and
// preview parts and the boxes' states.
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
    // isEnabledTo stops at the window, so only the edit's own flag and those of the widgets
    // between it and the window count.
    EXPECT_TRUE(p.at(Control::StartWindowWidthEdit)->isEnabledTo(p.window.get()));
    // The jump's sample count is not typed; it follows from the jump in ms, as the jump cases
    // below show.
    EXPECT_FALSE(p.at(Control::StartJumpSamplesEdit)->isEnabled());
    EXPECT_TRUE(p.at(Control::StartShowViewerButton)->isHidden());
    EXPECT_TRUE(p.at(Control::StartPreviewBox)->isHidden());
    EXPECT_FALSE(p.view.enabled(Control::StartPreviewBackButton));
    EXPECT_FALSE(p.view.enabled(Control::StartBreakReadingButton));
    EXPECT_TRUE(p.view.checked(Control::StartAnalysisPCBox));
    EXPECT_FALSE(p.view.enabled(Control::StartStandardizeMultiMeanBox));
    // The setting and the edit's text agree from the start, so later edits can be judged against
    // 35.
    EXPECT_EQ(p.s.averagingFrames, 35); // the value the edit shows
}

// Builds the pieces by hand rather than through Program, whose constructor would queue an Ignore
// reply for a small screen.
TEST(StartWindowCreation, SmallScreenIsToldAndAbortEnds) {
    ScriptedQtHost* host = nullptr;
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    WindowsView view{s, state};
    ScriptedQtHost h(view);
    host = &h;
    // Queued before the window exists because the notice comes up inside the constructor; Abort
    // makes the window end itself, which ended() then reports.
    host->expect("Your screen parameters are: 1280x800.", QMessageBox::Abort);
    StartWindow w(s, state, files, h, view, {scratchDir(), {1280, 800}, false});
    EXPECT_TRUE(w.ended());
}

// One typed value: the messages expected in order, the text the edit shows afterwards, and the
// setting that value reads back, which must equal expected.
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

// The messages are queued before typing because the boxes come up while the keys go in; the
// scripted host fails the test on any other box, and on any queued one that never showed.
TEST_P(ParameterEdit, ChecksStoresAndWritesBack) {
    const EditCase& c = GetParam();
    Program p(scratchDir());
    for (const auto& m : c.messages) p.host.expect(m);
    p.type(c.edit, c.typed);
    EXPECT_EQ(p.text(c.edit), c.shown);
    // EXPECT_DOUBLE_EQ serves the integer settings too, since each case's value converts them to
    // double.
    EXPECT_DOUBLE_EQ(c.value(p.s), c.expected);
}

// The tail shared by the three averaging messages, which differ only in the typed text and the
// rule broken.
const std::string averagingQuote =
    "\" in the \"Constant contribution remove Frame nbr in averaging\"";

// Worked cases at width 256 and 16000 Hz: a lifter of 500 becomes 127 and a filling of 128 becomes
// 1; 2.3 ms is 36.8 samples, rounded to 37; an unreadable jump falls back to 5 ms, 80 samples; 0
// ms still makes one sample, 0.0625 ms; 5000 ms would be 80000 samples, past 65535, so the jump
// stays 10 ms, the default 160 samples, in four decimals; averaging rejects 0 keeping 35 and cuts
// 300 to 255; width 500 becomes 512. Every mel basis case first expects the message for an empty
// edit.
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
                 {"The \"0" + averagingQuote + " must be >0!"}, "35",
                 [](const auto& s) { return double(s.averagingFrames); }, 35},
        // One message for one bad keystroke, and the edit shows the count in force.
        EditCase{"AveragingNotInteger", Control::StartAveragingFramesEdit, "12x",
                 {"The \"12x" + averagingQuote + " is not an integer!"}, "12",
                 [](const auto& s) { return double(s.averagingFrames); }, 12},
        EditCase{"AveragingAbove255", Control::StartAveragingFramesEdit, "300",
                 {"The \"300" + averagingQuote + " must be <256!"}, "255",
                 [](const auto& s) { return double(s.averagingFrames); }, 255},
        EditCase{"MelBasisNotANumber", Control::StartMelBasisEdit, "x",
                 {" is not a number!", "x is not a number!"},
                 "700", [](const auto& s) { return double(s.melBasis); }, 700},
        EditCase{"JumpOverSixteenBits", Control::StartJumpMsEdit, "5000",
                 {"The jump \"5000\" ms would be 80000 samples at 16000.0 Hz, but at most 65535 "
                  "samples, i.e. 4095.9375 ms, fit. Correct it."},
                 "10.0000", [](const auto& s) { return s.jumpMs; }, 10},
        EditCase{"WidthToPowerOfTwo", Control::StartWindowWidthEdit, "500",
                 {"You have changed windows width"}, "512",
                 [](const auto& s) { return double(s.windowWidth); }, 512},
        EditCase{"WidthNotANumber", Control::StartWindowWidthEdit, "abc",
                 {"There is something wrong with the \"abc\". correct it"}, "256",
                 [](const auto& s) { return double(s.windowWidth); }, 256}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing 2.3 twice: the first turns it into 37 samples shown with three decimals; the second gives
// the same 37, so the edit shows the exact 37/16 = 2.3125 ms in four decimals.
TEST(JumpEdit, FourDecimalsWhenTheSampleCountStaysTheSame) {
    Program p(scratchDir());
    p.type(Control::StartJumpMsEdit, "2.3");
    ASSERT_EQ(p.text(Control::StartJumpSamplesEdit), "37");
    p.type(Control::StartJumpMsEdit, "2.3");
    EXPECT_EQ(p.text(Control::StartJumpMsEdit), "2.3125");
    // The viewer's jump samples edit follows the start window's through the shared view.
    EXPECT_EQ(p.view.text(Control::ViewerJumpSamplesEdit), "37");
}

// Turning on the multi-mean stream answers a notice, then unchecks and disables stream boxes 0 to
// 10, sets the averaging to 31 frames and shows the bundle group.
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

// The standardize box puts a "$ " mark into the viewer's PC caption and takes it out again,
// leaving two spaces after the number.
TEST(StreamBoxes, StandardizeClickMarksTheOutputCaption) {
    Program p(scratchDir());
    p.setBox(Control::StartStandardizePCBox, true);
    EXPECT_EQ(p.view.text(Control::ViewerOutputPCBox), "7. $ Power cepstrum (PC)");
    p.setBox(Control::StartStandardizePCBox, false);
    EXPECT_EQ(p.view.text(Control::ViewerOutputPCBox), "7.  Power cepstrum (PC)");
}

// After a finished run, the next activation shows the termination box and ends with code 0; the
// event is sent straight to the window, so the window need not be shown.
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
    // The init file is removed first, so finding it after the No answer proves Finish writes it
    // before asking.
    fs::remove(initFilePath(p.dir));
    p.host.expect("Close program immediately?", QMessageBox::No);
    p.click(Control::StartFinishButton);
    EXPECT_TRUE(fs::exists(initFilePath(p.dir)));
    // Declining keeps the program going, so no end code is recorded yet.
    EXPECT_EQ(p.endedWith, -1);
    p.host.expect("Close program immediately?", QMessageBox::Yes);
    p.click(Control::StartFinishButton);
    EXPECT_EQ(p.endedWith, 0);
}

// Picks width 512, the second window shape and streams 1, 7 and 9, runs to the end, then compares
// the records with a batch run given the same choices and reloads those choices from the init
// file.
TEST(EndToEnd, WindowRunEqualsTheBatchRecordsAndTheInitFileKeepsTheChoices) {
    RunPlace place("e2e");
    {
        Program p(place.dir / "program");
        proposeFiles(p.view, place, p.dir);
        p.host.expect("You have changed windows width");
        p.type(Control::StartWindowWidthEdit, "512");
        // Button 1 of the shape group is the shape the batch below gets as --window gauss.
        qobject_cast<QAbstractButton*>(
            p.at(Control::StartWindowShapeGroup)->findChild<QButtonGroup*>()->button(1))
            ->click();
        // Unchecking 0, 4, 5, 6 and 10 leaves 1, 7 and 9 chosen, as the array below and the
        // batch's --streams say.
        for (int id : {0, 4, 5, 6, 10}) p.setBox(startStreamBox(static_cast<Stream>(id)), false);
        p.setBox(Control::StartContinuousBox, true);
        EXPECT_EQ(p.s.streamChosen, (std::array<bool, streamCount>{false, true, false, false,
                                                                  false, false, false, true,
                                                                  false, true, false, false}));
        // The run's own dialogs come first, then the three at its end, in that order; No declines
        // another round of analyses.
        expectRunDialogs(p.host, place);
        p.host.expect("Analyses are finished.")
            .expect("start the analyses once more", QMessageBox::No)
            .expect("Program finished!");
        // No click is queued, so each stepping wait only lets events through, and this leaves any
        // preview so the run moves on.
        p.host.onEvents = [&p] { p.leavePreview(); };
        p.click(Control::StartRunButton);
        p.host.onEvents = nullptr;
        // Every queued reply was used by the run.
        EXPECT_EQ(p.host.pending(), 0u);
        p.host.expect("Close program immediately?", QMessageBox::Yes);
        p.click(Control::StartFinishButton);
        EXPECT_EQ(p.endedWith, 0);
    }

    // Reached after the block has ended the first Program and its host, so the run is over before
    // its files are compared with the batch's.
    testing::expectRecordsOfTheBatch(place, "--width 512 --window gauss --streams 1,7,9");

    testing::expectReportSections(place.report);

    // The next start shows the choices again.
    Program next(place.dir / "program");
    // A fresh Program on the same directory reads the init file written at Finish and puts the
    // choices back on the boxes.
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

// Closes the window around the sixth portion and checks that the results file still holds whole
// records and no stray files remain.
TEST(EndToEnd, ClosingDuringARunLeavesACompleteResultsFile) {
    RunPlace place("close");
    Program p(place.dir / "program");
    proposeFiles(p.view, place, p.dir);
    expectRunDialogs(p.host, place);
    bool closed = false;
    // Until portions start it only leaves the preview; for portions 1 to 5 it steps on with Next,
    // and at the sixth it sends one close event, after which closed keeps it idle.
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
    // A count from 5 to 7 is accepted around the portion at which the close came.
    EXPECT_GE(reader.portionCount(), 5u);
    EXPECT_LE(reader.portionCount(), 7u);
    // Whole records, one per portion in order, each with its labels.
    ResultsRecord record;
    for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
        reader.read(i, record);
        // Slices are numbered from 1, so record i must carry slice i + 1.
        EXPECT_EQ(record.slice, i + 1);
        EXPECT_NE(record.phon, 0);
    }
    // Only the demo inputs, the results, the report and the program directory may remain.
    for (const auto& entry : fs::directory_iterator(place.dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "demo.wav" || name == "demo.cath" || name == "demo.spc" ||
                    name == "demoReport.txt" || name == "program")
            << "left behind: " << name;
    }
}

// ---- the small drawings, the pointer read-outs and the layout ------------------------------

PlotArea areaOf(const QWidget* w) {
    // The widget's geometry as a plot area, in its parent's coordinates.
    return {w->x(), w->y(), w->width(), w->height()};
}

// Counts the pixels of exactly this colour, both edges included, since the loops run up to
// bottom() and right().
int pixelsOf(const Canvas& canvas, const PlotArea& a, Rgb colour) {
    int n = 0;
    for (int y = a.top; y <= a.bottom(); ++y)
        for (int x = a.left; x <= a.right(); ++x) n += canvas.pixel(x, y) == colour;
    return n;
}

// The window shown large enough for its whole surface (1900x1040), so that the pointer reaches
// every spot of it.
struct ShownProgram : Program {
    explicit ShownProgram(fs::path directory) : Program(std::move(directory)) {
        // Larger than the 1900x1040 surface, so none of it needs scrolling to reach.
        window->resize(1950, 1150);
        window->show();
        // The window must be exposed, and its pending events handled, before the pointer moves
        // over it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QCoreApplication::processEvents();
    }
    // The scroll area's inner widget; pointer positions below are in its coordinates.
    QWidget* surface() const { return window->findChild<QScrollArea*>()->widget(); }
    PlotArea area(Control c) const { return areaOf(at(c)); }
    // Moves the pointer to (x, y) of the surface; returns what the pointer label shows there.
    std::string pointAt(int x, int y) {
        // Moving the pointer updates the pointer label, read back through the view.
        QTest::mouseMove(surface(), {x, y});
        return view.text(Control::StartPointerLabel);
    }
    // What the pointer label should show: the point in global screen coordinates.
    std::string screenText(int x, int y) const {
        const QPoint g = surface()->mapToGlobal(QPoint(x, y));
        return "(x, y)=(" + std::to_string(g.x()) + ", " + std::to_string(g.y()) + ")";
    }
};

// Both panels are drawn on the canvas when the window is built, even the filter panel whose
// widgets stay hidden; only the window graph's title shows.
TEST(StartWindowDrawings, BothAreDrawnAtCreationOnlyTheWindowGraphTitled) {
    Program p(scratchDir());
    const Canvas& canvas = p.window->canvas();
    const PlotArea filter = areaOf(p.at(Control::StartFilterShapePanel));
    const PlotArea weights = areaOf(p.at(Control::StartWindowGraphPanel));
    EXPECT_GT(pixelsOf(canvas, weights, colour::yellow), weights.width); // the weights' curve
    EXPECT_GT(pixelsOf(canvas, filter, colour::black), filter.width / 2); // the gain of "no"
    EXPECT_GT(pixelsOf(canvas, filter, colour::white), filter.width);     // its frame
    EXPECT_EQ(p.view.text(Control::StartWindowGraphTitleLabel), "Hamming");
    EXPECT_FALSE(p.at(Control::StartWindowGraphTitleLabel)->isHidden());
    EXPECT_TRUE(p.at(Control::StartFilterShapeLabel)->isHidden());
    EXPECT_TRUE(p.at(Control::StartFilterShapePanel)->isHidden());
}

// A click on a shape or a filter redraws its panel at once.
TEST(StartWindowDrawings, FollowTheShapeAndTheFilterClicks) {
    Program p(scratchDir());
    const Canvas& canvas = p.window->canvas();
    const PlotArea weights = areaOf(p.at(Control::StartWindowGraphPanel));
    // Sample 28 of the Hamming window weighs about 0.19; of the rectangle filled to 127, 1,
    // which lies on the graph's top row.
    const int x = int(std::lround(28 * weights.width / 256.0 + weights.left));
    EXPECT_NE(canvas.pixel(x, weights.top), colour::yellow);
    auto* shapes = p.at(Control::StartWindowShapeGroup)->findChild<QButtonGroup*>();
    // Button 7 is the rectangle, as the title checked below says.
    shapes->button(7)->click();
    EXPECT_EQ(canvas.pixel(x, weights.top), colour::yellow);
    EXPECT_EQ(p.view.text(Control::StartWindowGraphTitleLabel), "Rectangle");

    // "no" is a flat line on the bottom row; the 1000 Hz bell rises from it to the top.
    const PlotArea filter = areaOf(p.at(Control::StartFilterShapePanel));
    // Starts one row below the top to leave out the white frame, and covers the upper half, which
    // the flat "no" line never reaches.
    const PlotArea topHalf{filter.left, filter.top + 1, filter.width, filter.height / 2};
    EXPECT_EQ(pixelsOf(canvas, topHalf, colour::black), 0);
    auto* filters = p.at(Control::StartFilterGroup)->findChild<QButtonGroup*>();
    // Button 2 is the 1000 Hz bell of the comment above.
    filters->button(2)->click();
    EXPECT_GT(pixelsOf(canvas, topHalf, colour::black), 10);
    EXPECT_FALSE(p.at(Control::StartFilterShapeLabel)->isHidden());
}

// One pointer position, the label it should change and the text expected there.
struct Readout {
    const char* where;
    int x, y;
    Control label;
    std::string text;
};

// Reads every case at the pointer and compares the label and the screen coordinates.
void expectReadouts(ShownProgram& p, const std::vector<Readout>& cases) {
    // Each case checks the pointer label's screen coordinates, then the named label both through
    // the view and on its widget, so the two must agree.
    for (const Readout& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(p.pointAt(c.x, c.y), p.screenText(c.x, c.y));
        EXPECT_EQ(p.view.text(c.label), c.text);
        EXPECT_EQ(static_cast<QLabel*>(p.at(c.label))->text().toStdString(), c.text);
    }
}

// Fixed-point text eight wide with the given decimals, the form the expected label texts are built
// in.
std::string fixed(double v, int decimals) {
    return fmt::fixed(v, 8, decimals);
}

// Over the two panels the labels read bin or sample and level; anywhere else each falls back to
// its title.
TEST(StartWindowReadouts, FilterAndWindowPanelsAndTheTitlesElsewhere) {
    ShownProgram p(scratchDir());
    const PlotArea f = p.area(Control::StartFilterShapePanel);
    const PlotArea w = p.area(Control::StartWindowGraphPanel);
    // "no" in dB: 128 bins over the width; every gain is 0 dB, so the vertical scale is the
    // largest double and the level reads as the constant offset.
    const double binWidth = f.width / 128.0;
    // At 16000 Hz and 256 points bin b is b*62.5 Hz, so the right edge, bin 128, reads 8000 Hz;
    // y/DBL_MAX is near zero, leaving 2.9 + 0.96 = 3.86.
    auto filterText = [&](int x, int y) {
        // Halves round to even, so a pointer halfway between two bins takes the even one.
        const long long b = fmt::roundHalfEven((x - f.left) / binWidth);
        return "(" + std::to_string(b) + ", " + std::to_string(y) + ")= (" +
               fixed(b * 16000.0 / 256, 0) + "Hz, " + fixed(-y / DBL_MAX + 2.9 + 0.96, 3) + ")";
    };
    // Hamming, unscaled: 256 samples over the width, weight 1 on the top row, 0 on the bottom.
    auto windowText = [&](int x, int y) {
        // At 16000 Hz each sample is 1/16 ms, so sample 256 at the right edge reads 16 ms.
        const long long t = fmt::roundHalfEven((x - w.left) / (w.width / 256.0));
        return "(" + std::to_string(t) + ", " + std::to_string(y) + ")= (" +
               fixed(t * 1000 / 16000.0, 0) + "ms, " + fixed(double(w.bottom() - y) / w.height, 3) +
               ")";
    };
    const std::vector<Readout> cases = {
        {"filter top left", f.left, f.top, Control::StartFilterShapeLabel,
         filterText(f.left, f.top)},
        {"filter on the curve", f.left + 100, f.bottom(), Control::StartFilterShapeLabel,
         filterText(f.left + 100, f.bottom())},
        {"filter right edge", f.right(), f.top + 50, Control::StartFilterShapeLabel,
         "(128, " + std::to_string(f.top + 50) + ")= (8000Hz, 3.860)"},
        {"window bottom left", w.left, w.bottom(), Control::StartWindowGraphTitleLabel,
         windowText(w.left, w.bottom())},
        {"window inside", w.left + 92, w.top + 40, Control::StartWindowGraphTitleLabel,
         windowText(w.left + 92, w.top + 40)},
        {"window top right", w.right(), w.top, Control::StartWindowGraphTitleLabel,
         "(256, " + std::to_string(w.top) + ")= (16ms, 1.000)"},
        {"left of the window panel", w.left - 1, w.top + 40, Control::StartWindowGraphTitleLabel,
         "Weighting windows shape"},
        {"background, filter title", 1700, 1000, Control::StartFilterShapeLabel, "Filters shape"},
        {"background, window title", 1700, 1000, Control::StartWindowGraphTitleLabel,
         "Weighting windows shape"},
    };
    expectReadouts(p, cases);
    // Both titles sit 16 pixels above the filter panel's top.
    for (Control title : {Control::StartFilterShapeLabel, Control::StartWindowGraphTitleLabel})
        EXPECT_EQ(p.at(title)->y(), f.top - 16);
}

// The label copies the pixel under the pointer as its background, with white text on black and
// black text on white and on the grey inside.
TEST(StartWindowReadouts, LabelTakesThePixelColourUnderThePointer) {
    ShownProgram p(scratchDir());
    const PlotArea f = p.area(Control::StartFilterShapePanel);
    auto* label = static_cast<QLabel*>(p.at(Control::StartFilterShapeLabel));
    struct Case {
        const char* where;
        int x, y;
        QColor background, text;
    };
    const Case cases[] = {
        {"black gain line", f.left + 10, f.bottom(), Qt::black, Qt::white},
        {"white frame", f.left + 10, f.top, Qt::white, Qt::black},
        {"grey inside", f.left + 10, f.top + 20, QColor(160, 160, 164), Qt::black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        p.pointAt(c.x, c.y);
        EXPECT_EQ(label->palette().color(QPalette::Window), c.background);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), c.text);
    }
}

// Runs a preview of the demo wave and, on its second page, checks the strip's read-outs against
// the page's scale.
TEST(StartWindowReadouts, PreviewStripReadsTheSampleOfThePageOnScreen) {
    RunPlace place("strip_readout");
    ShownProgram p(scratchDir());
    SignalPreview& preview = p.window->preview();
    std::vector<Readout> cases;
    bool nextAsked = false, read = false;
    // On the second page, whose first sample is not 0, the pointer goes over the strip.
    p.host.onEvents = [&] {
        // Acts only at the preview's stepping waits; events passing at other points are ignored.
        if (!p.host.waiting) return;
        // pagesShown with nextAsked and read make each step happen once, however often events
        // pass.
        if (preview.pagesShown == 1 && !nextAsked) {
            nextAsked = true;
            p.click(Control::StartPreviewNextButton);
        } else if (preview.pagesShown == 2 && !read) {
            read = true;
            const PlotArea& a = preview.strip;
            const PanelScale& sc = preview.previewScale;
            auto text = [&](int x, int y) {
                // The pixel offset becomes samples by the scale and is shifted by the page's first
                // sample, so the read-out depends on which page is on screen.
                const long long k = fmt::roundHalfEven((x - a.left) / sc.pixelsPerX) +
                                    preview.previewPageStart;
                // Amplitude counts pixels up from the zero line; the mV value divides it by the
                // vertical scale.
                const long long amplitude = sc.baselineY - y;
                return "(" + std::to_string(k) + "pts, " + std::to_string(amplitude) + "pts)= (" +
                       fixed(k / 16000.0, 3) + "s, " + fixed(amplitude / sc.pixelsPerY, 3) +
                       "mV)";
            };
            for (const auto& [where, x, y] :
                 {std::tuple{"3 left of the strip, on its zero line", a.left - 3, sc.baselineY},
                  {"inside, near the top", a.left + 700, a.top + 5},
                  {"bottom right corner", a.right(), a.bottom()}})
                cases.push_back({where, x, y, Control::StartPreviewFirstLabel, text(x, y)});
            // A nonzero page start makes the shift above show in the numbers.
            EXPECT_GT(preview.previewPageStart, 0u);
            expectReadouts(p, cases);
            // Exit ends the preview once the read-outs are checked.
            p.click(Control::StartPreviewExitButton);
        }
    };
    showSignalPreview(preview, p.window->canvas(), p.host, place.wave, place.cath, 44, 64000,
                      256);
    p.host.onEvents = nullptr;
    EXPECT_TRUE(read);
}

// Resizing the window refits the preview strip and asks for a redraw, as does scrolling.
TEST(StartWindowLayout, ResizingFitsThePreviewStripAndAsksForARedraw) {
    ShownProgram p(scratchDir());
    SignalPreview& preview = p.window->preview();
    // As wide as the window lets it be, up to the surface's 1900 pixels.
    EXPECT_EQ(preview.strip.width, 1900 - preview.strip.left - 40);
    struct Case {
        int windowWidth, stripWidth;
    };
    // At 1400 the width follows the window; at 120 it stops at 100.
    for (const Case c : {Case{1400, 1400 - preview.strip.left - 40}, Case{120, 100}}) {
        SCOPED_TRACE(c.windowWidth);
        // The flag is cleared before each step, so a true afterwards comes from that step.
        preview.requests.redraw = false;
        p.window->resize(c.windowWidth, 900);
        QCoreApplication::processEvents();
        EXPECT_EQ(preview.strip.width, c.stripWidth);
        EXPECT_EQ(p.at(Control::StartPreviewStrip)->width(), c.stripWidth);
        EXPECT_TRUE(preview.requests.redraw);
    }
    preview.requests.redraw = false;
    auto* scroll = p.window->findChild<QScrollArea*>();
    // Scrolling alone, with no resize, also asks for a redraw.
    scroll->verticalScrollBar()->setValue(100);
    EXPECT_TRUE(preview.requests.redraw);
}

// Three direct label children: the first is the window's status control, 350 wide, then 350 and
// 50.
TEST(StartWindowLayout, StatusBarHasThreePanels) {
    Program p(scratchDir());
    const auto panels = p.window->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0], p.at(Control::StartStatusBar));
    EXPECT_EQ(panels[0]->width(), 350);
    EXPECT_EQ(panels[1]->width(), 350);
    EXPECT_EQ(panels[2]->width(), 50);
}

} // namespace
} // namespace spectral
