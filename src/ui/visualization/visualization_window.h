// The visualization window: the plot panels drawn on a window image, every run-time control of
// the window placed as in its reference layout for a 1680x1050 screen (inside a scroll area, so a
// smaller screen still reaches everything), and the handlers that copy control values into the
// settings and post a command. No handler runs an analysis: the run's stepping wait executes the
// command between portions.
//
// The window draws and keeps its controls in the run's view (its own, or the program's shared
// with the start window): what the core writes (texts, checks, enabled states) lands on the
// widgets, and a widget whose state changes that way runs its handler as a click would. Setting
// a control to the state it already has runs nothing.
//
// This class builds the widgets (viewer_widgets, from the viewer_layout tables) and gives them
// their creation states, keeps them in step with the view, repaints, activates and resizes, and
// wires its parts, each of which holds one concern with its controls' handlers: curve_boxes,
// output_choice, run_controls, playback, category_panels, pointer_readouts, search_controls,
// diagnostic_box, plot_ranges. What parts share goes through the owner: the drawings around the
// controls (window_marks), the needs evaluation and the init file (callbacks that follow the
// program's links), the output lock (output_choice's followLock). The creation states stay
// here: they are one list over every part's controls, set while no handler may run.
#pragma once

#include "analysis/settings.h"
#include "visualization/viewer_controls.h"
#include "windows_view.h"

#include <QScrollArea>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace spectral {

class CategoryPanels;
class CurveBoxes;
class DiagnosticBox;
class Host;
class OutputChoice;
class Playback;
class PlotRanges;
class PointerReadouts;
class QtCanvas;
class RunControls;
class SearchControls;
struct RunFiles;
class VisualizationWindow;
class WindowMarks;

// What the window needs from the rest of the program. The start window's module owns the stream,
// analysis and standardize selection logic; the program wires it here. Unset links do the
// window's own minimum (noted at each).
struct VisualizationLinks {
    // The analysis needs from the chosen streams and shown curves (unset: deriveAnalysisNeeds).
    std::function<void()> evaluateAnalysisNeeds;
    // An output box took a state: the start window's box of the stream follows, and its handler
    // evaluates the needs (unset: this window evaluates them).
    std::function<void(Stream, bool chosen)> outputChosen;
    // The output-lock enabling of both windows' stream boxes (unset: this window's boxes only).
    std::function<void(bool unlocked)> enableOutputs;
    // "Show only a half points" of the start window took this state (unset: the settings only).
    std::function<void(bool halfPoints)> halfPointsChanged;
    std::function<void()> showStartWindow;
    std::function<void()> saveInitFile; // unset: the init file in RunState.programDirectory
    std::function<void()> quit;         // "&Finish?" answered Yes
};

class VisualizationWindow : public QScrollArea {
public:
    static constexpr int layoutWidth = viewerLayoutWidth;
    static constexpr int layoutHeight = viewerLayoutHeight;

    // Without a view of the program's, the window keeps one of its own.
    VisualizationWindow(AnalysisSettings& settings, RunState& state, RunFiles& files,
                        WindowsView* view = nullptr);
    ~VisualizationWindow() override;

    WindowsView& view() { return *view_; }
    QtCanvas& canvas() { return *canvas_; }
    // The host whose dialogs the handlers use; set before the window is shown.
    void setHost(Host& host);
    VisualizationLinks links;

    QWidget* control(Control c) const { return controls_.control(c); }
    QWidget* surface() const;

    // The activation steps (screen check, focus, guide line, colours, cepstrum range).
    void activate();
    // The screen notice's text when the screen is smaller than the layout needs, else empty.
    static std::string screenNotice(int windowWidth, int windowHeight, int screenWidth,
                                    int screenHeight);
    // The pointer read-outs for a position in the window's client coordinates.
    void readPointer(int x, int y);
    // What the category panels were clicked: stretch or shrink.
    void togglePanelHeight(Control panel);
    void renameCategory(int category); // 1..4

    // Plays or stops the run's recording (the samples in memory).
    void togglePlay();
    bool playing() const;

    // Called by the view when the core changes a control.
    void syncFromView(Control c);
    // Shows the read-outs a continuous run has written since they were last shown.
    void flushPending();
    void viewEvent(ViewEvent e);
    void repaintSurface();

    // The screen the activation notice compares the window with (unset: the primary screen).
    QSize screen;

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    class Surface;

    void build();
    void showControl(Control c);
    static void showMemoText(QPlainTextEdit& memo, const QString& text);
    void syncRadioGroups();
    void wire();
    void initialState();

    // Handler helpers.
    void post(Command code, std::optional<bool> redrawFrames = std::nullopt) {
        controls_.post(code, redrawFrames);
    }
    void setChecked(Control c, bool on) { controls_.setChecked(c, on); }
    void setText(Control c, const std::string& text) { controls_.setText(c, text); }
    void setEnabled(Control c, bool on) { controls_.setEnabled(c, on); }
    void setVisible(Control c, bool on) { controls_.setVisible(c, on); }
    std::string caption(Control c) const { return controls_.caption(c); }
    void evaluateNeeds();
    void saveInit();
    void fitStripToWindow();

    AnalysisSettings& settings_;
    RunState& state_;
    RunFiles& files_;
    std::unique_ptr<QtCanvas> canvas_;
    std::unique_ptr<WindowsView> ownView_;
    WindowsView* view_;
    ViewerControls controls_;
    Surface* surface_ = nullptr;
    std::unique_ptr<WindowMarks> marks_;
    std::unique_ptr<CurveBoxes> curves_;
    std::unique_ptr<OutputChoice> outputs_;
    std::unique_ptr<RunControls> run_;
    std::unique_ptr<Playback> playback_;
    std::unique_ptr<CategoryPanels> panels_;
    std::unique_ptr<PointerReadouts> readouts_;
    std::unique_ptr<SearchControls> search_;
    std::unique_ptr<DiagnosticBox> diagnostic_;
    std::unique_ptr<PlotRanges> ranges_;
    bool activating_ = false;
    std::bitset<controlCount> pending_;
    QTimer* flushTimer_ = nullptr;
    QTimer* repaintTimer_ = nullptr;
};

} // namespace spectral
