// The text report: appended section by section, ISO-8859-1 on disk, CR LF line ends carried by
// the texts themselves, flushed after each section.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

namespace spectral {

class ReportFile {
public:
    // Creates the file anew; false when it cannot be created.
    bool create(const std::filesystem::path& path);
    bool isOpen() const { return out_.is_open(); }
    const std::filesystem::path& path() const { return path_; }
    // Appends UTF-8 text converted to Latin-1; false when the write failed.
    bool write(std::string_view text);
    bool flush();
    void close();

private:
    std::ofstream out_;
    std::filesystem::path path_;
};

} // namespace spectral
