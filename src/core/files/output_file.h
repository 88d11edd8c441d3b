// An output file of a run (results, report, Gauss search results) whose every write, flush and
// close is checked. The first failure is kept with its errno, later writes do nothing, and the
// file's owner decides what the failure means: the desktop shows its writers' messages and goes
// on, the batch ends that file's run.
//
// With a temporary name set, the bytes go to that file and the owner renames it to path() once
// the run completed, so a failed or interrupted run never replaces a previous file. An owner that
// does not place the files itself (the desktop program) lets each file place itself instead: every
// create then writes under a fresh temporary name, a clean close renames it into place, and a
// failed close, a discard or the destructor removes it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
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
    // From the next create on, the file is written under a temporary name and put in place by
    // close().
    void placeWhenClosed() { placeWhenClosed_ = true; }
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
    // Flushes, makes a temporary file durable before it may be renamed, and closes; a file that
    // places itself is renamed into place, or removed when anything failed.
    bool close();
    // Closes the file without placing it (a file that places itself: the previous file stays as
    // it was) and forgets its failure.
    void discard();
    // Empties the file and positions at its start.
    bool rewriteEmpty();
    std::FILE* handle() const { return file_; }

    // errno of the first failed create, write, flush or close since the last create; 0 if none.
    int failure() const { return failure_; }
    // "No space left on device" and the like; empty when nothing failed.
    std::string failureText() const;

private:
    bool fail();
    void useLargeBuffer();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int failure_ = 0;
    bool placeWhenClosed_ = false;
    bool inMemory_ = false;
    int memory_ = -1; // kept open by close()
    std::unique_ptr<char[]> buffer_; // the stream's, kept until the object goes
};

// A name beside `target` that no other run uses: "NAME.partial-<random><pid>".
std::filesystem::path temporaryNameFor(const std::filesystem::path& target);

} // namespace spectral
