// The host of the windowed program: message boxes, questions, the input box and the file
// dialogs as Qt's modal dialogs, pending events through the Qt event loop, the beep and the
// system suspend. Each modal dialog is built in full and then handed to one virtual exec
// hook, so a test can look at the real dialog and answer it without a modal loop.
#pragma once

#include "host.h"

#include <QString>

class QFileDialog;
class QInputDialog;
class QMessageBox;

namespace spectral {

class QtHost : public Host {
public:
    explicit QtHost(RunView& view) : view_(view) {}

    void message(std::string_view text) override;
    Answer ask(std::string_view text, Buttons buttons, bool warning = true,
               std::string_view title = {}) override;
    std::optional<std::string> inputBox(std::string_view title, std::string_view prompt,
                                        std::string_view defaultText) override;
    std::optional<std::string> openDialog(const FileDialog& dialog) override;
    std::optional<std::string> saveDialog(const FileDialog& dialog) override;
    void processEvents() override;
    void waitForEvents() override;
    void beep() override;
    RunView& view() override { return view_; }
    void suspendSystem() override;

protected:
    // Returns the standard button that closed the box.
    virtual int execMessageBox(QMessageBox& box);
    // True when the dialog was accepted.
    virtual bool execInputDialog(QInputDialog& dialog);
    virtual bool execFileDialog(QFileDialog& dialog);

private:
    std::optional<std::string> fileDialog(const FileDialog& dialog, bool save);

    RunView& view_;
};

} // namespace spectral
