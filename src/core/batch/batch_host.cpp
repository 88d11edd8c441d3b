#include "batch/batch_host.h"

#include "analysis/settings.h"

namespace spectral {

std::atomic<bool> batchInterrupted{false};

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
    messages_.emplace_back(text);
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
    if (dialog.defaultExt == "spc") return paths_.results.string();
    if (dialog.defaultExt == "txt" && paths_.gauss && dialog.title.starts_with("Save gaussian"))
        return paths_.gauss->string();
    if (dialog.defaultExt == "txt" && paths_.report &&
        dialog.title.find("report") != std::string::npos)
        return paths_.report->string();
    return std::nullopt;
}

void BatchHost::processEvents() {
    if (batchInterrupted.load(std::memory_order_relaxed)) throw BatchInterrupted();
    if (onEvents) onEvents();
    if (portionsDone_ && state_.portionNbr != lastPortion_) {
        if (state_.portionNbr > lastPortion_)
            portionsDone_->fetch_add(state_.portionNbr - lastPortion_, std::memory_order_relaxed);
        lastPortion_ = state_.portionNbr;
    }
}

} // namespace spectral
