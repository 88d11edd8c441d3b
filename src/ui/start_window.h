// The program's main window: the analysis parameters with their checks, the choice of analyses
// and output streams, the file paths, the signal preview, and the commands that start a run and
// end the program. Its widgets are registered in a WindowsView; its handlers write the settings
// and call the core, never compute an analysis themselves.
#pragma once

#include "analysis/settings.h"
#include "plot/signal_preview.h"
#include "view/run_view.h"
#include "qt_canvas.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>

class QButtonGroup;
class QLineEdit;
class QScrollArea;
class QTabWidget;

namespace spectral {

class Host;
class WindowsView;
struct RunFiles;

inline constexpr std::string_view startWindowCaption = "Spectral Analysis - Start";

class StartWindow : public QMainWindow {
public:
    struct Options {
        std::filesystem::path initDirectory; // where SpectrInit.txt lives
        QSize screen;                        // the screen the window is laid out for
        // Without the visualization window the run cannot be switched to continuous from there,
        // so the start window's analysis-mode group is open to the operator.
        bool viewerAttached = false;
    };

    StartWindow(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                WindowsView& view, Options options);
    ~StartWindow() override;

    // How the program ends (the code main() returns); by default the event loop is left.
    std::function<void(int code)> endProgram;

    // The window's drawing surface (the preview strip and the small drawings).
    QtCanvas& canvas() { return canvas_; }
    SignalPreview& preview() { return preview_; }
    bool runActive() const { return runActive_; }
    // True once the program has ended (endProgram was called).
    bool ended() const { return ended_; }

    // The widget of a control, for tests and for the other window.
    QWidget* control(Control c) const;

    // Shows the settings' stream, standardize and averaging choices and the file paths (after
    // the init file has been read).
    void showChoices();

    // The handlers, also run when another window or the program changes the control.
    void run();
    void finish();
    void halt();

    // The scales of the small drawings, as the pointer read-outs use them.
    const PanelScale& filterScale() const { return filterScale_; }
    const PanelScale& windowScale() const { return windowScale_; }

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Surface;

    void build();
    void buildParametersPage(QWidget* page);
    void buildAnalysesPage(QWidget* page);
    void buildOutputsPage(QWidget* page);
    void buildGraphicsPage(QWidget* page);
    void buildSourcePage(QWidget* page);
    void buildPreviewControls(QWidget* surface);
    void buildSmallDrawings(QWidget* surface);
    void connectHandlers();
    void creationChecks();
    void activated();
    void showFileLabels();
    void end(int code, const std::string& why);
    void stopRun();
    void drawSmallGraph(PlotPoint point, std::span<const double> values);
    // Pointer positions are the surface's own pixels, which are the canvas's.
    void readPointer(int x, int y);
    void readOut(int x, int y);
    int filterPanelWidth() const;

    void widthEntered();
    void jumpEntered();
    void jumpSamplesChanged();
    void lifterEntered();
    void melBasisChanged();
    void melBasisLeft();
    void averagingChanged();
    void averagingLeft();
    void setAveragingFrames(std::int32_t frames);
    void showAveragingFrames();
    void rectangleFillingEntered();
    void shapeClicked(int index);
    void filterClicked(int index);
    void stepwiseChanged(bool on);
    void continuousChanged(bool on);

    AnalysisSettings& s_;
    RunState& state_;
    RunFiles& files_;
    Host& host_;
    WindowsView& view_;
    Options options_;
    QScrollArea* scroll_ = nullptr;
    Surface* surface_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QtCanvas canvas_;
    SignalPreview preview_;
    PlotArea filterArea_;  // the filter shape drawing
    PlotArea windowArea_;  // the weighting window drawing
    PanelScale filterScale_;
    PanelScale windowScale_;
    bool runStarted_ = false;
    bool runActive_ = false;
    bool closing_ = false;
    bool ended_ = false;
    bool activating_ = false;
};

} // namespace spectral
