// The analysis of one portion.
#pragma once

#include "analysis/settings.h"

namespace spectral {

class Host;

// Copies the portion at `position` into frameRe and runs the spectral chain in its fixed order:
// weighting, PS and phase, PC with T0 and the averaging components, the unliftered copy in
// pcCopy, sPS, msPS, mPC; each step as its switch (or a slide request) asks. Each of the last
// three works on what the previous one left in cepstrumRe.
void analysePortionSpectra(const AnalysisSettings& settings, RunState& state, Host& host,
                           std::int32_t position, bool firstPortion);

} // namespace spectral
