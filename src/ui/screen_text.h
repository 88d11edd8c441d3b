// The core's texts are UTF-8, Qt's are Unicode: every text that reaches the screen and every
// text typed or chosen there crosses here. The single-byte code page belongs to the files
// alone; the core converts at the file's edge.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace spectral {

inline QString toQt(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string fromQt(const QString& text) {
    return text.toStdString();
}

} // namespace spectral
