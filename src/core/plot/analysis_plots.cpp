/*
 * Draws the analysis panels: the frames of the signal, spectrum, cepstrum and phase panels, and
 * the curves and index markers inside them. It also draws a small window-weight graph and a small
 * filter curve. drawAnalysisFrames stores each panel's PanelScale, and it stores the cepstrum's
 * point count and x scale in the view. curveRow and the marker cases of drawAnalysisCurve read
 * those stored values, so the frames come first. evaluateCepstrumRange chooses the cepstrum
 * panel's vertical range from the settings.
 */
#include "plot/analysis_plots.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace spectral {

namespace {
// x ticks at a panel's bottom edge, numbered from 0.
void bottomTicks(const PlotContext& ctx, const PlotArea& a, std::uint32_t count, double ppx) {
    drawXTicks(a, ctx, count, colour::black, a.bottom(), 0, ppx);
}

// count is the window width for the signal, the shown point count for spectra and phases, and the
// view's cepstrum point count for cepstra.
struct CurveRow {
    const PlotArea* area;
    const PanelScale* scale;
    Rgb colour;
    bool clip;
    bool erase;
    std::uint32_t count;
};

// The row of the curve table for a plot point; nullopt for points that are no curve.
std::optional<CurveRow> curveRow(const PanelsContext& pc, PlotPoint point) {
    const AnalysisSettings& s = pc.settings;
    const CurveToggles& t = s.curves;
    const PlotPanels& p = pc.panels;
    const PanelScales& sc = pc.scales;
    const VisualizationState& v = pc.view;
    const std::uint32_t shown = s.shownPoints, cep = v.cepstrumPlotPoints;
    const bool clipS = v.clipSpectra, clipC = v.clipCepstra;
    // erase is always true for PowerSpectrum, PowerCepstrum and SpectrumPhase. Every other curve
    // erases only when each toggle in its condition is off; for example, ConstantPS erases when
    // neither powerSpectrum nor varyingPS is on. CepstrumPhase is the one phase curve that uses
    // the cepstrum clip flag.
    switch (point) {
    case PlotPoint::WeightedAligned:
        return CurveRow{&p.signal, &sc.signal,        curveColour::alignedWeighted,
                        clipS,     !t.originalSignal, s.windowWidth};
    case PlotPoint::PowerSpectrum:
        return CurveRow{&p.spectrum, &sc.spectrum, curveColour::spectrum, clipS, true, shown};
    case PlotPoint::VaryingPS:
        return CurveRow{&p.spectrum, &sc.spectrum,     curveColour::varying,
                        clipS,       !t.powerSpectrum, shown};
    case PlotPoint::ConstantPS:
        return CurveRow{&p.spectrum,
                        &sc.spectrum,
                        curveColour::constant,
                        clipS,
                        !t.powerSpectrum && !t.varyingPS,
                        shown};
    case PlotPoint::SmoothedSpectrum:
        return CurveRow{&p.spectrum,
                        &sc.spectrum,
                        curveColour::smoothed,
                        clipS,
                        !t.powerSpectrum && !t.varyingPS && !t.constantPS,
                        shown};
    case PlotPoint::MelSmoothedSpectrum:
        return CurveRow{&p.spectrum,
                        &sc.spectrum,
                        curveColour::mel,
                        clipS,
                        !t.powerSpectrum && !t.varyingPS && !t.constantPS && !t.smoothedSpectrum,
                        shown};
    case PlotPoint::PowerCepstrum:
        return CurveRow{&p.cepstrum, &sc.cepstrum, curveColour::cepstrum, clipC, true, cep};
    case PlotPoint::ConstantPC:
        return CurveRow{&p.cepstrum, &sc.cepstrum,     curveColour::constant,
                        clipC,       !t.powerCepstrum, cep};
    case PlotPoint::VaryingPC:
        return CurveRow{&p.cepstrum,
                        &sc.cepstrum,
                        curveColour::varying,
                        clipC,
                        !t.powerCepstrum && !t.constantPC,
                        cep};
    case PlotPoint::MelCepstrum:
        return CurveRow{&p.cepstrum,
                        &sc.cepstrum,
                        curveColour::mel,
                        clipC,
                        !t.powerCepstrum && !t.varyingPC && !t.constantPC,
                        cep};
    case PlotPoint::SpectrumPhase:
        return CurveRow{&p.phase, &sc.phase, curveColour::spectrum, clipS, true, shown};
    case PlotPoint::CepstrumPhase:
        return CurveRow{&p.phase, &sc.phase,        curveColour::cepstrumPhase,
                        clipC,    !t.spectrumPhase, shown};
    case PlotPoint::VaryingPhase:
        return CurveRow{
            &p.phase, &sc.phase, curveColour::varying, clipS, !t.spectrumPhase && !t.cepstrumPhase,
            shown};
    case PlotPoint::ConstantPhase:
        return CurveRow{&p.phase,
                        &sc.phase,
                        curveColour::constant,
                        clipS,
                        !t.spectrumPhase && !t.varyingPhase && !t.cepstrumPhase,
                        shown};
    default:
        return std::nullopt;
    }
}

// min and max from the largest and the most negative double, as the graphs start them.
std::pair<double, double> extremes(std::span<const double> v) {
    // An empty span leaves lo = DBL_MAX and hi = -DBL_MAX.
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (double x : v) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

// A small graph's polyline: x = round(i * xScale + left), y = round(bottom - (v - min) * yScale).
void smallGraph(const PlotContext& ctx, const PlotArea& a, std::span<const double> v, double lo,
                double xScale, double yScale) {
    Canvas& c = ctx.canvas;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto x = pixelCoordinate(i * xScale + a.left);
        const auto y = pixelCoordinate(a.bottom() - (v[i] - lo) * yScale);
        // The polyline ends at the first point that pixelCoordinate cannot place, and no later
        // point is drawn.
        if (!x || !y) break;
        if (i == 0)
            c.moveTo(*x, *y);
        else
            c.lineTo(*x, *y);
    }
}
} // namespace

void drawAnalysisFrames(const PanelsContext& pc, std::uint32_t b) {
    const AnalysisSettings& s = pc.settings;
    const PlotContext& ctx = pc.plot;
    const PlotPanels& p = pc.panels;
    PanelScales& sc = pc.scales;
    VisualizationState& v = pc.view;
    const std::uint32_t n = s.windowWidth;
    // The spectrum and phase panels show at most n-1 points. With a window of 512, a b of 600
    // becomes 511.
    if (b >= n) b = n - 1;

    sc.signal = drawFrame(p.signal, ctx, n - 1, false, false, v.signalDecimals, v.signalRange);
    bottomTicks(ctx, p.signal, n - 1, sc.signal.pixelsPerX);

    sc.spectrum = drawFrame(p.spectrum, ctx, b, false, false, 3, s.spectrumRange);
    bottomTicks(ctx, p.spectrum, b, sc.spectrum.pixelsPerX);

    // Wide cepstra draw the frame over lifterThreshold+1 points but put ticks on only
    // lifterThreshold of them.
    const std::uint32_t cepstrumPoints = s.wideCepstra ? s.lifterThreshold + 1u : b;
    sc.cepstrum = drawFrame(p.cepstrum, ctx, cepstrumPoints, false, false, 2, v.cepstrumRange);
    bottomTicks(ctx, p.cepstrum, s.wideCepstra ? s.lifterThreshold : b, sc.cepstrum.pixelsPerX);
    // Later curve and marker calls read these two view fields, so they match this frame.
    v.cepstrumPlotPoints = static_cast<std::uint16_t>(s.wideCepstra ? s.lifterThreshold : b);
    v.cepstrumXScale = sc.cepstrum.pixelsPerX;
    // The lifter marker shows only outside an averaging run and only with the power cepstrum on.
    drawIndexMarker(p.cepstrum, ctx, s.lifterThreshold, curveColour::lifterMarker,
                    !pc.state.averagingRunActive && s.curves.powerCepstrum, sc.cepstrum.pixelsPerX);

    sc.phase = drawFrame(p.phase, ctx, b, false, false, 3, 3.0);
    bottomTicks(ctx, p.phase, b, sc.phase.pixelsPerX);
}

void evaluateCepstrumRange(const AnalysisSettings& s, VisualizationState& v) {
    // A set keep flag skips one evaluation: the flag is cleared and the current range stays.
    if (v.keepCepstrumRange) {
        v.keepCepstrumRange = false;
        return;
    }
    const CurveToggles& t = s.curves;
    const bool psStd = s.standardized(Stream::PS), pcStd = s.standardized(Stream::PC);
    // The first matching rule sets the range. A standardized cepstrum always gives 3, because
    // every earlier rule needs it unstandardized. With nothing standardized, powerCepstrum off and
    // constantPC on, the range is 250. The value 2000 stays only when neither stream is
    // standardized and no cepstrum curve or alignment toggle is on.
    std::uint16_t r = 2000;
    if (psStd && !pcStd)
        r = 50;
    else if ((t.alignMelCepstrum || t.alignVaryingPC || t.alignConstantPC) && !pcStd)
        r = 1000;
    else if (t.powerCepstrum && !pcStd)
        r = 1000;
    else if (!t.powerCepstrum && !pcStd && t.constantPC)
        r = 250;
    else if (!t.powerCepstrum && !pcStd && t.varyingPC)
        r = 100;
    else if (!t.powerCepstrum && !pcStd && t.melCepstrum)
        r = 500;
    else if (pcStd)
        r = 3;
    v.cepstrumRange = v.cepstrumRangeBase = r;
}

bool drawAnalysisCurve(const PanelsContext& pc, PlotPoint point, std::span<const double> values,
                       PhonLabels& labels) {
    const AnalysisSettings& s = pc.settings;
    const PlotContext& ctx = pc.plot;
    const PlotPanels& p = pc.panels;
    const PanelScales& sc = pc.scales;
    const bool averaging = pc.state.averagingRunActive;
    // Signal curves and markers are drawn here. Every other point goes through curveRow, and a
    // point with no row returns false without drawing.
    switch (point) {
    case PlotPoint::OriginalSignal:
        plotSignalCurve(p.signal, ctx, values, labels, pc.state.position, curveColour::original,
                        true, s.windowWidth, sc.signal);
        return true;
    case PlotPoint::WeightedSignal: {
        // Only a copy of the frame's scale is stretched, so other curves keep the frame's own
        // scale. The weighted curve erases the panel only when the original signal is hidden.
        PanelScale scale = sc.signal;
        // Standardized weights beside raw samples would be a flat line: the scale note says so.
        if (s.curves.standardizeWeighted && !s.standardized(Stream::Signal) &&
            s.curves.originalSignal)
            scale.pixelsPerY *= 10000;
        plotSignalCurve(p.signal, ctx, values, labels, pc.state.position, curveColour::weighted,
                        !s.curves.originalSignal, s.windowWidth, scale);
        return true;
    }
    case PlotPoint::LifterMarker:
        // With an empty span nothing is drawn, yet the point still counts as handled.
        if (!values.empty())
            drawIndexMarker(p.cepstrum, ctx, values[0], curveColour::lifterMarker,
                            !averaging && s.curves.powerCepstrum, pc.view.cepstrumXScale);
        return true;
    case PlotPoint::T0Marker: {
        const bool show = !averaging && s.curves.powerCepstrum;
        if (!values.empty())
            drawIndexMarker(p.cepstrum, ctx, values[0], curveColour::t0Marker, show,
                            pc.view.cepstrumXScale);
        if (values.size() > 1)
            drawIndexMarker(p.cepstrum, ctx, values[1], curveColour::fixedT0Marker, show,
                            pc.view.cepstrumXScale);
        return true;
    }
    default:
        break;
    }
    const auto row = curveRow(pc, point);
    if (!row) return false;
    plotCurve(*row->area, ctx, values, row->clip, row->colour, row->erase, row->count, *row->scale);
    return true;
}

PanelScale drawWindowGraph(const PlotContext& ctx, const PlotArea& a,
                           std::span<const double> weights, WindowShape shape,
                           bool scaleAllButFlatTop) {
    Canvas& c = ctx.canvas;
    auto [lo, hi] = extremes(weights);
    c.setPenColour(colour::blue);
    c.rectangle(a.left, a.top, a.right(), a.bottom());
    const double xScale = double(a.width) / std::max<std::size_t>(weights.size(), 1);
    double yScale;
    // hi-lo fills the height only for flat-top windows or when asked, and only when height/(hi-lo)
    // cannot overflow. Otherwise the graph is scaled by hi from a baseline of 0: weights from 0 to
    // 1 in a 100-pixel panel give yScale 100, so 0.5 sits 50 pixels up.
    if ((scaleAllButFlatTop || shape == WindowShape::FlatTop) &&
        std::fabs(hi - lo) >= a.height / DBL_MAX) {
        yScale = a.height / (hi - lo);
    } else {
        yScale = std::fabs(a.height / hi);
        lo = 0;
    }
    drawCentreCross(a, ctx);
    c.setPenColour(colour::yellow);
    smallGraph(ctx, a, weights, lo, xScale, yScale);
    ctx.stepDone();
    PanelScale scale;
    scale.pixelsPerX = xScale;
    scale.pixelsPerY = yScale;
    scale.baselineY = pixelCoordinate(lo * 1000 * yScale).value_or(0);
    return scale;
}

PanelScale FilterDraw(const PlotContext& ctx, const PlotArea& a, std::span<const double> values,
                      std::uint32_t n, Rgb colour, bool decibels, bool stretchX,
                      const std::function<void(const std::string&)>& reportLine) {
    // The copy goes into a per-thread buffer that is reused across calls. The decibel pass
    // overwrites the copy, while the zero search reads the raw values.
    thread_local std::vector<double> v;
    v.assign(values.begin(), values.end());
    // An empty span or n below 8 draws nothing and returns a default PanelScale.
    if (v.empty() || n < 8) return {};
    // stretchX shows only the first n/8 points, otherwise n/2, and never more than the values
    // given. With n = 512 that is 64 or 256 points.
    const std::size_t last = std::min<std::size_t>((stretchX ? n / 8 : n / 2) - 1, v.size() - 1);
    if (decibels) {
        // A zero takes the next positive value; where none follows, the curve goes on level.
        for (std::size_t i = 0; i <= last; ++i) {
            double x = v[i];
            // !(x > 0) also catches negative values and NaN. The search may look past last, up to
            // n/2. For example, raw 0, 0, 4 gives about 6.02 dB at all three points.
            if (!(x > 0)) {
                std::size_t j = i + 1;
                while (j < n / 2 && j < v.size() && !(values[j] > 0)) ++j;
                if (j < n / 2 && j < v.size()) {
                    x = values[j];
                } else {
                    if (reportLine)
                        reportLine("Proc. \"FilterDraw\", third exception processing"
                                   ": no positive value up to half the window width");
                    // When no positive value follows, the point repeats the previous converted
                    // value, or 0 at the start. Each such point reports one line.
                    v[i] = i > 0 ? v[i - 1] : 0.0;
                    continue;
                }
            }
            // 4.34294482 is 10/ln 10, so this computes 10·log10(x).
            v[i] = 4.34294482 * std::log(x);
        }
    }
    const std::span<const double> shown{v.data(), last + 1};
    const auto [lo, hi] = extremes(shown);
    Canvas& c = ctx.canvas;
    // The curve's lowest value lies on the row under the frame: the last drawing's goes with it.
    c.setPenColour(c.background());
    c.moveTo(a.left, a.bottom());
    c.lineTo(a.right() + 1, a.bottom());
    c.setPenColour(colour::white);
    c.rectangle(a.left, a.top, a.right(), a.bottom());
    double yScale;
    // A flat curve lies on the bottom row, because smallGraph measures from lo. When all values
    // are 0, the scale is DBL_MAX.
    if (std::fabs(hi - lo) >= a.height / DBL_MAX)
        yScale = a.height / (hi - lo);
    else if (hi == 0)
        yScale = DBL_MAX;
    else
        yScale = std::fabs(a.height / hi);
    // 64 shown points in a 256-pixel panel get 4 pixels each.
    const double xScale = double(a.width) / double(last + 1);
    drawCentreCross(a, ctx);
    c.setPenColour(colour);
    smallGraph(ctx, a, shown, lo, xScale, yScale);
    ctx.stepDone();
    return PanelScale{0, yScale, xScale};
}

} // namespace spectral
