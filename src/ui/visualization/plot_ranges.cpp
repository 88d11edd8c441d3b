/*
 * Handles the viewer controls that set the plots' ranges. Spectrum ranges live in settings_, and
 * cepstrum ranges and plot points in the visualization state. Each handler writes one of them and
 * posts Recompute, ScaleChanged or ShownPointsChanged for the redraw, setting keepCepstrumRange
 * where it set the cepstrum range. cepstrumRangeBase is the reference for the cepstrum zoom ratio
 * and Reset, and leaving the range edit makes the current range the new base. Mouse releases on
 * the cepstrum range caption are filtered here to show or hide the range edit.
 */
#include "visualization/plot_ranges.h"

#include "base/format.h"
#include "base/host.h"

#include <QEvent>
#include <QLineEdit>

#include <charconv>
#include <cmath>

namespace spectral {

PlotRanges::PlotRanges(ViewerControls& controls, AnalysisSettings& settings)
    : controls_(controls), settings_(settings) {
    controls_.onToggle(Control::ViewerNeperBox, [this](bool on) { onNeper(on); });
    controls_.onToggle(Control::ViewerBigScaleBox, [this](bool on) {
        auto& vis = controls_.view.visualization();
        // Big scale is eight times the base, clamped to fit 16 bits: a base of 10000 gives 65535,
        // not 80000.
        const int r = on ? vis.cepstrumRangeBase * 8 : vis.cepstrumRangeBase;
        vis.cepstrumRange = std::uint16_t(std::min(r, 65535));
        vis.keepCepstrumRange = true;
        controls_.post(Command::Recompute, false);
    });
    controls_.onToggle(Control::ViewerWideCepstraBox, [this](bool on) {
        settings_.wideCepstra = on;
        auto& vis = controls_.view.visualization();
        // Wide cepstra plot lifterThreshold points, otherwise shownPoints; the x scale is panel
        // pixels per point, so 600 pixels over 300 points gives 2.
        vis.cepstrumPlotPoints =
            std::uint16_t(on ? settings_.lifterThreshold : settings_.shownPoints);
        vis.cepstrumXScale =
            double(controls_.view.panels().cepstrum.width) / vis.cepstrumPlotPoints;
        controls_.post(Command::Recompute);
    });
    for (Control c : {Control::ViewerSpectrumZoomInButton, Control::ViewerSpectrumZoomOutButton,
                      Control::ViewerSpectrumZoomResetButton, Control::ViewerCepstrumZoomInButton,
                      Control::ViewerCepstrumZoomOutButton, Control::ViewerCepstrumZoomResetButton})
        controls_.onClick(c, [this, c] { onZoom(c); });

    controls_.onExit(Control::ViewerCepstrumRangeEdit, [this] { onCepstrumRangeExit(); });
    // Enter applies the value just as leaving the edit does; the edit is the connection's context,
    // so the connection ends with it.
    QObject::connect(controls_.as<QLineEdit>(Control::ViewerCepstrumRangeEdit),
                     &QLineEdit::returnPressed, controls_.control(Control::ViewerCepstrumRangeEdit),
                     [this] { onCepstrumRangeExit(); });

    controls_.control(Control::ViewerCepstrumRangeLabel)->installEventFilter(this);
    controls_.onChoice(Control::ViewerT0LimitGroup, [this](int id) {
        controls_.view.visualization().t0Limit = T0Limit(id);
        controls_.post(Command::ShownPointsChanged, true);
    });
}

// Only a mouse release on the cepstrum range caption is consumed; every other event goes on as
// usual.
bool PlotRanges::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        watched == controls_.control(Control::ViewerCepstrumRangeLabel)) {
        onCepstrumRangeLabel();
        return true;
    }
    return false;
}

void PlotRanges::onNeper(bool on) {
    settings_.neperScale = on;
    auto& vis = controls_.view.visualization();
    // Neper sets the spectrum range to 10 and the cepstrum range to an eighth of the base (80
    // gives 10); unchecking restores the default and the base.
    if (on) {
        settings_.spectrumRange = 10;
        vis.cepstrumRange = std::uint16_t(vis.cepstrumRangeBase >> 3);
    } else {
        settings_.spectrumRange = settings_.spectrumRangeDefault;
        vis.cepstrumRange = vis.cepstrumRangeBase;
    }
    vis.keepCepstrumRange = true;
    controls_.post(Command::ScaleChanged);
}

void PlotRanges::onZoom(Control c) {
    auto& vis = controls_.view.visualization();
    // Ratio of the reference range to the current one: a reference of 80 and a range of 20 read 4.
    auto ratio = [](int base, int range) { return fmt::fixed(double(base) / range, 15, 3); };
    const bool spectrum = c == Control::ViewerSpectrumZoomInButton ||
                          c == Control::ViewerSpectrumZoomOutButton ||
                          c == Control::ViewerSpectrumZoomResetButton;
    if (spectrum) {
        std::uint16_t& r = settings_.spectrumRange;
        const int base = settings_.spectrumRangeDefault;
        if (c == Control::ViewerSpectrumZoomInButton) {
            // Halving rounds half to even and stops at 2: from 3 it goes to 2, since 1.5 rounds to
            // 2. Doubling stops below 32768, so the range stays within 16 bits.
            if (r > 2) r = std::uint16_t(fmt::roundHalfEven(r / 2.0L));
            controls_.setText(Control::ViewerSpectrumZoomLabel, "Augmentation " + ratio(base, r));
        } else if (c == Control::ViewerSpectrumZoomOutButton) {
            if (r < 32768) r = std::uint16_t(r * 2);
            controls_.setText(Control::ViewerSpectrumZoomLabel, "Augmentation " + ratio(base, r));
        } else {
            r = std::uint16_t(base);
            controls_.setText(Control::ViewerSpectrumZoomLabel, "Augmentation 1");
            controls_.setText(Control::ViewerSpectrumZoomResetButton,
                              "Reset " + std::to_string(base));
        }
        // A spectrum zoom checks Stepwise and clears redrawFrames before asking for the recompute.
        controls_.setChecked(Control::ViewerStepwiseBox, true);
        controls_.view.visualization().redrawFrames = false;
        controls_.post(Command::Recompute, false);
        return;
    }
    std::uint16_t& r = vis.cepstrumRange;
    if (c == Control::ViewerCepstrumZoomInButton) {
        // The cepstrum range halves down to 1: 3 gives 2, and 2 gives 1.
        if (r > 1) r = std::uint16_t(fmt::roundHalfEven(r / 2.0L));
        controls_.setText(Control::ViewerCepstrumZoomLabel,
                          "Augmentation " + ratio(vis.cepstrumRangeBase, r));
    } else if (c == Control::ViewerCepstrumZoomOutButton) {
        if (r < 32768) r = std::uint16_t(r * 2);
        controls_.setText(Control::ViewerCepstrumZoomLabel,
                          "Augmentation " + ratio(vis.cepstrumRangeBase, r));
    } else {
        r = vis.cepstrumRangeBase;
        controls_.setText(Control::ViewerCepstrumZoomLabel, "Augmentation 1");
        controls_.setText(Control::ViewerCepstrumZoomResetButton,
                          "Reset " + std::to_string(vis.cepstrumRangeBase));
    }
    controls_.setText(Control::ViewerCepstrumRangeEdit, std::to_string(r));
    controls_.setChecked(Control::ViewerStepwiseBox, true);
    vis.keepCepstrumRange = true;
    controls_.post(Command::Recompute);
}

void PlotRanges::onCepstrumRangeLabel() {
    // Each click flips the edit. Showing fills it with the current range and moves the caption 4
    // pixels right of it, with a hint naming the repaint button; hiding moves the caption back to
    // the edit's left and restores cepstrumRangeCaption.
    const bool show = !controls_.view.visible(Control::ViewerCepstrumRangeEdit);
    controls_.setVisible(Control::ViewerCepstrumRangeEdit, show);
    QWidget* label = controls_.control(Control::ViewerCepstrumRangeLabel);
    const QRect e = controls_.control(Control::ViewerCepstrumRangeEdit)->geometry();
    auto& vis = controls_.view.visualization();
    if (show) {
        controls_.setText(Control::ViewerCepstrumRangeEdit, std::to_string(vis.cepstrumRange));
        label->move(e.right() + 4, label->y());
        controls_.setText(Control::ViewerCepstrumRangeLabel,
                          "Click e.g.\r\n\"" + controls_.caption(Control::ViewerRepaintButton) +
                              "\"\r\nto execute");
        vis.keepCepstrumRange = true;
    } else {
        label->move(e.left(), label->y());
        controls_.setText(Control::ViewerCepstrumRangeLabel, cepstrumRangeCaption);
    }
}

void PlotRanges::onCepstrumRangeExit() {
    auto& vis = controls_.view.visualization();
    // The current range becomes the base before the text is read, so the zoom ratio and Reset
    // refer to it even when the text is rejected.
    vis.cepstrumRangeBase = vis.cepstrumRange;
    const std::string t = controls_.text(Control::ViewerCepstrumRangeEdit);
    double value = 0;
    const char* b = t.data();
    while (b < t.data() + t.size() && *b == ' ') ++b;
    // Leading spaces are skipped and the whole rest must be one number, so ' 12.7' is accepted
    // while '12x' or an empty text is not.
    const auto [end, error] = std::from_chars(b, t.data() + t.size(), value);
    if (error != std::errc{} || end != t.data() + t.size() || b == end) {
        if (controls_.host)
            controls_.host->message("'" + t + "' is not a valid floating point value");
        return;
    }
    // The value is truncated and clamped to 16 bits: 12.7 gives 12, -3 gives 0 and 70000 gives
    // 65535. The edit is then rewritten with it.
    vis.cepstrumRange = std::uint16_t(std::clamp(std::trunc(value), 0.0, 65535.0));
    controls_.setText(Control::ViewerCepstrumRangeEdit, std::to_string(vis.cepstrumRange));
    controls_.post(Command::Recompute, false);
    vis.keepCepstrumRange = true;
}

} // namespace spectral
