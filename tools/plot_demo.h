// Portions of the demo recording analysed with a drawing view attached: what the plot demo,
// the GUI tests and the drawing benchmark share.
#pragma once

#include "analysis/settings.h"
#include "files/category_file.h"
#include "base/host.h"
#include "vowel_synth.h"

#include <filesystem>
#include <memory>

namespace spectral::fixtures {

class PlotDemo {
public:
    // The demo recording of `seconds` at 16 kHz, analysed with the window's default curves at
    // a 10 ms hop and the given width. The labels are written to `cathPath` (none when empty)
    // so the signal curves can read their phon marks.
    PlotDemo(std::uint16_t windowWidth, double seconds, const std::filesystem::path& cathPath = {});

    AnalysisSettings settings;
    RunState state;
    Recording recording;
    CategoryFile categories;

    // Sizes the buffers for the width (the weights graph is drawn through the host's view).
    void prepare(Host& host);
    // One portion at `position`, drawn as a run draws it.
    void analyse(Host& host, std::int32_t position);
    std::int32_t lastPosition() const;
};

} // namespace spectral::fixtures
