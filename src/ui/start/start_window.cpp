/*
 * Builds and wires the main start window: the scrolled fixed-size surface that paints the canvas,
 * the menus, the tabbed pages, the status bar and the six parts that own the controls. The
 * constructor creates the parts before `build`, because `build` calls into each of them and their
 * callbacks refer to one another. `creationChecks` then brings the controls to their first state
 * and hooks view events to the pages. Activation, resizing and closing are handled here, and the
 * run, finish and end of the program are delegated to `RunCommands`.
 */
#include "start/start_window.h"
#include "start/data_source.h"
#include "start/parameter_edits.h"
#include "start/preview_controls.h"
#include "start/run_commands.h"
#include "start/small_drawings.h"
#include "start/start_layout.h"
#include "start/stream_choice.h"

#include "banded_style.h"
#include "base/host.h"
#include "windows_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>

namespace spectral {

// The window's background: it shows the canvas, and the pointer read-outs follow the mouse over
// it (not over the controls on it).
class StartWindow::Surface : public QWidget {
public:
    Surface(StartWindow& window, QWidget* parent) : QWidget(parent), window_(window) {
        setFixedSize(startSurfaceWidth, startSurfaceHeight);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        // Only the damaged rectangle of the canvas image is copied.
        drawImageInBands(painter, window_.canvas_.image(), e->rect());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        // `childAt` returns null only over bare surface, so no read-out happens while the pointer
        // is over a control.
        if (!childAt(at)) window_.drawings_->readPointer(at.x(), at.y());
    }

private:
    StartWindow& window_;
};

StartWindow::StartWindow(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                         WindowsView& view, Options options)
    : s_(settings), state_(state), host_(host), view_(view), options_(std::move(options)),
      canvas_(startSurfaceWidth, startSurfaceHeight, colour::mediumGrey, QtCanvas::Face::Sans) {
    // `RunCommands` keeps a reference to this member, not a copy, so an owner that assigns
    // `endProgram` after construction changes how the program ends.
    endProgram = [](int code) { QCoreApplication::exit(code); };
    setWindowTitle(toQt(startWindowCaption));
    scroll_ = new QScrollArea(this);
    surface_ = new Surface(*this, scroll_);
    // The parts are created in dependency order. `source_` exists before the `RunCommands`
    // callback that uses it, and `drawings_` exists before the `ParameterEdits` callback that fits
    // its filter panel.
    source_ = std::make_unique<DataSource>(s_, state_, view_);
    commands_ = std::make_unique<RunCommands>(s_, state_, files, host_, view_, preview_,
                                              options_.initDirectory, endProgram,
                                              [this] { source_->showFileLabels(); });
    drawings_ = std::make_unique<SmallDrawings>(s_, view_, canvas_, *surface_, preview_);
    parameters_ = std::make_unique<ParameterEdits>(s_, state_, host_, view_,
                                                   [this] { drawings_->fitFilterPanel(); });
    streams_ = std::make_unique<StreamChoice>(s_, state_, files, host_, view_);
    previewControls_ =
        std::make_unique<PreviewControls>(preview_, state_, host_, view_, canvas_, *surface_);
    // The checks follow `build`, because the initial states they set act on the widgets made
    // there.
    build();
    useBandedPainting(*this);
    previewControls_->redrawOnScroll(*scroll_);
    creationChecks();
}

StartWindow::~StartWindow() = default;

QWidget* StartWindow::control(Control c) const {
    return view_.widget(c);
}

bool StartWindow::runActive() const {
    return commands_->runActive();
}

bool StartWindow::ended() const {
    return commands_->ended();
}

void StartWindow::run() {
    commands_->run();
}

void StartWindow::finish() {
    commands_->finish();
}

void StartWindow::halt() {
    commands_->halt();
}

// The widgets are made in the layout's order, which is also the order the focus moves in.
void StartWindow::build() {
    scroll_->setWidget(surface_);
    QPalette grey = surface_->palette();
    grey.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4));
    surface_->setPalette(grey);
    surface_->setAutoFillBackground(true);
    // The 1900x1040 surface scrolls inside a window that starts at 1280x900.
    setCentralWidget(scroll_);
    buildMenus();
    previewControls_->build();
    drawings_->build();
    commands_->build(surface_, options_.viewerAttached);
    source_->buildWavePanel(surface_);
    buildPages(surface_);
    buildStatusBar();
    resize(1280, 900);
}

void StartWindow::buildMenus() {
    auto* file = menuBar()->addMenu("&File");
    QAction* exitAction = file->addAction("E&xit");
    // Exit goes through `finish`, so it takes the same path as the Finish button.
    connect(exitAction, &QAction::triggered, this, [this] { finish(); });
    QAction* runAction = menuBar()->addAction("Run");
    connect(runAction, &QAction::triggered, this, [this] { run(); });
    QAction* optionsAction = menuBar()->addAction("&Options");
    connect(optionsAction, &QAction::triggered, this,
            [this] { pages_->setVisible(!pages_->isVisible()); });
    menuBar()->addMenu("&Help")->addAction("&About");
}

void StartWindow::buildPages(QWidget* surface) {
    pages_ = new QTabWidget(surface);
    pages_->setGeometry(50, 380, 1100, 600);
    const char* pageTitles[] = {"&Parameters", "&Analyses", "Outputs", "&Graphics",
                                "Data source, output file"};
    QWidget* page[5];
    // The tab order fixes the indices: index 4 is the data source page that `ShowDataSourcePage`
    // switches to.
    for (int i = 0; i < 5; ++i) {
        page[i] = new QWidget;
        pages_->addTab(page[i], pageTitles[i]);
    }
    parameters_->buildParametersPage(page[0]);
    streams_->buildAnalysesBoxes(page[1]);
    parameters_->buildShapes(page[1]);
    auto* printers = new QComboBox(page[1]);
    printers->setGeometry(330, 320, 380, 26);
    printers->setMaxVisibleItems(10);
    printers->setEditable(true);
    printers->setEditText("See printers installed on this comp");
    for (const QString& name : QPrinterInfo::availablePrinterNames()) printers->addItem(name);
    // Adding the first item to an empty combo box makes it current and replaces the edit text, so
    // the hint is set again afterwards.
    printers->setEditText("See printers installed on this comp");
    view_.attach(Control::StartPrintersBox, printers);
    streams_->buildOutputsPage(page[2]);

    // The graphics page is shown as laid out, but none of its forms is offered: only the half
    // points box, which the visualization window follows, is a control of the run.
    QWidget* graphicsPage = page[3];
    auto* spectrogram = new QGroupBox("Spectrogram form", graphicsPage);
    spectrogram->setGeometry(10, 10, 260, 120);
    const char* forms[] = {"only contour lines", "only color spectrum",
                           "color spectrum&&contour lines"};
    for (int i = 0; i < 3; ++i)
        (new QRadioButton(forms[i], spectrogram))->setGeometry(12, 22 + 28 * i, 240, 24);
    auto* plots = new QGroupBox("Plots form", graphicsPage);
    plots->setGeometry(290, 10, 260, 150);
    const char* plotForms[] = {"Half window", "Synchronic plot", "Interpolate spectrogram"};
    for (int i = 0; i < 3; ++i)
        (new QCheckBox(plotForms[i], plots))->setGeometry(12, 22 + 28 * i, 240, 24);
    auto* half = new QCheckBox(toQt(creationCaption(Control::StartHalfPointsBox)), plots);
    half->setGeometry(12, 22 + 28 * 3, 240, 24);
    half->setChecked(true);
    view_.attach(Control::StartHalfPointsBox, half);
    (new QLabel("Resolution", graphicsPage))->setGeometry(580, 14, 100, 20);
    (new QLineEdit("<0, 2>", graphicsPage))->setGeometry(680, 12, 80, 24);
    (new QLabel("Dynamics", graphicsPage))->setGeometry(580, 46, 100, 20);
    (new QLineEdit("60", graphicsPage))->setGeometry(680, 44, 80, 24);
    // Only the direct children are walked; the buttons inside the two groups are disabled along
    // with their group.
    for (QWidget* child : graphicsPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(false);

    source_->buildPage(page[4]);
    pages_->setCurrentIndex(0);
}

// Three panels, 350, 350 and 50 pixels wide.
void StartWindow::buildStatusBar() {
    auto* status0 = new QLabel;
    status0->setFixedWidth(350);
    // Only this first panel is registered in the view; the other two just take up space.
    statusBar()->addWidget(status0);
    view_.attach(Control::StartStatusBar, status0);
    for (int width : {350, 50}) {
        auto* panel = new QLabel;
        panel->setFixedWidth(width);
        statusBar()->addWidget(panel);
    }
}

void StartWindow::creationChecks() {
    // The layout needs 1680x1050; a larger screen shows it whole, a smaller one scrolls.
    const QSize screen = options_.screen;
    // For example, a 1600x900 screen triggers the question, while 1680x1050 or larger passes
    // silently.
    if (screen.width() < 1680 || screen.height() < 1050) {
        const Answer a = host_.ask(
            "The interface of the program was prepared for the 1680x1050 screen resolution!\r\n"
            "Your screen parameters are: " +
                std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + ".\r\n" +
                "Try to change your graphic card parameters to these values.\r\nChange the "
                "\"vertScrollBar.Range\" and the" +
                " \"HorzScrollBar.Range\" to adapt the scrolling ranges to other resolution\r\n" +
                "Command \"Repaint frames\" in the step mode can help if you can't to do this and "
                "graphs are going out of their frames.",
            Buttons::AbortIgnore, false);
        if (a == Answer::Abort) {
            // Aborting returns before any initial state is set or the event listener is added.
            commands_->end(0, "screen too small");
            return;
        }
    }
    // The parameters first: making the width draws both small drawings, and the filter's title
    // and place are hidden again after it.
    parameters_->initialState();
    streams_->initialState();
    source_->showFileLabels();
    commands_->initialState();
    drawings_->initialState();
    previewControls_->initialState();
    // The listener lives in the view's list and captures this window.
    view_.eventListeners.push_back([this](ViewEvent e) {
        if (e == ViewEvent::ShowDataSourcePage) pages_->setCurrentIndex(4);
        if (e == ViewEvent::FocusPreviewExit) previewControls_->focusExit();
    });
}

void StartWindow::showChoices() {
    streams_->showChoices();
    parameters_->showChoices();
    source_->showFileLabels();
}

bool StartWindow::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    // A message shown from `activated` can activate the window again. The flag stops that nested
    // activation from running the checks a second time, and nothing is done once the program has
    // ended.
    if (e->type() == QEvent::WindowActivate && !activating_ && !ended()) {
        activating_ = true;
        activated();
        activating_ = false;
    }
    return handled;
}

void StartWindow::activated() {
    // Once the driver has finished the run, the next activation ends the program.
    if (state_.runFinished) {
        host_.message("Program terminated");
        commands_->end(0, "run finished");
        return;
    }
    if (runActive()) return; // the driver owns the width and the needs while it runs
    // The window is 1900x1040: only a screen wider or higher than that is worth a notice.
    const QSize screen = options_.screen;
    // The notice appears only when the screen exceeds the surface by more than 20 pixels in width
    // or 40 in height. A 2560x1440 screen gets it, while 1920x1080 does not.
    if (startSurfaceWidth + 20 < screen.width() || startSurfaceHeight + 40 < screen.height())
        host_.message(
            "At least one parameter of windows height (=" + std::to_string(startSurfaceHeight) +
            ") or the windows width (=" + std::to_string(startSurfaceWidth) + ")" +
            "\ris smaller than actualal screen parameter, i.e. than the screen high (=" +
            std::to_string(screen.height()) +
            ") or than the screen width (=" + std::to_string(screen.width()) + ")." +
            "\rClick the right top system button to expand the picture to full screen");
    // On each activation outside a run, the width is taken up first, then the needs are evaluated,
    // and then the filter is redrawn.
    parameters_->takeUpWidth();
    streams_->evaluateNeeds();
    parameters_->redrawFilter();
}

void StartWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Pending events are handled before the strip is fitted to the new window width.
    host_.processEvents();
    previewControls_->fitStrip(width());
}

// Closing while a run is going ends the run first: the pass breaks after the portion in hand,
// the results file keeps every record written so far under a rewritten header, and the program
// ends once the driver has closed the files.
void StartWindow::closeEvent(QCloseEvent* e) {
    if (!runActive()) {
        commands_->end(0, "window closed");
        e->accept();
        return;
    }
    // The window stays open; `stopRun` hands the end to the run, which finishes the program once
    // the files are closed.
    e->ignore();
    commands_->stopRun();
}

} // namespace spectral
