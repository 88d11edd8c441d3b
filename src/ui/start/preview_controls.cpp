/*
 * Builds and drives the signal preview's widgets on the start window's surface: the strip the
 * preview is drawn into, its labels, the manipulation box's page buttons, and the reading progress
 * bar with its break button. The strip's geometry is stored in the shared preview state, so
 * drawing and the widgets agree, and fitStrip resizes both when the window's width changes. The
 * buttons and scroll bars only set flags in the preview or run state (a page press, a redraw or
 * exit request, a reading break) for the drawing and reading code to act on. initialState also
 * hooks the host's preview request so the run driver draws the preview on this window.
 */
#include "start/preview_controls.h"
#include "start/start_layout.h"

#include "plot/signal_preview.h"
#include "qt_host.h"
#include "windows_view.h"

#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace spectral {

namespace {

constexpr int fontSize = 8; // the layout's 8-point font
// The preview strip keeps at least this width, however narrow the window gets: a page must
// hold samples.
constexpr int minimumStripWidth = 100;
// Keeps the "End" label near the strip's right edge when fitStrip moves it.
constexpr int endLabelInset = 120; // the "End" label's left edge from the strip's right edge

} // namespace

PreviewControls::PreviewControls(SignalPreview& preview, RunState& state, Host& host,
                                 WindowsView& view, Canvas& canvas, QWidget& surface)
    : preview_(preview), state_(state), host_(host), view_(view), canvas_(canvas),
      surface_(surface) {}

void PreviewControls::build() {
    QWidget* w = &surface_;
    // The strip spans the surface less its margins; it shows only during the preview.
    const int stripLeft = 5 * fontSize + 10;
    // With the 8-point font the strip starts at x = 50, leaving 40 pixels free on its right.
    preview_.strip = {stripLeft, 20, startSurfaceWidth - 10 - stripLeft - 40, 170};
    auto* strip = new QWidget(w);
    strip->hide();
    // The strip only marks where the preview is drawn; mouse events pass through to the surface
    // beneath.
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
    label(Control::StartPreviewEndLabel, "End",
          {preview_.strip.right() - endLabelInset, below + 16, 140, 18});

    auto* box = new QGroupBox("Signal preview manipulation box", w);
    box->setGeometry(50, 240, 900, 90);
    box->hide();
    view_.attach(Control::StartPreviewBox, box);
    // Buttons sit 72 pixels apart in PreviewButton order; each press is handed to the preview
    // together with the button it stands for.
    for (int b = 0; b < previewButtonCount; ++b) {
        const auto button = static_cast<PreviewButton>(b);
        const Control c = previewButtonControl(button);
        auto* push = new QPushButton(toQt(creationCaption(c)), box);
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
    auto* breakReading =
        new QPushButton(toQt(creationCaption(Control::StartBreakReadingButton)), w);
    breakReading->setGeometry(660, 336, 180, 28);
    view_.attach(Control::StartBreakReadingButton, breakReading);
    // Only sets the break flag; the reading loop has to notice it.
    connect(breakReading, &QPushButton::clicked, this, [this] { state_.readingBreak = true; });
    label(Control::StartReadingPercentLabel, "", {850, 340, 80, 20});
}

void PreviewControls::redrawOnScroll(const QScrollArea& scroll) {
    for (const QScrollBar* bar : {scroll.verticalScrollBar(), scroll.horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] { preview_.requests.redraw = true; });
}

void PreviewControls::initialState() {
    view_.setEnabled(Control::StartBreakReadingButton, false);
    // The backward buttons start disabled; the run enables the preview buttons again through
    // enablePreviewButtons.
    for (PreviewButton b : {PreviewButton::Back, PreviewButton::Begin, PreviewButton::Back10})
        view_.setEnabled(previewButtonControl(b), false);
    view_.setText(Control::StartReadingPercentLabel, "");
    view_.setVisible(Control::StartPreviewBox, false);
    preview_.requests.redraw = false;

    // The preview draws on this window; the run driver asks for it through the host.
    if (auto* qtHost = dynamic_cast<QtHost*>(&host_))
        qtHost->onSignalPreview = [this](const std::filesystem::path& wave,
                                         const std::filesystem::path& cath, std::uint64_t offset,
                                         std::uint32_t bytes, std::uint16_t width) {
            // The strip is drawn between event passes; the surface shows it as it grows.
            QTimer refresh;
            // The timer lives only during this call; it can repaint the surface only if
            // showSignalPreview lets events run.
            connect(&refresh, &QTimer::timeout, &surface_, [this] { surface_.update(); });
            refresh.start(40);
            showSignalPreview(preview_, canvas_, host_, wave, cath, offset, bytes, width);
            // A final repaint shows the strip as drawn when the preview returns.
            surface_.update();
        };
}

// The strip follows the window's width (up to the surface's); the preview redraws its page at
// the next page end.
void PreviewControls::fitStrip(int windowWidth) {
    PlotArea& strip = preview_.strip;
    // Example: with the strip's left at 50, a 600-pixel window gives a width of 510; a 150-pixel
    // window gives 60, raised to the minimum of 100.
    strip.width =
        std::max(minimumStripWidth, std::min(windowWidth, startSurfaceWidth) - strip.left - 40);
    view_.widget(Control::StartPreviewStrip)->resize(strip.width, strip.height);
    QWidget* end = view_.widget(Control::StartPreviewEndLabel);
    // The "End" label keeps its height and follows the strip's new right edge.
    end->move(strip.right() - endLabelInset, end->y());
    preview_.requests.redraw = true;
}

void PreviewControls::focusExit() {
    // The exit button may not be registered, in which case nothing gets focus.
    if (auto* exit = view_.widget(Control::StartPreviewExitButton)) exit->setFocus();
}

} // namespace spectral
