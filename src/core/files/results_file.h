// The binary results file (.spc): eight header records describing the analysis, then one data
// record per portion, every record R = 12 + 4*N*(W/2+1) bytes (W window width, N streams),
// little-endian 32-bit words. Written as the pass goes; the header is written again over
// records 0..7 after the pass, when its values are final.
#pragma once

#include "analysis/settings.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>

namespace spectral {

class Host;
struct RunFiles;

// The open results file. Never copied; closes itself.
class ResultsFile {
public:
    ResultsFile() = default;
    ResultsFile(const ResultsFile&) = delete;
    ResultsFile& operator=(const ResultsFile&) = delete;
    ~ResultsFile() { close(); }

    // Creates the file empty (existing content discarded); false when it cannot be created.
    bool create(const std::filesystem::path& path);
    bool isOpen() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    void close();
    // Empties the file and positions at its start (a restart from scratch).
    bool rewriteEmpty();
    bool seekStart();
    std::uint64_t positionWords() const;
    // Writes whole words at the current position; false when not all were written.
    bool writeWords(std::span<const std::uint32_t> words);
    bool flush();

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
};

// R in bytes for the current width and slot count.
std::uint32_t recordSize(const AnalysisSettings& settings, const RunState& state);

// Writes the output record (portion number, stream cells, categories, F0) as one record at the
// current position, when the file is open and streams are saved. tag only names the call site.
void outRecordToFile(const AnalysisSettings& settings, RunState& state, RunFiles& files,
                     Host& host, int tag);

// Assigns the stream slots and names, resizes the stream cells, and writes the eight header
// records at the file's current position. Returns the position reached, in words.
std::uint32_t WhatToSave(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                         bool noReport);

} // namespace spectral
