// The start window driven as an operator drives it: typed text, clicks, and the modal dialogs
// answered by a host that fails the test on any dialog nobody expected.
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

#include <cstdlib>
#include <deque>
#include <functional>

namespace spectral {
namespace {

namespace fs = std::filesystem;

class DialogHost : public QtHost {
public:
    using QtHost::QtHost;

    ~DialogHost() override {
        for (const auto& e : script_) ADD_FAILURE() << "expected dialog never shown: " << e.contains;
    }

    DialogHost& expect(std::string contains, int button = QMessageBox::Ok) {
        script_.push_back({std::move(contains), button, std::nullopt});
        return *this;
    }
    DialogHost& expectFile(std::string title, std::optional<std::string> file) {
        script_.push_back({std::move(title), 0, std::move(file)});
        return *this;
    }
    std::size_t pending() const { return script_.size(); }

    // Runs at every point where the core lets events through; never sleeps.
    std::function<void()> onEvents;
    void processEvents() override {
        QtHost::processEvents();
        if (onEvents) onEvents();
    }
    void waitForEvents() override { processEvents(); }

    std::vector<std::string> shown;

protected:
    int execMessageBox(QMessageBox& box) override {
        const std::string text = box.text().toStdString();
        shown.push_back(text);
        if (script_.empty() || text.find(script_.front().contains) == std::string::npos) {
            ADD_FAILURE() << "unexpected dialog: \"" << text << "\""
                          << (script_.empty() ? "" : ", expected one with \"" +
                                                         script_.front().contains + "\"");
            return QMessageBox::Abort | QMessageBox::No | QMessageBox::Ok;
        }
        const int button = script_.front().button;
        script_.pop_front();
        return button;
    }
    bool execFileDialog(QFileDialog& dialog) override {
        const std::string title = dialog.windowTitle().toStdString();
        shown.push_back(title);
        if (script_.empty() || title.find(script_.front().contains) == std::string::npos) {
            ADD_FAILURE() << "unexpected file dialog: \"" << title << "\"";
            return false;
        }
        const auto file = script_.front().file;
        script_.pop_front();
        if (!file) return false;
        dialog.selectFile(QString::fromStdString(*file));
        return true;
    }
    bool execInputDialog(QInputDialog& dialog) override {
        ADD_FAILURE() << "unexpected input box: \"" << dialog.labelText().toStdString() << "\"";
        return false;
    }

private:
    struct Expected {
        std::string contains;
        int button;
        std::optional<std::string> file;
    };
    std::deque<Expected> script_;
};

struct Program {
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    WindowsView view{s, state};
    DialogHost host{view};
    fs::path dir;
    std::unique_ptr<StartWindow> window;
    int endedWith = -1;

    explicit Program(fs::path directory, QSize screen = {1920, 1080}) : dir(std::move(directory)) {
        fs::create_directories(dir);
        s.jumpMs = defaultJumpMs;
        state.programDirectory = dir;
        if (screen.width() < 1680)
            host.expect("The interface of the program was prepared for the 1680x1050",
                        QMessageBox::Ignore);
        window = std::make_unique<StartWindow>(s, state, files, host, view,
                                               StartWindow::Options{dir, screen, false});
        window->endProgram = [this](int code) { endedWith = code; };
    }
    QWidget* at(Control c) const { return window->control(c); }
    void type(Control c, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(at(c));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void click(Control c) { qobject_cast<QAbstractButton*>(at(c))->click(); }
    void setBox(Control c, bool on) {
        auto* box = qobject_cast<QAbstractButton*>(at(c));
        if (box->isChecked() != on) box->click();
    }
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

// A short demo recording with its labels, and the files a run writes beside it.
struct RunPlace {
    fs::path dir, wave, cath, results, report;
    explicit RunPlace(const std::string& name) {
        dir = testing::scratchFile("start_window_runs", name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        wave = dir / "demo.wav";
        cath = dir / "demo.cath";
        results = dir / "demo.spc";
        report = dir / "demoReport.txt";
        const auto rec = fixtures::demoRecording(16000, 2.0);
        fixtures::writeWav(wave, rec.samples, rec.sampleRate);
        fixtures::writeCath(cath, rec.labels);
    }
};

void expectRunDialogs(DialogHost& host, const RunPlace& place) {
    host.expectFile("Open wave file", place.wave.string())
        .expectFile("Open cath type file", place.cath.string())
        .expectFile("Save spectrum analysis results", place.results.string())
        .expect("[WhereSave] File \"" + place.results.string() + "\" does not exists.")
        .expectFile("Save to report file", place.report.string())
        .expect("[WhereSave] File \"" + place.report.string() + "\" does not exists.")
        .expect("End of file encountered!")
        .expect("End of the file reading! It was read 32000 numbers.");
}

// The init file proposes the demo's files in the dialogs, as the demo script's does.
void proposeFiles(const Program& p, const RunPlace& place) {
    AnalysisSettings s;
    RunState state;
    state.wavePath = place.wave;
    state.cathPath = place.cath;
    state.resultsPath = place.results;
    state.reportPath = place.report;
    state.gaussPath = place.dir / "demoGaussSearch.txt";
    state.outputCode = outputCodeOf(s);
    state.standardizeCode = standardizeCodeOf(s);
    DialogHost quiet(const_cast<WindowsView&>(p.view));
    writeInitFile(s, state, quiet, p.dir);
}

// The preview is left at once: the run goes on to the loading.
void leavePreview(Program& p) {
    if (!p.at(Control::StartPreviewBox)->isHidden() &&
        p.view.enabled(Control::StartPreviewExitButton))
        p.click(Control::StartPreviewExitButton);
}

std::string dataRecords(const fs::path& results) {
    ResultsReader reader(results);
    return testing::readBytes(results).substr(8u * reader.header().recordSize);
}

TEST(EndToEnd, WindowRunEqualsTheBatchRecordsAndTheInitFileKeepsTheChoices) {
    RunPlace place("e2e");
    {
        Program p(place.dir / "program");
        proposeFiles(p, place);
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
        p.host.onEvents = [&p] { leavePreview(p); };
        p.click(Control::StartRunButton);
        p.host.onEvents = nullptr;
        EXPECT_EQ(p.host.pending(), 0u);
        p.host.expect("Close program immediately?", QMessageBox::Yes);
        p.click(Control::StartFinishButton);
        EXPECT_EQ(p.endedWith, 0);
    }

    const fs::path batchResults = place.dir / "batch.spc";
    const std::string command = std::string(SPECTRAL_BATCH_PROGRAM) +
                                " --quiet --width 512 --window gauss --streams 1,7,9 --cath " +
                                place.cath.string() + " --output " + batchResults.string() + " " +
                                place.wave.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(dataRecords(place.results), dataRecords(batchResults));

    const std::string report = testing::readBytes(place.report);
    std::size_t at = 0;
    for (const char* section :
         {"Wave and cath data reading started at: ", "Report file path:", "Input files paths:",
          "Output files paths:", "Cathegories names:", "Wave and cath data reading finished at: ",
          "Spectral analyses started at: ", "Table 1.", "Table 2.", "Analysis parameters:",
          "Spectral analyses finished at: ", "Normalised streams:"}) {
        const auto found = report.find(section, at);
        EXPECT_NE(found, std::string::npos) << section;
        if (found != std::string::npos) at = found;
    }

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
    proposeFiles(p, place);
    expectRunDialogs(p.host, place);
    bool closed = false;
    p.host.onEvents = [&] {
        leavePreview(p);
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
