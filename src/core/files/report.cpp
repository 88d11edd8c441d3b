#include "files/report.h"

#include "text_encoding.h"

namespace spectral {

bool ReportFile::create(const std::filesystem::path& path) {
    close();
    out_.open(path, std::ios::binary | std::ios::trunc);
    path_ = path;
    return out_.is_open();
}

bool ReportFile::write(std::string_view text) {
    if (!out_.is_open()) return false;
    const std::string bytes = toLatin1(text);
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out_);
}

bool ReportFile::flush() {
    if (!out_.is_open()) return false;
    out_.flush();
    return static_cast<bool>(out_);
}

void ReportFile::close() {
    if (out_.is_open()) out_.close();
}

} // namespace spectral
