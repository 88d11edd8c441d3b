#include "files/output_file.h"

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace spectral {

bool OutputFile::fail() {
    if (failure_ == 0) failure_ = errno != 0 ? errno : EIO;
    return false;
}

OutputFile::~OutputFile() {
    close();
    if (memory_ >= 0) ::close(memory_);
}

bool OutputFile::create(const std::filesystem::path& path) {
    close();
    path_ = path;
    failure_ = 0;
    errno = 0;
    if (inMemory_) {
        const int fd = ::memfd_create(path.filename().c_str(), MFD_CLOEXEC);
        file_ = fd < 0 ? nullptr : ::fdopen(fd, "w+b");
        if (!file_ && fd >= 0) ::close(fd);
    } else {
        file_ = std::fopen(writtenPath().c_str(), "wb");
    }
    if (!file_) return fail();
    // Records are often larger than the default buffer, which would make each one a system call.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    return true;
}

std::size_t OutputFile::write(const void* data, std::size_t size, std::size_t count) {
    if (!file_ || failure_ != 0) return 0;
    errno = 0;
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
    if (!file_) return failure_ == 0;
    errno = 0;
    if (std::fflush(file_) != 0) fail();
    // The rename that follows must not become visible before the data it points at.
    if (failure_ == 0 && !temporary_.empty() && ::fsync(::fileno(file_)) != 0) fail();
    if (inMemory_) {
        if (memory_ >= 0) ::close(memory_);
        memory_ = ::dup(::fileno(file_));
    }
    if (std::fclose(file_) != 0) fail();
    file_ = nullptr;
    return failure_ == 0;
}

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
    failure_ = 0;
    return true;
}

int OutputFile::takeMemory() {
    const int fd = memory_;
    memory_ = -1;
    return fd;
}

std::string OutputFile::failureText() const {
    return failure_ == 0 ? std::string() : std::string(std::strerror(failure_));
}

} // namespace spectral
