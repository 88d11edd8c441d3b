// Text files and path records are single-byte ISO-8859-1 on disk; the program works in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace spectral {

// UTF-8 to ISO-8859-1; a character Latin-1 cannot hold (or a malformed byte) becomes '?'.
std::string toLatin1(std::string_view utf8);

// ISO-8859-1 bytes (names and paths read from disk) to UTF-8.
std::string fromLatin1(std::string_view latin1);

} // namespace spectral
