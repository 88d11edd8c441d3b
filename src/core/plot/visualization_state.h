// What the visualization window keeps for its plots: the panel rectangles, the display ranges
// and the display boxes that change only the drawing. The analysis settings hold the rest
// (spectrum range, curve toggles, graphs on or off).
#pragma once

#include "analysis/settings.h"
#include "plot/canvas.h"
#include "plot/primitives.h"

#include <cstdint>

namespace spectral {

// The panels of the window's reference layout (a 1680x1050 screen).
struct PlotPanels {
    PlotArea strip{55, 4, 1602, 73};      // the overview strip
    PlotArea signal{55, 136, 523, 185};   // original and weighted signal
    PlotArea spectrum{55, 351, 523, 185}; // PS, sPS, msPS, vPS, cPS
    PlotArea phase{55, 566, 523, 185};    // aPS, avPS, acPS, aPC
    PlotArea cepstrum{55, 781, 523, 185}; // PC, mPC, vPC, cPC and the markers
    PlotArea windowGraph{927, 219, 185, 105};
    PlotArea filterGraph{927, 374, 185, 105};
};

enum class T0Limit : std::uint8_t { Ms10, Ms20, HalfWindow }; // "T0 limit [ms]": "10", "20", "no"

struct VisualizationState {
    std::uint16_t cepstrumRange = 1000;
    std::uint16_t cepstrumRangeBase = 1000;
    bool keepCepstrumRange = false;
    double signalRange = 32767.0; // 3.2767 for standardized samples
    std::uint8_t signalDecimals = 0;
    std::uint16_t cepstrumPlotPoints = 128;
    double cepstrumXScale = 0;
    Rgb bundleColour = colour::yellow;
    bool redrawFrames = false;

    // Display boxes that only change the drawing.
    bool clipSpectra = true;            // "Clip" of the spectrum block
    bool clipCepstra = true;            // "Clip" of the cepstrum block
    bool showT0DuringAveraging = false; // "Show T0 during averaging process"
    bool filterDb = true;               // "dB" of the small filter panel
    bool stretchX = false;              // "Stretch X-axis"
    bool windowsGraphOff = false;       // "Switch off windows graph"
    bool scaleAllButFlatTop = false;    // "Scale (all but Flat-Top)"
    T0Limit t0Limit = T0Limit::HalfWindow;
};

// The scales of the last frames, read by the curves and the pointer read-outs.
struct PanelScales {
    PanelScale signal, spectrum, cepstrum, phase, t0Strip;
    PanelScale windowPanel, filterPanel;
};

// The curve toggles as the visualization window starts: every curve on except the averaged
// phases and the cepstrum phase; one-sided graphs, absolute aligning.
inline CurveToggles windowCurveDefaults() {
    CurveToggles t;
    t.originalSignal = t.weightedSignal = t.powerSpectrum = t.smoothedSpectrum = true;
    t.melSmoothedSpectrum = t.varyingPS = t.constantPS = t.spectrumPhase = true;
    t.powerCepstrum = t.melCepstrum = t.varyingPC = t.constantPC = true;
    t.oneSided = t.absoluteAlign = true;
    return t;
}

} // namespace spectral
