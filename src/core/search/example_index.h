// The examples of the selected vowels in the category data: where every sound realisation
// starts (the sounds index register) and, per sound and person, up to a fixed number of example
// realisations with their begin, centre address and end.
//
// Conventions a reader trips over:
//  * Record numbers are sample positions: record k of the category file labels sample k.
//  * The register holds the start record of every realisation in file order and, after them,
//    the boundary entry sampleCount; unused entries stay 0xFFFFFFFF.
//  * A centre address is the first record of a window of N points centred on the realisation's
//    midpoint, not the midpoint itself.
//  * Progress goes to ViewerSearchProgress and ViewerSearchPercentLabel ("37%"); events run only
//  when the
//    shown percentage changes. A break is RunState::searchBreakRequested, set by whoever handles
//    the search button during those events (a test sets it from its host).
#pragma once

#include "analysis/settings.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace spectral {

class Host;
struct RunFiles;

struct SoundExampleIndex {
    std::bitset<256> selectedSoundsSet; // 'a', 'e', 'i', 'o', 'u', 'y'
    std::array<std::uint8_t, 256> soundCodes{};
    std::array<std::uint8_t, 256> soundIndexOf{};
    std::array<std::uint8_t, 256> personIndexOf{};
    std::bitset<256> personSet;
    std::uint8_t phonCount = 0;
    std::uint8_t personCount = 0;
    std::vector<std::uint32_t> soundsIndexRegister;
    std::uint32_t registerCount = 0;
    std::vector<std::uint32_t> exampleBegins, exampleCentres, exampleEnds, bestPortionAddresses;
    std::vector<TCath> exampleCategories;
    std::uint16_t totNbrOfEx = 0;
    std::vector<std::vector<std::uint16_t>> classCounts; // [phonCount][personCount]
    std::uint32_t fullClasses = 0;
    // Register entries FindCenters looked at before it ended: fewer than registerCount when
    // every class filled up early.
    std::uint32_t registerEntriesScanned = 0;
};

// Builds the sound and person tables and the register from the category file (report lines
// included); sizes the register itself (sampleCount div jumpPoints + 1 entries, a hop of 0
// counting as 1). Reads sampleCount + 1 records when the file has them. Returns early, without
// further output, when a break is requested. Throws std::out_of_range when the data exceed the
// fixed limits: more realisations than the register holds, or more than 255 persons.
void FindAddresses(const AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                   SoundExampleIndex& index, std::string_view status);

// Selects the examples and prints their lists. Sizes the per-example arrays itself
// (searchExamplesPerClass x phonCount x personCount slots, at most 65536, since totNbrOfEx is
// 16 bits) and fills the address arrays with 0xFFFFFFFF. A centre record that cannot be read
// rejects the example. Returns early, without printing, when a break is requested. Throws
// std::out_of_range when more than 65535 examples would be accepted.
void FindCenters(const AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                 SoundExampleIndex& index, std::string_view status);

} // namespace spectral
