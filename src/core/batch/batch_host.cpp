#include "batch/batch_host.h"

#include "analysis/settings.h"
#include "files/run_files.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace spectral {

std::atomic<bool> batchInterrupted{false};

namespace {

// The dialogue of every run that a headless run answers by itself: the files it was given, the
// reading that went as the header said, the closing summaries. Everything else is a notice.
bool routine(std::string_view text) {
    static constexpr std::array<std::string_view, 7> starts = {
        // The batch declines the files it was not asked to write.
        "[WhereSave] Check, whether there was not something wrong with the file path",
        "End of file encountered!",
        "End of the file was not reached!",
        "End of the file reading! It was read ",
        "Analyses are finished.",
        "Searching for optimal window finished.",
        // A search the batch never breaks on demand ends so only after saying why.
        " Widows searching broken on demand;",
    };
    if (std::any_of(starts.begin(), starts.end(),
                    [&](std::string_view start) { return text.starts_with(start); }))
        return true;
    return text.starts_with("[WhereSave] File \"") && text.ends_with("\" does not exists.");
}

std::string oneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    return line;
}

} // namespace

std::filesystem::path fullPath(const std::filesystem::path& path) {
    return std::filesystem::absolute(path).lexically_normal();
}

BatchHost::BatchHost(Paths paths, const RunState& state, std::atomic<std::uint64_t>* portionsDone)
    : paths_(std::move(paths)), state_(state), portionsDone_(portionsDone) {
    for (auto* path : {&paths_.wave, &paths_.cath, &paths_.results}) *path = fullPath(*path);
    for (auto* path : {&paths_.report, &paths_.gauss})
        if (*path) *path = fullPath(**path);
    view_.setShowsReadouts(false);
}

void BatchHost::message(std::string_view text) {
    if (files_ && writeFailure(*files_)) return;
    messages_.emplace_back(text);
    // A warning repeated (the header is written twice) is one line.
    if (routine(text)) return;
    std::string line = oneLine(text);
    if (std::find(notices_.begin(), notices_.end(), line) == notices_.end())
        notices_.push_back(std::move(line));
}

std::string BatchHost::lastNoticeOr(std::string fallback) const {
    return notices_.empty() ? fallback : notices_.back();
}

Answer BatchHost::ask(std::string_view text, Buttons buttons, bool, std::string_view) {
    // The only question worth a yes: overwriting the results file the batch itself named.
    if (text.find("exists, overwrite it?") != std::string_view::npos) return Answer::Yes;
    return quickestAnswer(buttons);
}

std::optional<std::string> BatchHost::openDialog(const FileDialog& dialog) {
    if (dialog.defaultExt == "wav") return paths_.wave.string();
    if (dialog.defaultExt == "cath") return paths_.cath.string();
    return std::nullopt;
}

std::optional<std::string> BatchHost::saveDialog(const FileDialog& dialog) {
    // A file that cannot be created is offered again; the second time the batch declines it,
    // and the run goes on without it or ends, rather than asking for ever.
    auto once = [&](int kind, const std::filesystem::path& path) -> std::optional<std::string> {
        if (saveDialogs_[kind]++ > 0) return std::nullopt;
        return path.string();
    };
    if (dialog.defaultExt == "spc") return once(0, paths_.results);
    if (dialog.defaultExt == "txt" && paths_.gauss && dialog.title.starts_with("Save gaussian"))
        return once(1, *paths_.gauss);
    if (dialog.defaultExt == "txt" && paths_.report &&
        dialog.title.find("report") != std::string::npos)
        return once(2, *paths_.report);
    return std::nullopt;
}

void BatchHost::processEvents() {
    if (batchInterrupted.load(std::memory_order_relaxed)) throw BatchInterrupted();
    if (files_)
        if (auto failure = writeFailure(*files_)) throw BatchWriteFailed(*failure);
    if (onEvents) onEvents();
    if (portionsDone_ && state_.portionNbr != lastPortion_) {
        if (state_.portionNbr > lastPortion_)
            portionsDone_->fetch_add(state_.portionNbr - lastPortion_, std::memory_order_relaxed);
        lastPortion_ = state_.portionNbr;
    }
}

} // namespace spectral
