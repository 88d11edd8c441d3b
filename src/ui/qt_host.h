// The host of the windowed program: message boxes, questions, the input box and the file
// dialogs as Qt's modal dialogs, pending events through the Qt event loop, the beep and the
// system suspend. Each modal dialog is built in full and then handed to one virtual exec
// hook, so a test can look at the real dialog and answer it without a modal loop.
#pragma once

#include "base/host.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>

class QFileDialog;
class QInputDialog;
class QMessageBox;

namespace spectral {

struct RunFiles;

// An output file of the run could not be written (disk full, size limit, I/O error): the run
// ends. The text names the file and the cause.
class OutputWriteFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
    void signalPreview(const std::filesystem::path& wave, const std::filesystem::path& cath,
                       std::uint64_t dataOffset, std::uint32_t dataBytes,
                       std::uint16_t windowWidth) override;

    // The window that shows the preview sets it.
    std::function<void(const std::filesystem::path&, const std::filesystem::path&, std::uint64_t,
                       std::uint32_t, std::uint16_t)>
        onSignalPreview;
    // While the program closes, messages are not shown and questions take their quickest answer,
    // so a run ends without waiting for anybody.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    // The run's output files: once one of them failed, the next message or event pass throws
    // OutputWriteFailed instead of letting the run go on (the writers' own messages are not
    // shown: the failure is told once, by whoever catches it).
    void watchOutputs(const RunFiles* files) { outputs_ = files; }

protected:
    // Returns the standard button that closed the box.
    virtual int execMessageBox(QMessageBox& box);
    // True when the dialog was accepted.
    virtual bool execInputDialog(QInputDialog& dialog);
    virtual bool execFileDialog(QFileDialog& dialog);

private:
    std::optional<std::string> fileDialog(const FileDialog& dialog, bool save);
    void throwOnWriteFailure() const;

    RunView& view_;
    std::int64_t lastEvents_ = std::numeric_limits<std::int64_t>::min() / 2;
    bool quiet_ = false;
    const RunFiles* outputs_ = nullptr;
};

} // namespace spectral
