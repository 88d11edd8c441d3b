#include "qt_host.h"

#include "files/run_files.h"
#include "screen_text.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include <time.h>

namespace spectral {

namespace {
QMessageBox::StandardButtons standardButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return QMessageBox::Ok;
    case Buttons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case Buttons::AbortRetry:
        return QMessageBox::Abort | QMessageBox::Retry;
    case Buttons::AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case Buttons::YesAbortRetry:
        return QMessageBox::Yes | QMessageBox::Abort | QMessageBox::Retry;
    case Buttons::AbortIgnore:
        return QMessageBox::Abort | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

Answer answerOf(int button) {
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Abort:
        return Answer::Abort;
    case QMessageBox::Retry:
        return Answer::Retry;
    case QMessageBox::Ignore:
        return Answer::Ignore;
    default:
        return Answer::Ok;
    }
}

// Milliseconds of a clock that is read in a few nanoseconds; its ticks of a few milliseconds
// are fine enough for spacing the passes of the event loop.
std::int64_t coarseMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QString applicationTitle() {
    return QApplication::applicationDisplayName();
}
} // namespace

void QtHost::throwOnWriteFailure() const {
    if (outputs_)
        if (auto failure = writeFailure(*outputs_)) throw OutputWriteFailed(*failure);
}

void QtHost::message(std::string_view text) {
    throwOnWriteFailure();
    if (quiet_) return;
    QMessageBox box(QMessageBox::NoIcon, applicationTitle(), toQt(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    execMessageBox(box);
}

Answer QtHost::ask(std::string_view text, Buttons buttons, bool warning, std::string_view title) {
    if (quiet_) return quickestAnswer(buttons);
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question,
                    title.empty() ? applicationTitle() : toQt(title), toQt(text),
                    standardButtons(buttons), QApplication::activeWindow());
    // A box that is closed without a choice gives the answer that ends the question soonest.
    const int button = execMessageBox(box);
    if (button == QMessageBox::NoButton || !(standardButtons(buttons) & button))
        return quickestAnswer(buttons);
    return answerOf(button);
}

std::optional<std::string> QtHost::inputBox(std::string_view title, std::string_view prompt,
                                            std::string_view defaultText) {
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(toQt(title));
    dialog.setLabelText(toQt(prompt));
    dialog.setTextValue(toQt(defaultText));
    if (!execInputDialog(dialog)) return std::nullopt;
    return fromQt(dialog.textValue());
}

std::optional<std::string> QtHost::fileDialog(const FileDialog& d, bool save) {
    QFileDialog dialog(QApplication::activeWindow(), toQt(d.title), toQt(d.initialDir));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks about an existing file itself, in its own words: once is enough.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!d.defaultExt.empty()) dialog.setDefaultSuffix(toQt(d.defaultExt));
    // "Text files (*.txt)|*.txt|All (*.*)|*.*" pairs become Qt's "Text files (*.txt)" lines.
    QStringList filters;
    const QStringList parts = toQt(d.filter).split('|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(';', ' ');
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + patterns + ")");
    }
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!d.fileName.empty()) dialog.selectFile(toQt(d.fileName));
    if (!execFileDialog(dialog) || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fromQt(dialog.selectedFiles().front());
}

std::optional<std::string> QtHost::openDialog(const FileDialog& d) {
    return fileDialog(d, false);
}
std::optional<std::string> QtHost::saveDialog(const FileDialog& d) {
    return fileDialog(d, true);
}

// A continuous run calls this between every two steps of a portion, tens of thousands of times
// a second; a few hundred passes of the event loop a second keep the windows live, more only cost
// the run time.
void QtHost::processEvents() {
    throwOnWriteFailure();
    const std::int64_t now = coarseMilliseconds();
    if (now - lastEvents_ < 4) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    lastEvents_ = coarseMilliseconds();
}

// A stepping run waits here for the operator without using the processor.
void QtHost::waitForEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    lastEvents_ = coarseMilliseconds();
}

void QtHost::beep() {
    QApplication::beep();
}

void QtHost::suspendSystem() {
    const QString systemctl = QStandardPaths::findExecutable("systemctl");
    if (!systemctl.isEmpty()) QProcess::startDetached(systemctl, {"suspend"});
}

int QtHost::execMessageBox(QMessageBox& box) {
    return box.exec();
}
bool QtHost::execInputDialog(QInputDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}
bool QtHost::execFileDialog(QFileDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

} // namespace spectral

namespace spectral {

void QtHost::signalPreview(const std::filesystem::path& wave, const std::filesystem::path& cath,
                           std::uint64_t dataOffset, std::uint32_t dataBytes,
                           std::uint16_t windowWidth) {
    if (onSignalPreview && !quiet_) onSignalPreview(wave, cath, dataOffset, dataBytes, windowWidth);
}

} // namespace spectral
