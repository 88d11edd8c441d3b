// spectral-batch: one continuous pass (or one windows search) per WAV file, several files at
// once. Every path is checked before any work; every output is written under a temporary name
// and renamed only when its run completed, so a failed or interrupted run leaves the files it
// would have replaced as they were.
#pragma once

#include "batch/batch_options.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace spectral {

struct BatchFileResult {
    bool ok = false;
    bool interrupted = false;
    std::string error;                // one line, when not ok
    std::vector<std::string> notices; // the warnings and information the run gave, one line each
    std::uint32_t portions = 0;
    std::uint64_t searchedFrames = 0; // frames a windows search analysed
    std::uint64_t searchedFramesAhead = 0; // of those, weighted and transformed by worker threads
    // With BatchOptions::inMemory, the outputs kept in memory: descriptors of anonymous files
    // the caller reads and closes; -1 for an output written to its file or not written.
    int resultsMemory = -1, reportMemory = -1, gaussMemory = -1;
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

// The reasons to refuse files of the options before any work: for each WAV (by index) that may
// not run, one line. An output that is the same file as an input or as another output, of this
// file or of another one, refuses every file involved.
std::vector<std::pair<std::size_t, std::string>> batchPathConflicts(const BatchOptions& options);

// All files of the options, `jobs` at a time, with a progress display on `progress` when it is a
// terminal and not --quiet; one line per notice and per failing file on `errors`, each prefixed
// by the WAV's name. Returns the exit status: 0, 1 when a file failed, 130 when an interruption
// left files unfinished.
int runBatch(const BatchOptions& options, std::ostream& errors, bool progressToTerminal);

} // namespace spectral
