// Renders the start window during a run of the demo recording into a PNG, offscreen: the
// parameters, the WAV header read and the signal preview's first page with its phon borders.
//   render-windows OUT.png
#include "files/init_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "qt_host.h"
#include "start_window.h"
#include "vowel_synth.h"
#include "windows_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace spectral;
namespace fs = std::filesystem;

namespace {

// Answers the file dialogs with the demo's files and every question with its quickest answer.
class DemoHost : public QtHost {
public:
    DemoHost(RunView& view, fs::path dir) : QtHost(view), dir_(std::move(dir)) {}
    std::function<void()> onEvents;
    void processEvents() override {
        QtHost::processEvents();
        if (onEvents) onEvents();
    }
    void waitForEvents() override { processEvents(); }

protected:
    int execMessageBox(QMessageBox& box) override {
        const auto buttons = box.standardButtons();
        for (auto b : {QMessageBox::Ignore, QMessageBox::No, QMessageBox::Ok, QMessageBox::Abort})
            if (buttons & b) return b;
        return QMessageBox::Ok;
    }
    bool execFileDialog(QFileDialog& dialog) override {
        const QString title = dialog.windowTitle();
        const char* name = title.contains("wave") ? "demo.wav"
                           : title.contains("cath") ? "demo.cath"
                           : title.contains("report") ? "demoReport.txt"
                                                      : "demo.spc";
        dialog.selectFile(QString::fromStdString((dir_ / name).string()));
        return true;
    }

private:
    fs::path dir_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Spectral analysis");
    if (argc < 2) {
        std::fprintf(stderr, "usage: render-windows OUT.png\n");
        return 2;
    }
    const fs::path dir = fs::temp_directory_path() /
                         ("render-windows-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(dir);
    const auto demo = fixtures::demoRecording(16000, 8.0);
    fixtures::writeWav(dir / "demo.wav", demo.samples, demo.sampleRate);
    fixtures::writeCath(dir / "demo.cath", demo.labels);

    AnalysisSettings settings;
    RunState state;
    RunFiles files;
    WindowsView view{settings, state};
    DemoHost host(view, dir);
    settings.jumpMs = defaultJumpMs;
    {
        // The init file proposes the demo's files, as the demo script's does.
        RunState proposed;
        proposed.wavePath = dir / "demo.wav";
        proposed.cathPath = dir / "demo.cath";
        proposed.resultsPath = dir / "demo.spc";
        proposed.reportPath = dir / "demoReport.txt";
        proposed.gaussPath = dir / "demoGaussSearch.txt";
        proposed.outputCode = outputCodeOf(settings);
        proposed.standardizeCode = standardizeCodeOf(settings);
        writeInitFile(settings, proposed, host, dir);
    }
    StartWindow window(settings, state, files, host, view, {dir, {1920, 1080}, false});
    window.endProgram = [](int) {};
    window.resize(1910, 1100);
    window.show();

    QImage shot;
    host.onEvents = [&] {
        // A few pages on, past the leading silence, into the first vowels.
        const std::uint32_t pages = window.preview().pagesShown;
        if (!shot.isNull() || pages == 0) return;
        if (pages < 5) {
            if (!window.preview().requests.next)
                static_cast<QAbstractButton*>(window.control(Control::StartPreviewNextButton))->click();
            return;
        }
        shot = window.grab().toImage();
        window.close(); // ends the run: the preview, the loading and the pass stop at once
    };
    static_cast<QAbstractButton*>(window.control(Control::StartRunButton))->click();
    fs::remove_all(dir);
    if (shot.isNull() || !shot.save(QString::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "cannot render %s\n", argv[1]);
        return 1;
    }
    return 0;
}
