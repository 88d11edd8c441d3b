/*
 * Picks the fundamental period as the quefrency index of the largest power-cepstrum value and
 * stores F0 and the cepstrum values for the run. A second, fixed index is latched once per
 * example, when an example has started outside an averaging run; after that it is only read.
 */
#include "analysis/f0.h"

#include "base/host.h"
#include "view/run_view.h"

namespace spectral {

std::uint16_t findT0(const AnalysisSettings& s, RunState& state, Host& host, const double* pc) {
    const std::uint16_t lifter = s.lifterThreshold, half = s.halfWidth;
    // If no value in the range is above 0, t0 stays at halfWidth. The strict comparison keeps the
    // first index among equal maxima.
    std::uint16_t t0 = half;
    double best = 0.0;
    for (std::uint32_t i = lifter; i <= half; ++i) {
        if (pc[i] > best) {
            best = pc[i];
            t0 = static_cast<std::uint16_t>(i);
        }
    }
    // For example, a rate of 10000 and t0 = 80 give 125 Hz.
    state.f0Hz = s.samplingRate / t0;
    state.outputRecord.pF0 = static_cast<float>(state.f0Hz);
    state.cepstrumAtT0 = static_cast<float>(pc[t0]);
    if (!state.averagingRunActive && state.exampleStarted) {
        state.t0FixedIndex = t0;
        state.exampleStarted = false;
    }
    // This reads the current cepstrum at the latched index, which may differ from t0.
    state.cepstrumAtT0Fixed = static_cast<float>(pc[state.t0FixedIndex]);
    if (s.showGraphs && !s.wideCepstra) {
        const double marker[2] = {double(t0), double(state.t0FixedIndex)};
        // The fixed marker is drawn only while a windows search runs.
        host.view().plot(PlotPoint::T0Marker, {marker, state.windowsSearchRunning ? 2u : 1u});
    }
    host.processEvents();
    return t0;
}

} // namespace spectral
