/*
 * Converts between UTF-8 and ISO-8859-1 byte by byte. Decoding turns each well-formed sequence
 * into one byte, or '?' when the code point is above 0xFF. Encoding writes bytes below 0x80
 * unchanged and every other byte as two.
 */
#include "base/text_encoding.h"

namespace spectral {

std::string toLatin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: 0xxxxxxx 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4;
        // a continuation byte or any other lead gives 0.
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            out += '?';
            ++i;
            continue;
        }
        // 0x7F >> length keeps the lead byte's payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07
        // for 4.
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next >> 6) != 0x2) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        out += valid && code <= 0xFF ? static_cast<char>(code) : '?';
        // A bad sequence moves on by one byte only, so the byte that broke it is read again as a
        // new lead.
        i += valid ? length : 1;
    }
    return out;
}

std::string fromLatin1(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (const char byte : latin1) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            out += byte;
        } else {
            // The two-byte form of a byte above 0x7F: 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace spectral
