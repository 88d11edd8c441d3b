// The readers under fuzzing take a path, so each input is written to one scratch file that is
// rewritten for every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace spectral::fuzz {

inline const std::filesystem::path& inputFile(const char* extension) {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("spectral-fuzz-" + std::to_string(getpid()) + extension);
    return path;
}

// Writes the input to the scratch file; false when it could not be written whole.
inline bool writeInput(const std::filesystem::path& path, const std::uint8_t* data,
                       std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace spectral::fuzz
