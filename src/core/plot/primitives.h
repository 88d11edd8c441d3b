// The few drawing steps every graph is made of: a panel's frame with its value axis, the x
// ticks below it, curves with clipping and erasing, index markers and the centre cross.
// A value v of point i lands at x = round(i * pixelsPerX + left),
// y = round(baselineY - v * pixelsPerY), rounding half to even.
#pragma once

#include "analysis/settings.h"
#include "plot/canvas.h"

#include <cstdint>
#include <optional>
#include <span>

namespace spectral {

class CategoryFile;
class Host;

// The rectangle a panel reserves on its window, in the surface's pixels.
struct PlotArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
};

struct PanelScale {
    std::int32_t baselineY = 0; // pixel row of the value 0
    double pixelsPerY = 0;      // pixels per unit of value
    double pixelsPerX = 0;      // pixels per point
};

// What every drawing step reads besides its data.
struct PlotContext {
    Canvas& canvas;
    Host* host = nullptr; // lets pending window events run after each drawing step
    std::uint32_t windowWidth = 256;
    bool showGraphs = true;
    bool repeatMode = false; // "Repeat" keeps earlier curves on screen

    void stepDone() const;
};

// round(value) as a pixel coordinate; nullopt when it does not fit 32 bits (or is NaN).
std::optional<std::int32_t> pixelCoordinate(double value);

PanelScale drawFrame(const PlotArea& area, const PlotContext& ctx, std::uint32_t pointCount,
                     bool downward, bool zeroAtBottom, int decimals, double yRange);

void drawXTicks(const PlotArea& area, const PlotContext& ctx, std::uint32_t count, Rgb colour,
                int y, std::int64_t firstLabel, double pixelsPerX);

// Points 0..count (at most windowWidth - 1); values must hold count + 1 entries, fewer end
// the curve early. A coordinate that does not fit 32 bits ends the curve.
void plotCurve(const PlotArea& area, const PlotContext& ctx, std::span<const double> values,
               bool clip, Rgb colour, bool erase, std::uint32_t count, const PanelScale& scale);

// The category marks of a signal curve: read from `file` (none when null or switched off).
struct PhonLabels {
    CategoryFile* file = nullptr;
    bool on = true;
    std::optional<TCath> lastRead; // the record read last, for the overview strip
};

// Points 0..count-1, always clipped, with a phon mark wherever the phon code changes.
void plotSignalCurve(const PlotArea& area, const PlotContext& ctx, std::span<const double> values,
                     PhonLabels& labels, std::int64_t firstSample, Rgb colour, bool erase,
                     std::uint32_t count, const PanelScale& scale);

// The caller passes show = false where the marker's curve is switched off.
void drawIndexMarker(const PlotArea& area, const PlotContext& ctx, double index, Rgb colour,
                     bool show, double pixelsPerX);

void drawCentreCross(const PlotArea& area, const PlotContext& ctx);

} // namespace spectral
