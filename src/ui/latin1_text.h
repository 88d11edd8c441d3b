// The core's texts are single-byte Latin-1; Qt's are Unicode.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace spectral {

inline QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Characters Latin-1 cannot hold become "?".
inline std::string toLatin1(const QString& text) {
    return text.toLatin1().toStdString();
}

} // namespace spectral
