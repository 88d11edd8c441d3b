// One pass over the signal: analyse the portion at `position`, write its record, then let
// processCommands decide where the next portion starts. Continuous mode moves on by one hop;
// stepwise mode waits in host.processEvents() until a window handler posts a command.
#pragma once

#include "analysis/settings.h"

#include <cstdint>
#include <string>

namespace spectral {

class Host;
struct RunFiles;

// Runs the pass; finalPosition receives the last position.
void TakePortions(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                  std::string callPath);

// What a wait for a command moves: a pass steps the portion position by the hop, the windows
// search steps its own counters by 1. savedCount is what "Go to" re-bases: the steps taken so far.
struct StepCursor {
    std::int64_t position = 0;
    std::int64_t step = 1;
    std::uint32_t savedCount = 0;
};

// Executes the pending command on the cursor, in stepwise mode (or when a wait is forced) first
// waiting in host.processEvents() until a window handler posts one; continuous mode just steps.
// True when the operator asked to break.
bool waitForCommand(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                    StepCursor& cursor);

// waitForCommand on the pass's position, hop and saved-portion count.
bool processCommands(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

// Caption of the stepwise box before the window sets it, quoted by the search's hints.
inline constexpr std::string_view stepwiseCaption = "&Stepwise|continuos perf.";
// Caption of the stepwise box, which follows its state; the stepping hint quotes it.
constexpr std::string_view stepwiseBoxCaption(bool stepwise) {
    return stepwise ? "Stepwise/continuos performance" : "Continuos/stepwise performance";
}

} // namespace spectral
