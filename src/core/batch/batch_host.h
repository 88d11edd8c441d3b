// The host of a headless run: it answers every dialog and question from the batch options,
// keeps the messages it was shown (the last one explains a failure; questions are answered, not
// kept), never waits, and reports the pass's progress.
#pragma once

#include "host.h"
#include "run_view.h"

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

    // Called at every processEvents(), e.g. to show the progress of a windows search.
    std::function<void()> onEvents;

private:
    Paths paths_;
    const RunState& state_;
    std::atomic<std::uint64_t>* portionsDone_;
    std::uint32_t lastPortion_ = 0;
    std::vector<std::string> messages_;
    RunView view_;
};

} // namespace spectral
