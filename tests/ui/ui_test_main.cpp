// The GUI tests run in one QApplication on the offscreen platform; any warning Qt gives fails
// the test during which it came, except the offscreen platform's own limits.
#include <gtest/gtest.h>

#include <QApplication>

namespace {
void failOnWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    // What the offscreen platform cannot do (raise a window, pass size hints) is no fault.
    if (text.startsWith("This plugin does not support")) return;
    ADD_FAILURE() << "Qt warning: " << text.toStdString();
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    qInstallMessageHandler(failOnWarning);
    return RUN_ALL_TESTS();
}
