// The analysis of one portion: the samples at `position` .. position+N-1 of `signal`.
#pragma once

#include "analysis/settings.h"

#include <string>

namespace spectral {

class Host;
class PortionPipeline;
struct RunFiles;

// The whole analysis of the portion at `position`: weights refreshed when a parameter changed,
// the samples copied, stream 0 packed, the categories read for a portion not yet written, the
// read-outs, then the spectral chain.
// With `ahead`, the portion's first steps come from the pipeline's workers when it has them.
void analysisPerformer(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                       bool firstPortion, std::int32_t position, std::string callPath,
                       PortionPipeline* ahead = nullptr);

// The weights of the settings' shape, Gauss deviation and rectangle filling, once one of them
// changed (state.weightsDirty). weightsLater: the settings only, the weights when a portion is
// next weighted here (state.weightsStale).
void refreshWeights(AnalysisSettings& settings, RunState& state, Host& host,
                    bool weightsLater = false);

// Ends an averaging refill once the portion that was current before the rewind is reached.
void finishRefill(AnalysisSettings& settings, RunState& state, Host& host);
// The refill over: graphs, stepwise performance and the diagnostic box back as before it.
void endRefill(AnalysisSettings& settings, RunState& state, Host& host);

// frameRe := signal[position .. position+N-1].
void copyPortion(const AnalysisSettings& settings, RunState& state, std::int32_t position);

// The spectral chain in its fixed order: weighting, PS and phase, PC with T0 and the averaging
// components, the unliftered copy in pcCopy, sPS, msPS, mPC; each step as its switch (or a
// slide request) asks. Each of the last three works on what the previous one left in
// cepstrumRe. takenAhead: a worker did every step but the T0 bookkeeping and the averaging, and
// its vectors and stream cells are in state.
void analysePortionSpectra(const AnalysisSettings& settings, RunState& state, Host& host,
                           std::int32_t position, bool firstPortion, bool takenAhead = false);

} // namespace spectral
