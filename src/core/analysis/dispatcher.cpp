/*
 * Runs one portion of the signal through the analysis chain: its samples go into frameRe and are
 * weighted, then each spectral step runs when its switch is set. A pending record save makes every
 * step run. The steps pass results to each other through cepstrumRe, so the order of the calls
 * below is part of their contract.
 */
#include "analysis/dispatcher.h"

#include "analysis/averaging.h"
#include "analysis/cepstrum.h"
#include "analysis/mel.h"
#include "analysis/spectrum.h"
#include "analysis/weighting_windows.h"

#include <algorithm>

namespace spectral {

void analysePortionSpectra(const AnalysisSettings& s, RunState& state, Host& host,
                           std::int32_t position, bool firstPortion) {
    const std::uint32_t n = s.windowWidth;
    const std::int16_t* samples = state.signal.data() + position;
    // Reads windowWidth samples from position on, so position plus the width must stay inside
    // signal. Each int16 sample widens to double.
    for (std::uint32_t k = 0; k < n; ++k) state.frameRe[k] = samples[k];

    // With a save requested, every step below runs whatever its switch says.
    const bool all = state.saveRecordRequested;
    weightPortion(s, state, host, firstPortion, position);
    if (s.doPS || all) powerSpectrumProc(s, state, host);
    if (s.doPC || all) {
        PowerCepstrum(s, state, host, position);
        averagingComponents(s, state, host, state.cepstrumRe.data(), position);
    }
    // The copy comes before sPS, msPS and mPC overwrite cepstrumRe, and melCepstrum later aligns
    // against it. It is taken even when PC was skipped, and then holds whatever cepstrumRe held.
    std::copy_n(state.cepstrumRe.data(), n, state.pcCopy.data());
    if (s.doSPS || all) smoothedSpectrum(s, state, host);
    if (s.doMsPS || all) melSmoothedSpectrum(s, state, host);
    if (s.doMPC || all) melCepstrum(s, state, host);
}

} // namespace spectral
