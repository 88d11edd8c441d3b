/*
 * Wraps a C stdio stream so that every write, flush and close is checked and the first failure's
 * errno is kept in failure_; later writes and flushes then return at once without touching the
 * stream. create() opens either writtenPath() on disk or an anonymous memfd and hands the stream a
 * 1 MiB buffer of its own. close() flushes, fsyncs when a temporary name is set, and for a
 * self-placing file renames the temporary onto path_, or unlinks it when anything failed. For an
 * in-memory file, close() keeps a dup of the descriptor in memory_ until takeMemory() hands it
 * out.
 */
#include "files/output_file.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>
#include <sys/mman.h>
#include <unistd.h>

namespace spectral {

// The random value and the pid are printed in hex back to back, because std::hex stays set: random
// 0x1a2b with pid 1000 (0x3e8) gives ".partial-1a2b3e8". The name sits in the target's own
// directory, so the later rename stays within one directory.
std::filesystem::path temporaryNameFor(const std::filesystem::path& target) {
    std::random_device device;
    std::ostringstream name;
    name << target.filename().string() << ".partial-" << std::hex << device() << getpid();
    return target.parent_path() / name.str();
}

// Only the first failure is kept. A call that failed without setting errno is recorded as EIO, so
// failure() never reads 0 after a failure. It returns false so that callers can write `return
// fail();`.
bool OutputFile::fail() {
    if (failure_ == 0) failure_ = errno != 0 ? errno : EIO;
    return false;
}

// A self-placing file that was never closed is discarded, which removes its temporary and leaves
// the previous file at path_ as it was. Other files are closed normally. A kept memory descriptor
// that nobody took is closed last.
OutputFile::~OutputFile() {
    if (placeWhenClosed_)
        discard();
    else
        close();
    if (memory_ >= 0) ::close(memory_);
}

// Whatever the object held before is finished first. A self-placing file also gets a fresh
// temporary name here, so writtenPath() already points at that name when fopen runs.
bool OutputFile::create(const std::filesystem::path& path) {
    if (placeWhenClosed_) {
        discard();
        temporary_ = temporaryNameFor(path);
    } else {
        close();
    }
    path_ = path;
    failure_ = 0;
    errno = 0;
    if (inMemory_) {
        // The memfd name only labels the descriptor. If fdopen fails, no stream owns the
        // descriptor, so it is closed here.
        const int fd = ::memfd_create(path.filename().c_str(), MFD_CLOEXEC);
        file_ = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
        if (!file_ && fd >= 0) ::close(fd);
    } else {
        file_ = std::fopen(writtenPath().c_str(), "wb");
    }
    if (!file_) return fail();
    useLargeBuffer();
    return true;
}

void OutputFile::useLargeBuffer() {
    // Records are often larger than the default buffer, which would make each one a system call
    // or two. The library sizes a buffer it allocates itself by the file system's block, whatever
    // size is asked, so the stream is handed one of ours.
    constexpr std::size_t size = std::size_t(1) << 20;
    // The buffer is made once and reused by every later create and rewriteEmpty.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(size);
    std::setvbuf(file_, buffer_.get(), _IOFBF, size);
}

std::size_t OutputFile::write(const void* data, std::size_t size, std::size_t count) {
    if (!file_ || failure_ != 0) return 0;
    errno = 0;
    // A short count records the failure but still returns the items written whole. Every later
    // write returns 0 until the next create.
    const std::size_t done = std::fwrite(data, size, count, file_);
    if (done < count) fail();
    return done;
}

bool OutputFile::flush() {
    if (!file_ || failure_ != 0) return false;
    errno = 0;
    return std::fflush(file_) == 0 || fail();
}

bool OutputFile::close() {
    // Closing a closed file only reports the kept failure. Otherwise every step still runs after a
    // failure, so the stream is always released.
    if (!file_) return failure_ == 0;
    errno = 0;
    if (std::fflush(file_) != 0) fail();
    // The rename that follows must not become visible before the data it points at.
    if (failure_ == 0 && !temporary_.empty() && ::fsync(::fileno(file_)) != 0) fail();
    if (inMemory_) {
        if (memory_ >= 0) ::close(memory_);
        // The dup keeps the memfd alive after fclose closes the stream's own descriptor. An
        // earlier kept descriptor is closed first so that it does not leak.
        memory_ = ::dup(::fileno(file_));
    }
    if (std::fclose(file_) != 0) fail();
    file_ = nullptr;
    if (placeWhenClosed_) {
        errno = 0;
        // The rename runs only when nothing failed. A failed self-placing file loses its
        // temporary, so a partial file never takes the place of path_.
        if (failure_ == 0 && std::rename(temporary_.c_str(), path_.c_str()) != 0) fail();
        if (failure_ != 0) ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    return failure_ == 0;
}

void OutputFile::discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    // A dropped file has nothing left to report.
    failure_ = 0;
    if (placeWhenClosed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

// In memory, the descriptor is truncated and rewound in place. On disk, freopen truncates
// writtenPath() with mode "wb", and the reopened stream is given the large buffer again. If
// freopen fails, file_ becomes null and the object counts as closed. Both ways clear the kept
// failure.
bool OutputFile::rewriteEmpty() {
    if (!file_) return false;
    errno = 0;
    if (inMemory_) {
        if (std::fflush(file_) != 0 || ::ftruncate(::fileno(file_), 0) != 0) return fail();
        std::rewind(file_);
        failure_ = 0;
        return true;
    }
    file_ = std::freopen(writtenPath().c_str(), "wb", file_);
    if (!file_) return fail();
    useLargeBuffer();
    failure_ = 0;
    return true;
}

// This hands over ownership: the caller must close the descriptor, and the destructor no longer
// will.
int OutputFile::takeMemory() {
    const int fd = memory_;
    memory_ = -1;
    return fd;
}

std::string OutputFile::failureText() const {
    return failure_ == 0 ? std::string() : std::string(std::strerror(failure_));
}

} // namespace spectral
