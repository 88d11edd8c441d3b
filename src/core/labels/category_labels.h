// A category file (.cath, one 4-byte record per sample) made from the tiers of a label file:
// the phonemes from one interval tier, person, gender and age each from a constant or a tier.
//
// Codes are single bytes. A label of one character that ISO-8859-1 holds is its own code
// ("a" is 'a', "ä" is 0xE4); any other label ("aa", "sil") needs an entry in a code map. A map
// file holds one entry a line, "LABEL CODE", the code after the last blank; a code is one such
// character or \xNN. Blank lines are skipped.
#pragma once

#include "analysis/settings.h"
#include "labels/label_files.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spectral {

using CodeMap = std::map<std::string, std::uint8_t, std::less<>>;

// "a", "ä" or "\xE4" as one byte; nullopt for anything else.
std::optional<std::uint8_t> parseCode(std::string_view text);

// Throws LabelError naming the file and line of a bad or contradictory entry.
CodeMap readCodeMap(const std::filesystem::path& file);

// One category: a constant, or the labels of a tier (the constant where no interval labels).
struct CategorySource {
    std::uint8_t constant = '#';
    std::optional<std::string> tier;
    CodeMap map;
    bool numeric = false; // age: labels are numbers 0..255, not codes
};

struct CathRecipe {
    std::optional<std::string> phonTier; // name, or a 1-based number; default the first
                                         // interval tier
    CodeMap phonMap;
    std::uint8_t unlabelled = '#';
    CategorySource person, gender, age{0, std::nullopt, {}, true};
};

// The records of a recording of `sampleCount` samples. Throws LabelError for an unknown tier,
// overlapping intervals, an interval past the recording's end, an interval ending before it
// starts, and labels without a code (every one of them listed).
std::vector<TCath> buildCategoryRecords(const std::vector<LabelTier>& tiers,
                                        const CathRecipe& recipe, std::int64_t sampleCount,
                                        std::uint32_t rate);

struct WaveSize {
    std::uint32_t rate = 0;
    std::int64_t samples = 0;
};
// The sampling rate and sample count of a 16-bit mono PCM WAV; throws LabelError otherwise.
WaveSize readWaveSize(const std::filesystem::path& wave);

// Writes the records under a temporary name beside `target` and renames it; nothing is left
// behind on failure. Throws LabelError.
void writeCategoryFile(const std::filesystem::path& target, const std::vector<TCath>& records);

} // namespace spectral
