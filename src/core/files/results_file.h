// The binary results file (.spc): eight header records describing the analysis, then one data
// record per portion, every record R = 12 + 4*N*(W/2+1) bytes (W window width, N streams),
// little-endian 32-bit words. Written as the pass goes; the header is written again over
// records 0..7 after the pass, when its values are final.
#pragma once

#include "analysis/settings.h"
#include "files/output_file.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace spectral {

class Host;
struct RunFiles;

// The open results file. Never copied; closes itself.
class ResultsFile {
public:
    ResultsFile() = default;
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;

    // Creates the file empty (existing content discarded); false when it cannot be created.
    // With a temporary name set, the records go to that file instead, and the caller renames it
    // to `path` once the pass completed (the batch tool: never a half-written results file).
    bool create(const std::filesystem::path& path);
    void writeThrough(std::filesystem::path temporary) { file_.writeThrough(std::move(temporary)); }
    // The file places itself: see OutputFile.
    void placeWhenClosed() { file_.placeWhenClosed(); }
    void keepInMemory() { file_.keepInMemory(); }
    bool inMemory() const { return file_.inMemory(); }
    bool memoryKept() const { return file_.memoryKept(); }
    int takeMemory() { return file_.takeMemory(); }
    const std::filesystem::path& writtenPath() const { return file_.writtenPath(); }
    bool isOpen() const { return file_.isOpen(); }
    const std::filesystem::path& path() const { return file_.path(); }
    bool close() { return file_.close(); }
    void discard() { file_.discard(); }
    // Empties the file and positions at its start (a restart from scratch).
    bool rewriteEmpty() { return file_.rewriteEmpty(); }
    bool seekStart();
    // Drops everything from `words` 4-byte words on and writes on from there.
    bool truncateAt(std::uint64_t words);
    std::uint64_t positionWords() const;
    // Writes whole words at the current position; false when not all were written.
    bool writeWords(std::span<const std::uint32_t> words);
    // The same, returning how many words were written whole.
    std::size_t writeWordsCounted(std::span<const std::uint32_t> words);
    // One prepared record (already in the file's byte order) in a single write.
    bool writeBytes(std::span<const unsigned char> bytes);
    bool flush() { return file_.flush(); }
    // errno of the first failed create, write, flush or close; 0 when none failed.
    int failure() const { return file_.failure(); }
    std::string failureText() const { return file_.failureText(); }

    // The data record in the file's byte order, reused from portion to portion.
    std::vector<unsigned char>& recordBytes() { return record_; }
    // The too-small-width warning about the descriptor record is shown once per created file.
    bool descriptorWarningShown = false;

private:
    OutputFile file_;
    std::vector<unsigned char> record_;
};

// Little-endian words, whatever the machine's order. Inline: a record stores one per cell; where
// the machine's order is the file's, a cell is a plain copy (the byte form vectorizes into
// shuffles).
inline void storeWord(unsigned char* at, std::uint32_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &word, 4);
        return;
    }
    at[0] = static_cast<unsigned char>(word);
    at[1] = static_cast<unsigned char>(word >> 8);
    at[2] = static_cast<unsigned char>(word >> 16);
    at[3] = static_cast<unsigned char>(word >> 24);
}

inline std::uint32_t loadWord(const unsigned char* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

// R in bytes for the current width and slot count.
std::uint32_t recordSize(const AnalysisSettings& settings, const RunState& state);

// Writes the output record (portion number, stream cells, categories, F0) as one record at the
// current position, when the file is open and streams are saved.
// With no stream chosen nothing is written (a record needs a slot area) and it says so. Runs once
// per portion: the record is prepared in the file's reused buffer and written in one call.
void outRecordToFile(const AnalysisSettings& settings, RunState& state, RunFiles& files,
                     Host& host);

// Whether WhatToSave also appends the "Analysis parameters:" section to the report.
enum class ParametersSection : bool { Omitted, Written };

// Writes the results file's eight header records: assigns the stream slots and names, resizes
// the stream cells, and writes the records at the file's current position. Returns the position
// reached, in words (2*R after a whole header written from the start). Afterwards every stream cell
// holds the fill value and outputRecord is as it was. Does nothing but say so when the file is not
// open.
std::uint32_t WhatToSave(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                         ParametersSection section);

// Why the current choices cannot get a well-formed header: a record of 65535 bytes or more, a
// sampling rate above 65535 Hz, or an averaging count (slots 0..19) above 255. The run is
// refused then; nullopt when the header fits.
std::optional<std::string> resultsHeaderProblem(const AnalysisSettings& settings,
                                                const RunState& state);

// The header writers WhatToSave runs, in file order. Each writes at the current position only
// while the file is open and streams are saved, and shows its own failure.

// Record 0 (parameters) then record 1 (category names); then, when asked, the report's
// "Analysis parameters:" section.
void AnalysisParamRegister(const AnalysisSettings& settings, const RunState& state, RunFiles& files,
                           Host& host, ParametersSection section);
// Record 1: the four category names, each followed by a zero byte, trimmed to fit R - 4 bytes.
void cathNamesDescr(const AnalysisSettings& settings, RunFiles& files, Host& host,
                    std::uint32_t recordBytes);
// Writes the first n words of singleArr as one record: any word list of the header (category
// names, met-code sets, counts), not only names.
void SaveCathNames(const AnalysisSettings& settings, RunFiles& files, Host& host, std::size_t n,
                   std::span<const std::uint32_t> singleArr);
// A path record: the path in Latin-1, its last R characters when longer, zero padded to R bytes.
void FileNameEncode(const AnalysisSettings& settings, RunFiles& files, Host& host,
                    const std::filesystem::path& path, std::uint32_t recordBytes);

// The name and descriptor of slot entry 0..30 placed in its slot of two header records (R/4
// words each): the name into `names` (record 2), the four descriptor values into `descriptors`
// (record 3).
void streamsDescr(const AnalysisSettings& settings, const RunState& state, RunFiles& files,
                  Host& host, int entry, std::span<std::uint32_t> names,
                  std::span<std::uint32_t> descriptors);

// The category names as cathNamesDescr stores them: `limit` = R - 4. Longer names are cut first,
// down to a common length, until the lengths sum to at most the limit; each joined name is
// followed by a zero byte and the text stays below the limit. The first name that does not fit
// whole keeps as many leading characters as that allows (none when not even one fits), and the
// names after it are left out. Returns the trimmed names (Latin-1) and the joined text.
struct CategoryNamesText {
    std::array<std::string, 4> trimmed;
    std::string text;
    std::size_t totalLength = 0; // before trimming
};
CategoryNamesText categoryNamesText(const std::array<std::string, 4>& latin1Names,
                                    std::size_t limit);

// Display values the descriptor record carries where no visualization window supplies them.
inline constexpr std::uint16_t overviewStripWidth = 1602; // pixels of the T0 strip panel

} // namespace spectral
