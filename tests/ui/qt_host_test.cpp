// The Qt host's modal dialogs, answered by a test host that looks at the real dialogs.
#include "run/stepping.h"
#include "files/run_files.h"
#include "qt_host.h"
#include "view/run_view.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace spectral {
namespace {

// Each exec hook records how the real dialog was set up and returns a scripted answer instead of
// opening it, so the QtHost code that builds the dialogs and reads them back runs as it would on
// screen.
class AnsweringHost : public QtHost {
public:
    using QtHost::QtHost;

    // Returned from execMessageBox as if this button had been pressed.
    int button = QMessageBox::Ok;
    // When false, input and file dialogs count as cancelled, and typed or chosenFile is never put
    // into them.
    bool accept = true;
    QString typed;
    QString chosenFile;

    QMessageBox::Icon icon{};
    QString title, text;
    QMessageBox::StandardButtons buttons{};
    QString label, defaultText;
    QString initialDir, suffix;
    QStringList filters;
    QFileDialog::AcceptMode mode{};
    // Starts true, so the later check passes only if a file dialog was set up with
    // DontConfirmOverwrite.
    bool asksBeforeOverwriting = true;

protected:
    int execMessageBox(QMessageBox& box) override {
        icon = box.icon();
        title = box.windowTitle();
        text = box.text();
        buttons = box.standardButtons();
        return button;
    }
    bool execInputDialog(QInputDialog& dialog) override {
        title = dialog.windowTitle();
        label = dialog.labelText();
        defaultText = dialog.textValue();
        // The text is set only on accept, so a cancelled dialog keeps its default.
        if (accept) dialog.setTextValue(typed);
        return accept;
    }
    bool execFileDialog(QFileDialog& dialog) override {
        title = dialog.windowTitle();
        initialDir = dialog.directory().absolutePath();
        suffix = dialog.defaultSuffix();
        filters = dialog.nameFilters();
        mode = dialog.acceptMode();
        asksBeforeOverwriting = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        // Selecting the file in the dialog makes the host read the path back the same way it would
        // from a real choice.
        if (accept) dialog.selectFile(chosenFile);
        return accept;
    }
};

struct AskCase {
    Buttons buttons;
    bool warning;
    QMessageBox::StandardButtons shown;
    int pressed;
    Answer answer;
};

class QtHostAsk : public ::testing::TestWithParam<AskCase> {};

TEST_P(QtHostAsk, ShowsTheButtonsAndIconAndGivesTheAnswerPressed) {
    const AskCase c = GetParam();
    RunView view;
    AnsweringHost host(view);
    host.button = c.pressed;
    EXPECT_EQ(host.ask("Overwrite?", c.buttons, c.warning, "Confirm"), c.answer);
    EXPECT_EQ(host.buttons, c.shown);
    EXPECT_EQ(host.icon, c.warning ? QMessageBox::Warning : QMessageBox::Question);
    EXPECT_EQ(host.title, "Confirm");
    EXPECT_EQ(host.text, "Overwrite?");
}

// Each case pairs the Buttons value with the Qt buttons it must show and maps the pressed Qt
// button back to an Answer.
INSTANTIATE_TEST_SUITE_P(
    Buttons, QtHostAsk,
    ::testing::Values(AskCase{Buttons::YesNo, true, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::Yes, Answer::Yes},
                      AskCase{Buttons::YesNo, false, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No, Answer::No},
                      AskCase{Buttons::AbortRetryIgnore, true,
                              QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore,
                              QMessageBox::Ignore, Answer::Ignore},
                      AskCase{Buttons::YesAbortRetry, true,
                              QMessageBox::Yes | QMessageBox::Abort | QMessageBox::Retry,
                              QMessageBox::Retry, Answer::Retry},
                      // Closed without a choice: the answer that ends the question soonest.
                      AskCase{Buttons::AbortRetry, true, QMessageBox::Abort | QMessageBox::Retry,
                              QMessageBox::NoButton, Answer::Abort}));

TEST(QtHostDialogs, MessageIsAPlainBoxWithOk) {
    RunView view;
    AnsweringHost host(view);
    host.message("Analyses will start from scratch!");
    EXPECT_EQ(host.buttons, QMessageBox::Ok);
    EXPECT_EQ(host.icon, QMessageBox::NoIcon);
    EXPECT_EQ(host.text, "Analyses will start from scratch!");
}

TEST(QtHostDialogs, InputBoxGivesTheTextOrNothingWhenCancelled) {
    RunView view;
    AnsweringHost host(view);
    host.typed = "42";
    EXPECT_EQ(host.inputBox("Go to", "Portion number", "7"), "42");
    EXPECT_EQ(host.title, "Go to");
    EXPECT_EQ(host.label, "Portion number");
    EXPECT_EQ(host.defaultText, "7");
    host.accept = false;
    EXPECT_EQ(host.inputBox("Go to", "Portion number", "7"), std::nullopt);
}

TEST(QtHostDialogs, FileDialogsCarryTitleDirectorySuffixAndFilters) {
    RunView view;
    AnsweringHost host(view);
    host.chosenFile = "/tmp/results.spc";
    // The filter string alternates description and pattern, separated by "|"; each pair becomes
    // one Qt filter, "description (pattern)".
    const FileDialog d{"Results file", "results.spc", "/tmp", "spc",
                       "Dedicated files, i.e. *.spc|*.spc|All files, i.e. *.*|*.*"};
    EXPECT_EQ(host.saveDialog(d), "/tmp/results.spc");
    EXPECT_EQ(host.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(host.title, "Results file");
    EXPECT_EQ(host.initialDir, "/tmp");
    EXPECT_EQ(host.suffix, "spc");
    EXPECT_EQ(host.filters,
              QStringList({"Dedicated files, i.e. *.spc (*.spc)", "All files, i.e. *.* (*.*)"}));
    // The program asks about an existing file itself; the dialog does not ask a second time.
    EXPECT_FALSE(host.asksBeforeOverwriting);
    // The open dialog is still built and passed to exec, so its mode is recorded even though it is
    // cancelled.
    host.accept = false;
    EXPECT_EQ(host.openDialog(d), std::nullopt);
    EXPECT_EQ(host.mode, QFileDialog::AcceptOpen);
}

// The program's texts are UTF-8 and reach the screen as the characters they are; what the
// operator types or chooses comes back the same way.
TEST(QtHostDialogs, PolishLettersReachTheScreenAndComeBackUnchanged) {
    RunView view;
    AnsweringHost host(view);
    const std::string polish = "Ponowne uruchomienie nie jest możliwe, jeśli odsłuchiwano sygnał.";
    host.message(polish);
    EXPECT_EQ(host.text, QString::fromUtf8("Ponowne uruchomienie nie jest możliwe, jeśli "
                                           "odsłuchiwano sygnał."));
    // The conversion back to std::string returns the same UTF-8 bytes that went in.
    EXPECT_EQ(host.text.toStdString(), polish);
    host.typed = QString::fromUtf8("żółć");
    EXPECT_EQ(host.inputBox("Zmiana nazwy", "Nowa nazwa kategorii", "wiek"), "żółć");
    host.chosenFile = QString::fromUtf8("/tmp/nagrania/głoski.wav");
    EXPECT_EQ(host.openDialog({"Open wave file", "", "/tmp", "wav", ""}),
              "/tmp/nagrania/głoski.wav");
}

// Once an output of the run failed, the run goes no further: the next message or event pass
// ends it with the file and the cause, and the writers' own message is not shown.
TEST(QtHostWriteFailure, AFailedOutputEndsTheRunWithTheFileAndTheCause) {
    RunView view;
    AnsweringHost host(view);
    RunFiles files;
    host.watchOutputs(&files);
    host.processEvents();
    // A device that is always full.
    ASSERT_TRUE(files.results.create("/dev/full"));
    host.processEvents(); // nothing failed yet
    // 2^19 words, 2 MiB of zeros, give the flush data to write to the device.
    const std::vector<std::uint32_t> words(1 << 19, 0);
    files.results.writeWords(words);
    files.results.flush();
    ASSERT_NE(files.results.failure(), 0);
    // Clearing the text lets the test show below that execMessageBox was never reached.
    host.text.clear();
    try {
        host.message("Some programm error occured in the procedure \"outRecordToFile\"");
        ADD_FAILURE() << "the message was shown";
    } catch (const OutputWriteFailed& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "cannot write the results file /dev/full: No space left on device");
    }
    EXPECT_TRUE(host.text.isEmpty());
    // The failure stays in effect, so every later event pass throws again.
    EXPECT_THROW(host.processEvents(), OutputWriteFailed);
    // files is declared after host and so is destroyed first; detaching here keeps host from
    // holding a pointer to it.
    host.watchOutputs(nullptr);
    files.results.discard();
}

// The stepping wait sleeps in the event loop until a handler posts a command, then moves on.
TEST(QtHostWait, AStepwiseRunWaitsForTheNextCommand) {
    RunView view;
    QtHost host(view);
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    s.stepwise = true;
    s.jumpPoints = 160;
    state.position = 320;
    state.command = Command::Idle;
    // After 20 ms the event loop runs this handler, which is the only thing that ends the wait in
    // processCommands.
    QTimer::singleShot(20, [&] { state.command = Command::Next; });
    processCommands(s, state, files, host);
    // One step moves the position by jumpPoints, 320 + 160 = 480, and the consumed command goes
    // back to Idle.
    EXPECT_EQ(state.position, 480);
    EXPECT_EQ(state.command, Command::Idle);
}

} // namespace
} // namespace spectral
