/*
 * Runs the program's main window. A fixed 1900×1040 surface sits inside a scroll area and paints
 * the canvas image in bands; it holds the signal preview strip, the run, finish and halt buttons,
 * the WAV header read-outs, two small drawings and five option pages. Every widget is attached to
 * the WindowsView under a Control, and handlers reach widgets only through the view. The
 * constructor must call build before connectHandlers and creationChecks, because those look
 * widgets up by Control. Edit handlers check the typed text, write AnalysisSettings and call core
 * routines that recompute window weights, filters and jumps. run drives a single analysis; end,
 * stopRun and closeEvent use the runActive_, closing_ and ended_ flags to delay the program's end
 * until the driver returns.
 */
#include "start_window.h"

#include "analysis/band_filters.h"
#include "analysis/weighting_windows.h"
#include "banded_style.h"
#include "files/file_choice.h"
#include "files/init_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "base/format.h"
#include "base/host.h"
#include "run/run_driver.h"
#include "run/stream_selection.h"
#include "qt_host.h"
#include "windows_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace spectral {

namespace {

// The window's surface: the reference layout's size, scrolled inside the main window.
constexpr int surfaceWidth = 1900;
// activated compares this height, plus 40, against the screen height.
constexpr int surfaceHeight = 1040;
// It also sets the strip's left margin: 5·8 + 10 = 50 pixels.
constexpr int fontSize = 8; // the layout's 8-point font
// The stream id of the multi mean, used the same way as in the stream choice code.
constexpr int multiMeanId = 11;
// The small drawings sit side by side under the WAV data parameters; their titles 16 pixels
// above them. The filter drawing is as high as the weighting window's, its width follows.
constexpr PlotArea windowGraphPlace{1180, 840, 185, 105};
// The window drawing spans x 1180 to 1365, so the filter drawing starts 55 pixels to its right.
constexpr int filterGraphLeft = 1420;
// Both titles sit at 840 − 16 = 824, 16 pixels high.
constexpr int titleRise = 16;
// The preview strip keeps at least this width, however narrow the window gets: a page must
// hold samples.
constexpr int minimumStripWidth = 100;
constexpr int endLabelInset = 120; // the "End" label's left edge from the strip's right edge

// The label's own caption is reused in the averaging messages, so the messages quote the label
// word for word.
constexpr std::string_view averagingLabelCaption =
    "Constant contribution remove Frame nbr in averaging";
// This name appears only in the message run shows at the end.
constexpr std::string_view finishQuestionButton = "&Finish?";

// The index equals the WindowShape value and the radio button id. The '&' marks the accelerator
// and is stripped by shownCaption before a title shows the name.
const char* const shapeItems[] = {"&Hamming",         "&Gauss",           "H&ann",
                                  "&Flat Top",        "&Keiser-Bessel",   "&Blackman-Harris",
                                  "Blackman-&Nutall", "&Rectangle"};
// The index is the filter choice. Index 0 ("no") turns filteredModulus off in filterClicked.
const char* const filterItems[] = {"no", "300", "1000", "4000", "summ"};
const char* const bundleItems[] = {"vPS", "cPS", "vPC", "cPC"};

// The length is passed explicitly, so the view does not need a terminating null.
QString q(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QRect qrect(const PlotArea& a) {
    return {a.left, a.top, a.width, a.height};
}

// A caption as shown: the accelerator mark dropped, a doubled one kept as one ampersand.
std::string shownCaption(std::string_view c) {
    // For example, "Blackman-&Nutall" becomes "Blackman-Nutall", and "a&&b" becomes "a&b". A lone
    // '&' at the end is kept, because it has no following character.
    std::string out;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == '&' && i + 1 < c.size()) ++i;
        out += c[i];
    }
    return out;
}

// The caption keeps its accelerator marks; Qt uses them on buttons and boxes.
std::string caption(Control c) {
    return std::string(controlInfo(c).caption);
}

// "12a" reads as 12: only the leading digits count, none gives 0.
long long leadingDigits(std::string_view text) {
    long long value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Reading stops once the value passes one million, so it never exceeds 10,000,009. For
        // example, "99999999" yields 9999999, which the lifter then caps at 65535.
        if (value > 1000000) break;
    }
    return value;
}

// A real number as typed: the locale's decimal separator, and the other one as well, since a
// comma and a point are both common in the operators' locales.
std::optional<double> realNumber(const QString& text) {
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    // The second try reads a comma as the decimal point. Infinite or NaN results are refused like
    // unreadable text.
    if (!ok) v = QLocale::c().toDouble(QString(text.trimmed()).replace(',', '.'), &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

// The window's background: it shows the canvas, and the pointer read-outs follow the mouse over
// it (not over the controls on it).
class StartWindow::Surface : public QWidget {
public:
    // The fixed size makes the scroll area scroll over the layout. Mouse tracking sends move
    // events without a button held down.
    Surface(StartWindow& window, QWidget* parent) : QWidget(parent), window_(window) {
        setFixedSize(surfaceWidth, surfaceHeight);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter painter(this);
        // Only the damaged rectangle is repainted from the canvas image.
        drawImageInBands(painter, window_.canvas_.image(), e->rect());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        // The strip and drawing panels are transparent for mouse events, so moves over them reach
        // this read-out. Moves over real controls do not.
        if (!childAt(at)) window_.readPointer(at.x(), at.y());
    }

private:
    StartWindow& window_;
};

StartWindow::StartWindow(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                         WindowsView& view, Options options)
    : s_(settings),
      state_(state),
      files_(files),
      host_(host),
      view_(view),
      options_(std::move(options)),
      canvas_(surfaceWidth, surfaceHeight, colour::mediumGrey, QtCanvas::Face::Sans) {
    // end calls this at most once, guarded by ended_. The default leaves the Qt event loop with
    // the given code.
    endProgram = [](int code) { QCoreApplication::exit(code); };
    setWindowTitle(q(startWindowCaption));
    build();
    useBandedPainting(*this);
    connectHandlers();
    // Runs last because its setText calls already fire the connected textChanged handlers.
    creationChecks();
}

StartWindow::~StartWindow() = default;

QWidget* StartWindow::control(Control c) const {
    return view_.widget(c);
}

void StartWindow::build() {
    scroll_ = new QScrollArea(this);
    surface_ = new Surface(*this, scroll_);
    scroll_->setWidget(surface_);
    QPalette grey = surface_->palette();
    // The grey fills the parts of the surface the canvas image has not painted yet.
    grey.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA4));
    surface_->setPalette(grey);
    surface_->setAutoFillBackground(true);
    setCentralWidget(scroll_);

    auto* file = menuBar()->addMenu("&File");
    QAction* exitAction = file->addAction("E&xit");
    // The Exit menu goes through finish, like the Finish button: it writes the init file and asks
    // before ending.
    connect(exitAction, &QAction::triggered, this, [this] { finish(); });
    QAction* runAction = menuBar()->addAction("Run");
    connect(runAction, &QAction::triggered, this, [this] { run(); });
    QAction* optionsAction = menuBar()->addAction("&Options");
    connect(optionsAction, &QAction::triggered, this,
            [this] { pages_->setVisible(!pages_->isVisible()); });
    menuBar()->addMenu("&Help")->addAction("&About");

    QWidget* w = surface_;
    // Sets the geometry and attaches the widget to the view. Labels made by text are not attached,
    // so nothing can address them later.
    auto put = [this](Control c, QWidget* widget, QRect where) {
        widget->setGeometry(where);
        view_.attach(c, widget);
        return widget;
    };
    auto text = [](QWidget* parent, const QString& t, QRect where) {
        auto* l = new QLabel(t, parent);
        l->setGeometry(where);
        return l;
    };

    buildPreviewControls(w);
    buildSmallDrawings(w);

    auto* runButton = new QPushButton(q(caption(Control::StartRunButton)), w);
    put(Control::StartRunButton, runButton, {980, 250, 190, 36});
    auto* showViewer = new QPushButton(q(caption(Control::StartShowViewerButton)), w);
    showViewer->hide();
    put(Control::StartShowViewerButton, showViewer, {1180, 250, 170, 36});
    auto* finishButton = new QPushButton("Finish", w);
    put(Control::StartFinishButton, finishButton, {1360, 250, 90, 36});
    auto* haltButton = new QPushButton("HALT!", w);
    haltButton->setStyleSheet("color: red; font-weight: bold");
    put(Control::StartHaltButton, haltButton, {1460, 250, 90, 36});

    auto* prompt = new QLabel(w);
    prompt->setStyleSheet("color: red; font-size: 16pt");
    put(Control::StartPromptLabel, prompt, {980, 292, 880, 32});
    auto* cutOff = new QLabel(q(caption(Control::StartStreamsCutOffLabel)), w);
    cutOff->setStyleSheet("color: red; font-size: 16pt");
    cutOff->hide();
    put(Control::StartStreamsCutOffLabel, cutOff, {980, 326, 500, 30});
    auto* hibernate = new QCheckBox(q(caption(Control::StartHibernateBox)), w);
    hibernate->setToolTip("Works only with \"VER_PLATFORM_WIN32_NT\" OS version");
    put(Control::StartHibernateBox, hibernate, {1500, 330, 220, 22});

    auto* mode = new QGroupBox("Analysis mode", w);
    put(Control::StartAnalysisModeGroup, mode, {1600, 236, 260, 95});
    auto* continuous = new QCheckBox("continuous analysis", mode);
    put(Control::StartContinuousBox, continuous, {10, 20, 230, 22});
    auto* stepwise = new QCheckBox("stepwise analysis", mode);
    stepwise->setChecked(true);
    put(Control::StartStepwiseBox, stepwise, {10, 44, 230, 22});
    auto* graphics = new QCheckBox("Show graphics", mode);
    graphics->setChecked(true);
    put(Control::StartShowGraphicsBox, graphics, {10, 68, 230, 22});
    // While a viewer is attached, the mode boxes cannot be changed from this window.
    mode->setEnabled(options_.viewerAttached ? false : true);

    // The WAV header's fields, filled when the file is read.
    auto* wavePanel = new QGroupBox(w);
    wavePanel->setGeometry(1170, 380, 700, 400);
    put(Control::StartWaveParametersLabel, text(wavePanel, "WAV data parameters", {10, 6, 300, 20}),
        {10, 6, 300, 20});
    for (int f = 0; f < waveHeaderFieldCount; ++f) {
        // Rows step 24 pixels from y 32. The label caption and its value share the row at x 10 and
        // x 220.
        put(waveHeaderCaption(f), text(wavePanel, "xxxxxx", {}), {10, 32 + 24 * f, 200, 20});
        put(waveHeaderValue(f), text(wavePanel, "xxxxxx", {}), {220, 32 + 24 * f, 200, 20});
    }
    // The mean and deviation rows start 6 pixels below the last header row.
    const int statsTop = 32 + 24 * waveHeaderFieldCount + 6;
    text(wavePanel, "Total mean", {10, statsTop, 200, 20});
    put(Control::StartTotalMeanLabel, text(wavePanel, "", {}), {220, statsTop, 200, 20});
    text(wavePanel, "Total  standard deviation", {10, statsTop + 24, 200, 20});
    put(Control::StartTotalDeviationLabel, text(wavePanel, "", {}), {220, statsTop + 24, 200, 20});

    pages_ = new QTabWidget(w);
    pages_->setGeometry(50, 380, 1100, 600);
    // Page 4 is the data source page, which the ShowDataSourcePage view event selects.
    const char* pageTitles[] = {"&Parameters", "&Analyses", "Outputs", "&Graphics",
                                "Data source, output file"};
    QWidget* page[5];
    for (int i = 0; i < 5; ++i) {
        page[i] = new QWidget;
        pages_->addTab(page[i], pageTitles[i]);
    }
    buildParametersPage(page[0]);
    buildAnalysesPage(page[1]);
    buildOutputsPage(page[2]);
    buildGraphicsPage(page[3]);
    buildSourcePage(page[4]);
    pages_->setCurrentIndex(0);

    // Three panels, 350, 350 and 50 pixels wide.
    auto* status0 = new QLabel;
    status0->setFixedWidth(350);
    statusBar()->addWidget(status0);
    // Only the first of the three status panels is attached to the view. The 350- and 50-pixel
    // panels after it cannot be reached by Control.
    view_.attach(Control::StartStatusBar, status0);
    for (int width : {350, 50}) {
        auto* panel = new QLabel;
        panel->setFixedWidth(width);
        statusBar()->addWidget(panel);
    }
    // 1280×900 is smaller than the surface, so the window opens scrolled.
    resize(1280, 900);
}

void StartWindow::buildPreviewControls(QWidget* w) {
    // The strip spans the surface less its margins; it shows only during the preview.
    const int stripLeft = 5 * fontSize + 10;
    // With stripLeft 50 the strip is 1900 − 10 − 50 − 40 = 1800 pixels wide. resizeEvent later
    // recomputes it with the same 40-pixel right margin.
    preview_.strip = {stripLeft, 20, surfaceWidth - 10 - stripLeft - 40, 170};
    auto* strip = new QWidget(w);
    strip->hide();
    strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_.attach(Control::StartPreviewStrip, strip);
    strip->setGeometry(preview_.strip.left, preview_.strip.top, preview_.strip.width,
                       preview_.strip.height);
    const int below = preview_.strip.bottom() + 8;
    auto label = [&](Control c, const QString& t, QRect where) {
        auto* l = new QLabel(t, w);
        l->setGeometry(where);
        view_.attach(c, l);
    };
    label(Control::StartPreviewFirstLabel, "Signal preview",
          {stripLeft + 52, preview_.strip.bottom() - fontSize - 5 + 20, 300, 18});
    label(Control::StartPreviewStartLabel, "Start", {stripLeft, below + 16, 200, 18});
    // resizeEvent moves this label whenever the strip width changes, keeping it 120 pixels inside
    // the strip's right edge.
    label(Control::StartPreviewEndLabel, "End", {preview_.strip.right() - endLabelInset, below + 16, 140, 18});

    auto* box = new QGroupBox("Signal preview manipulation box", w);
    box->setGeometry(50, 240, 900, 90);
    box->hide();
    view_.attach(Control::StartPreviewBox, box);
    // Buttons step 72 pixels. Each click passes its PreviewButton to pressPreviewButton together
    // with the shared preview state.
    for (int b = 0; b < previewButtonCount; ++b) {
        const auto button = static_cast<PreviewButton>(b);
        const Control c = previewButtonControl(button);
        auto* push = new QPushButton(q(caption(c)), box);
        push->setGeometry(10 + 72 * b, 22, 68, 28);
        view_.attach(c, push);
        connect(push, &QPushButton::clicked, this,
                [this, button] { pressPreviewButton(preview_, view_, button); });
    }
    auto* exitHint = new QLabel("Click \"Exit\" to start loading data", box);
    exitHint->setGeometry(10, 58, 400, 20);

    auto* progress = new QProgressBar(w);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setGeometry(50, 340, 600, 20);
    view_.attach(Control::StartReadingProgress, progress);
    auto* breakReading = new QPushButton(q(caption(Control::StartBreakReadingButton)), w);
    breakReading->setGeometry(660, 336, 180, 28);
    view_.attach(Control::StartBreakReadingButton, breakReading);
    // The button only raises the reading-break flag, which the loading code reads. creationChecks
    // disables the button at start.
    connect(breakReading, &QPushButton::clicked, this, [this] { state_.readingBreak = true; });
    label(Control::StartReadingPercentLabel, "", {850, 340, 80, 20});
    // The pointer's screen coordinates, under the small drawings that the pointer reads.
    label(Control::StartPointerLabel, "",
          {windowGraphPlace.left, windowGraphPlace.bottom() + 14, 300, 20});
}

void StartWindow::buildSmallDrawings(QWidget* w) {
    windowArea_ = windowGraphPlace;
    // The height must be set before filterPanelWidth runs, because the width is derived from it.
    filterArea_ = {filterGraphLeft, windowGraphPlace.top, 0, windowGraphPlace.height};
    filterArea_.width = filterPanelWidth();
    // The drawings are made on the canvas; these stand for the two panels in the layout.
    auto panel = [&](Control c, const PlotArea& a) {
        auto* p = new QWidget(w);
        p->setGeometry(qrect(a));
        p->setAttribute(Qt::WA_TransparentForMouseEvents);
        p->hide();
        view_.attach(c, p);
    };
    panel(Control::StartFilterShapePanel, filterArea_);
    panel(Control::StartWindowGraphPanel, windowArea_);
    auto title = [&](Control c, const PlotArea& a, int width) {
        auto* l = new QLabel(q(caption(c)), w);
        l->setGeometry(a.left, filterArea_.top - titleRise, width, titleRise);
        l->hide();
        view_.attach(c, l);
    };
    // The window title is 1420 − 1180 − 10 = 230 pixels wide, so it ends before the filter title
    // begins.
    title(Control::StartFilterShapeLabel, filterArea_, filterArea_.width + 60);
    title(Control::StartWindowGraphTitleLabel, windowArea_, filterGraphLeft - windowArea_.left - 10);
    // The window title stays empty until the first weighting window drawing.
    view_.setText(Control::StartWindowGraphTitleLabel, "");
}

// As wide against its height as the visualization window's cepstrum panel.
int StartWindow::filterPanelWidth() const {
    const PlotArea& cepstrum = view_.panels().cepstrum;
    // For example, a 300×150 cepstrum panel and a height of 105 give 300·105/150 = 210 pixels,
    // rounded half to even.
    return int(fmt::roundHalfEven(double(cepstrum.width) * filterArea_.height / cepstrum.height));
}

// Called for each plot point the view reports. It draws on the canvas and repaints only the area
// it changed, plus one pixel for the right and bottom edges.
void StartWindow::drawSmallGraph(PlotPoint point, std::span<const double> values) {
    const VisualizationState& vis = view_.visualization();
    const PlotContext ctx{canvas_, nullptr, s_.windowWidth, s_.showGraphs, false};
    if (point == PlotPoint::WindowWeights) {
        if (vis.windowsGraphOff) return;
        view_.setVisible(Control::StartWindowGraphTitleLabel, true);
        view_.setText(Control::StartWindowGraphTitleLabel,
                      shownCaption(shapeItems[std::size_t(s_.windowShape) % 8]));
        view_.setVisible(Control::StartWindowGraphPanel, false);
        // The returned scale is kept so readOut can turn pointer pixels back into samples and
        // weights.
        windowScale_ = drawWindowGraph(ctx, windowArea_, values, s_.windowShape,
                                       vis.scaleAllButFlatTop);
        surface_->update(qrect(windowArea_).adjusted(0, 0, 1, 1));
    } else if (point == PlotPoint::FilterShape) {
        // The filter scale is kept for readOut in the same way.
        filterScale_ = FilterDraw(ctx, filterArea_, values, s_.windowWidth, colour::black,
                                  vis.filterDb, vis.stretchX, view_.reportLine);
        view_.setVisible(Control::StartFilterShapeLabel, true);
        surface_->update(qrect(filterArea_).adjusted(0, 0, 1, 1));
    }
}

// The label shows global screen coordinates. readOut shows coordinates on the drawings.
void StartWindow::readPointer(int x, int y) {
    const QPoint screen = surface_->mapToGlobal(QPoint(x, y));
    view_.setText(Control::StartPointerLabel, "(x, y)=(" + std::to_string(screen.x()) + ", " +
                                                  std::to_string(screen.y()) + ")");
    try {
        readOut(x, y);
    } catch (const std::exception&) {
        // A drawing not made yet has no scale: the labels stay as they are.
    }
}

// The areas are tested in order: filter drawing, preview strip (with 3 pixels of slack on the
// left), weighting window. Outside all of them, the two titles get their default texts back.
void StartWindow::readOut(int x, int y) {
    const double rate = s_.samplingRate;
    const Rgb under = canvas_.pixel(x, y);
    auto inside = [&](const PlotArea& a, int slack) {
        return x >= a.left - slack && x <= a.right() && y >= a.top && y <= a.bottom();
    };
    // The label reads as a legend of what is pointed at: it takes the pixel's colour.
    auto show = [&](Control c, const std::string& text) {
        auto* label = static_cast<QLabel*>(view_.widget(c));
        // White text is used on the listed dark colours and black on any other.
        const bool dark = under == colour::blue || under == colour::green ||
                          under == colour::olive || under == colour::purple ||
                          under == colour::black;
        QPalette pal = label->palette();
        pal.setColor(QPalette::Window, QColor::fromRgb(QRgb(under)));
        pal.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        label->setPalette(pal);
        label->setAutoFillBackground(true);
        view_.setText(c, text);
    };
    const auto number = [](long long v) { return std::to_string(v); };
    if (inside(filterArea_, 0)) {
        // The bin b becomes b·rate/width hertz. For example, bin 10 at 22050 Hz with width 512
        // gives about 430.7 Hz.
        const long long b = fmt::roundHalfEven((x - filterArea_.left) / filterScale_.pixelsPerX);
        const double level = (filterScale_.baselineY - y) / filterScale_.pixelsPerY + 2.9 + 0.96;
        show(Control::StartFilterShapeLabel,
             "(" + number(b) + ", " + number(y) + ")= (" +
                 fmt::fixed(b * rate / s_.windowWidth, 8, 0) + "Hz, " + fmt::fixed(level, 8, 3) +
                 ")");
    } else if (inside(preview_.strip, 3)) {
        const PanelScale& sc = preview_.previewScale;
        // The sample index counts from the start of the shown page. For example, k 44100 at 22050
        // Hz reads as 2 s.
        const long long k = fmt::roundHalfEven((x - preview_.strip.left) / sc.pixelsPerX) +
                            preview_.previewPageStart;
        // The amplitude is measured in pixels above the baseline, and its scale converts it to
        // millivolts.
        const long long a = sc.baselineY - y;
        show(Control::StartPreviewFirstLabel,
             "(" + number(k) + "pts, " + number(a) + "pts)= (" + fmt::fixed(k / rate, 8, 3) +
                 "s, " + fmt::fixed(a / sc.pixelsPerY, 8, 3) + "mV)");
    } else if (inside(windowArea_, 0)) {
        // t samples read as t·1000/rate milliseconds. For example, 256 at 16000 Hz gives 16 ms.
        const long long t = fmt::roundHalfEven((x - windowArea_.left) / windowScale_.pixelsPerX);
        const double w =
            (windowArea_.bottom() - y + windowScale_.baselineY / 1000.0) / windowScale_.pixelsPerY;
        show(Control::StartWindowGraphTitleLabel,
             "(" + number(t) + ", " + number(y) + ")= (" + fmt::fixed(t * 1000 / rate, 8, 0) +
                 "ms, " + fmt::fixed(w, 8, 3) + ")");
    } else {
        // Restores the titles' position, palette and captions after the colouring done by show.
        for (const auto& [c, text] : {std::pair{Control::StartFilterShapeLabel, "Filters shape"},
                                      {Control::StartWindowGraphTitleLabel,
                                       "Weighting windows shape"}}) {
            QWidget* label = view_.widget(c);
            label->move(label->x(), filterArea_.top - titleRise);
            label->setAutoFillBackground(false);
            label->setPalette(QPalette());
            view_.setText(c, text);
        }
    }
}

void StartWindow::buildParametersPage(QWidget* page) {
    struct Row {
        Control edit;
        const char* label;
        const char* style;
        const char* hint;
        bool enabled;
    };
    // Rows are 34 pixels apart. An empty style or hint is skipped. The jump samples, sampling rate
    // and F0Max edits are disabled because code fills them.
    const Row rows[] = {
        {Control::StartWindowWidthEdit, "Widows width (points, power of 2)",
         "background: red", "Windows width reading", true},
        {Control::StartJumpMsEdit, "&Jump (ms)", "background: aqua",
         "O ile milisekund (przeliczanych na liczbę próbek) przesuwa się okno analizy", true},
        {Control::StartJumpSamplesEdit, "nbr of samples/jump", "",
         "The parameter \"jump\" derivate", false},
        {Control::StartSamplingRateEdit, "Sampling rate  (Hz)", "",
         "Read out from disc.\r\nReading from a port, not implemented.", false},
        {Control::StartF0MaxEdit, "&F0Max (Hz)", "",
         "Najwyższa F0: ustala tylko, ile próbek pokazuje oscylogram (4 punkty na okres Fmax); "
         "nie ma wpływu na FFT",
         false},
        {Control::StartLifterEdit, "cepstral lifter cut-off treshold", "", "", true},
        {Control::StartMelBasisEdit, "mel basis", "background: yellow", "", true},
        {Control::StartAveragingFramesEdit, averagingLabelCaption.data(), "", "", true},
    };
    int y = 12;
    for (const Row& r : rows) {
        auto* l = new QLabel(r.label, page);
        l->setGeometry(10, y + 2, 330, 20);
        auto* e = new QLineEdit(page);
        e->setGeometry(350, y, 110, 24);
        if (*r.style) e->setStyleSheet(r.style);
        if (*r.hint) e->setToolTip(q(r.hint));
        e->setEnabled(r.enabled);
        view_.attach(r.edit, e);
        y += 34;
    }
    // These are the start texts of the two edits. Nothing here stores them into the settings.
    view_.setText(Control::StartLifterEdit, "15");
    view_.setText(Control::StartMelBasisEdit, "700");

    auto* filter = new QGroupBox("Filter", page);
    filter->setGeometry(500, 10, 180, 170);
    filter->setToolTip("Performs filtering in spectrum domain (applies to spectrum module).\r"
                       "Gain: a bell curve over the logarithm of the frequency, centred at 300, "
                       "1000 or 4000 Hz, or the normalised sum of the three.\r"
                       "With a filter on and a number of averaged frames chosen, the changes of "
                       "vPS can be watched in stepwise mode.");
    // Button ids 0 to 4 reach filterClicked as the filter index.
    auto* group = new QButtonGroup(filter);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(filterItems[i], filter);
        b->setGeometry(12, 22 + 28 * i, 150, 24);
        group->addButton(b, i);
    }
    group->button(0)->setChecked(true);
    view_.attachGroup(Control::StartFilterGroup, filter, group);
}

void StartWindow::buildAnalysesPage(QWidget* page) {
    auto* perform = new QGroupBox("Perform analysis", page);
    perform->setGeometry(10, 10, 300, 320);
    const Control boxes[] = {Control::StartAnalysisPSBox,  Control::StartAnalysisPCBox,
                             Control::StartAnalysisSPSBox, Control::StartAnalysisCPSBox,
                             Control::StartAnalysisVPSBox, Control::StartAnalysisMsPSBox,
                             Control::StartAnalysisMPCBox, Control::StartAnalysisCPCBox,
                             Control::StartAnalysisVPCBox, Control::StartAnalysisMultiMeanBox};
    int y = 22;
    for (Control c : boxes) {
        auto* b = new QCheckBox(q(caption(c)), perform);
        b->setGeometry(12, y, 270, 24);
        b->setEnabled(false);
        view_.attach(c, b);
        y += 28;
    }

    auto* shape = new QGroupBox("recognition windows shape", page);
    shape->setGeometry(330, 10, 260, 270);
    auto* shapes = new QButtonGroup(shape);
    auto* f0win = new QGroupBox("F0 win", page);
    f0win->setGeometry(720, 10, 90, 270);
    auto* f0shapes = new QButtonGroup(f0win);
    // The F0 group mirrors the shape radios id for id. shapeClicked moves it, since the group
    // itself is disabled.
    for (int i = 0; i < 8; ++i) {
        auto* b = new QRadioButton(shapeItems[i], shape);
        b->setGeometry(12, 24 + 30 * i, 170, 24);
        shapes->addButton(b, i);
        auto* f = new QRadioButton(f0win);
        f->setGeometry(12, 24 + 30 * i, 40, 24);
        f0shapes->addButton(f, i);
    }
    shapes->button(0)->setChecked(true);
    f0shapes->button(0)->setChecked(true);
    f0win->setEnabled(false);
    view_.attachGroup(Control::StartWindowShapeGroup, shape, shapes);
    view_.attachGroup(Control::StartF0WindowShapeGroup, f0win, f0shapes);

    auto* gauss = new QLineEdit("1.00", page);
    // The page y of radio row i is 10 + 24 + 30·i. So the Gauss edit (row 1) sits at 64 and the
    // filling edit (row 7) at 244, each beside its shape.
    gauss->setGeometry(600, 10 + 24 + 30, 60, 24);
    gauss->setReadOnly(true);
    view_.attach(Control::StartGaussSmearEdit, gauss);
    auto* smear = new QLabel("Distrib. smear - a number of standard deviations", page);
    smear->setGeometry(330, 290, 380, 20);
    auto* filling = new QLineEdit(page);
    filling->setGeometry(600, 10 + 24 + 30 * 7, 60, 24);
    view_.attach(Control::StartRectangleFillingEdit, filling);

    auto* printers = new QComboBox(page);
    printers->setGeometry(330, 320, 380, 26);
    printers->setMaxVisibleItems(10);
    printers->setEditable(true);
    printers->setEditText("See printers installed on this comp");
    for (const QString& name : QPrinterInfo::availablePrinterNames()) printers->addItem(name);
    // Adding the first name to an empty combo makes it the current item. Setting the prompt again
    // brings the prompt text back.
    printers->setEditText("See printers installed on this comp");
    view_.attach(Control::StartPrintersBox, printers);
}

// Builds the same boxes as the stream choice page but connects nothing; connectHandlers wires them
// later. Boxes are checked before that, so no selection rule runs here.
void StartWindow::buildOutputsPage(QWidget* page) {
    auto* head = new QLabel("Streams to save:", page);
    head->setGeometry(10, 6, 300, 20);
    head->setToolTip("Numbers in names are streams IDs used in automatization of results "
                     "processing in  dependent programs");
    auto* stdHead = new QLabel("Standardize vectors", page);
    stdHead->setGeometry(420, 6, 200, 20);
    stdHead->setToolTip("Visual data are not standardized!");
    for (int id = 0; id < streamCount; ++id) {
        const auto st = static_cast<Stream>(id);
        auto* box = new QCheckBox(q(caption(startStreamBox(st))), page);
        box->setGeometry(10, 30 + 28 * id, 400, 24);
        box->setChecked(s_.streamChosen[id]);
        view_.attach(startStreamBox(st), box);
        if (auto stdBox = startStandardizeBox(st)) {
            auto* b = new QCheckBox(page);
            b->setGeometry(430, 30 + 28 * id, 24, 24);
            b->setEnabled(id != multiMeanId && id != 0 ? s_.streamChosen[id] : false);
            view_.attach(*stdBox, b);
        }
    }
    auto* save = new QCheckBox(q(caption(Control::StartSaveStreamsBox)), page);
    save->setGeometry(10, 30 + 28 * streamCount + 10, 300, 24);
    save->setChecked(true);
    save->setToolTip("It switches off records of results to output streams,\r\nhowever does not "
                     "switch off other output check boxes.\r\nIt allows for easy return to a "
                     "chosen set of strams sent to the output");
    view_.attach(Control::StartSaveStreamsBox, save);

    auto* bundle = new QGroupBox("CCR bundle", page);
    bundle->setGeometry(480, 30, 150, 140);
    auto* group = new QButtonGroup(bundle);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(bundleItems[i], bundle);
        b->setGeometry(12, 22 + 28 * i, 100, 24);
        group->addButton(b, i);
    }
    group->button(0)->setChecked(true);
    bundle->hide();
    view_.attachGroup(Control::StartBundleGroup, bundle, group);
}

void StartWindow::buildGraphicsPage(QWidget* page) {
    auto* spectrogram = new QGroupBox("Spectrogram form", page);
    spectrogram->setGeometry(10, 10, 260, 120);
    const char* forms[] = {"only contour lines", "only color spectrum",
                           "color spectrum&&contour lines"};
    for (int i = 0; i < 3; ++i)
        (new QRadioButton(forms[i], spectrogram))->setGeometry(12, 22 + 28 * i, 240, 24);
    auto* plots = new QGroupBox("Plots form", page);
    plots->setGeometry(290, 10, 260, 150);
    const char* plotForms[] = {"Half window", "Synchronic plot", "Interpolate spectrogram"};
    for (int i = 0; i < 3; ++i)
        (new QCheckBox(plotForms[i], plots))->setGeometry(12, 22 + 28 * i, 240, 24);
    auto* half = new QCheckBox(q(caption(Control::StartHalfPointsBox)), plots);
    half->setGeometry(12, 22 + 28 * 3, 240, 24);
    half->setChecked(true);
    view_.attach(Control::StartHalfPointsBox, half);
    (new QLabel("Resolution", page))->setGeometry(580, 14, 100, 20);
    (new QLineEdit("<0, 2>", page))->setGeometry(680, 12, 80, 24);
    (new QLabel("Dynamics", page))->setGeometry(580, 46, 100, 20);
    (new QLineEdit("60", page))->setGeometry(680, 44, 80, 24);
    // Disabling each direct child also disables everything inside it, including the half points
    // box.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(false);
}

void StartWindow::buildSourcePage(QWidget* page) {
    auto* source = new QGroupBox("Źródło", page);
    source->setGeometry(10, 10, 300, 140);
    source->setToolTip("disc/AC converter/outer generator");
    const char* sources[] = {"dysk", "przetwornik", "generator wewnętrzny",
                             "generator j.w.  domyślne nastawy"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(sources[i], source);
        b->setGeometry(12, 22 + 28 * i, 280, 24);
        b->setChecked(i == 0);
    }
    source->setEnabled(false);
    auto* artificial = new QGroupBox("Parametry sztucznego sygnału", page);
    artificial->setGeometry(10, 160, 300, 60);
    artificial->setEnabled(false);
    auto* format = new QGroupBox("dysk: format danych", page);
    format->setGeometry(10, 230, 300, 80);
    format->setToolTip("Format Wave - data with 44-byte header Wave, range +-32000,\r\nWord - "
                       "obsolete, with 265-byte description header, range +-32000.");
    (new QRadioButton("Wave", format))->setGeometry(12, 22, 100, 24);
    (new QRadioButton("Word", format))->setGeometry(12, 48, 100, 24);
    // Wave is checked as the default data format.
    format->findChildren<QRadioButton*>().first()->setChecked(true);
    format->setEnabled(false);

    // Each file gets a path, size and time label, attached so that showFileLabels can fill them.
    auto fileRows = [&](QGroupBox* panel, int top, const char* what, FileLabels labels) {
        (new QLabel(what, panel))->setGeometry(10, top, 140, 20);
        const Control cs[] = {labels.path, labels.size, labels.time};
        const QRect at[] = {{150, top, 420, 20}, {580, top, 80, 20}, {670, top, 130, 20}};
        for (int i = 0; i < 3; ++i) {
            auto* l = new QLabel(panel);
            l->setGeometry(at[i]);
            view_.attach(cs[i], l);
        }
    };
    auto* inputs = new QGroupBox("Files paths", page);
    inputs->setGeometry(330, 10, 760, 100);
    (new QLabel("size", inputs))->setGeometry(580, 18, 80, 20);
    (new QLabel("modified", inputs))->setGeometry(670, 18, 120, 20);
    fileRows(inputs, 42, "wave", {Control::StartWavePathLabel, Control::StartWaveSizeLabel,
                                  Control::StartWaveTimeLabel});
    view_.widget(Control::StartWavePathLabel)->setToolTip("Acoustic speech signal");
    fileRows(inputs, 68, "categories", {Control::StartCathPathLabel, Control::StartCathSizeLabel,
                                        Control::StartCathTimeLabel});
    auto* outputs = new QGroupBox(page);
    outputs->setGeometry(330, 120, 760, 110);
    fileRows(outputs, 14, "results", {Control::StartResultsPathLabel,
                                      Control::StartResultsSizeLabel,
                                      Control::StartResultsTimeLabel});
    fileRows(outputs, 44, "report", {Control::StartReportPathLabel, Control::StartReportSizeLabel,
                                     Control::StartReportTimeLabel});
    fileRows(outputs, 74, "search results",
             {Control::StartGaussFilePathLabel, Control::StartGaussFileSizeLabel,
              Control::StartGaussFileTimeLabel});

    auto* names = new QGroupBox("Cathegory names", page);
    names->setGeometry(330, 240, 400, 150);
    for (int i = 0; i < 4; ++i) {
        (new QLabel(QString("cath %1").arg(i + 1), names))->setGeometry(12, 24 + 30 * i, 60, 20);
        auto* e = new QLineEdit(q(s_.categoryNames[i]), names);
        e->setGeometry(80, 22 + 30 * i, 200, 24);
        // A name is stored only when its edit loses focus or Enter is pressed.
        connect(e, &QLineEdit::editingFinished, this,
                [this, e, i] { s_.categoryNames[i] = e->text().toStdString(); });
    }
}

void StartWindow::connectHandlers() {
    // The casts assume build attached buttons and line edits under these Controls.
    auto button = [this](Control c) { return static_cast<QAbstractButton*>(view_.widget(c)); };
    auto edit = [this](Control c) { return static_cast<QLineEdit*>(view_.widget(c)); };

    connect(button(Control::StartRunButton), &QAbstractButton::clicked, this, [this] { run(); });
    connect(button(Control::StartFinishButton), &QAbstractButton::clicked, this,
            [this] { finish(); });
    connect(button(Control::StartHaltButton), &QAbstractButton::clicked, this, [this] { halt(); });
    connect(button(Control::StartShowViewerButton), &QAbstractButton::clicked, this, [this] {
        // The viewer receives the current lifter text before it is shown.
        view_.setText(Control::ViewerLifterEdit, view_.text(Control::StartLifterEdit));
        view_.setVisible(Control::StartShowViewerButton, false);
        view_.event(ViewEvent::ShowVisualization);
    });
    connect(button(Control::StartHibernateBox), &QAbstractButton::toggled, this,
            [this](bool on) { s_.hibernateWhenFinished = on; });

    connect(edit(Control::StartWindowWidthEdit), &QLineEdit::editingFinished, this,
            [this] { widthEntered(); });
    connect(edit(Control::StartJumpMsEdit), &QLineEdit::editingFinished, this,
            [this] { jumpEntered(); });
    // textChanged also fires on text set by code, so any rewrite of the samples edit recomputes
    // the milliseconds.
    connect(edit(Control::StartJumpSamplesEdit), &QLineEdit::textChanged, this,
            [this] { jumpSamplesChanged(); });
    connect(edit(Control::StartLifterEdit), &QLineEdit::editingFinished, this,
            [this] { lifterEntered(); });
    // textEdited fires only for typing, so melBasisLeft writing the edit does not run
    // melBasisChanged again.
    connect(edit(Control::StartMelBasisEdit), &QLineEdit::textEdited, this,
            [this] { melBasisChanged(); });
    connect(edit(Control::StartMelBasisEdit), &QLineEdit::editingFinished, this,
            [this] { melBasisLeft(); });
    // The averaging edit follows the same pattern: the handler checks each keystroke, and rewrites
    // by code do not trigger it.
    connect(edit(Control::StartAveragingFramesEdit), &QLineEdit::textEdited, this,
            [this] { averagingChanged(); });
    connect(edit(Control::StartAveragingFramesEdit), &QLineEdit::editingFinished, this,
            [this] { averagingLeft(); });
    connect(edit(Control::StartRectangleFillingEdit), &QLineEdit::editingFinished, this,
            [this] { rectangleFillingEntered(); });
    // The F0Max edit beeps on every text change, which is why creationChecks blocks its signals
    // while filling it.
    connect(edit(Control::StartF0MaxEdit), &QLineEdit::textChanged, this,
            [this] { host_.beep(); });

    // The button group was created as a child of the group box, so findChild locates it.
    auto* shapes = view_.widget(Control::StartWindowShapeGroup)->findChild<QButtonGroup*>();
    connect(shapes, &QButtonGroup::idClicked, this, [this](int id) { shapeClicked(id); });
    auto* filters = view_.widget(Control::StartFilterGroup)->findChild<QButtonGroup*>();
    connect(filters, &QButtonGroup::idClicked, this, [this](int id) { filterClicked(id); });
    auto* bundles = view_.widget(Control::StartBundleGroup)->findChild<QButtonGroup*>();
    connect(bundles, &QButtonGroup::idClicked, this, [this](int id) {
        chooseStartBundle(s_, state_, files_, host_, static_cast<std::uint8_t>(id));
    });

    for (int id = 0; id < streamCount; ++id) {
        const auto st = static_cast<Stream>(id);
        connect(button(startStreamBox(st)), &QAbstractButton::toggled, this,
                [this, st](bool on) { chooseStartStream(s_, state_, files_, host_, st, on); });
        if (auto stdBox = startStandardizeBox(st))
            connect(button(*stdBox), &QAbstractButton::toggled, this,
                    [this, st](bool on) { standardizeFromStart(s_, host_, st, on); });
    }
    connect(button(Control::StartSaveStreamsBox), &QAbstractButton::toggled, this,
            [this](bool on) { saveChosenStreamsClicked(s_, state_, host_, on); });
    connect(button(Control::StartStepwiseBox), &QAbstractButton::toggled, this,
            [this](bool on) { stepwiseChanged(on); });
    connect(button(Control::StartContinuousBox), &QAbstractButton::toggled, this,
            [this](bool on) { continuousChanged(on); });
    connect(button(Control::StartShowGraphicsBox), &QAbstractButton::toggled, this, [this](bool on) {
        s_.showGraphs = on;
        view_.setChecked(Control::ViewerShowGraphsBox, on);
    });
    // The view outlives the window in some programs: a plot point after the window is gone draws
    // nothing.
    view_.plotListeners.push_back(
        [self = QPointer<StartWindow>(this)](PlotPoint point, std::span<const double> values) {
            if (self) self->drawSmallGraph(point, values);
        });
    // Scrolling moves the strip on screen, so the preview redraws its page.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { preview_.requests.redraw = true; });
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { preview_.requests.redraw = true; });
}

void StartWindow::creationChecks() {
    // The layout needs 1680x1050; a larger screen shows it whole, a smaller one scrolls.
    const QSize screen = options_.screen;
    // A screen short in either dimension triggers the question. Abort ends with code 0; Ignore
    // carries on, scrolling.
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
            end(0, "screen too small");
            return;
        }
    }
    // The count is the one the averaging edit shows (not 1 until the first edit), so that a run
    // without an edit averages over what the operator sees.
    view_.setText(Control::StartAveragingFramesEdit, std::to_string(s_.averagingFrames));
    s_.startAveragingEntry = view_.text(Control::StartAveragingFramesEdit);
    view_.setEnabled(Control::StartBreakReadingButton, false);
    // At the start of the preview there is nothing behind the first page, so the backward buttons
    // are disabled.
    for (PreviewButton b : {PreviewButton::Back, PreviewButton::Begin, PreviewButton::Back10})
        view_.setEnabled(previewButtonControl(b), false);
    // The width's buffers, tables and weights exist from the start: the shape, filling and
    // filter handlers recompute into them before any run.
    setWindowWidth(s_, state_, host_, std::to_string(s_.windowWidth));
    filtersShape(s_, state_, host_);
    view_.setText(Control::StartSamplingRateEdit, fmt::fixed(s_.samplingRate, 7, 1));
    // An out-of-range jump keeps the jump in force, and the edit then shows that value.
    try {
        setJumpFromRate(s_, host_, s_.samplingRate);
    } catch (const std::out_of_range&) {
    }
    view_.setText(Control::StartJumpMsEdit, fmt::fixed(s_.jumpMs, 7, 1));
    view_.setText(Control::StartWindowWidthEdit, std::to_string(s_.windowWidth));
    {
        // The blocker keeps the textChanged beep from sounding while code writes the edit.
        const QSignalBlocker quiet(view_.widget(Control::StartF0MaxEdit));
        view_.setText(Control::StartF0MaxEdit, fmt::fixed(s_.f0Max, 7, 1));
    }
    view_.setText(Control::StartRectangleFillingEdit, std::to_string(s_.rectangleFilling));
    view_.setChecked(Control::StartAnalysisPCBox, true);
    view_.setChecked(Control::StartAnalysisSPSBox, true);
    view_.setEnabled(Control::StartStandardizeMultiMeanBox, false);
    view_.setEnabled(Control::StartStandardizeSignalBox, s_.chosen(Stream::Signal));
    showFileLabels();
    for (Control c : {Control::StartStreamsCutOffLabel, Control::StartFilterShapeLabel,
                      Control::StartFilterShapePanel})
        view_.setVisible(c, false);
    view_.setText(Control::StartReadingPercentLabel, "");
    view_.setText(Control::StartPointerLabel, "");
    view_.setText(Control::StartPromptLabel,
                  "Click \"" + caption(Control::StartRunButton) + "\" to start wave signal preview");
    view_.setEnabled(Control::StartF0WindowShapeGroup, false);
    // The F0 group mirrors the weighting window shape.
    view_.setPosition(Control::StartF0WindowShapeGroup, int(s_.windowShape));
    view_.setVisible(Control::StartPreviewBox, false);
    // Drops any redraw request raised by the setup above.
    preview_.requests.redraw = false;

    // The preview draws on this window; the run driver asks for it through the host.
    if (auto* qtHost = dynamic_cast<QtHost*>(&host_))
        qtHost->onSignalPreview = [this](const std::filesystem::path& wave,
                                         const std::filesystem::path& cath, std::uint64_t offset,
                                         std::uint32_t bytes, std::uint16_t width) {
            // The strip is drawn between event passes; the surface shows it as it grows.
            QTimer refresh;
            // The timer lives only for this call. Its repaints every 40 ms show the strip as it
            // grows, while the preview runs its event passes.
            connect(&refresh, &QTimer::timeout, surface_, [this] { surface_->update(); });
            refresh.start(40);
            showSignalPreview(preview_, canvas_, host_, wave, cath, offset, bytes, width);
            surface_->update();
        };
    // Only these two view events concern this window; it ignores the rest.
    view_.eventListeners.push_back([this](ViewEvent e) {
        if (e == ViewEvent::ShowDataSourcePage) pages_->setCurrentIndex(4);
        if (e == ViewEvent::FocusPreviewExit)
            if (auto* exit = view_.widget(Control::StartPreviewExitButton)) exit->setFocus();
    });
}

void StartWindow::showFileLabels() {
    // Five files, each with its path, size and time labels. fileInfo supplies the size and time
    // texts.
    const std::pair<const std::filesystem::path*, FileLabels> files[] = {
        {&state_.wavePath, {Control::StartWavePathLabel, Control::StartWaveSizeLabel,
                            Control::StartWaveTimeLabel}},
        {&state_.cathPath, {Control::StartCathPathLabel, Control::StartCathSizeLabel,
                            Control::StartCathTimeLabel}},
        {&state_.resultsPath, {Control::StartResultsPathLabel, Control::StartResultsSizeLabel,
                               Control::StartResultsTimeLabel}},
        {&state_.reportPath, {Control::StartReportPathLabel, Control::StartReportSizeLabel,
                              Control::StartReportTimeLabel}},
        {&state_.gaussPath, {Control::StartGaussFilePathLabel, Control::StartGaussFileSizeLabel,
                             Control::StartGaussFileTimeLabel}},
    };
    for (const auto& [path, labels] : files) {
        const auto [size, time] = fileInfo(*path);
        view_.setText(labels.path, path->string());
        view_.setText(labels.size, size);
        view_.setText(labels.time, time);
    }
}

bool StartWindow::event(QEvent* e) {
    const bool handled = QMainWindow::event(e);
    // activated can open message boxes, which activate the window again. The flag stops that
    // nested activation from running activated inside itself.
    if (e->type() == QEvent::WindowActivate && !activating_ && !ended_) {
        activating_ = true;
        activated();
        activating_ = false;
    }
    return handled;
}

void StartWindow::activated() {
    // After a finished run, the next activation ends the program.
    if (state_.runFinished) {
        host_.message("Program terminated");
        end(0, "run finished");
        return;
    }
    if (runActive_) return; // the driver owns the width and the needs while it runs
    // The window is 1900x1040: only a screen wider or higher than that is worth a notice.
    const QSize screen = options_.screen;
    // The notice appears only on screens wider than 1920 or taller than 1080. For example,
    // 2560×1440 shows it and 1920×1080 does not.
    if (surfaceWidth + 20 < screen.width() || surfaceHeight + 40 < screen.height())
        host_.message("At least one parameter of windows height (=" +
                      std::to_string(surfaceHeight) + ") or the windows width (=" +
                      std::to_string(surfaceWidth) + ")" +
                      "\ris smaller than actualal screen parameter, i.e. than the screen high (=" +
                      std::to_string(screen.height()) + ") or than the screen width (=" +
                      std::to_string(screen.width()) + ")." +
                      "\rClick the right top system button to expand the picture to full screen");
    try {
        // The width is applied only if it parses, is at most 65535 and differs from the one in
        // force. A text that throws leaves the width unchanged.
        const auto width = parseInteger(view_.text(Control::StartWindowWidthEdit));
        if (width && *width <= 65535 && *width != s_.windowWidth)
            setWindowWidth(s_, state_, host_, std::to_string(*width));
    } catch (const std::invalid_argument&) {
    }
    view_.setText(Control::StartRectangleFillingEdit, std::to_string(s_.rectangleFilling));
    // Needs and filter shapes are evaluated again on each activation, after any width change
    // above.
    evaluateAnalysisNeeds(s_, state_, files_, host_, SelectionOrigin::StartWindow);
    filtersShape(s_, state_, host_);
}

void StartWindow::widthEntered() {
    const std::string text = view_.text(Control::StartWindowWidthEdit);
    // The comparison is textual. Leaving the edit unchanged costs nothing, but "0512" against 512
    // still goes through setWindowWidth.
    if (text == std::to_string(s_.windowWidth)) return;
    try {
        setWindowWidth(s_, state_, host_, text);
        state_.weightsDirty = true;
    } catch (const std::exception&) {
        host_.message("There is something wrong with the \"" + text + "\". correct it");
        // On failure the edit shows the width still in force.
        view_.setText(Control::StartWindowWidthEdit, std::to_string(s_.windowWidth));
        return;
    }
    // Both windows show the filling again after the new width.
    view_.setText(Control::StartRectangleFillingEdit, std::to_string(s_.rectangleFilling));
    view_.setText(Control::ViewerRectangleFillingEdit, std::to_string(s_.rectangleFilling));
}

void StartWindow::jumpEntered() {
    const std::string text = view_.text(Control::StartJumpMsEdit);
    auto value = realNumber(q(text));
    if (!value) {
        host_.message("Text \"" + text +
                      "\" is not a number!\r\nCorrect it (may be you have used point instead of "
                      "comma (or vice versa, depending on locales)).\r\nWe take 5 as default");
        value = 5.0;
        view_.setText(Control::StartJumpMsEdit, fmt::fixed(*value, 7, 3));
    }
    // Portions must move on: a jump under one sample becomes one sample.
    const double oneSample = 1000.0 / s_.samplingRate;
    // A jump that rounds to under one sample becomes one sample. For example, 0.03 ms at 16000 Hz
    // is 0.48 samples, which rounds to 0, so the jump becomes 0.0625 ms.
    const bool tooShort = *value <= 0 || std::nearbyint(s_.samplingRate / 1000.0 * *value) < 1;
    const double jumpBefore = s_.jumpMs;
    s_.jumpMs = tooShort ? oneSample : *value;
    const std::string samplesBefore = view_.text(Control::StartJumpSamplesEdit);
    try {
        setJumpFromRate(s_, host_, s_.samplingRate);
    } catch (const std::out_of_range&) {
        // The jump in force stays, and the edit shows it.
        s_.jumpMs = jumpBefore;
        // The limit is 65535 samples. At 44100 Hz that is about 1486.05 ms.
        host_.message("The jump \"" + text + "\" ms would be " +
                      fmt::fixed(std::nearbyint(s_.samplingRate / 1000.0 * *value), 15, 0) +
                      " samples at " + fmt::fixed(s_.samplingRate, 7, 1) +
                      " Hz, but at most 65535 samples, i.e. " +
                      fmt::fixed(65535000.0L / s_.samplingRate, 15, 4) +
                      " ms, fit. Correct it.");
        view_.setText(Control::StartJumpMsEdit,
                      fmt::fixed(s_.jumpPoints * 1000.0L / s_.samplingRate, 7, 4));
        return;
    }
    // The edit shows the jump back from whole samples. For example, 10 ms at 16000 Hz gives 160
    // samples and 10.0000.
    view_.setText(Control::StartJumpMsEdit,
                  fmt::fixed(s_.jumpPoints * 1000.0L / s_.samplingRate, 7, 4));
    // The samples edit rewrites the jump once more, with 3 decimals, when its text changed.
    if (view_.text(Control::StartJumpSamplesEdit) != samplesBefore) jumpSamplesChanged();
}

void StartWindow::jumpSamplesChanged() {
    const std::string text = view_.text(Control::StartJumpSamplesEdit);
    // An integer sets the milliseconds from the samples. Any other text is replaced by jumpPoints;
    // that rewrite fires textChanged again, and the second pass reads the integer.
    if (const auto points = parseInteger(text))
        view_.setText(Control::StartJumpMsEdit, fmt::fixed(*points * 1000.0L / s_.samplingRate, 7, 3));
    else
        view_.setText(Control::StartJumpSamplesEdit, std::to_string(s_.jumpPoints));
}

void StartWindow::lifterEntered() {
    const std::string text = view_.text(Control::StartLifterEdit);
    // For example, "20x" becomes 20, an empty text 0, and "99999" 65535. The edit shows the text
    // setLifterThreshold stored.
    const std::string written =
        setLifterThreshold(s_, std::to_string(std::min(leadingDigits(text), 65535LL)));
    s_.typed.lifterThreshold = written;
    view_.setText(Control::StartLifterEdit, written);
    // The command asks the run to compute again with the new threshold.
    state_.command = Command::Recompute;
}

void StartWindow::melBasisChanged() {
    const std::string text = view_.text(Control::StartMelBasisEdit);
    const auto value = realNumber(q(text));
    if (!value) {
        host_.message(text + " is not a number!");
        // The basis in force is shown again; an emptied edit stays empty for the next number.
        if (!text.empty()) melBasisLeft();
        return;
    }
    // Each keystroke that reads as a number replaces the basis, stored as a float.
    s_.melBasis = static_cast<float>(*value);
}

void StartWindow::melBasisLeft() {
    // On leaving, the edit shows the basis in force, whatever was typed.
    view_.setText(Control::StartMelBasisEdit, fmt::general(s_.melBasis, 7, 0));
}

// After each message the edit shows the count in force, so what it shows is what a run uses and
// a text is told about once.
void StartWindow::averagingChanged() {
    const std::string text = view_.text(Control::StartAveragingFramesEdit);
    s_.startAveragingEntry = text;
    view_.setEnabled(Control::ViewerAveragingFramesEdit, true);
    const auto frames = parseInteger(text);
    const std::string quoted = "The \"" + text + "\" in the \"" + std::string(averagingLabelCaption);
    // For example, "300" gives a message and a count of 255; "0" or "-3" gives a message and the
    // old count.
    if (frames && *frames >= 256) {
        // The visualization window's edit holds at most 255, and says so in the same words.
        host_.message(quoted + "\" must be <256!");
        setAveragingFrames(255);
    } else if (frames && *frames >= 1) {
        setAveragingFrames(static_cast<std::int32_t>(*frames));
    } else if (frames) {
        host_.message(quoted + "\" must be >0!");
        showAveragingFrames();
    } else if (!text.empty() && text != "-" && text != "+") {
        host_.message(quoted + "\" is not an integer!");
        showAveragingFrames();
    }
}

void StartWindow::averagingLeft() {
    const std::string text = view_.text(Control::StartAveragingFramesEdit);
    // An empty text or lone sign, accepted while typing, is refused when the edit is left. Focus
    // goes back to the edit.
    if (!parseInteger(text)) {
        host_.message("The \"" + text + "\" in the \"" + std::string(averagingLabelCaption) +
                      "\" is not an integer!");
        showAveragingFrames();
        view_.widget(Control::StartAveragingFramesEdit)->setFocus();
    }
}

void StartWindow::setAveragingFrames(std::int32_t frames) {
    s_.averagingFrames = frames;
    // The count of stream 0 follows the general count.
    s_.averagingFramesPerStream[0] = std::uint32_t(s_.averagingFrames);
    s_.typed.averagingFrames = std::to_string(s_.averagingFrames);
    view_.setText(Control::ViewerAveragingFramesEdit, s_.typed.averagingFrames);
    // Typed "007" sets 7, but its text differs from "7", so the edit is rewritten.
    if (view_.text(Control::StartAveragingFramesEdit) != s_.typed.averagingFrames)
        showAveragingFrames();
}

void StartWindow::showAveragingFrames() {
    view_.setText(Control::StartAveragingFramesEdit, std::to_string(s_.averagingFrames));
    s_.startAveragingEntry = view_.text(Control::StartAveragingFramesEdit);
}

void StartWindow::rectangleFillingEntered() {
    const std::string text = view_.text(Control::StartRectangleFillingEdit);
    const auto value = parseInteger(text);
    if (!value) {
        host_.message(text + " is not an integer!, try again.");
        return;
    }
    // The filling is taken modulo halfWidth, so halfWidth must be nonzero. With halfWidth 256, 300
    // gives 44, 256 gives 0 and then 1, and −10 gives 246, since C++ remainders keep the sign.
    long long filling = *value % s_.halfWidth;
    if (filling <= 0) filling = filling < 0 ? filling + s_.halfWidth : 1;
    s_.rectangleFilling = static_cast<std::uint16_t>(filling);
    s_.rectangleFillingEntry = s_.rectangleFilling;
    s_.typed.rectangleFilling = std::to_string(filling);
    view_.setText(Control::StartRectangleFillingEdit, s_.typed.rectangleFilling);
    view_.setText(Control::ViewerRectangleFillingEdit, s_.typed.rectangleFilling);
    // The weights are recomputed with the new filling at once.
    windowWeights(s_, state_, host_);
}

void StartWindow::shapeClicked(int index) {
    s_.windowShape = static_cast<WindowShape>(index);
    for (Control c : {Control::ViewerWindowShapeGroup, Control::StartF0WindowShapeGroup})
        view_.setPosition(c, index);
    const auto numerator = parseInteger(s_.typed.gaussDeviation);
    // A typed deviation that is not an integer keeps the previous point count.
    if (numerator) s_.gaussDeviationPoints = static_cast<std::int32_t>(*numerator);
    s_.gaussDeviation = double(s_.gaussDeviationPoints) / s_.gaussRatioDivisor;
    windowWeights(s_, state_, host_);
}

void StartWindow::filterClicked(int index) {
    // The width is taken again from the cepstrum panel, whose size may have changed since the
    // build.
    filterArea_.width = filterPanelWidth();
    view_.widget(Control::StartFilterShapePanel)->resize(filterArea_.width, filterArea_.height);
    s_.filterChoice = static_cast<std::uint8_t>(index);
    state_.filteredModulus = index != 0;
    filtersShape(s_, state_, host_);
}

void StartWindow::stepwiseChanged(bool on) {
    s_.stepwise = on;
    // The two mode boxes are kept opposite. toggled fires only on a change, so the mutual calls
    // between the two handlers stop after one round.
    view_.setChecked(Control::StartContinuousBox, !on);
    view_.setChecked(Control::ViewerStepwiseBox, on);
    view_.setChecked(Control::ViewerShowGraphsBox, true);
    view_.setText(Control::StartRunButton, on ? "Step analysis" : "Continuos analysis");
    // These four start controls are disabled whichever mode is chosen.
    for (Control c : {Control::StartSaveStreamsBox, Control::StartWindowShapeGroup,
                      Control::StartRectangleFillingEdit, Control::StartGaussSmearEdit})
        view_.setEnabled(c, false);
    for (Control c : {Control::ViewerBackButton, Control::ViewerNextButton,
                      Control::ViewerSaveRecordButton})
        view_.setEnabled(c, on);
}

void StartWindow::continuousChanged(bool on) {
    stepwiseChanged(!on);
    view_.setChecked(Control::StartStepwiseBox, !on);
    // Only switching continuous on sends the Analyse command.
    if (on) state_.command = Command::Analyse;
}

void StartWindow::run() {
    // runStarted_ is set again only when the driver refused to start. After a run, runFinished
    // makes the next activation end the program.
    if (runStarted_) return; // one run per launch: the next activation ends the program
    runStarted_ = true;
    runActive_ = true;
    const std::string trace = ">Button3Click=\"Step Analysis (Run)";
    view_.setText(Control::StartPromptLabel, "");
    view_.setText(Control::StartReadingPercentLabel, "");
    view_.setPosition(Control::StartReadingProgress, 0);
    enablePreviewButtons(view_);
    // The file's paths and names are taken up again; the choices made in this window since the
    // start stay, or a run would silently undo them.
    {
        // Saves the window's choices, lets initFile reread the file, then restores them and
        // derives the needs anew.
        const auto chosen = s_.streamChosen;
        const auto standardized = s_.standardizeStream;
        const auto bundle = s_.ccrBundle;
        const auto frames = s_.averagingFrames;
        const auto perStream = s_.averagingFramesPerStream;
        initFile(s_, state_, host_, options_.initDirectory);
        s_.streamChosen = chosen;
        s_.standardizeStream = standardized;
        s_.ccrBundle = bundle;
        s_.averagingFrames = frames;
        s_.averagingFramesPerStream = perStream;
        deriveAnalysisNeeds(s_);
        showFileLabels();
    }
    view_.setText(Control::ViewerLifterEdit, view_.text(Control::StartLifterEdit));
    // The run button and mel edit stay disabled until the driver returns.
    view_.setEnabled(Control::StartRunButton, false);
    view_.setEnabled(Control::StartMelBasisEdit, false);
    view_.setChecked(Control::ViewerLockBreakBox, true);
    bool ran = false;
    std::optional<std::string> writeFailed;
    try {
        ran = spectrAnalyser(s_, state_, files_, host_, trace);
    } catch (const ProgramHalt& halt) {
        // runActive_ is cleared first, so end really ends instead of going to stopRun.
        runActive_ = false;
        files_.discardOutputs();
        end(1, halt.what());
        return;
    } catch (const OutputWriteFailed& failure) {
        // The run ends where the write failed; what it wrote is dropped and the files of the
        // same names keep what they held before the run.
        files_.discardOutputs();
        files_.categories.close();
        state_.resultsFileOpen = false;
        // A failed write still counts as a run, so runFinished is set below.
        ran = true;
        writeFailed = failure.what();
    }
    runActive_ = false;
    state_.forceWait = false;
    showFileLabels();
    // After a failed write, the message comes before any further event pass.
    if (!writeFailed) host_.processEvents();
    view_.setEnabled(Control::StartRunButton, true);
    view_.setEnabled(Control::StartMelBasisEdit, true);
    if (!ran && !closing_) {
        // Refused before its first portion (a message said why): once the value is corrected,
        // the run can be started again.
        runStarted_ = false;
        return;
    }
    // A close or halt during the run was held back by stopRun. runActive_ is now false, so end
    // completes it.
    if (closing_) {
        end(0, "closed during the run");
        return;
    }
    state_.runFinished = true;
    if (writeFailed) {
        host_.message(*writeFailed + ".\r\nThe analysis was ended; the file was left as it was "
                                     "before the run.");
        return;
    }
    host_.message("Program finished!\r\nUnlock the \"" + std::string(finishQuestionButton) +
                  "\" button and click it now");
}

// Besides the stream boxes, this also brings back the averaging, width and shape controls and the
// file labels.
void StartWindow::showChoices() {
    for (int id = 0; id < streamCount; ++id) {
        const auto st = static_cast<Stream>(id);
        view_.setChecked(startStreamBox(st), s_.streamChosen[id]);
        view_.setChecked(outputStreamBox(st), s_.streamChosen[id]);
        if (auto box = startStandardizeBox(st)) {
            view_.setChecked(*box, s_.standardizeStream[id]);
            if (id != multiMeanId) view_.setEnabled(*box, s_.streamChosen[id]);
        }
        if (auto box = startAnalysisBox(st)) view_.setChecked(*box, analysisSwitch(s_, st));
    }
    const bool multiMean = s_.streamChosen[multiMeanId];
    for (int id = 0; id <= 10; ++id)
        view_.setEnabled(startStreamBox(static_cast<Stream>(id)), !multiMean);
    view_.setText(Control::StartStreamMultiMeanBox,
                  multiMean ? multiMeanCaption(s_) : caption(Control::StartStreamMultiMeanBox));
    view_.setPosition(Control::StartBundleGroup, s_.ccrBundle);
    view_.setVisible(Control::StartBundleGroup, multiMean);
    view_.setText(Control::StartAveragingFramesEdit, std::to_string(s_.averagingFrames));
    view_.setText(Control::StartWindowWidthEdit, std::to_string(s_.windowWidth));
    view_.setPosition(Control::StartWindowShapeGroup, int(s_.windowShape));
    view_.setPosition(Control::StartF0WindowShapeGroup, int(s_.windowShape));
    showFileLabels();
}

void StartWindow::finish() {
    host_.beep();
    // The file keeps the choices on screen now, whether or not a run has used them.
    state_.outputCode = outputCodeOf(s_);
    state_.standardizeCode = standardizeCodeOf(s_);
    writeInitFile(s_, state_, host_, options_.initDirectory);
    if (host_.ask("Close program immediately?", Buttons::YesNo, false, "Program closing") ==
        Answer::Yes)
        end(0, "finished");
}

// During a run the program cannot end at once without leaving a broken results file: it ends
// as soon as the driver has closed the files.
void StartWindow::halt() {
    // Outside a run this ends at once; during a run end goes to stopRun.
    end(0, "halted");
}

void StartWindow::end(int code, const std::string&) {
    // The message argument is not used. ended_ makes ending happen only once.
    if (ended_) return;
    if (runActive_) {
        stopRun();
        // During a run ended_ stays false, so the end that run calls later still takes effect.
        return;
    }
    ended_ = true;
    if (endProgram) endProgram(code);
}

void StartWindow::stopRun() {
    // Only the first close or halt sets up the break.
    if (closing_) return;
    closing_ = true;
    // A quiet host keeps messages from interrupting the break.
    if (auto* qtHost = dynamic_cast<QtHost*>(&host_)) qtHost->setQuiet(true);
    preview_.requests.exit = true;
    state_.readingBreak = true;
    // A pass that starts after this (the close came during the preview or the loading) resets
    // the command: the break is posted again until the run is over.
    auto postBreak = [this] {
        state_.forceWait = true;
        state_.command = Command::BreakPass;
    };
    postBreak();
    // The timer posts the break every 20 ms while the run lasts, then deletes itself.
    auto* again = new QTimer(this);
    connect(again, &QTimer::timeout, this, [this, again, postBreak] {
        if (runActive_) postBreak();
        else again->deleteLater();
    });
    again->start(20);
}

// Closing while a run is going ends the run first: the pass breaks after the portion in hand,
// the results file keeps every record written so far under a rewritten header, and the program
// ends once the driver has closed the files.
// The strip follows the window's width (up to the surface's); the preview redraws its page at
// the next page end.
void StartWindow::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // Pending events are handled before the strip is measured.
    host_.processEvents();
    PlotArea& strip = preview_.strip;
    // For example, a 1280-wide window gives 1280 − 50 − 40 = 1190. A 120-wide window gives 30,
    // which is raised to 100.
    strip.width = std::max(minimumStripWidth,
                           std::min(width(), surfaceWidth) - strip.left - 40);
    view_.widget(Control::StartPreviewStrip)->resize(strip.width, strip.height);
    QWidget* end = view_.widget(Control::StartPreviewEndLabel);
    end->move(strip.right() - endLabelInset, end->y());
    // The strip is redrawn at its new width.
    preview_.requests.redraw = true;
}

void StartWindow::closeEvent(QCloseEvent* e) {
    if (!runActive_) {
        end(0, "window closed");
        e->accept();
        return;
    }
    // The window stays open during a run. stopRun breaks the run, and run calls end once the
    // driver returns.
    e->ignore();
    stopRun();
}

} // namespace spectral
