// Renders the desktop program's two windows during one run of the demo recording, offscreen:
// the start window with its parameters, the WAV header and a page of the signal preview, and
// the visualization window stepped to a portion in a vowel, side by side in one PNG.
//   render-windows OUT.png [--portion K]
#include "files/init_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "file_answering_host.h"
#include "desktop_program.h"
#include "vowel_synth.h"
#include "windows_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace spectral;
namespace fs = std::filesystem;

// The two windows side by side at half size, the start window on the left.
QImage sideBySide(const QImage& start, const QImage& viewer) {
    const QImage a = start.scaledToHeight(start.height() / 2, Qt::SmoothTransformation);
    const QImage b = viewer.scaledToHeight(start.height() / 2, Qt::SmoothTransformation);
    QImage both(a.width() + 8 + b.width(), a.height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, a);
    painter.drawImage(a.width() + 8, 0, b);
    return both;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Spectral analysis");
    if (argc < 2) {
        std::fprintf(stderr, "usage: render-windows OUT.png [--portion K]\n");
        return 2;
    }
    int portion = 130;
    if (argc >= 4 && std::string(argv[2]) == "--portion") portion = std::max(2, std::atoi(argv[3]));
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
    fixtures::FileAnsweringHost host(view, dir, "demo");
    settings.jumpMs = defaultJumpMs;
    state.programDirectory = dir;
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
    DesktopProgram program(settings, state, files, view, host, {dir, {1920, 1080}});
    StartWindow& window = program.start();
    VisualizationWindow& viewer = program.viewer();
    window.endProgram = [](int) {};
    initFile(settings, state, host, dir);
    window.showChoices();
    window.resize(1910, 1100);
    window.show();

    auto click = [](QWidget* w) { static_cast<QAbstractButton*>(w)->click(); };
    QImage start, shot;
    // A few pages of the preview on, past the leading silence, into the first vowels.
    host.onEvents = [&] {
        const std::uint32_t pages = window.preview().pagesShown;
        if (!start.isNull() || pages == 0) return;
        if (pages < 5) {
            if (!window.preview().requests.next)
                click(window.control(Control::StartPreviewNextButton));
            return;
        }
        start = window.grab().toImage();
        click(window.control(Control::StartPreviewExitButton));
    };
    host.atWait = [&] {
        if (!shot.isNull()) return;
        if (int(state.portionNbr) < portion) {
            click(viewer.control(Control::ViewerNextButton));
            return;
        }
        viewer.flushPending();
        QApplication::processEvents();
        viewer.readPointer(viewer.view().panels().cepstrum.left + 160,
                           viewer.view().panels().cepstrum.top + 60);
        shot = sideBySide(start, viewer.surface()->grab().toImage());
        window.close(); // ends the run: the pass stops and the files are closed
    };
    click(window.control(Control::StartRunButton));
    fs::remove_all(dir);
    if (shot.isNull() || !shot.save(QString::fromUtf8(argv[1]))) {
        std::fprintf(stderr, "cannot render %s\n", argv[1]);
        return 1;
    }
    return 0;
}
