#include "visualization/visualization_window.h"
#include "screen_text.h"
#include "visualization/category_panels.h"
#include "visualization/curve_boxes.h"
#include "visualization/diagnostic_box.h"
#include "visualization/output_choice.h"
#include "visualization/playback.h"
#include "visualization/plot_ranges.h"
#include "visualization/pointer_readouts.h"
#include "visualization/run_controls.h"
#include "visualization/search_controls.h"
#include "visualization/viewer_layout.h"
#include "visualization/viewer_widgets.h"
#include "visualization/window_marks.h"

#include "banded_style.h"
#include "base/format.h"
#include "base/host.h"
#include "files/init_file.h"
#include "qt_canvas.h"
#include "run/stepping.h"
#include "search/best_portion_search.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

namespace spectral {

namespace {

// What a continuous run changes at every portion reaches the screen a few dozen times a second.
QTimer* screenTimer(QObject* owner, std::function<void()> onTimeout) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(40);
    QObject::connect(timer, &QTimer::timeout, owner, std::move(onTimeout));
    return timer;
}

void startUnlessRunning(QTimer* timer) {
    if (!timer->isActive()) timer->start();
}

constexpr Control none = Control::Count;

// Qt shows "\r\n" as two breaks; the texts keep their own line ends, the widgets show one.
QString shown(std::string_view text) {
    QString s = toQt(text);
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

} // namespace

// The window image with the plots; the pointer read-outs follow the mouse over it.
class VisualizationWindow::Surface : public QWidget {
public:
    Surface(VisualizationWindow& window) : QWidget(nullptr), window_(window) {
        setMouseTracking(true);
        setFixedSize(layoutWidth, layoutHeight);
        // The image covers every pixel: nothing under the surface needs painting first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // Only what was exposed: a read-out label repaints a few pixels, not the whole image.
        QPainter painter(this);
        for (const QRect& r : e->region()) drawImageInBands(painter, window_.canvas().image(), r);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        window_.readPointer(int(e->position().x()), int(e->position().y()));
    }

private:
    VisualizationWindow& window_;
};

VisualizationWindow::VisualizationWindow(AnalysisSettings& settings, RunState& state,
                                         RunFiles& files, WindowsView* view)
    : settings_(settings), state_(state), files_(files),
      canvas_(std::make_unique<QtCanvas>(layoutWidth, layoutHeight, colour::buttonShadow)),
      ownView_(view ? nullptr : std::make_unique<WindowsView>(settings, state)),
      view_(view ? view : ownView_.get()), controls_(*view_, state) {
    const QPointer<VisualizationWindow> self(this);
    view_->controlListeners.push_back([self](Control c) {
        if (self) self->syncFromView(c);
    });
    view_->eventListeners.push_back([self](ViewEvent e) {
        if (self) self->viewEvent(e);
    });
    // The one way the run's drawing reaches the screen: while the window is shown, what the
    // canvas reports changed is repainted a few dozen times a second (a check that finds nothing
    // costs nothing). Only the operator's own drawings (underlines, frames, the guide line)
    // repaint at once.
    repaintTimer_ = new QTimer(this);
    repaintTimer_->setInterval(40);
    QObject::connect(repaintTimer_, &QTimer::timeout, this, [this] { repaintSurface(); });
    flushTimer_ = screenTimer(this, [this] { flushPending(); });
    view_->setCanvas(canvas_.get());
    setWindowTitle("Spectrum\\Visualization");
    build();
    useBandedPainting(*this);
    syncRadioGroups();
    marks_ =
        std::make_unique<WindowMarks>(controls_, *canvas_, *surface_, [this] { repaintSurface(); });
    curves_ = std::make_unique<CurveBoxes>(
        controls_, settings_, state_, [this] { evaluateNeeds(); },
        [this] { outputs_->followLock(); }, links.halfPointsChanged);
    outputs_ = std::make_unique<OutputChoice>(
        controls_, settings_, state_, files_, *marks_, [this] { evaluateNeeds(); },
        [this] {
            curves_->copyToSettings();
            curves_->signalRangeRule();
        },
        links.outputChosen, links.enableOutputs);
    run_ = std::make_unique<RunControls>(
        controls_, settings_, state_, files_, *marks_, [this] { evaluateNeeds(); },
        [this] { saveInit(); }, links.showStartWindow, links.quit);
    playback_ = std::make_unique<Playback>(controls_, settings_, state_);
    panels_ = std::make_unique<CategoryPanels>(controls_, settings_, [this] { saveInit(); });
    readouts_ =
        std::make_unique<PointerReadouts>(controls_, settings_, state_, *canvas_, *surface_);
    search_ = std::make_unique<SearchControls>(controls_, settings_, state_, files_,
                                               [this] { saveInit(); });
    ranges_ = std::make_unique<PlotRanges>(controls_, settings_);
    diagnostic_ = std::make_unique<DiagnosticBox>(controls_, settings_, state_,
                                                  [this] { search_->showJump(); });
    wire();
    initialState();
    view_->drawFrames(settings_.shownPoints, true);
}

VisualizationWindow::~VisualizationWindow() = default;

void VisualizationWindow::setHost(Host& host) {
    controls_.host = &host;
    view_->setEventHost(&host);
}

void VisualizationWindow::build() {
    surface_ = new Surface(*this);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    surface_->setFont(font);
    buildViewerWidgets(controls_, *surface_);
    setWidget(surface_);
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Dark);
    QPalette pal = surface_->palette();
    pal.setColor(QPalette::Window, qcolour(colour::buttonShadow));
    surface_->setPalette(pal);
    surface_->setAutoFillBackground(true);
    // The reference layout on a 1680x1050 screen, at the screen's top left; a smaller screen
    // scrolls. Not maximized: the window is first shown when a run starts, and the resize that
    // maximizing makes then would ask the run to redraw its portion and wait.
    move(0, 0);
    resize(1680, 1050);
}

QWidget* VisualizationWindow::surface() const {
    return surface_;
}

void VisualizationWindow::repaintSurface() {
    surface_->update(canvas_->takeChanged());
}

// ---- view <-> widgets ----------------------------------------------------------------------

void VisualizationWindow::syncFromView(Control c) {
    QWidget* w = control(c);
    if (!w || controls_.syncing) return;
    // A continuous run rewrites its read-outs every portion; showing them a few dozen times a
    // second is enough, and spares a repaint per portion.
    const ControlKind kind = controlInfo(c).kind;
    if (!settings_.stepwise && (kind == ControlKind::Label || kind == ControlKind::Memo ||
                                kind == ControlKind::ProgressBar)) {
        pending_.set(std::size_t(c));
        startUnlessRunning(flushTimer_);
        return;
    }
    showControl(c);
}

void VisualizationWindow::flushPending() {
    for (std::size_t i = 0; i < controlCount; ++i)
        if (pending_.test(i)) showControl(Control(i));
    pending_.reset();
}

void VisualizationWindow::showControl(Control c) {
    QWidget* w = control(c);
    const RunView& v = *view_;
    w->setEnabled(v.enabled(c));
    // Hidden or not by its own state: a control of a window not shown yet is not visible either.
    if (w->isHidden() == v.visible(c) && w->parentWidget()) w->setVisible(v.visible(c));
    if (controls_.groups[std::size_t(c)]) {
        QAbstractButton* b = controls_.groups[std::size_t(c)]->button(v.position(c));
        if (b && !b->isChecked()) b->setChecked(true);
        return;
    }
    // The stepwise box says which performance it stands for, however its state was set.
    const QString text =
        c == Control::ViewerStepwiseBox ? toQt(stepwiseBoxCaption(v.checked(c))) : shown(v.text(c));
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        if (box->isChecked() != v.checked(c)) box->setChecked(v.checked(c));
        if (!text.isEmpty() && box->text() != text) box->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (!v.text(c).empty() && button->text() != text) button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != text) edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != text) label->setText(text);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        showMemoText(*memo, text);
    } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        bar->setValue(v.position(c));
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (!v.text(c).empty() && group->title() != text) group->setTitle(text);
    }
}

// The category panels grow by lines during a run: new lines are added to what is shown, which
// keeps the operator's scroll position and spares laying out and repainting the whole panel.
void VisualizationWindow::showMemoText(QPlainTextEdit& memo, const QString& text) {
    const QString old = memo.toPlainText();
    if (old == text) return;
    if (!text.startsWith(old)) {
        memo.setPlainText(text);
        return;
    }
    QTextCursor end(memo.document());
    end.movePosition(QTextCursor::End);
    end.insertText(text.sliced(old.size()));
}

void VisualizationWindow::viewEvent(ViewEvent e) {
    switch (e) {
    case ViewEvent::PrepareRun:
        // The jump is known once the run has its sampling rate.
        if (settings_.jumpPoints > 0) search_->showJump();
        break;
    case ViewEvent::RecomputeCepstrumRange: {
        const auto& vis = view_->visualization();
        setText(Control::ViewerCepstrumRangeEdit, std::to_string(vis.cepstrumRange));
        setText(Control::ViewerCepstrumZoomResetButton,
                "Reset " + std::to_string(vis.cepstrumRangeBase));
        break;
    }
    case ViewEvent::FocusNext:
        if (control(Control::ViewerNextButton)->isEnabled())
            control(Control::ViewerNextButton)->setFocus();
        break;
    case ViewEvent::LockOutputs:
        setChecked(Control::ViewerLockOutputBox, true);
        break;
    case ViewEvent::UnlockOutputs:
        setChecked(Control::ViewerLockOutputBox, false);
        break;
    case ViewEvent::ShowVisualization:
        show();
        break;
    case ViewEvent::ShowStartWindow:
        if (links.showStartWindow) links.showStartWindow();
        break;
    default:
        break;
    }
}

void VisualizationWindow::initialState() {
    RunView& v = *view_;
    // The creation states are not changes: no handler runs while they are set.
    std::vector<std::unique_ptr<QSignalBlocker>> quiet;
    for (QWidget* w : controls_.widgets)
        if (w) quiet.push_back(std::make_unique<QSignalBlocker>(w));
    for (QButtonGroup* g : controls_.groups)
        if (g) quiet.push_back(std::make_unique<QSignalBlocker>(g));
    for (std::size_t i = 0; i < controlCount; ++i) {
        const Control c = Control(i);
        const ControlInfo& info = controlInfo(c);
        if (info.window == ControlWindow::Viewer && controls_.widgets[i] &&
            !info.caption.starts_with("("))
            v.setText(c, std::string(info.caption));
    }
    for (const Hint& h : hints) control(h.control)->setToolTip(shown(h.text));
    control(Control::ViewerPCCurveBox)
        ->setToolTip("Remember! Cepstrum components represent harmonics of a spectrum component.");
    control(Control::ViewerMsPSCurveBox)
        ->setToolTip(QString::fromUtf8("Zakres melowy jest rozciągnięty tak, by jego krańce "
                                       "pokrywały się z krańcami osi częstotliwości"));
    control(Control::ViewerVPSCurveBox)
        ->setToolTip(shown("For averaging constant, i.e. \"" +
                           caption(Control::ViewerAveragingFramesLabel) + "\", declared in the \"" +
                           caption(Control::ViewerDiagnosticGroup) + "\""));
    // Added once, not at every activation.
    control(Control::ViewerLockOutputBox)
        ->setToolTip(shown(" Enables/Disables the \"" + caption(Control::ViewerForceF0Box)));

    const CurveToggles t = windowCurveDefaults();
    settings_.curves = t;
    const std::pair<Control, bool> checks[] = {
        {Control::ViewerOriginalSignalCurveBox, t.originalSignal},
        {Control::ViewerWeightedSignalCurveBox, t.weightedSignal},
        {Control::ViewerPSCurveBox, t.powerSpectrum},
        {Control::ViewerSPSCurveBox, t.smoothedSpectrum},
        {Control::ViewerMsPSCurveBox, t.melSmoothedSpectrum},
        {Control::ViewerVPSCurveBox, t.varyingPS},
        {Control::ViewerCPSCurveBox, t.constantPS},
        {Control::ViewerAPSCurveBox, t.spectrumPhase},
        {Control::ViewerPCCurveBox, t.powerCepstrum},
        {Control::ViewerMPCCurveBox, t.melCepstrum},
        {Control::ViewerVPCCurveBox, t.varyingPC},
        {Control::ViewerCPCCurveBox, t.constantPC},
        {Control::ViewerClipSpectraBox, true},
        {Control::ViewerClipCepstraBox, true},
        {Control::ViewerOneSidedBox, true},
        {Control::ViewerFilterDbBox, true},
        {Control::ViewerT0DashLengthBox, true},
        {Control::ViewerAbsoluteAlignBox, true},
        {Control::ViewerAveragingShowBox, true},
        {Control::ViewerShowGraphsBox, true},
        {Control::ViewerStepwiseBox, true},
        {Control::ViewerLockOutputBox, true},
        {Control::ViewerLockDiagnosticBox, true},
        {Control::ViewerLockSearchBox, true},
        {Control::ViewerScratchLockBox, true},
        {Control::ViewerOverwriteReportsBox, true},
        {Control::ViewerPrintSelectedSoundsIndexesBox, true},
        {Control::ViewerPrintBestPartProcessBox, true},
        {Control::ViewerPrintOnlyBestPartsBox, true},
        {Control::ViewerZeroFirstBinBox, true},
        {Control::ViewerFindT0Box, true},
        {Control::ViewerAnalysisSignalBox, true},
    };
    for (const auto& [c, on] : checks) v.setChecked(c, on);
    for (std::size_t s = 0; s < streamCount; ++s)
        v.setChecked(outputStreamBox(Stream(s)), settings_.streamChosen[s]);

    // Radio groups: shape, F0 win, filter, bundle, transform, category source, T0 limit.
    const std::pair<Control, int> positions[] = {
        {Control::ViewerWindowShapeGroup, int(settings_.windowShape)},
        {Control::ViewerF0WindowShapeGroup, int(settings_.windowShape)},
        {Control::ViewerFilterGroup, settings_.filterChoice},
        {Control::ViewerBundleGroup, settings_.ccrBundle},
        {Control::ViewerTransformGroup, 0},
        {Control::ViewerCategorySourceGroup, settings_.categoriesFromCenter},
        {Control::ViewerT0LimitGroup, 2},
    };
    for (const auto& [c, p] : positions) v.setPosition(c, p);

    const std::pair<Control, std::string> texts[] = {
        {Control::ViewerStepwiseBox, "Stepwise/continuos performance"},
        {Control::ViewerLockBreakBox, "Lock \"" + caption(Control::ViewerBreakButton) + "\""},
        {Control::ViewerLockFinishBox, "Lock \"" + caption(Control::ViewerFinishButton) + "\""},
        {Control::ViewerLockSearchBox, "Lock \"" + caption(Control::ViewerSearchGroup) + "\""},
        {Control::ViewerT0DashLengthBox,
         "T0 Dash Length change, now=" + std::to_string(state_.t0DashLength)},
        {Control::ViewerCepstrumRangeLabel, PlotRanges::cepstrumRangeCaption},
        {Control::ViewerJumpSamplesEdit, std::to_string(settings_.jumpPoints)},
        {Control::ViewerLifterEdit, std::to_string(settings_.lifterThreshold)},
        {Control::ViewerWindowWidthEdit, std::to_string(settings_.windowWidth)},
        {Control::ViewerAveragingFramesEdit, "63"},
        {Control::ViewerSearchAveragingEdit, "41"},
        {Control::ViewerSearchExamplesEdit, settings_.searchExamplesText},
        {Control::ViewerSearchGaussRangeEdit, "1, 200"},
        {Control::ViewerSearchBestPartRangeEdit, "-20, 20"},
        {Control::ViewerSearchStageEdit, "   -"},
        {Control::ViewerGaussDeviationEdit, std::to_string(settings_.gaussDeviationPoints)},
        {Control::ViewerGaussRatioEdit, std::to_string(settings_.gaussRatioDivisor)},
        {Control::ViewerRectangleFillingEdit, std::to_string(settings_.rectangleFilling)},
        {Control::ViewerGaussDeviationLabel,
         "=dev*\r\n" + std::to_string(settings_.gaussRatioDivisor)},
        {Control::ViewerHarmonicsSpacingEdit, "300"},
        {Control::ViewerHarmonicsShiftEdit, "1000"},
        {Control::ViewerHarmonicsCountEdit, "10"},
        {Control::ViewerStreamCountEdit, "XXX"},
        {Control::ViewerReadoutLabel, ""},
        {Control::ViewerSmallPanelTitleLabel, ""},
        {Control::ViewerWindowGraphTitleLabel, ""},
        {Control::ViewerBestPartRangeLabel,
         std::string(bestPartRangeCaption) + "*[" +
             std::to_string(
                 fmt::roundHalfEven(settings_.jumpPoints * 1000.0 / settings_.samplingRate)) +
             "ms]"},
    };
    for (const auto& [c, t2] : texts) setText(c, t2);
    panels_->initialState();
    // The averaging count of this window's box is the one in force.
    settings_.averagingFrames = 63;
    settings_.averagingFramesPerStream[0] = 63;
    settings_.averagingFramesMax = 63;

    const Control disabled[] = {Control::ViewerBackButton,
                                Control::ViewerScratchButton,
                                Control::ViewerForceF0Box,
                                Control::ViewerOutputMultiMeanBox,
                                Control::ViewerStandardizeMultiMeanBox,
                                Control::ViewerDiagnosticGroup,
                                Control::ViewerSearchGroup,
                                Control::ViewerF0WindowShapeGroup,
                                Control::ViewerTransformGroup,
                                Control::ViewerGaussRatioEdit,
                                Control::ViewerStreamCountEdit,
                                Control::ViewerOutputAvPSBox,
                                Control::ViewerOutputAcPSBox,
                                Control::ViewerOutputAPCBox,
                                Control::ViewerHarmonicsSpacingEdit,
                                Control::ViewerHarmonicsShiftEdit,
                                Control::ViewerHarmonicsCountEdit};
    for (Control c : disabled) setEnabled(c, false);
    for (const MirrorRow& row : mirrorRows)
        if (row.analyses != none) setEnabled(row.analyses, false);
    outputs_->enable(false);
    setEnabled(Control::ViewerBreakButton, true);
    setEnabled(Control::ViewerFinishButton, true);
    const Control hidden[] = {
        Control::ViewerSmallPanelTitleLabel, Control::ViewerWindowGraphTitleLabel,
        Control::ViewerSearchStatusLabel,    Control::ViewerGaussIncLabel,
        Control::ViewerGaussDecLabel,        Control::ViewerGaussDeviationEdit,
        Control::ViewerGaussDeviationLabel,  Control::ViewerCepstrumRangeEdit,
        Control::ViewerShowT0AveragingBox,   Control::ViewerScaleNoteLabel,
        Control::ViewerReadoutLabel};
    for (Control c : hidden) setVisible(c, false);
    setEnabled(Control::ViewerT0LimitGroup, settings_.stepwise);
    for (Control c : {Control::ViewerBreakButton, Control::ViewerFinishButton}) setEnabled(c, true);
    // A state the view held before the widgets existed reached no widget: every one takes it.
    for (std::size_t i = 0; i < controlCount; ++i)
        if (controls_.widgets[i]) showControl(Control(i));
    state_.command = Command::Idle;
}

// ---- handler helpers --------------------------------------------------------------------------

void VisualizationWindow::evaluateNeeds() {
    if (links.evaluateAnalysisNeeds)
        links.evaluateAnalysisNeeds();
    else
        deriveAnalysisNeeds(settings_);
}

void VisualizationWindow::saveInit() {
    if (links.saveInitFile) {
        links.saveInitFile();
        return;
    }
    if (controls_.host && !state_.programDirectory.empty())
        writeInitFile(settings_, state_, *controls_.host, state_.programDirectory);
}

// ---- activation ----------------------------------------------------------------------------

std::string VisualizationWindow::screenNotice(int width, int height, int screenWidth,
                                              int screenHeight) {
    // The layout needs a 1680x1050 screen; a larger one needs no notice.
    if (screenWidth >= 1680 && screenHeight >= 1050) return {};
    return "At least one parameter of windows height+40 (=" + std::to_string(height) +
           ") or the windows width+20 (=" + std::to_string(width) + ")" +
           "\ris smaller than actualal screen parameter, i.e. than the screen high (=" +
           std::to_string(screenHeight) +
           ") or than the screen width (=" + std::to_string(screenWidth) + ")." +
           "\rClick the right top system button to expand the picture to full screen";
}

void VisualizationWindow::activate() {
    QSize size = screen;
    if (!size.isValid())
        if (QScreen* primary = QGuiApplication::primaryScreen()) size = primary->size();
    const std::string notice = screenNotice(width(), height(), size.width(), size.height());
    if (!notice.empty() && controls_.host) controls_.host->message(notice);
    view_->event(ViewEvent::FocusNext);
    for (const auto& [box, toggle] : alignOf) {
        QPalette pal = control(box)->palette();
        pal.setColor(QPalette::Base, control(toggle)->palette().color(QPalette::WindowText));
        control(box)->setPalette(pal);
    }
    QPalette pal = control(Control::ViewerAlignWeightedBox)->palette();
    pal.setColor(QPalette::Base, Qt::red);
    control(Control::ViewerAlignWeightedBox)->setPalette(pal);
    marks_->drawGuideLine();
    outputs_->applyStandardizedRanges();
    marks_->drawCheckBoxFrames();
    view_->event(ViewEvent::RecomputeCepstrumRange);
    marks_->drawUnderlines();
    state_.outputsChanged = false;
}

// ---- wiring ----------------------------------------------------------------------------------

// A group's position lands in the view before a part's handler of the group runs: these
// connections come first.
void VisualizationWindow::syncRadioGroups() {
    for (const RadioItems& r : radioItems) {
        const Control c = r.group;
        QObject::connect(controls_.groups[std::size_t(c)], &QButtonGroup::idToggled, control(c),
                         [this, c](int id, bool on) {
                             if (!on) return;
                             controls_.syncing = true;
                             view_->setPosition(c, id);
                             controls_.syncing = false;
                         });
    }
}

void VisualizationWindow::wire() {
    // The edits' texts follow the typing, so a handler reads what is shown.
    for (std::size_t i = 0; i < controlCount; ++i)
        if (auto* e = qobject_cast<QLineEdit*>(controls_.widgets[i]))
            QObject::connect(e, &QLineEdit::textChanged, e, [this, i](const QString& t) {
                controls_.syncing = true;
                view_->setText(Control(i), fromQt(t));
                controls_.syncing = false;
            });
    // The operator's scrolling lets the next portion wait even in a continuous run, and draws it
    // again. A bar that moves because the window was resized is no scrolling of the operator's.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        QObject::connect(bar, &QScrollBar::actionTriggered, this, [this] {
            state_.forceWait = true;
            post(Command::Recompute);
        });
}

bool VisualizationWindow::event(QEvent* e) {
    const bool handled = QScrollArea::event(e);
    if (e->type() == QEvent::Show) repaintTimer_->start();
    if (e->type() == QEvent::Hide) repaintTimer_->stop();
    if (e->type() == QEvent::WindowActivate && !activating_) {
        activating_ = true;
        activate();
        activating_ = false;
    }
    return handled;
}

// The overview strip follows the window's width; the curves are drawn again in place.
// The strip follows the viewport, whose width also changes when a scroll bar comes or goes.
bool VisualizationWindow::viewportEvent(QEvent* e) {
    const bool handled = QScrollArea::viewportEvent(e);
    if (e->type() == QEvent::Resize && isVisible()) {
        const auto* resize = static_cast<QResizeEvent*>(e);
        if (resize->oldSize().isValid() && resize->oldSize().width() != resize->size().width())
            fitStripToWindow();
    }
    return handled;
}

// The strip follows the window's width. A drawing lets pending events run between its steps and
// goes on with the width it began with: a strip redrawn in one of those steps would be drawn
// over with the old numbering, so the new width waits until the drawing is over.
void VisualizationWindow::fitStripToWindow() {
    if (view_->drawing()) {
        QTimer::singleShot(10, this, [this] { fitStripToWindow(); });
        return;
    }
    PlotArea& strip = view_->panels().strip;
    const int width =
        std::clamp(viewport()->width() - strip.left - 60, 100, layoutWidth - strip.left - 60);
    if (width == strip.width) return;
    // The strip is drawn afresh at its new width: its old frame and numbering go.
    Canvas& c = *canvas_;
    c.setPenColour(c.background());
    c.rectangle(0, 0, layoutWidth, strip.bottom() - c.fontHeight() + 8);
    strip.width = width;
    view_->event(ViewEvent::RedrawT0Frame);
    marks_->drawGuideLine();
    // The window system resizes a window as it shows it: that never takes the place of a
    // command the operator has posted. A continuous run goes on and draws its next portion in
    // the new strip; only a stepwise run draws its portion again at once.
    if (state_.command == Command::Idle && settings_.stepwise) post(Command::Recompute, false);
}

void VisualizationWindow::readPointer(int x, int y) {
    readouts_->read(x, y);
}
void VisualizationWindow::togglePanelHeight(Control panel) {
    panels_->togglePanelHeight(panel);
}
void VisualizationWindow::renameCategory(int category) {
    panels_->renameCategory(category);
}
void VisualizationWindow::togglePlay() {
    playback_->toggle();
}
bool VisualizationWindow::playing() const {
    return playback_->playing();
}

} // namespace spectral
