#include "start/small_drawings.h"
#include "start/start_layout.h"

#include "base/format.h"
#include "plot/analysis_plots.h"
#include "plot/signal_preview.h"
#include "windows_view.h"

#include <QLabel>
#include <QPointer>

#include <stdexcept>

namespace spectral {

namespace {

// The small drawings sit side by side under the WAV data parameters; their titles 16 pixels
// above them. The filter drawing is as high as the weighting window's, its width follows.
constexpr PlotArea windowGraphPlace{1180, 840, 185, 105};
constexpr int filterGraphLeft = 1420;
constexpr int titleRise = 16;

QRect qrect(const PlotArea& a) {
    return {a.left, a.top, a.width, a.height};
}

// A caption as shown: the accelerator mark dropped, a doubled one kept as one ampersand.
std::string shownCaption(std::string_view c) {
    std::string out;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i] == '&' && i + 1 < c.size()) ++i;
        out += c[i];
    }
    return out;
}

} // namespace

SmallDrawings::SmallDrawings(const AnalysisSettings& settings, WindowsView& view, Canvas& canvas,
                             QWidget& surface, const SignalPreview& preview)
    : s_(settings), view_(view), canvas_(canvas), surface_(surface), preview_(preview) {
    // The view outlives the window in some programs: a plot point after the window is gone draws
    // nothing.
    view_.plotListeners.push_back(
        [self = QPointer<SmallDrawings>(this)](PlotPoint point, std::span<const double> values) {
            if (self) self->draw(point, values);
        });
}

void SmallDrawings::build() {
    QWidget* w = &surface_;
    // The pointer's screen coordinates, under the drawings that the pointer reads.
    auto* pointer = new QLabel("", w);
    // Placed 14 pixels below the weighting-window drawing, at its left edge.
    pointer->setGeometry(windowGraphPlace.left, windowGraphPlace.bottom() + 14, 300, 20);
    view_.attach(Control::StartPointerLabel, pointer);

    windowArea_ = windowGraphPlace;
    // The height has to be set before `filterPanelWidth`, because the width is derived from it.
    filterArea_ = {filterGraphLeft, windowGraphPlace.top, 0, windowGraphPlace.height};
    filterArea_.width = filterPanelWidth();
    // The drawings are made on the canvas; these stand for the two panels in the layout.
    auto panel = [&](Control c, const PlotArea& a) {
        auto* p = new QWidget(w);
        p->setGeometry(qrect(a));
        // Transparent to the mouse, so a pointer over a panel still reaches the surface's
        // `mouseMoveEvent` and the read-out.
        p->setAttribute(Qt::WA_TransparentForMouseEvents);
        p->hide();
        view_.attach(c, p);
    };
    panel(Control::StartFilterShapePanel, filterArea_);
    panel(Control::StartWindowGraphPanel, windowArea_);
    auto title = [&](Control c, const PlotArea& a, int width) {
        auto* l = new QLabel(toQt(creationCaption(c)), w);
        // Both titles sit on one row, titleRise pixels above the shared top of the drawings. The
        // window title's width works out to 1420 - 1180 - 10 = 230 pixels, which stops it short of
        // the filter drawing.
        l->setGeometry(a.left, filterArea_.top - titleRise, width, titleRise);
        l->hide();
        view_.attach(c, l);
    };
    title(Control::StartFilterShapeLabel, filterArea_, filterArea_.width + 60);
    title(Control::StartWindowGraphTitleLabel, windowArea_,
          filterGraphLeft - windowArea_.left - 10);
    view_.setText(Control::StartWindowGraphTitleLabel, "");
}

void SmallDrawings::initialState() {
    for (Control c : {Control::StartFilterShapeLabel, Control::StartFilterShapePanel})
        view_.setVisible(c, false);
    view_.setText(Control::StartPointerLabel, "");
}

// As wide against its height as the visualization window's cepstrum panel.
int SmallDrawings::filterPanelWidth() const {
    const PlotArea& cepstrum = view_.panels().cepstrum;
    // Keeps the cepstrum panel's aspect ratio. For example, a 400x200 cepstrum and a 105-pixel
    // height give a width of 400*105/200 = 210.
    return int(fmt::roundHalfEven(double(cepstrum.width) * filterArea_.height / cepstrum.height));
}

void SmallDrawings::fitFilterPanel() {
    filterArea_.width = filterPanelWidth();
    // Only the width changes; the panel keeps its place and height.
    view_.widget(Control::StartFilterShapePanel)->resize(filterArea_.width, filterArea_.height);
}

void SmallDrawings::draw(PlotPoint point, std::span<const double> values) {
    const VisualizationState& vis = view_.visualization();
    const PlotContext ctx{canvas_, nullptr, s_.windowWidth, s_.showGraphs, false};
    if (point == PlotPoint::WindowWeights) {
        if (vis.windowsGraphOff) return;
        view_.setVisible(Control::StartWindowGraphTitleLabel, true);
        // The modulo keeps the index inside the eight captions of `windowShapeItems`.
        view_.setText(Control::StartWindowGraphTitleLabel,
                      shownCaption(windowShapeItems[std::size_t(s_.windowShape) % 8]));
        // The placeholder panel is hidden so that the drawing made on the canvas shows through.
        view_.setVisible(Control::StartWindowGraphPanel, false);
        // The returned scale is kept for `readOut`, which converts pointer pixels back into
        // samples and weights.
        windowScale_ =
            drawWindowGraph(ctx, windowArea_, values, s_.windowShape, vis.scaleAllButFlatTop);
        // Widened by one pixel so the repaint covers the right and bottom edge lines as well.
        surface_.update(qrect(windowArea_).adjusted(0, 0, 1, 1));
    } else if (point == PlotPoint::FilterShape) {
        // The scale is stored before the title is shown, so a read-out over the drawing from now
        // on has a scale to use.
        filterScale_ = FilterDraw(ctx, filterArea_, values, s_.windowWidth, colour::black,
                                  vis.filterDb, vis.stretchX, view_.reportLine);
        view_.setVisible(Control::StartFilterShapeLabel, true);
        surface_.update(qrect(filterArea_).adjusted(0, 0, 1, 1));
    }
}

void SmallDrawings::readPointer(int x, int y) {
    const QPoint screen = surface_.mapToGlobal(QPoint(x, y));
    view_.setText(Control::StartPointerLabel, "(x, y)=(" + std::to_string(screen.x()) + ", " +
                                                  std::to_string(screen.y()) + ")");
    try {
        readOut(x, y);
    } catch (const std::exception&) {
        // A drawing not made yet has no scale: the labels stay as they are.
    }
}

void SmallDrawings::readOut(int x, int y) {
    const double rate = s_.samplingRate;
    const Rgb under = canvas_.pixel(x, y);
    auto inside = [&](const PlotArea& a, int slack) {
        // The slack widens only the left edge. The preview strip passes 3, so with a strip left of
        // 100, x = 97 already counts as inside.
        return x >= a.left - slack && x <= a.right() && y >= a.top && y <= a.bottom();
    };
    // The label reads as a legend of what is pointed at: it takes the pixel's colour.
    auto show = [&](Control c, const std::string& text) {
        auto* label = static_cast<QLabel*>(view_.widget(c));
        // The text turns white on these dark colours and stays black on all others.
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
        // The pixel offset becomes a filter bin. For example, with a rate of 8000 and a window
        // width of 256, bin 32 reads as 32*8000/256 = 1000 Hz.
        const long long b = fmt::roundHalfEven((x - filterArea_.left) / filterScale_.pixelsPerX);
        const double level = (filterScale_.baselineY - y) / filterScale_.pixelsPerY + 2.9 + 0.96;
        show(Control::StartFilterShapeLabel, "(" + number(b) + ", " + number(y) + ")= (" +
                                                 fmt::fixed(b * rate / s_.windowWidth, 8, 0) +
                                                 "Hz, " + fmt::fixed(level, 8, 3) + ")");
    } else if (inside(preview_.strip, 3)) {
        const PanelScale& sc = preview_.previewScale;
        // The strip shows one page of the signal, so the page's first sample is added to the pixel
        // offset. The time is then that sample divided by the rate.
        const long long k = fmt::roundHalfEven((x - preview_.strip.left) / sc.pixelsPerX) +
                            preview_.previewPageStart;
        const long long a = sc.baselineY - y;
        show(Control::StartPreviewFirstLabel, "(" + number(k) + "pts, " + number(a) + "pts)= (" +
                                                  fmt::fixed(k / rate, 8, 3) + "s, " +
                                                  fmt::fixed(a / sc.pixelsPerY, 8, 3) + "mV)");
    } else if (inside(windowArea_, 0)) {
        // The pixel offset becomes a sample of the window. At a rate of 8000, sample 80 reads as
        // 80*1000/8000 = 10 ms.
        const long long t = fmt::roundHalfEven((x - windowArea_.left) / windowScale_.pixelsPerX);
        const double w =
            (windowArea_.bottom() - y + windowScale_.baselineY / 1000.0) / windowScale_.pixelsPerY;
        show(Control::StartWindowGraphTitleLabel, "(" + number(t) + ", " + number(y) + ")= (" +
                                                      fmt::fixed(t * 1000 / rate, 8, 0) + "ms, " +
                                                      fmt::fixed(w, 8, 3) + ")");
    } else {
        // Off all three areas, both labels go back to their titles on the title row with default
        // colours. The window title then reads the generic text rather than the shape's caption.
        for (const auto& [c, text] :
             {std::pair{Control::StartFilterShapeLabel, "Filters shape"},
              {Control::StartWindowGraphTitleLabel, "Weighting windows shape"}}) {
            QWidget* label = view_.widget(c);
            label->move(label->x(), filterArea_.top - titleRise);
            label->setAutoFillBackground(false);
            label->setPalette(QPalette());
            view_.setText(c, text);
        }
    }
}

} // namespace spectral
