// The whole run: choose the files, read the header and the samples, size the buffers, then one
// or more passes (prepareRun + TakePortions) until the operator declines a further pass.
#pragma once

#include "analysis/settings.h"

#include <string>

namespace spectral {

class Host;
struct RunFiles;

// The run behind the start window's run button: files, samples, then passes until the operator
// declines one more. False when the run was refused before its first pass (nothing analysed).
bool spectrAnalyser(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                    std::string callPath);

// Everything before the first pass: the files chosen and opened (the Gauss search file too when
// the windows search is active), the header applied, the samples loaded, the results header
// written. False when the run was refused (a message said why; outputs that place themselves are
// dropped, so the previous files stay as they were).
bool setUpRun(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
              bool windowsSearchActive);

// Readies one pass over the signal: counters, averaging buffers, plot frames and displays.
void prepareRun(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

} // namespace spectral
