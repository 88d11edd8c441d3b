// The program's main window: a thin owner that lays out the surface with its pages, shows it,
// answers activation, resize and close, and wires its parts, each of which holds one concern
// with its controls' handlers: the analysis parameters (parameter_edits), the stream choice with
// the analyses it needs (stream_choice), the signal preview (preview_controls), the small
// drawings with the pointer read-outs (small_drawings), the files of the run (data_source), and
// the run with the end of the program (run_commands). The widgets are registered in a
// WindowsView; the handlers write the settings and call the core, never compute an analysis
// themselves.
#pragma once

#include "analysis/settings.h"
#include "plot/signal_preview.h"
#include "qt_canvas.h"
#include "view/run_view.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>

class QScrollArea;
class QTabWidget;

namespace spectral {

class DataSource;
class Host;
class ParameterEdits;
class PreviewControls;
class RunCommands;
class SmallDrawings;
class StreamChoice;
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
    bool runActive() const;
    // True once the program has ended (endProgram was called).
    bool ended() const;

    // The widget of a control, for tests and for the other window.
    QWidget* control(Control c) const;

    // Shows the settings' stream, standardize and averaging choices and the file paths (after
    // the init file has been read).
    void showChoices();

    // The handlers, also run when another window or the program changes the control.
    void run();
    void finish();
    void halt();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Surface;

    void build();
    void buildMenus();
    void buildPages(QWidget* surface);
    void buildStatusBar();
    void creationChecks();
    void activated();

    AnalysisSettings& s_;
    RunState& state_;
    Host& host_;
    WindowsView& view_;
    Options options_;
    QScrollArea* scroll_ = nullptr;
    Surface* surface_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QtCanvas canvas_;
    SignalPreview preview_;
    std::unique_ptr<DataSource> source_;
    std::unique_ptr<RunCommands> commands_;
    std::unique_ptr<ParameterEdits> parameters_;
    std::unique_ptr<StreamChoice> streams_;
    std::unique_ptr<PreviewControls> previewControls_;
    std::unique_ptr<SmallDrawings> drawings_;
    bool activating_ = false;
};

} // namespace spectral
