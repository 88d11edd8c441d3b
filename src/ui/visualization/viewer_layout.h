// The visualization window's layout for a 1680x1050 screen: where each control sits, the
// output, analyses and standardize columns of each curve row, the radio groups' items, the
// curves' colours, the alignment boxes' toggles and the hints.
#pragma once

#include "plot/canvas.h"
#include "view/controls.h"

#include <span>
#include <utility>
#include <vector>

namespace spectral {

// Where each control sits: its rectangle, in the client area or inside its group.
struct Place {
    Control control;
    int x, y, w, h;
    Control parent = Control::Count;
};

// Output, analyses and standardize columns of each curve row, at the row's height.
struct MirrorRow {
    Control toggle, output, analyses, standardize;
};

struct RadioItems {
    Control group;
    std::vector<const char*> items;
    int columns = 1;
};

struct CurveColour {
    Control toggle;
    Rgb colour;
};

struct Hint {
    Control control;
    const char* text;
};

extern const std::span<const Place> places;
extern const std::span<const MirrorRow> mirrorRows;
extern const std::span<const RadioItems> radioItems;
extern const std::span<const CurveColour> curveColours;
extern const std::span<const std::pair<Control, Control>> alignOf;
extern const std::span<const Hint> hints;

} // namespace spectral
