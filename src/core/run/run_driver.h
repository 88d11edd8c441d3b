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

// Everything before the first pass: the files chosen and opened (the Gauss search file too when
// the windows search is active), the header applied, the samples loaded, the results header
// written. False when the run was refused (a message said why; the outputs are closed).
bool prepareRunData(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                    bool windowsSearchActive);

// The per-pass initialisation.
void prepareRun(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

} // namespace spectral
