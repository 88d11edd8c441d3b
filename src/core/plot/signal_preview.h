// The signal preview: before the samples are loaded the operator pages through the recording,
// straight from the WAV file, with the phon borders of the category file, in a wide strip of the
// start window. Buttons set request flags; the preview polls them at each page end.
//
// Sample numbers are 0-based indices into the WAV data (sample k sits at byte 44 + 2k); the
// category file is kept at the same record.
#pragma once

#include "view/controls.h"
#include "plot/primitives.h"

#include <cstdint>
#include <filesystem>

namespace spectral {

class Host;
class RunView;

struct PreviewRequests {
    bool begin = false, back = false, next = false, continuous = false, back10 = false,
         back1 = false, forward1 = false, forward10 = false, halve = false, doubled = false,
         redraw = false, exit = false;
};

enum class PreviewButton {
    Begin, Back, Next, Continuous, Repeat, Back10, Back1, Forward1, Forward10, Double, Halve, Exit
};
inline constexpr int previewButtonCount = 12;

struct SignalPreview {
    PreviewRequests requests;
    std::uint32_t previewPageStart = 0; // first sample of the page on screen
    PanelScale previewScale;            // of the strip, with the last zoom's horizontal scale
    PlotArea strip;                     // where the strip lies on the start window's surface
    std::uint32_t pagesShown = 0;       // page ends reached (each waits for a request)
};

Control previewButtonControl(PreviewButton button);

// A button of the "Signal preview manipulation box": its request and the enabling it implies.
void pressPreviewButton(SignalPreview& preview, RunView& view, PreviewButton button);

// The start of a run opens the box's buttons again (after "Exit" closed them).
void enablePreviewButtons(RunView& view);

// Shows the box, draws the strip's axes and pages through the samples until "Exit" (at a page
// end) or the end of the data. `dataBytes`: the size of the sample data, from `dataOffset`.
void showSignalPreview(SignalPreview& preview, Canvas& canvas, Host& host,
                       const std::filesystem::path& wave, const std::filesystem::path& cath,
                       std::uint64_t dataOffset, std::uint32_t dataBytes,
                       std::uint16_t windowWidth);

} // namespace spectral
