// The whole run: choose the files, read the header and the samples, size the buffers, then one
// or more passes (prepareRun + TakePortions) until the operator declines a further pass.
#pragma once

#include "analysis/settings.h"

#include <string>

namespace spectral {

class Host;
struct RunFiles;

void spectrAnalyser(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                    std::string callPath);

// The per-pass initialisation.
void prepareRun(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

} // namespace spectral
