// The analysis panels of the visualization window: their frames and scales, which vector goes
// into which panel in which colour, which curve wipes its panel first, the cepstrum markers,
// and the two small graphs of the window weights and of a filter or weights spectrum.
//
// Precedence: in each panel the curve listed first wipes the panel; a later one wipes it only
// when every curve before it is switched off (signal: original, weighted; spectrum: PS, vPS,
// cPS, sPS, msPS; cepstrum: PC, cPC, vPC, mPC; phase: aPS, aPC, avPS, acPS).
#pragma once

#include "analysis/settings.h"
#include "plot/primitives.h"
#include "plot/visualization_state.h"
#include "view/run_view.h"

#include <functional>
#include <span>
#include <string>

namespace spectral {

// Curve colours; the spectrum colour is the one of the Fourier scale.
namespace curveColour {
inline constexpr Rgb original = colour::blue;
inline constexpr Rgb weighted = colour::white;
inline constexpr Rgb spectrum = colour::blue;
inline constexpr Rgb fastCosineSpectrum = rgb(100, 0, 255);
inline constexpr Rgb smoothed = colour::black;
inline constexpr Rgb mel = colour::red;
inline constexpr Rgb varying = colour::yellow;
inline constexpr Rgb constant = colour::lime;
inline constexpr Rgb cepstrum = colour::blue;
inline constexpr Rgb cepstrumPhase = rgb(10, 0, 255);
inline constexpr Rgb alignedWeighted = colour::red;
inline constexpr Rgb t0Marker = colour::purple;
inline constexpr Rgb fixedT0Marker = colour::green;
inline constexpr Rgb lifterMarker = colour::white;
} // namespace curveColour

struct PanelsContext {
    const PlotContext& plot;
    const AnalysisSettings& settings;
    const RunState& state;
    VisualizationState& view;
    const PlotPanels& panels;
    PanelScales& scales;
};

// Frames of the signal, spectrum, cepstrum and phase panels for `points` shown points.
void drawAnalysisFrames(const PanelsContext& pc, std::uint32_t points);

// The cepstrum range for the shown and standardized curves (unless the range is kept).
void evaluateCepstrumRange(const AnalysisSettings& settings, VisualizationState& view);

// Draws one curve point of an analysis step; returns false for points that are no curve of
// the four analysis panels. `labels` feeds the category marks of the signal curves.
bool drawAnalysisCurve(const PanelsContext& pc, PlotPoint point, std::span<const double> values,
                       PhonLabels& labels);

// The weighting window in its small panel; returns the panel's scale.
PanelScale drawWindowGraph(const PlotContext& ctx, const PlotArea& area,
                           std::span<const double> weights, WindowShape shape,
                           bool scaleAllButFlatTop);

// A filter shape or the weights' spectrum (windowWidth / 2 points, an eighth of the width
// with stretchX), in dB when asked; `reportLine` receives the line a failed repair of a zero
// leaves for the report.
PanelScale FilterDraw(const PlotContext& ctx, const PlotArea& area, std::span<const double> values,
                      std::uint32_t windowWidth, Rgb colour, bool decibels, bool stretchX,
                      const std::function<void(const std::string&)>& reportLine = {});

} // namespace spectral
