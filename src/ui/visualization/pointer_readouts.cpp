/*
 * Turns a pointer position on the drawing surface into readouts for the panel beneath it. read
 * tries the T0 strip, signal, spectrum, cepstrum, phase, filter graph and window graph in that
 * order, and the first match wins. Each branch converts pixels to units through its panel's scale,
 * the sampling rate and the window width. The large panels share one floating readout label moved
 * into the panel, while the two small graphs write into their title labels and hide it. Each
 * readout label takes the colour of the pixel under the pointer, and the coordinates label shows
 * the position in screen coordinates.
 */
#include "visualization/pointer_readouts.h"

#include "base/format.h"
#include "plot/canvas.h"

#include <QLabel>

#include <numbers>

namespace spectral {

PointerReadouts::PointerReadouts(ViewerControls& controls, const AnalysisSettings& settings,
                                 const RunState& state, const Canvas& canvas,
                                 const QWidget& surface)
    : controls_(controls), settings_(settings), state_(state), canvas_(canvas), surface_(surface) {}

void PointerReadouts::read(int x, int y) {
    const PlotPanels& p = controls_.view.panels();
    const PanelScales& sc = controls_.view.scales();
    const double rate = settings_.samplingRate;
    const int n = settings_.windowWidth;
    const QPoint global = surface_.mapToGlobal(QPoint(x, y));
    controls_.setText(Control::ViewerCoordinatesLabel, "(x, y)=(" + std::to_string(global.x()) +
                                                           ", " + std::to_string(global.y()) + ")");
    QLabel* readout = static_cast<QLabel*>(controls_.control(Control::ViewerReadoutLabel));
    const Rgb under = canvas_.pixel(x, y);
    // Text turns white on the dark plot colours and black on any other.
    const bool dark = under == colour::blue || under == colour::green || under == colour::olive ||
                      under == colour::black || under == colour::purple;
    auto colourLabel = [&](QLabel* l) {
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, qcolour(under));
        pal.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        l->setPalette(pal);
    };
    auto within = [&](const PlotArea& a) {
        return x <= a.right() && y >= a.top && y <= a.bottom();
    };
    auto show = [&](const PlotArea& a, int dy, const std::string& t) {
        controls_.setVisible(Control::ViewerReadoutLabel, true);
        colourLabel(readout);
        readout->move(a.left + 10, dy);
        controls_.setText(Control::ViewerReadoutLabel, t);
    };
    // Bins above half the window width are read as negative: with n = 512, bin 300 gives -212.
    auto wrapBin = [&](double b) { return b / n > 0.5 ? b - n : b; };
    if (x <= p.strip.right() && y > p.strip.top && y <= p.strip.bottom() &&
        sc.t0Strip.pixelsPerX > 0) {
        const double px = x - p.strip.left;
        // With 2 pixels per slice, 7 pixels in gives round(3.5 + 0.5) = 4 slices after the page
        // start; the time shown is slices times jumpPoints over the rate.
        const long long slice =
            state_.stripPageStart + fmt::roundHalfEven(px / sc.t0Strip.pixelsPerX + 0.5);
        // The height is at least 1 pixel, so T0 is never 0: 20 pixels at 0.5 pixels per unit and
        // 10000 Hz give 20·1000/5000 = 4 ms, shown as 250 Hz.
        const int py = std::max(y - p.strip.top, 1);
        const double t0 = py * 1000.0 / (sc.t0Strip.pixelsPerY * rate);
        show(p.strip, p.strip.bottom() - 16,
             "slice nbr " + std::to_string(slice) + " = " +
                 fmt::fixed(slice * double(settings_.jumpPoints) / rate, 8, 2) + "s, " +
                 "T0 = " + fmt::fixed(t0, 8, 3) +
                 "ms=" + std::to_string(fmt::roundHalfEven(1000.0 / t0)) + "Hz");
    } else if (within(p.signal) && sc.signal.pixelsPerX > 0) {
        const double t = (x - p.signal.left) / sc.signal.pixelsPerX;
        const double a = (sc.signal.baselineY - y) / sc.signal.pixelsPerY;
        // Local time t counts points from the shown position; adding state_.position gives the
        // point in the whole recording.
        const double origin = state_.position + t;
        show(p.signal, p.signal.top + 14,
             "Origins time: " + fmt::fixed(origin, 8, 0) + " pts, ie " +
                 fmt::fixed(origin / rate, 4, 3) + "s;" + " locals: time=" + fmt::fixed(t, 8, 1) +
                 " pts, i.e. " + fmt::fixed(t * 1000 / rate, 8, 4) +
                 " ms, ampl.=" + fmt::fixed(a, 8, 4));
    } else if (within(p.spectrum) && sc.spectrum.pixelsPerX > 0) {
        // A bin becomes hertz as bin × rate / n: bin 64 at 16000 Hz with n = 512 is 2000 Hz.
        const double b = wrapBin((x - p.spectrum.left) / sc.spectrum.pixelsPerX);
        show(p.spectrum, p.spectrum.top + 2,
             std::to_string(fmt::roundHalfEven(b)) + ",  " + fmt::fixed(b * rate / n, 8, 0) +
                 "Hz, " + fmt::fixed((sc.spectrum.baselineY - y) / sc.spectrum.pixelsPerY, 8, 2) +
                 (settings_.neperScale ? " Np" : " dB"));
    } else if (within(p.cepstrum) && controls_.view.visualization().cepstrumXScale > 0) {
        double q = (x - p.cepstrum.left) / controls_.view.visualization().cepstrumXScale;
        // Quefrencies past half the window wrap to negative ones. q = 100 points at 10000 Hz reads
        // 10 ms = 100 Hz, and the hertz part is left out when q is not positive.
        if (q > n / 2) q -= n;
        std::string t = std::to_string(x) + " x; " + fmt::fixed(q, 8, 3) + "pt.,  " +
                        fmt::fixed(1000 * q / rate, 8, 3) + "ms";
        if (q > 0) t += "=" + fmt::fixed(rate / q, 8, 3) + "Hz. ";
        t += " Cepstr. ampl.=" +
             fmt::fixed((sc.cepstrum.baselineY - y) / sc.cepstrum.pixelsPerY, 8, 3);
        show(p.cepstrum, p.cepstrum.top + 2, t);
    } else if (within(p.phase) && sc.phase.pixelsPerX > 0) {
        const double b = wrapBin((x - p.phase.left) / sc.phase.pixelsPerX);
        // The phase is read in radians from the baseline and is also shown in degrees.
        const double phi = (sc.phase.baselineY - y) / sc.phase.pixelsPerY;
        show(p.phase, p.phase.top + 2,
             std::to_string(fmt::roundHalfEven(b)) + ",  " + fmt::fixed(b * rate / n, 8, 0) +
                 "Hz, " + fmt::fixed(phi, 8, 2) +
                 " rad = " + fmt::fixed(phi * 180 / std::numbers::pi, 8, 2) + " grad");
    } else if (x >= p.filterGraph.left - 2 && x <= p.filterGraph.right() &&
               y >= p.filterGraph.top && y <= p.filterGraph.bottom() &&
               sc.filterPanel.pixelsPerX > 0) {
        // The small graphs hide the floating readout; the filter graph's area reaches 2 pixels
        // left of its left edge.
        controls_.setVisible(Control::ViewerReadoutLabel, false);
        colourLabel(static_cast<QLabel*>(controls_.control(Control::ViewerSmallPanelTitleLabel)));
        const double b = (x - p.filterGraph.left) / sc.filterPanel.pixelsPerX;
        const bool db = controls_.isChecked(Control::ViewerFilterDbBox);
        // The value is 1 at the graph's top and falls by 1 for every pixelsPerY pixels; with the
        // dB box checked it is lowered by a further 1.
        const double v = 1 - (y - p.filterGraph.top) / sc.filterPanel.pixelsPerY - (db ? 1 : 0);
        controls_.setText(Control::ViewerSmallPanelTitleLabel,
                          "(" + std::to_string(fmt::roundHalfEven(b)) + ", " + std::to_string(y) +
                              ")= (" + fmt::fixed(b * rate / n, 8, 0) + "Hz, " +
                              fmt::fixed(v, 8, 3) + ")" + (db ? "dB)" : ")"));
    } else if (x >= p.windowGraph.left && x <= p.windowGraph.right() && y >= p.windowGraph.top &&
               y <= p.windowGraph.bottom() && sc.windowPanel.pixelsPerX > 0) {
        controls_.setVisible(Control::ViewerReadoutLabel, false);
        colourLabel(static_cast<QLabel*>(controls_.control(Control::ViewerWindowGraphTitleLabel)));
        const double t = (x - p.windowGraph.left) / sc.windowPanel.pixelsPerX;
        // Window graph time is in points, shown in milliseconds; the weight counts up from the
        // graph's bottom, offset by baselineY / 1000.
        const double w = (p.windowGraph.bottom() - y + sc.windowPanel.baselineY / 1000.0) /
                         sc.windowPanel.pixelsPerY;
        controls_.setText(Control::ViewerWindowGraphTitleLabel,
                          "(" + std::to_string(fmt::roundHalfEven(t)) + ", " + std::to_string(y) +
                              ")= (" + fmt::fixed(1000 * t / rate, 8, 3) + "ms, " +
                              fmt::fixed(w, 8, 3) + ")");
    } else {
        // Off every panel the readout is hidden and parked in the signal panel. The small panel
        // title keeps its text only while it is visible, and the window graph title is restored.
        controls_.setVisible(Control::ViewerReadoutLabel, false);
        readout->move(p.signal.left + 10, p.signal.top + 16);
        controls_.setText(Control::ViewerSmallPanelTitleLabel,
                          controls_.view.visible(Control::ViewerSmallPanelTitleLabel)
                              ? controls_.text(Control::ViewerSmallPanelTitleLabel)
                              : "");
        controls_.setText(Control::ViewerWindowGraphTitleLabel, "Weighting windows shape");
    }
}

} // namespace spectral
