// Command-line options of spectral-batch and how they become analysis settings.
#pragma once

#include "analysis/settings.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spectral {

struct BatchOptions {
    std::vector<std::filesystem::path> waves;
    std::optional<std::filesystem::path> cath, output, outputDir;
    std::string width = "256";
    double jumpMs = 10.0;
    WindowShape window = WindowShape::Hamming;
    std::int32_t gaussDev = 128;
    std::uint16_t gaussRatio = 200;
    std::optional<std::int32_t> rectFill; // default: width/2 - 1
    std::string lifter = "15";
    float melBasis = 700.0f;
    std::int32_t averaging = 35;
    bool averagingGiven = false; // else stream 11 makes it 31
    std::uint8_t filter = 0;
    std::array<bool, streamCount> streams = defaultStreamChoice();
    std::array<bool, streamCount> standardize{};
    std::uint8_t bundle = 0;
    std::uint8_t categoriesFromCenter = 1;
    bool zeroFirstBin = true;
    bool nepers = false;
    unsigned jobs = 0; // 0: number of cores
    bool force = false;
    bool quiet = false;
    bool help = false;
    // --report [FILE]: the text report; empty path = results stem + "Report.txt".
    std::optional<std::filesystem::path> report;
    std::vector<std::uint32_t> slides; // --slides N,M,...: portions whose slide is reported
    // --windows-search: the search for the best weighting window instead of a pass, with the
    // settings of the visualization window's "Windows search" group.
    bool windowsSearch = false;
    std::uint16_t searchExamples = 20;
    std::pair<std::int16_t, std::int16_t> gaussRange{1, 200};
    std::pair<std::int16_t, std::int16_t> bestPartRange{-20, 20};
    std::int32_t searchAveraging = 41;
    bool printBestPartProcess = true;
    bool printOnlyBestParts = true;
    bool printAllSoundsIndex = false;
    bool printSelectedSoundsIndexes = true;
    std::optional<std::filesystem::path> gaussFile; // --gauss-file FILE
    // --files-from LIST: more WAVs, one path a line ("-" reads standard input).
    std::optional<std::filesystem::path> filesFrom;
    // --shard K/N: of all the WAVs in order, only those whose 0-based index is K modulo N.
    std::pair<std::uint32_t, std::uint32_t> shard{0, 1};
    // Outputs whose path was not given go into anonymous memory files the caller takes over
    // (the Python module), instead of beside the WAV.
    bool inMemory = false;
};

// What an option's value is. A switch is --NAME or --no-NAME on the command line.
enum class OptionValue : std::uint8_t {
    Switch,
    Integer,
    Real,
    Name,
    IdList,
    Pair,
    Path,
    OptionalPath
};

// Where an option is taken besides the command line: as a keyword argument of the Python
// module's analysis (Pass) or windows search (Search), named as the option with "_" for "-".
enum OptionUse : unsigned { CommandLineOnly = 0, Pass = 1, Search = 2 };

// One option of spectral-batch. Every reader of options (the command line, the Python module)
// goes through apply(), so both take the same values with the same messages.
struct BatchOption {
    std::string_view name; // without "--"
    OptionValue value;
    unsigned use;
    // Sets the option from its text ("yes"/"no" for a switch); throws std::invalid_argument
    // with a one-line message naming the option.
    void (*apply)(BatchOptions&, const std::string& text);
    // The value as text ("" when there is none or it is derived from other options).
    std::string (*shown)(const BatchOptions&);
    std::string_view help; // its lines in --help
};

std::span<const BatchOption> batchOptionTable();
const BatchOption* findBatchOption(std::string_view name);

// The rules between options once all are applied and the WAVs are known: defaults that depend on
// other options, and combinations that are refused (std::invalid_argument).
void completeBatchOptions(BatchOptions& options);

// Parses argv[1..]; throws std::invalid_argument with a one-line message naming the option.
BatchOptions parseBatchOptions(const std::vector<std::string>& args);

// The --help text: every option with its default and range.
std::string batchUsage();

// Settings of a headless continuous pass with these options.
AnalysisSettings batchSettings(const BatchOptions& options);

// Where the results of one WAV go.
std::filesystem::path resultsPathFor(const BatchOptions& options,
                                     const std::filesystem::path& wave);
std::filesystem::path reportPathFor(const BatchOptions& options, const std::filesystem::path& wave);
std::filesystem::path cathPathFor(const BatchOptions& options, const std::filesystem::path& wave);
// The windows search's Gauss search results file: --gauss-file, else results stem +
// "GaussSearch.txt".
std::filesystem::path gaussPathFor(const BatchOptions& options, const std::filesystem::path& wave);

} // namespace spectral
