// spectral-analysis: the desktop program, its two windows and their run.
#include "analysis/settings.h"
#include "desktop_program.h"
#include "files/init_file.h"
#include "files/run_files.h"
#include "qt_host.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>

namespace {

// The init file lives beside the program; an installed program's directory is not the user's to
// write, so there it lives in the user's configuration directory instead.
std::filesystem::path initDirectory(const QString& programDirectory) {
    if (QFileInfo(programDirectory).isWritable()) return programDirectory.toStdString();
    const QString config =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    std::filesystem::create_directories(config.toStdString());
    return config.toStdString();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("spectral-analysis");
    QApplication::setApplicationDisplayName("Spectral analysis");
    QApplication::setWindowIcon(QIcon(":/program-icon.svg"));

    spectral::AnalysisSettings settings;
    spectral::RunState state;
    spectral::RunFiles files;
    spectral::WindowsView view(settings, state);
    spectral::QtHost host(view);

    const spectral::ProgramPlace place{
        QCoreApplication::applicationDirPath().toStdString(),
        initDirectory(QCoreApplication::applicationDirPath()), spectral::homeDirectory(),
        QGuiApplication::primaryScreen()->size()};
    int code = 0;
    try {
        const auto program = spectral::DesktopProgram::start(
            settings, state, files, view, host, place, [&code](int c) {
                code = c;
                QCoreApplication::exit(c);
            });
        if (program->ended()) return code;
        QApplication::exec();
    } catch (const spectral::ProgramHalt&) {
        // The message that said why has been shown.
        return 1;
    }
    return code;
}
