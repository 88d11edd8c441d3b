// The overview strip at the top of the visualization window: one dash per analysed portion at
// the height of its T0, page by page in alternating colours (lime, blue), the phon letters
// where the phon changes, the position marker behind the newest dash, and during the windows
// search the box around the example being searched.
//
// A page holds P = strip width div dash length slices; slice s = position div jumpPoints is
// drawn at round(s * pixelsPerX) mod strip width on the page that starts at s - s mod P.
#pragma once

#include "analysis/settings.h"
#include "plot/primitives.h"
#include "plot/visualization_state.h"

#include <cstdint>
#include <string>

namespace spectral {

// The yellow position marker: a panel of its own over the strip.
struct PositionMarker {
    int left = 0;
    int top = 0;
    int width = 7;
    int height = 71;
};

// The strip's own state; the page start, the dash length and the marker's back offset are
// run state (the stepping and the search write them).
struct T0StripState {
    bool pageColourToggle = false;
    Rgb pageColour = colour::black; // black until the first new page
    char lastPhon = 0;
    std::uint16_t borderCursor = 0;
    PositionMarker marker;
};

// Everything the strip steps read.
struct StripContext {
    const PlotContext& plot;
    const AnalysisSettings& settings;
    RunState& state;
    const VisualizationState& view;
    const PlotArea& strip;
    PanelScale& scale;
    T0StripState& stripState;
};

// Slices on one page; 0 when the strip is narrower than one dash.
std::int32_t stripPageLength(const PlotArea& strip, std::uint16_t dashLength);

// The strip's frame: milliseconds of T0 growing downward, slice numbers below.
void drawStripFrame(const StripContext& sc, int xOrigin);

// The run start: a white outline around the strip and the marker at its left end.
void prepareStrip(const StripContext& sc);

// One dash for the portion at `position` with fundamental period t0 (samples); `record` is the
// category record read last.
void T0plot(const StripContext& sc, std::uint32_t position, std::uint16_t t0, const TCath& record);

bool drawStripPhonMark(const StripContext& sc, Rgb colour, char& lastPhon, const TCath& record);

// The box around one example of the windows search, first and last being sample numbers.
// Returns the message to show, empty when none.
std::string markSoundsBorders(const StripContext& sc, std::int32_t exampleNumber, Rgb colour,
                              std::string path, std::int64_t first, std::int64_t last);

} // namespace spectral
