// Optional band filter applied to the power of each bin before the logarithm: a bell on a
// logarithmic frequency axis at 300, 1000 or 4000 Hz, or the normalised sum of the three.
// The gain is squared because it weights power, so the amplitude follows the bell itself.
#pragma once

#include "analysis/settings.h"

namespace spectral {

class Host;

// filterGain[0..halfWidth] from filterChoice and freqResolution; bin 0 keeps its gain for the
// band settings.
void filtersShape(const AnalysisSettings& settings, RunState& state, Host& host);

} // namespace spectral
