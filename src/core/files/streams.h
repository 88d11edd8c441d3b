// The output streams: which analysis vectors go to the results file, in which slot of the output
// record, under which name, and the check-box codes that describe the choice.
//
// Slot entries: 0..10 are the stream ids 0..10; entry 10+k (k = 1..20) is multi-mean sub-stream k,
// which carries the k-th averaging count's mean of the "CCR bundle" component. Stream 11 itself
// has no slot of its own. Every slot holds W/2+1 cells (entries 0..W/2 of a vector), stream 0's
// cells are packed 16-bit sample pairs, not floats.
#pragma once

#include "analysis/settings.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace spectral {

class Host;

// Cells no analysis has written yet hold the largest finite float.
inline constexpr std::uint32_t streamFillBits = 0x7F7FFFFF;
// Last cell of stream 0: low half 32000, high half -32000.
inline constexpr std::uint32_t originalWindowEndMarker = 0x83007D00;

// Start-window caption of stream id 0..11 ("&" marks an accelerator).
std::string_view streamCaption(int id);
// "vPS", "cPS", "vPC", "cPC" for bundle 0..3.
std::string_view bundleCaption(std::uint8_t bundle);
// The stream whose component the multi-mean sub-streams average: 5, 4, 9, 8 for bundle 0..3.
int bundleStreamId(std::uint8_t bundle);

// Whether slot entry 0..30 gets a slot with the current choices (the rule of assignStreamSlots).
bool streamEntryChosen(const AnalysisSettings& settings, int entry);

// Multi-mean vectors are standardized only while the multi-mean stream is chosen and the bundle's
// own stream is standardized.
bool multiMeanStandardized(const AnalysisSettings& settings);
// The standardize flag of a slot entry 0..30.
bool entryStandardized(const AnalysisSettings& settings, int entry);

// Removes every "&"; with p the position of the first "." (1-based) the "$" mark sits at p+2:
// inserted there when `standardized` and absent, deleted when not `standardized` and present.
// Applying it to its own result changes nothing.
std::string markStandardization(std::string_view caption, bool standardized);

// The stored name of slot entry 0..30 for the current choices.
std::string streamName(const AnalysisSettings& settings, int entry);

// Short column tag of slot entry 0..30: signal, PS, aPS, sPS, cPS, vPS, msPS, PC, cPC, vPC,
// mPC, mm11..mm30.
std::string streamTag(int entry);

// 2 time signal, 3 spectrum, 4 cepstrum, 5 phase.
std::uint8_t streamDomain(const AnalysisSettings& settings, int entry);

// Slots WhatToSave will assign for the current choices (the stream-7 fallback counted as 1).
int plannedStreamCount(const AnalysisSettings& settings);

// The slot map, stream count, cell array and names of the current choices. With no stream chosen
// it says so and chooses the power cepstrum (stream 7) alone. Writes the names back into the
// stream captions of both windows and the count into ViewerStreamCountEdit. The cells are reset to
// streamFillBits.
void registerStreams(AnalysisSettings& settings, RunState& state, Host& host);

// Stream 0's cells from the portion's W samples: cell j packs round(s[2j]) in its low and
// round(s[2j+1]) in its high 16 bits, cell W/2 is the end marker. Only when stream 0 is chosen and
// the results file is open. Samples outside the 16-bit range are clamped to it (the signal is
// 16-bit, so only a caller's bug gets there).
void packOriginalWindow(const AnalysisSettings& settings, RunState& state,
                        std::span<const double> samples);
// The same from frameRe, which holds the raw samples right after the portion is copied.
void packOriginalWindow(const AnalysisSettings& settings, RunState& state);

// Output code: bit per output row (0 signal, 2 PS, 3 sPS, 4 msPS, 5 vPS, 6 cPS, 7 aPS, 8 PC,
// 9 mPC, 10 vPC, 11 cPC, 12 multi mean), bits 13-14 the CCR bundle; bit 1 (weighted signal)
// is never set.
std::uint16_t outputCodeOf(const AnalysisSettings& settings);
// Standardize code: the same rows (bit 1 the weighted signal, bit 7 never), bit 13 zeroFirstBin.
std::uint16_t standardizeCodeOf(const AnalysisSettings& settings);

// Which rows' settings a stream's values depend on: rigid (c) and weak (d) masks over the
// bits of the output and standardize codes.
struct InfluenceCodes {
    std::uint16_t rigid = 0;
    std::uint16_t weak = 0;
};
inline constexpr int influenceRows = 12; // k = 0..11
InfluenceCodes influenceCodes(int k, std::uint8_t ccrBundle);
// Row k of slot entry 0..30 (multi-mean sub-streams share row 11); -1 for the spectrum phase.
int influenceRow(int entry);

} // namespace spectral
