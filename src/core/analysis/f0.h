// The fundamental period T0: the largest power-cepstrum value between the lifter threshold and
// half the window. T0 is a quefrency index (T0 ms = index * 1000 / rate), F0 = rate / T0.
#pragma once

#include "analysis/settings.h"

namespace spectral {

class Host;

std::uint16_t findT0(const AnalysisSettings& settings, RunState& state, Host& host,
                     const double* pc);

} // namespace spectral
