#include "visualization/visualization_window.h"
#include "screen_text.h"
#include "visualization/category_panels.h"
#include "visualization/diagnostic_box.h"
#include "visualization/playback.h"
#include "visualization/plot_ranges.h"
#include "visualization/pointer_readouts.h"
#include "visualization/search_controls.h"
#include "visualization/viewer_layout.h"

#include "analysis/band_filters.h"
#include "analysis/weighting_windows.h"
#include "banded_style.h"
#include "base/format.h"
#include "base/host.h"
#include "files/file_choice.h"
#include "files/init_file.h"
#include "files/run_files.h"
#include "qt_canvas.h"
#include "run/stepping.h"
#include "run/stream_selection.h"
#include "search/best_portion_search.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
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
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextCursor>
#include <QTimer>

#include <charconv>
#include <cmath>
#include <stdexcept>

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
    for (std::size_t i = 0; i < controlCount; ++i) {
        const ControlInfo& info = controlInfo(Control(i));
        if (info.window != ControlWindow::Viewer) continue;
        const QString caption = toQt(info.caption.starts_with("(") ? "" : info.caption);
        QWidget* w = nullptr;
        switch (info.kind) {
        case ControlKind::Button:
            w = new QPushButton(caption);
            break;
        case ControlKind::CheckBox:
            w = new QCheckBox(caption);
            break;
        case ControlKind::Edit:
            w = new QLineEdit(caption);
            break;
        case ControlKind::Label:
            w = new QLabel(caption);
            break;
        case ControlKind::Memo: {
            auto* memo = new QPlainTextEdit;
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            QFont courier("Liberation Mono");
            courier.setPixelSize(11);
            memo->setFont(courier);
            w = memo;
            break;
        }
        case ControlKind::ProgressBar:
            w = new QProgressBar;
            break;
        case ControlKind::RadioGroup:
        case ControlKind::GroupBox:
            w = new QGroupBox(caption);
            break;
        case ControlKind::StatusBar:
        case ControlKind::Panel:
            w = new QLabel;
            break;
        case ControlKind::ComboBox:
            w = new QComboBox;
            break;
        }
        w->setObjectName(toQt(info.name));
        controls_.widgets[i] = w;
    }
    for (const RadioItems& r : radioItems) {
        auto* box = static_cast<QGroupBox*>(control(r.group));
        auto* group = new QButtonGroup(box);
        controls_.groups[std::size_t(r.group)] = group;
        const int rows = int((r.items.size() + r.columns - 1) / r.columns);
        for (std::size_t k = 0; k < r.items.size(); ++k) {
            auto* b = new QRadioButton(toQt(r.items[k]), box);
            const int col = int(k) / rows, row = int(k) % rows;
            b->setGeometry(6 + col * 40 * (r.columns > 1), 16 + row * 19, 165, 17);
            group->addButton(b, int(k));
        }
    }
    placeControls();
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

void VisualizationWindow::placeControls() {
    std::array<bool, controlCount> placed{};
    auto put = [&](Control c, QWidget* parent, QRect r) {
        QWidget* w = control(c);
        if (!w) return;
        w->setParent(parent);
        w->setGeometry(r);
        placed[std::size_t(c)] = true;
    };
    for (const Place& p : places) {
        QWidget* parent = p.parent == none ? surface_ : control(p.parent);
        put(p.control, parent, QRect(p.x, p.y, p.w, p.h));
    }
    for (const MirrorRow& row : mirrorRows) {
        const QRect at = control(row.toggle)->geometry();
        const int y = at.y() + 2;
        if (row.output != none && row.output != row.toggle)
            put(row.output, surface_, QRect(826, y, 14, 13));
        if (row.analyses != none) put(row.analyses, surface_, QRect(846, y, 14, 13));
        if (row.standardize != none) put(row.standardize, surface_, QRect(866, y, 14, 13));
    }
    for (std::size_t i = 0; i < controlCount; ++i)
        if (controls_.widgets[i] && !placed[i])
            controls_.widgets[i]->setParent(surface_), controls_.widgets[i]->hide();
    // Group frames behind their neighbours, the cepstrum range caption over its edit.
    control(Control::ViewerDiagnosticGroup)->lower();
    control(Control::ViewerSearchGroup)->lower();
    for (Control c : {Control::ViewerWeightsMeanLabel, Control::ViewerWeightsDeviationLabel})
        static_cast<QLabel*>(control(c))->setAlignment(Qt::AlignLeft);
    for (Control c : {Control::ViewerSampleNumberLabel, Control::ViewerAnalysableSamplesLabel,
                      Control::ViewerSliceNumberLabel, Control::ViewerPortionCountLabel,
                      Control::ViewerPhonLabel, Control::ViewerPersonCountLabel,
                      Control::ViewerNewPersonGenderLabel, Control::ViewerNewPersonAgeLabel}) {
        auto* l = static_cast<QLabel*>(control(c));
        l->setAlignment(Qt::AlignRight);
        QFont courier("Liberation Mono");
        courier.setPixelSize(11);
        l->setFont(courier);
    }
    for (const CurveColour& cc : curveColours) {
        QPalette pal = control(cc.toggle)->palette();
        pal.setColor(QPalette::WindowText, qcolour(cc.colour));
        control(cc.toggle)->setPalette(pal);
    }
    QFont small = control(Control::ViewerAlignHeadLabel)->font();
    small.setPixelSize(10);
    control(Control::ViewerAlignHeadLabel)->setFont(small);
    for (Control c : {Control::ViewerStepwiseHintLabel, Control::ViewerSearchStatusLabel,
                      Control::ViewerLifterLabel, Control::ViewerAveragingFramesLabel,
                      Control::ViewerJumpSamplesLabel, Control::ViewerWindowWidthLabel})
        static_cast<QLabel*>(control(c))->setWordWrap(true);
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
    enableOutputs(false);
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

void VisualizationWindow::enableOutputs(bool unlocked) {
    for (std::size_t s = 0; s < streamCount; ++s) {
        const Control box = outputStreamBox(Stream(s));
        if (box != Control::ViewerOutputMultiMeanBox) setEnabled(box, unlocked);
    }
    for (const MirrorRow& row : mirrorRows)
        if (row.standardize != none) setEnabled(row.standardize, unlocked);
    setEnabled(Control::ViewerOutputMultiMeanBox, unlocked);
    setEnabled(Control::ViewerBundleGroup, unlocked);
    setEnabled(Control::ViewerForceF0Box, unlocked);
    if (links.enableOutputs) links.enableOutputs(unlocked);
}

void VisualizationWindow::saveInit() {
    if (links.saveInitFile) {
        links.saveInitFile();
        return;
    }
    if (controls_.host && !state_.programDirectory.empty())
        writeInitFile(settings_, state_, *controls_.host, state_.programDirectory);
}

void VisualizationWindow::copyCurveToggles() {
    CurveToggles& t = settings_.curves;
    const RunView& v = *view_;
    t.originalSignal = v.checked(Control::ViewerOriginalSignalCurveBox);
    t.weightedSignal = v.checked(Control::ViewerWeightedSignalCurveBox);
    t.powerSpectrum = v.checked(Control::ViewerPSCurveBox);
    t.smoothedSpectrum = v.checked(Control::ViewerSPSCurveBox);
    t.melSmoothedSpectrum = v.checked(Control::ViewerMsPSCurveBox);
    t.varyingPS = v.checked(Control::ViewerVPSCurveBox);
    t.constantPS = v.checked(Control::ViewerCPSCurveBox);
    t.spectrumPhase = v.checked(Control::ViewerAPSCurveBox);
    t.varyingPhase = v.checked(Control::ViewerAvPSCurveBox);
    t.constantPhase = v.checked(Control::ViewerAcPSCurveBox);
    t.cepstrumPhase = v.checked(Control::ViewerAPCCurveBox);
    t.powerCepstrum = v.checked(Control::ViewerPCCurveBox);
    t.melCepstrum = v.checked(Control::ViewerMPCCurveBox);
    t.varyingPC = v.checked(Control::ViewerVPCCurveBox);
    t.constantPC = v.checked(Control::ViewerCPCCurveBox);
    t.alignSmoothed = v.checked(Control::ViewerAlignSPSBox);
    t.alignMelSmoothed = v.checked(Control::ViewerAlignMsPSBox);
    t.alignVaryingPS = v.checked(Control::ViewerAlignVPSBox);
    t.alignConstantPS = v.checked(Control::ViewerAlignCPSBox);
    t.alignMelCepstrum = v.checked(Control::ViewerAlignMPCBox);
    t.alignVaryingPC = v.checked(Control::ViewerAlignVPCBox);
    t.alignConstantPC = v.checked(Control::ViewerAlignCPCBox);
    t.oneSided = v.checked(Control::ViewerOneSidedBox);
    t.absoluteAlign = v.checked(Control::ViewerAbsoluteAlignBox);
    t.switchOffSpectrumGraph = v.checked(Control::ViewerSpectrumGraphOffBox);
    t.forceT0Plot = v.checked(Control::ViewerForceT0PlotBox);
    t.standardizeWeighted = v.checked(Control::ViewerStandardizeWeightedBox);
    auto& vis = view_->visualization();
    vis.clipSpectra = v.checked(Control::ViewerClipSpectraBox);
    vis.clipCepstra = v.checked(Control::ViewerClipCepstraBox);
    vis.filterDb = v.checked(Control::ViewerFilterDbBox);
    vis.stretchX = v.checked(Control::ViewerStretchXBox);
    vis.windowsGraphOff = v.checked(Control::ViewerWindowsGraphOffBox);
    vis.scaleAllButFlatTop = v.checked(Control::ViewerScaleWindowsBox);
    settings_.zeroFirstBin = v.checked(Control::ViewerZeroFirstBinBox);
    settings_.findT0Enabled = v.checked(Control::ViewerFindT0Box);
    settings_.averagingShow = v.checked(Control::ViewerAveragingShowBox);
}

void VisualizationWindow::signalRangeRule() {
    auto& vis = view_->visualization();
    const bool original = isChecked(Control::ViewerOriginalSignalCurveBox);
    const bool weighted = isChecked(Control::ViewerWeightedSignalCurveBox);
    const bool stdOriginal = isChecked(Control::ViewerStandardizeSignalBox);
    const bool stdWeighted = isChecked(Control::ViewerStandardizeWeightedBox);
    if (stdOriginal || (stdWeighted && !original)) {
        vis.signalRange = 3.2767;
        vis.signalDecimals = 3;
    } else {
        vis.signalRange = 32767.0;
        vis.signalDecimals = 0;
    }
    setVisible(Control::ViewerScaleNoteLabel, stdWeighted && !stdOriginal && original && weighted);
}

void VisualizationWindow::drawUnderlines() {
    Canvas& c = *canvas_;
    for (const CurveColour& cc : curveColours) {
        const QRect r = control(cc.toggle)->geometry();
        c.setPenColour(cc.colour);
        c.moveTo(r.left(), r.bottom() + 2);
        c.lineTo(r.left() + 14, r.bottom() + 2);
    }
    const QRect mm = control(Control::ViewerOutputMultiMeanBox)->geometry();
    c.setPenColour(view_->visualization().bundleColour);
    c.rectangle(mm.left() - 1, mm.top() - 1, mm.left() + 16, mm.bottom() + 2);
    const QRect f0 = control(Control::ViewerForceF0Box)->geometry();
    c.setPenColour(colour::red);
    c.rectangle(f0.left() - 1, f0.top() - 1, f0.left() + 16, f0.top() + 16);
    repaintSurface();
}

// "dB" and "Stretch X-axis" redraw the small panel's current drawing at once.
void VisualizationWindow::redrawSmallPanel() {
    if (!controls_.host) return;
    if (text(Control::ViewerSmallPanelTitleLabel) != "Windows weights spectrum") {
        filtersShape(settings_, state_, *controls_.host);
        return;
    }
    const std::size_t n = settings_.windowWidth;
    if (state_.weights.size() < n || state_.frameRe.size() < n || state_.frameIm.size() < n ||
        state_.powerSpectrum.size() < n || state_.phase.size() < n)
        return;
    // The transform's work vectors may hold the portion in hand: they are given back.
    const auto re = state_.frameRe, im = state_.frameIm, ps = state_.powerSpectrum,
               phase = state_.phase;
    windowsWeightsSpectrum(settings_, state_, *controls_.host);
    state_.frameRe = re;
    state_.frameIm = im;
    state_.powerSpectrum = ps;
    state_.phase = phase;
}

// Every check box placed on the window gets a frame one pixel outside it: a curve toggle and its
// alignment box in the curve's colour, the others in sky blue (they have the window's colour).
void VisualizationWindow::drawCheckBoxFrames() {
    Canvas& c = *canvas_;
    std::array<Rgb, controlCount> colours;
    colours.fill(colour::skyBlue);
    for (const CurveColour& cc : curveColours) colours[std::size_t(cc.toggle)] = cc.colour;
    for (const auto& [box, toggle] : alignOf)
        colours[std::size_t(box)] = colours[std::size_t(toggle)];
    colours[std::size_t(Control::ViewerAlignWeightedBox)] = colour::red;
    for (std::size_t i = 0; i < controlCount; ++i) {
        auto* box = qobject_cast<QCheckBox*>(controls_.widgets[i]);
        if (!box || box->parentWidget() != surface_ || box->isHidden()) continue;
        c.setPenColour(colours[i]);
        const QRect r = box->geometry();
        c.rectangle(r.left() - 1, r.top() - 1, r.right() + 2, r.bottom() + 2);
    }
    repaintSurface();
}

void VisualizationWindow::drawGuideLine() {
    const QRect head = control(Control::ViewerAlignHeadLabel)->geometry();
    const QRect cpc = control(Control::ViewerAlignCPCBox)->geometry();
    Canvas& c = *canvas_;
    c.setPenColour(colour::green);
    const int x = cpc.left() + cpc.width() / 2;
    c.moveTo(head.left() + 200, head.bottom() + 3);
    c.lineTo(x, head.bottom() + 3);
    c.lineTo(x, cpc.top());
    repaintSurface();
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
    drawGuideLine();
    if (isChecked(Control::ViewerStandardizePSBox)) onStandardize(Control::ViewerStandardizePSBox);
    if (isChecked(Control::ViewerStandardizePCBox)) onStandardize(Control::ViewerStandardizePCBox);
    drawCheckBoxFrames();
    view_->event(ViewEvent::RecomputeCepstrumRange);
    drawUnderlines();
    state_.outputsChanged = false;
}

// ---- wiring ----------------------------------------------------------------------------------

void VisualizationWindow::wire() {
    auto onToggle = [this](Control c, std::function<void(bool)> handler) {
        controls_.onToggle(c, std::move(handler));
    };
    auto onClick = [this](Control c, std::function<void()> handler) {
        controls_.onClick(c, std::move(handler));
    };
    // The edits' texts follow the typing, so a handler reads what is shown.
    for (std::size_t i = 0; i < controlCount; ++i)
        if (auto* e = qobject_cast<QLineEdit*>(controls_.widgets[i]))
            QObject::connect(e, &QLineEdit::textChanged, e, [this, i](const QString& t) {
                controls_.syncing = true;
                view_->setText(Control(i), fromQt(t));
                controls_.syncing = false;
            });
    for (const RadioItems& r : radioItems) {
        const Control c = r.group;
        QObject::connect(controls_.groups[std::size_t(c)], &QButtonGroup::idToggled, control(c),
                         [this, c](int id, bool on) {
                             if (!on) return;
                             controls_.syncing = true;
                             view_->setPosition(c, id);
                             controls_.syncing = false;
                             if (c == Control::ViewerWindowShapeGroup) onWindowShape(id);
                             if (c == Control::ViewerT0LimitGroup) {
                                 view_->visualization().t0Limit = T0Limit(id);
                                 post(Command::ShownPointsChanged, true);
                             }
                             if (c == Control::ViewerFilterGroup) {
                                 settings_.filterChoice = std::uint8_t(id);
                                 setVisible(Control::ViewerSmallPanelTitleLabel, true);
                                 setText(Control::ViewerSmallPanelTitleLabel, "Filter shape");
                                 post(Command::ParameterChanged);
                             }
                             if (c == Control::ViewerBundleGroup) onBundle(id);
                             if (c == Control::ViewerCategorySourceGroup)
                                 settings_.categoriesFromCenter = std::uint8_t(id);
                         });
    }

    // Curve toggles and their alignment boxes.
    for (Control c : {Control::ViewerOriginalSignalCurveBox,
                      Control::ViewerWeightedSignalCurveBox,
                      Control::ViewerPSCurveBox,
                      Control::ViewerSPSCurveBox,
                      Control::ViewerMsPSCurveBox,
                      Control::ViewerPCCurveBox,
                      Control::ViewerMPCCurveBox,
                      Control::ViewerAPSCurveBox,
                      Control::ViewerAvPSCurveBox,
                      Control::ViewerAcPSCurveBox,
                      Control::ViewerAPCCurveBox,
                      Control::ViewerAlignSPSBox,
                      Control::ViewerAlignMsPSBox,
                      Control::ViewerAlignMPCBox,
                      Control::ViewerVPSCurveBox,
                      Control::ViewerAlignVPSBox,
                      Control::ViewerCPSCurveBox,
                      Control::ViewerAlignCPSBox,
                      Control::ViewerVPCCurveBox,
                      Control::ViewerAlignVPCBox,
                      Control::ViewerCPCCurveBox,
                      Control::ViewerAlignCPCBox,
                      Control::ViewerAlignWeightedBox})
        onToggle(c, [this, c](bool) { onCurveToggle(c); });
    for (const MirrorRow& row : mirrorRows) {
        if (row.standardize != none) {
            const Control c = row.standardize;
            onToggle(c, [this, c](bool) { onStandardize(c); });
        }
        if (row.output != none && row.output != row.toggle) {
            const Control box = row.output;
            onToggle(box, [this, box](bool on) { onOutput(box, on); });
        }
    }
    onToggle(Control::ViewerOutputMultiMeanBox, [this](bool on) { onMultiMean(on); });

    // Display boxes that only repaint.
    for (Control c : {Control::ViewerClipSpectraBox, Control::ViewerClipCepstraBox,
                      Control::ViewerAbsoluteAlignBox})
        onToggle(c, [this](bool) {
            copyCurveToggles();
            post(Command::Recompute, false);
        });
    onToggle(Control::ViewerOneSidedBox, [this](bool on) {
        copyCurveToggles();
        settings_.showHalfPoints = on;
        if (links.halfPointsChanged) links.halfPointsChanged(on);
        setChecked(Control::ViewerStepwiseBox, true);
        post(Command::ShownPointsChanged);
    });
    for (Control c : {Control::ViewerFilterDbBox, Control::ViewerStretchXBox})
        onToggle(c, [this](bool) {
            copyCurveToggles();
            redrawSmallPanel();
        });
    onToggle(Control::ViewerWindowsGraphOffBox, [this](bool on) {
        copyCurveToggles();
        if (on) setChecked(Control::ViewerSpectrumGraphOffBox, true);
    });
    onToggle(Control::ViewerSpectrumGraphOffBox, [this](bool on) {
        copyCurveToggles();
        if (on) setChecked(Control::ViewerWindowsGraphOffBox, true);
    });
    onToggle(Control::ViewerForceT0PlotBox, [this](bool) {
        copyCurveToggles();
        state_.bordersRedrawRequested = true;
        if (!settings_.doPC && controls_.host)
            controls_.host->message("Turn on the \"" + caption(Control::ViewerForceF0Box) +
                                    "\" to see the T0 plot.\r" +
                                    "To do it unlock outputs, i.e. the \"" +
                                    caption(Control::ViewerLockOutputBox) + "\" at first");
    });
    onToggle(Control::ViewerT0DashLengthBox, [this](bool on) {
        state_.t0DashLength = on ? 5 : 16;
        setText(Control::ViewerT0DashLengthBox,
                "T0 Dash Length change, now=" + std::to_string(state_.t0DashLength) + " pts");
        setChecked(Control::ViewerStepwiseBox, true);
        post(Command::Recompute, true);
    });
    onToggle(Control::ViewerAveragingShowBox, [this](bool on) {
        copyCurveToggles();
        if (on) setChecked(Control::ViewerShowT0AveragingBox, true);
        post(Command::Recompute, false);
    });
    onToggle(Control::ViewerShowT0AveragingBox, [this](bool on) {
        if (state_.averagingRunActive) setChecked(Control::ViewerShowGraphsBox, on);
    });
    onToggle(Control::ViewerScaleWindowsBox, [this](bool) {
        copyCurveToggles();
        setChecked(Control::ViewerWindowsGraphOffBox, false);
        state_.weightsDirty = true;
        post(Command::ParameterChanged);
    });
    onToggle(Control::ViewerZeroFirstBinBox, [this](bool) {
        copyCurveToggles();
        post(Command::RewindRunOn);
    });
    onToggle(Control::ViewerFindT0Box, [this](bool) { copyCurveToggles(); });
    onToggle(Control::ViewerForceF0Box, [this](bool on) {
        settings_.forceF0 = on;
        setChecked(Control::StartAnalysisPCBox, on);
        setChecked(Control::ViewerAnalysisPCBox, on);
        if (on && controls_.host)
            controls_.host->message("Calculation of F0 will be forced from now");
        evaluateNeeds();
        post(Command::AskRestart);
    });

    // Navigation.
    onClick(Control::ViewerNextButton, [this] {
        state_.autoContinuous = false;
        setChecked(Control::ViewerShowGraphsBox, true);
        setEnabled(Control::StartSaveStreamsBox, false);
        setEnabled(Control::StartWindowShapeGroup, false);
        setEnabled(Control::StartRectangleFillingEdit, false);
        setEnabled(Control::StartGaussSmearEdit, false);
        state_.markerBackOffset = 0;
        post(Command::Next);
    });
    onClick(Control::ViewerBackButton, [this] { post(Command::Back); });
    onClick(Control::ViewerSaveRecordButton, [this] { post(Command::SaveRecord); });
    onClick(Control::ViewerSaveHistoryButton, [this] { post(Command::SaveHistory); });
    onClick(Control::ViewerGoToButton, [this] { post(Command::GoTo); });
    onClick(Control::ViewerRepeatButton, [this] {
        setChecked(Control::ViewerShowGraphsBox, true);
        drawUnderlines();
        post(Command::Repeat);
    });
    onClick(Control::ViewerRepaintButton, [this] {
        drawUnderlines();
        drawGuideLine();
        post(Command::Recompute, true);
        setChecked(Control::ViewerStepwiseBox, true);
    });
    onClick(Control::ViewerBreakButton, [this] {
        setChecked(Control::ViewerStepwiseBox, true);
        settings_.hibernateWhenFinished = false;
        setText(Control::StartPromptLabel,
                "Click \"" + std::string(controlInfo(Control::StartRunButton).caption) +
                    "\" to load wave signal");
        saveInit();
        post(Command::BreakPass);
    });
    onClick(Control::ViewerScratchButton, [this] {
        setChecked(Control::ViewerShowGraphsBox, true);
        setChecked(Control::ViewerStepwiseBox, true);
        if (controls_.host &&
            controls_.host->ask("Restart from scratch?", Buttons::YesNo, true) == Answer::Yes)
            post(Command::Restart);
        setChecked(Control::ViewerScratchLockBox, true);
    });
    onClick(Control::ViewerFinishButton, [this] {
        saveInit();
        if (controls_.host &&
            controls_.host->ask(
                "Break the analysis?\r\nChoose rather \"Break\" button (if you have not "
                "done it yet) if you like to save all reults...",
                Buttons::YesNo, false, "FFT") == Answer::Yes) {
            if (links.quit) links.quit();
        }
    });
    onClick(Control::ViewerStartWindowButton, [this] {
        setText(Control::StartLifterEdit, text(Control::ViewerLifterEdit));
        setVisible(Control::StartShowViewerButton, true);
        if (links.showStartWindow) links.showStartWindow();
        state_.command = Command::Idle;
    });

    onToggle(Control::ViewerStepwiseBox, [this](bool on) { onStepwise(on); });
    onToggle(Control::ViewerShowGraphsBox, [this](bool on) { onShowGraphs(on); });
    onToggle(Control::ViewerLockBreakBox,
             [this](bool on) { setEnabled(Control::ViewerBreakButton, !on); });
    onToggle(Control::ViewerLockFinishBox,
             [this](bool on) { setEnabled(Control::ViewerFinishButton, !on); });
    onToggle(Control::ViewerScratchLockBox,
             [this](bool on) { setEnabled(Control::ViewerScratchButton, !on); });
    onToggle(Control::ViewerLockOutputBox, [this](bool on) { onLockOutput(on); });
    onToggle(Control::ViewerLockDiagnosticBox, [this](bool on) { onLockDiagnostic(on); });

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
    drawGuideLine();
    // The window system resizes a window as it shows it: that never takes the place of a
    // command the operator has posted. A continuous run goes on and draws its next portion in
    // the new strip; only a stepwise run draws its portion again at once.
    if (state_.command == Command::Idle && settings_.stepwise) post(Command::Recompute, false);
}

// ---- handlers --------------------------------------------------------------------------------

void VisualizationWindow::onCurveToggle(Control c) {
    copyCurveToggles();
    evaluateNeeds();
    view_->visualization().redrawFrames = false;
    const std::pair<Control, Control> familyB[] = {
        {Control::ViewerVPSCurveBox, Control::ViewerAlignVPSBox},
        {Control::ViewerCPSCurveBox, Control::ViewerAlignCPSBox},
        {Control::ViewerVPCCurveBox, Control::ViewerAlignVPCBox},
        {Control::ViewerCPCCurveBox, Control::ViewerAlignCPCBox}};
    if (c == Control::ViewerAlignWeightedBox) {
        post(Command::RewindRunOn);
        return;
    }
    for (const auto& [toggle, align] : familyB) {
        if (c != toggle && c != align) continue;
        if (isChecked(toggle) || isChecked(align)) {
            enableOutputs(!isChecked(Control::ViewerLockOutputBox));
            setChecked(Control::ViewerStepwiseBox, true);
            post(Command::RewindRunOn);
        } else {
            post(Command::Recompute);
        }
        return;
    }
    enableOutputs(!isChecked(Control::ViewerLockOutputBox));
    if (c == Control::ViewerOriginalSignalCurveBox || c == Control::ViewerWeightedSignalCurveBox)
        signalRangeRule();
    post(Command::Recompute);
}

void VisualizationWindow::onOutput(Control box, bool on) {
    state_.outputsChanged = true;
    for (std::size_t s = 0; s < streamCount; ++s) {
        if (outputStreamBox(Stream(s)) != box) continue;
        if (!on) setText(box, "");
        if (links.outputChosen) {
            links.outputChosen(Stream(s), on);
        } else {
            settings_.streamChosen[s] = on;
            evaluateNeeds();
        }
    }
    enableOutputs(!isChecked(Control::ViewerLockOutputBox));
}

// Whether multi mean is standardized: the state of the standardize box of the bundle's stream
// while "Multi Mean" is checked.
bool VisualizationWindow::multiMeanStandardized() const {
    if (!isChecked(Control::ViewerOutputMultiMeanBox)) return false;
    const Control box = standardizeBoxOf(bundleStream(settings_.ccrBundle));
    return box != none && isChecked(box);
}

Control VisualizationWindow::standardizeBoxOf(Stream stream) const {
    for (const MirrorRow& row : mirrorRows)
        if (row.output != none && row.output == outputStreamBox(stream)) return row.standardize;
    return none;
}

void VisualizationWindow::onBundle(int bundle) {
    settings_.ccrBundle = std::uint8_t(bundle);
    view_->setPosition(Control::StartBundleGroup, bundle);
    // The bundle's stream is written with multi mean.
    if (isChecked(Control::ViewerOutputMultiMeanBox))
        setChecked(outputStreamBox(bundleStream(settings_.ccrBundle)), true);
    placeMultiMeanRow();
    setEnabled(Control::StartBundleGroup, view_->enabled(Control::StartStreamMultiMeanBox));
    setText(Control::StartStreamMultiMeanBox, multiMeanCaption(settings_));
}

// The multi-mean row sits under the row of its bundle's domain (spectra or cepstra), in the
// bundle's colour.
void VisualizationWindow::placeMultiMeanRow() {
    const bool spectral = settings_.ccrBundle < 2;
    view_->visualization().bundleColour =
        settings_.ccrBundle % 2 == 0 ? colour::yellow : colour::lime;
    const Control under = spectral ? Control::ViewerCPSCurveBox : Control::ViewerCPCCurveBox;
    const int top = control(under)->geometry().bottom() + 1 + 4;
    for (Control c : {Control::ViewerOutputMultiMeanBox, Control::ViewerAnalysisMultiMeanBox,
                      Control::ViewerStandardizeMultiMeanBox}) {
        QWidget* w = control(c);
        w->move(w->x(), c == Control::ViewerOutputMultiMeanBox ? top : top + 2);
    }
    drawUnderlines();
}

// "Multi Mean" takes the place of the single streams, with the averaging over 31 frames.
void VisualizationWindow::onMultiMean(bool on) {
    state_.outputsChanged = true;
    if (!on) setText(Control::ViewerOutputMultiMeanBox, "");
    if (links.outputChosen) links.outputChosen(Stream::MultiMean, on);
    if (on)
        for (std::size_t s = 0; s < streamCount; ++s)
            if (Stream(s) != Stream::MultiMean) setChecked(outputStreamBox(Stream(s)), false);
    if (on) setText(Control::ViewerAveragingFramesEdit, "31");
    settings_.streamChosen[streamIndex(Stream::MultiMean)] = on;
    evaluateNeeds();
    if (on) setChecked(outputStreamBox(bundleStream(settings_.ccrBundle)), true);
    placeMultiMeanRow();
    setVisible(Control::ViewerBundleGroup, on);
    setEnabled(Control::ViewerBundleGroup, on);
    if (controls_.host) controls_.host->processEvents();
    if (links.outputChosen) links.outputChosen(Stream::MultiMean, on);
    if (on && text(Control::ViewerOutputMultiMeanBox).empty())
        setText(Control::ViewerOutputMultiMeanBox, multiMeanCaption(settings_));
    setChecked(Control::ViewerStandardizeMultiMeanBox, multiMeanStandardized());
    drawUnderlines();
    enableOutputs(!isChecked(Control::ViewerLockOutputBox));
}

void VisualizationWindow::onStandardize(Control c) {
    const bool on = isChecked(c);
    if (c == Control::ViewerStandardizeMultiMeanBox) {
        if (isChecked(Control::ViewerOutputMultiMeanBox))
            setChecked(standardizeBoxOf(bundleStream(settings_.ccrBundle)), on);
        settings_.standardizeStream[streamIndex(Stream::MultiMean)] = on;
        setChecked(Control::StartStandardizeMultiMeanBox, on);
        return;
    }
    // The start window's box of the stream and the "$" of the output caption follow.
    for (std::size_t s = 0; s < streamCount; ++s)
        if (standardizeBoxOf(Stream(s)) == c && controls_.host)
            standardizeFromStart(settings_, *controls_.host, Stream(s), on);
    auto& vis = view_->visualization();
    switch (c) {
    case Control::ViewerStandardizePSBox:
        if (on) {
            settings_.spectrumRange = std::uint16_t(settings_.spectrumRangeDefault >> 4);
            vis.cepstrumRange = std::uint16_t(vis.cepstrumRangeBase / 5);
        } else {
            settings_.spectrumRange = 80;
            vis.cepstrumRange = vis.cepstrumRangeBase;
        }
        settings_.spectrumRangeDefault = settings_.spectrumRange;
        setText(Control::ViewerSpectrumZoomResetButton,
                "Reset " + std::to_string(settings_.spectrumRangeDefault));
        break;
    case Control::ViewerStandardizePCBox:
        vis.cepstrumRange = on ? 7 : vis.cepstrumRangeBase;
        break;
    case Control::ViewerStandardizeVPSBox:
    case Control::ViewerStandardizeCPSBox:
    case Control::ViewerStandardizeVPCBox:
    case Control::ViewerStandardizeCPCBox:
        setChecked(Control::ViewerStandardizeMultiMeanBox, multiMeanStandardized());
        break;
    default:
        break;
    }
    copyCurveToggles();
    signalRangeRule();
    standardizationChanged_ = true;
    post(Command::RewindRunOn, false);
}

void VisualizationWindow::onStepwise(bool on) {
    settings_.stepwise = on;
    setEnabled(Control::ViewerStartWindowButton, on);
    if (!on) {
        if (!state_.autoContinuous) setChecked(Control::ViewerLockOutputBox, true);
        state_.autoContinuous = false;
        setChecked(Control::ViewerLockFinishBox, true);
        setChecked(Control::ViewerLockSearchBox, true);
        setChecked(Control::ViewerScratchLockBox, true);
        if (state_.outputsChanged) {
            post(Command::AskRestart);
            state_.outputsChanged = false;
        }
    }
    setText(Control::ViewerStepwiseBox, std::string(stepwiseBoxCaption(on)));
    for (Control c :
         {Control::ViewerBackButton, Control::ViewerNextButton, Control::ViewerGoToButton})
        setEnabled(c, on && (c != Control::ViewerBackButton || state_.position > 0));
    view_->event(ViewEvent::FocusNext);
    if (files_.report.isOpen()) setEnabled(Control::ViewerSaveRecordButton, on);
    setEnabled(Control::StartSaveStreamsBox, false);
    setEnabled(Control::StartWindowShapeGroup, false);
    setEnabled(Control::StartRectangleFillingEdit, false);
    setEnabled(Control::StartGaussSmearEdit, false);
    if (!state_.averagingRunActive) {
        if (!on && !isChecked(Control::ViewerLockDiagnosticBox))
            setChecked(Control::ViewerLockDiagnosticBox, true);
        if (!on && !isChecked(Control::ViewerLockOutputBox))
            setChecked(Control::ViewerLockOutputBox, true);
    }
    setEnabled(Control::ViewerAveragingShowBox, on);
    setEnabled(Control::ViewerScratchButton, false);
    setChecked(Control::ViewerScratchLockBox, true);
    if (state_.command != Command::AskRestart) state_.command = Command::Analyse;
    state_.markerBackOffset = 0;
    setEnabled(Control::ViewerT0LimitGroup, on);
}

void VisualizationWindow::onShowGraphs(bool on) {
    settings_.showGraphs = on;
    setChecked(Control::ViewerStepwiseBox, on);
    evaluateNeeds();
    if (controls_.host) controls_.host->processEvents();
    state_.bordersRedrawRequested = on;
}

void VisualizationWindow::onLockOutput(bool locked) {
    const bool unlocked = !locked;
    if (unlocked) setChecked(Control::ViewerStepwiseBox, true);
    enableOutputs(unlocked);
    if (standardizationChanged_) {
        standardizationChanged_ = false;
        post(Command::AskRestart);
    }
    if (controls_.host) controls_.host->processEvents();
    const std::string cap = caption(Control::ViewerLockOutputBox);
    if (unlocked && controls_.host)
        controls_.host->message(
            "Any change in the outputs streams content will start analysis from "
            "scratch.\r\nNothing, but a report additions, will be saved when the \"" +
            cap + "\" is not checked");
    if (files_.report.isOpen()) {
        files_.report.write(
            "\r>>>>>>>>\rThe \"" + cap + "=" + (locked ? "True" : "False") +
            (locked ? "\" was locked - the output check boxes were closed for changes.\rThe "
                      "\"Analysis parameters\" list will be repeated"
                    : "\" was unlocked - the output check boxes were opened for changes.\rThe "
                      "\"Analysis parameters\" list will be repeated") +
            "\rThe last one will be valid\r <<<<<<<<\r\n");
        files_.report.flush();
    }
}

void VisualizationWindow::onLockDiagnostic(bool locked) {
    settings_.lockDiagnosticBox = locked;
    setEnabled(Control::ViewerDiagnosticGroup, !locked);
    if (!locked) setChecked(Control::ViewerStepwiseBox, true);
    if (!state_.windowsSearchRunning && controls_.host) {
        if (!locked)
            controls_.host->message(
                "After locking you will be offered to restart analysis from "
                "scratch\r\n- it is a must if you have changed the sweeping windows "
                "width or averaging parameter, etc.");
        else if (controls_.host->ask(
                     "Restart from scratch (due to relocking the \"Diagnostic Box\")?\r\n- "
                     "it is a must if you have changed the sweeping windows width or "
                     "averaging parameter, etc.",
                     Buttons::YesNo, true) == Answer::Yes)
            post(Command::AskRestart);
    }
    setVisible(Control::ViewerShowT0AveragingBox, !locked);
    if (locked) {
        setChecked(Control::ViewerSinusHarmonicsBox, false);
        view_->setPosition(Control::ViewerFilterGroup, 0);
    }
    setChecked(Control::ViewerAveragingShowBox, true);
    setChecked(Control::ViewerShowGraphsBox, true);
}

void VisualizationWindow::onWindowShape(int index) {
    settings_.windowShape = WindowShape(index);
    view_->setPosition(Control::ViewerF0WindowShapeGroup, index);
    view_->setPosition(Control::StartWindowShapeGroup, index);
    view_->setPosition(Control::StartF0WindowShapeGroup, index);
    const bool gauss = settings_.windowShape == WindowShape::Gauss;
    for (Control c : {Control::ViewerGaussDeviationLabel, Control::ViewerGaussIncLabel,
                      Control::ViewerGaussDecLabel, Control::ViewerGaussDeviationEdit})
        setVisible(c, gauss);
    if (gauss)
        setText(Control::ViewerGaussDeviationLabel,
                "=dev*\r\n" + std::to_string(settings_.gaussRatioDivisor));
    setVisible(Control::ViewerWindowGraphTitleLabel, true);
    if (!isChecked(Control::ViewerWindowsGraphOffBox)) {
        const auto* b =
            controls_.groups[std::size_t(Control::ViewerWindowShapeGroup)]->button(index);
        setText(Control::ViewerWindowGraphTitleLabel,
                "Weighting window \"" + fromQt(b->text()) + "\"");
    }
    setEnabled(Control::ViewerGaussRatioEdit, gauss);
    state_.weightsDirty = true;
    post(Command::ParameterChanged);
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
