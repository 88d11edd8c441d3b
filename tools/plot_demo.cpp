/*
 * Sets up a fixed 16 kHz demo recording to be analysed portion by portion. The constructor fills
 * the settings and the padded signal buffer, and writes and opens the label file when a path is
 * given. prepare must run with a host before analysing, and analyse copies one portion, reads its
 * labels when the file is open and computes its spectra.
 */
#include "plot_demo.h"

#include "run/dispatcher.h"
#include "plot/visualization_state.h"

#include <string>

namespace spectral::fixtures {

PlotDemo::PlotDemo(std::uint16_t windowWidth, double seconds, const std::filesystem::path& cathPath)
    : recording(demoRecording(16000, seconds)) {
    settings.windowWidth = windowWidth;
    settings.curves = windowCurveDefaults();
    deriveAnalysisNeeds(settings);
    settings.jumpMs = 10;
    if (!cathPath.empty()) {
        writeCath(cathPath, recording.labels);
        categories.open(cathPath);
    }
    // Leaves one zero before the samples and windowWidth zeros after them.
    state.signal.assign(recording.samples.size() + 1 + windowWidth, 0);
    std::copy(recording.samples.begin(), recording.samples.end(), state.signal.begin() + 1);
    state.sampleCount = std::uint32_t(recording.samples.size());
}

void PlotDemo::prepare(Host& host) {
    setJumpFromRate(settings, host, settings.samplingRate);
    setWindowWidth(settings, state, host, std::to_string(settings.windowWidth));
    settings.shownPoints = settings.showHalfPoints ? settings.halfWidth : settings.windowWidth;
}

void PlotDemo::analyse(Host& host, std::int32_t position) {
    state.position = position;
    copyPortion(settings, state, position);
    if (categories.isOpen()) readPortionCategories(settings, state, categories, host, position);
    analysePortionSpectra(settings, state, host, position, position == 0);
}

// Example: 8 s with width 256 gives 128000 - 256 = 127744.
std::int32_t PlotDemo::lastPosition() const {
    return std::int32_t(recording.samples.size()) - settings.windowWidth;
}

} // namespace spectral::fixtures
