// One pass over the signal: analyse the portion at `position`, write its record, then let
// processCommands decide where the next portion starts. Continuous mode moves on by one hop;
// stepwise mode waits in host.processEvents() until a window handler posts a command.
#pragma once

#include "analysis/settings.h"

#include <string>

namespace spectral {

class Host;
struct RunFiles;

// Runs the pass; finalPosition receives the last position.
void TakePortions(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                  std::string callPath);

// Executes the pending command (waiting for one in stepwise mode); true asks to end the pass.
bool processCommands(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

// Caption of the stepwise box, quoted by the stepping hint.
inline constexpr std::string_view stepwiseCaption = "&Stepwise|continuos perf.";

} // namespace spectral
