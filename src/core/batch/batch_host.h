// The host of a headless run: it answers every dialog and question from the batch options,
// keeps the messages it was shown (questions are answered, not kept), never waits, and reports
// the pass's progress. The messages that are more than the dialogue a headless run answers by
// itself are its notices: the batch prints them, and the last one explains a failure.
#pragma once

#include "base/host.h"
#include "view/run_view.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spectral {

struct RunState;

// Set from a signal handler; the next processEvents() of every run ends it.
extern std::atomic<bool> batchInterrupted;

class BatchInterrupted : public std::runtime_error {
public:
    BatchInterrupted() : std::runtime_error("interrupted") {}
};

// An output file could not be written: the run ends at the next point where it may.
class BatchWriteFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunFiles;

// What a file dialog gives: the full path, with symbolic links kept as named.
std::filesystem::path fullPath(const std::filesystem::path& path);

class BatchHost : public Host {
public:
    struct Paths {
        std::filesystem::path wave, cath, results;
        std::optional<std::filesystem::path> report;
        std::optional<std::filesystem::path> gauss; // the windows search's Gauss results
    };

    BatchHost(Paths paths, const RunState& state, std::atomic<std::uint64_t>* portionsDone);

    void message(std::string_view text) override;
    Answer ask(std::string_view text, Buttons buttons, bool warning,
               std::string_view title) override;
    std::optional<std::string> inputBox(std::string_view, std::string_view,
                                        std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> openDialog(const FileDialog& dialog) override;
    std::optional<std::string> saveDialog(const FileDialog& dialog) override;
    void processEvents() override;
    void beep() override {}
    RunView& view() override { return view_; }

    const std::vector<std::string>& messages() const { return messages_; }
    // The messages worth a line of their own, each made one line.
    const std::vector<std::string>& notices() const { return notices_; }
    // The last notice, or `fallback` when there is none.
    std::string lastNoticeOr(std::string fallback) const;

    // Output files whose failure ends the run; messages that follow a failed write are its
    // consequences and are not kept.
    void watch(const RunFiles& files) { files_ = &files; }

    // Called at every processEvents(), e.g. to show the progress of a windows search.
    std::function<void()> onEvents;

private:
    Paths paths_;
    const RunState& state_;
    std::atomic<std::uint64_t>* portionsDone_;
    std::uint32_t lastPortion_ = 0;
    std::vector<std::string> messages_;
    std::vector<std::string> notices_;
    const RunFiles* files_ = nullptr;
    std::array<int, 3> saveDialogs_{}; // results, Gauss file, report
    RunView view_;
};

} // namespace spectral
