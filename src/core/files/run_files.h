// The files a run keeps open from the file choosing to the end of a pass.
#pragma once

#include "files/category_file.h"
#include "files/report.h"
#include "files/results_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace spectral {

struct RunFiles {
    ResultsFile results;
    CategoryFile categories;
    ReportFile report;
    ReportFile gauss; // the Gauss search results (text, like the report)

    // Each output is written under a temporary name and put in place when it is closed, so a
    // reader sees the previous file until the pass is over.
    void placeOutputsWhenClosed() {
        results.placeWhenClosed();
        report.placeWhenClosed();
        gauss.placeWhenClosed();
    }
    // Outputs that place themselves are dropped unplaced: the previous files stay as they were.
    void discardOutputs() {
        results.discard();
        report.discard();
        gauss.discard();
    }
};

// The first output file whose create, write, flush or close failed, named by its final path with
// the cause: "cannot write the report out/sReport.txt: No space left on device".
inline std::optional<std::string> writeFailure(const RunFiles& files) {
    const auto named = [](std::string_view what, const std::filesystem::path& path,
                          const std::string& cause) {
        return "cannot write the " + std::string(what) + " " + path.string() + ": " + cause;
    };
    if (files.results.failure())
        return named("results file", files.results.path(), files.results.failureText());
    if (files.report.failure())
        return named("report", files.report.path(), files.report.failureText());
    if (files.gauss.failure())
        return named("Gauss search results file", files.gauss.path(), files.gauss.failureText());
    return std::nullopt;
}

} // namespace spectral
