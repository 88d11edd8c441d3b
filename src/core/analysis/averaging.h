// Time-constant and time-varying components of the power cepstrum. Each averaging slot keeps a
// history of the last c contributions PC/c (80-bit) and their running sum S, the moving average
// of the last c portions (missing rows count as zero, so the mean ramps up). From S and the
// current PC X: cPC = S, vPC = X - S, and their liftered spectra cPS and vPS.
// Slot 0 is the main averaging; slots 1..20 are the multi-mean slots of output stream 11.
#pragma once

#include "analysis/settings.h"

#include <string_view>

namespace spectral {

class Host;

// The whole step for the current portion; x is the unliftered PC.
void averagingComponents(const AnalysisSettings& settings, RunState& state, Host& host,
                         const double* x, std::int32_t position);

// Moves the slot's history on by one portion (index i = position div jumpPoints).
void constantContributionRemove(const AnalysisSettings& settings, RunState& state, Host& host,
                                int slot, const double* x, std::uint32_t portionIndex);

// Re-dimensions a slot's history from oldCount to newCount rows at portion i, keeping the newest
// min(old, new) contributions (rescaled to the new count) in their age order, and re-sums S.
void historyActualize(Host& host, std::uint32_t portionIndex, std::uint32_t oldCount,
                      std::uint32_t newCount, std::vector<double>& meanSum, History& history);

// Shows a message (and lets processing go on) when the history's rows differ from count.
void checkHistoryLength(Host& host, std::string_view tag, std::uint32_t count,
                        const History& history);

// The four components of one slot; streamEntry is the stream slot entry they are written to.
void cPCproc(const AnalysisSettings& settings, RunState& state, Host& host, bool outputChosen,
             int slot, int streamEntry);
void vPCproc(const AnalysisSettings& settings, RunState& state, Host& host, bool outputChosen,
             int slot, int streamEntry, const double* x);
void vPSproc(const AnalysisSettings& settings, RunState& state, Host& host, bool outputChosen,
             int slot, int streamEntry, const double* x);
void cPSproc(const AnalysisSettings& settings, RunState& state, Host& host, bool outputChosen,
             int slot, int streamEntry);

} // namespace spectral
