// Renders the visualization window during a stepwise run of the demo recording into a PNG,
// offscreen: the run stops at a chosen portion, the window is grabbed, and "&Break" ends the run.
//   render-window OUT.png [--portion K] [--seconds S]
#include "file_answering_host.h"
#include "run/run_driver.h"
#include "visualization/visualization_window.h"
#include "vowel_synth.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace spectral;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so no display is needed, but keeps a QT_QPA_PLATFORM that
    // is already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // This policy must be set before QApplication is constructed.
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render-window OUT.png [--portion K] [--seconds S]\n");
        return 2;
    }
    const std::string out = argv[1];
    int portion = 120;
    double seconds = 4.0;
    // Options are read in pairs: unknown ones and a trailing option without a value are ignored,
    // and atoi and atof turn bad numbers into 0, with portion still raised to at least 2.
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--portion") portion = std::max(2, std::atoi(argv[i + 1]));
        if (option == "--seconds") seconds = std::atof(argv[i + 1]);
    }

    // A per-process directory, so runs in parallel do not share the demo files.
    const fs::path dir = fs::temp_directory_path() /
                         ("render-window-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(dir);
    const auto rec = fixtures::demoRecording(16000, seconds);
    fixtures::writeWav(dir / "demo.wav", rec.samples, 16000);
    fixtures::writeCath(dir / "demo.cath", rec.labels);

    fixtures::WindowRun run(dir, "demo");
    VisualizationWindow& window = run.window;
    RunState& state = run.state;
    window.show();
    window.activate();

    auto click = [&](Control c) { static_cast<QAbstractButton*>(window.control(c))->click(); };
    bool saved = false;
    // Called at each wait of the stepwise run. It presses Next until portionNbr reaches the
    // target, grabs and saves the window once, then unchecks the lock box set below and presses
    // Break to end the run.
    run.host.atWait = [&] {
        if (int(state.portionNbr) < portion) {
            click(Control::ViewerNextButton);
            return;
        }
        if (!saved) {
            window.flushPending();
            QApplication::processEvents();
            window.readPointer(window.view().panels().cepstrum.left + 160,
                               window.view().panels().cepstrum.top + 60);
            // saved is also false when the PNG cannot be written.
            saved = window.surface()->grab().save(QString::fromStdString(out));
        }
        click(Control::ViewerLockBreakBox);
        click(Control::ViewerBreakButton);
    };
    // The run locks "&Break" as the start window's run button does.
    window.view().setChecked(Control::ViewerLockBreakBox, true);
    // Returns once the run has ended, which the atWait handler forces.
    spectrAnalyser(run.settings, state, run.files, run.host, "");
    std::error_code error;
    // The error_code overload keeps a failed cleanup from throwing.
    fs::remove_all(dir, error);
    if (!saved) {
        std::fprintf(stderr, "render-window: the run ended before portion %d\n", portion);
        return 1;
    }
    std::printf("%s: portion %d of the demo recording\n", out.c_str(), portion);
    return 0;
}
