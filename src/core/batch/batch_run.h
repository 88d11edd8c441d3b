// spectral-batch: one continuous pass per WAV file, several files at once, results written under
// a temporary name and renamed only when the pass completes.
#pragma once

#include "batch/batch_options.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace spectral {

struct BatchFileResult {
    bool ok = false;
    std::string error; // one line, when not ok
    std::uint32_t portions = 0;
    std::uint64_t searchedFrames = 0; // frames a windows search analysed
};

// Analyses one WAV file; never throws (an interruption is reported as an error).
BatchFileResult runBatchFile(const BatchOptions& options, const std::filesystem::path& wave,
                             std::atomic<std::uint64_t>* portionsDone = nullptr);

// The windows search on one WAV file: the file choosing and loading of a run, then the search as
// the visualization window's search button starts it. Writes the report, the Gauss search results
// file and a results file that holds its header only; with `progress` a display line goes there
// now and then. Never throws.
BatchFileResult runBatchSearch(const BatchOptions& options, const std::filesystem::path& wave,
                               std::ostream* progress = nullptr);

// All files of the options, `jobs` at a time, with a progress display on `progress` when it is a
// terminal and not --quiet; one line per failing file on `errors`. Returns the exit status.
int runBatch(const BatchOptions& options, std::ostream& errors, bool progressToTerminal);

} // namespace spectral
