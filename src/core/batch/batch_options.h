// Command-line options of spectral-batch and how they become analysis settings.
#pragma once

#include "analysis/settings.h"

#include <filesystem>
#include <optional>
#include <string>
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
    std::uint8_t filter = 0;
    std::array<bool, streamCount> streams{true, true, false, false, true, true,
                                          true, true, false, true,  true, false};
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
};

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
