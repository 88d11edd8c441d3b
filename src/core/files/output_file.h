// An output file of a run (results, report, Gauss search results) whose every write, flush and
// close is checked. The first failure is kept with its errno, later writes do nothing, and the
// file's owner decides what the failure means: the desktop shows its writers' messages and goes
// on, the batch ends that file's run.
//
// With a temporary name set, the bytes go to that file and the owner renames it to path() once
// the run completed, so a failed or interrupted run never replaces a previous file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace spectral {

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates the file empty; false (and the failure kept) when it cannot be created.
    bool create(const std::filesystem::path& path);
    void writeThrough(std::filesystem::path temporary) { temporary_ = std::move(temporary); }
    // The bytes go into an anonymous file in memory instead; path() only names it in messages.
    // After close(), takeMemory() hands its descriptor over (-1 when nothing was kept).
    void keepInMemory() { inMemory_ = true; }
    bool inMemory() const { return inMemory_; }
    // Whether an anonymous file was made and is still held, open or closed.
    bool memoryKept() const { return inMemory_ && (file_ || memory_ >= 0); }
    int takeMemory();
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& writtenPath() const {
        return temporary_.empty() ? path_ : temporary_;
    }
    bool isOpen() const { return file_ != nullptr; }
    // Writes `count` items of `size` bytes; returns how many were written whole.
    std::size_t write(const void* data, std::size_t size, std::size_t count);
    bool flush();
    // Flushes, makes a temporary file durable before it may be renamed, and closes.
    bool close();
    // Empties the file and positions at its start.
    bool rewriteEmpty();
    std::FILE* handle() const { return file_; }

    // errno of the first failed create, write, flush or close since the last create; 0 if none.
    int failure() const { return failure_; }
    // "No space left on device" and the like; empty when nothing failed.
    std::string failureText() const;

private:
    bool fail();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int failure_ = 0;
    bool inMemory_ = false;
    int memory_ = -1; // kept open by close()
};

} // namespace spectral
