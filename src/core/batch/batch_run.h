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
};

// Analyses one WAV file; never throws (an interruption is reported as an error).
BatchFileResult runBatchFile(const BatchOptions& options, const std::filesystem::path& wave,
                             std::atomic<std::uint64_t>* portionsDone = nullptr);

// All files of the options, `jobs` at a time, with a progress display on `progress` when it is a
// terminal and not --quiet; one line per failing file on `errors`. Returns the exit status.
int runBatch(const BatchOptions& options, std::ostream& errors, bool progressToTerminal);

} // namespace spectral
