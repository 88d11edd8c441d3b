// Renders the visualization window's panels for a few portions of the demo recording into a
// PNG, offscreen: the plots can be looked at without the windows.
//   render-plots OUT.png [--width N] [--from SECONDS] [--portions K]
#include "demo_window.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace spectral;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: render-plots OUT.png [--width N] [--from SECONDS] "
                             "[--portions K]\n");
        return 2;
    }
    const std::string out = argv[1];
    int width = 256, portions = 60;
    double from = 1.0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--width")
            width = std::atoi(argv[i + 1]);
        else if (option == "--from")
            from = std::atof(argv[i + 1]);
        else if (option == "--portions")
            portions = std::atoi(argv[i + 1]);
    }

    const auto cath =
        std::filesystem::temp_directory_path() /
        ("render-plots-" + std::to_string(QCoreApplication::applicationPid()) + ".cath");
    fixtures::PlotDemo demo(std::uint16_t(width), 8.0, cath);
    fixtures::DemoWindow window(demo);
    std::int32_t position = std::int32_t(from * demo.settings.samplingRate);
    window.run(position - position % demo.settings.jumpPoints, portions);
    demo.categories.close();
    std::filesystem::remove(cath);

    // The position marker is a panel of its own above the drawing.
    QImage image = window.canvas.image().copy(0, 0, 1720, 1001);
    QPainter painter(&image);
    const PositionMarker& m = window.view.strip().marker;
    painter.fillRect(m.left, m.top, m.width, m.height, QColor(255, 255, 0));
    painter.end();
    if (!image.save(QString::fromStdString(out))) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
