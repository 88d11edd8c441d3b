// The category file (.cath): one 4-byte TCath record per signal sample, no header; record k
// labels signal[k]. Read by record number; the met sets and counts accumulate over every run.
#pragma once

#include "analysis/settings.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

namespace spectral {

class Host;

class CategoryFile {
public:
    CategoryFile() = default;
    CategoryFile(const CategoryFile&) = delete;
    CategoryFile& operator=(const CategoryFile&) = delete;
    ~CategoryFile() { close(); }

    // A regular file only (false for a FIFO, device or directory, which is never opened).
    bool open(const std::filesystem::path& path);
    bool isOpen() const { return file_ != nullptr; }
    void close();
    // Records in the file: its size div 4 (read anew each time; 0 when not open).
    std::int32_t categoryRecordCount() const;
    // Reads record `number`; false (and `out` untouched) below 0 or at or past the end.
    // Records come from an aligned block read ahead, so stepping through the portions costs one
    // read per block; a record past the block's end is looked for in the file again.
    bool read(std::int64_t number, TCath& out);
    // Reads up to out.size() records from record `first` on, in one positioned read; returns
    // how many whole records arrived (fewer at the end of the file, 0 below 0 or past it).
    std::size_t readBlock(std::int64_t first, std::span<TCath> out);

private:
    static constexpr std::int64_t blockRecords = 4096;

    std::FILE* file_ = nullptr;
    std::vector<TCath> block_;
    std::int64_t blockFirst_ = 0;
    std::int64_t blockLength_ = 0; // whole records of block_ that came from the file
};

// The category record of the portion at `position` into categoryRecord and the output record,
// with the met sets, counts and panel lines. Always true.
bool readPortionCategories(const AnalysisSettings& settings, RunState& state, CategoryFile& file,
                           Host& host, std::int32_t position);

} // namespace spectral
