/*
 * Reads label files into tiers of intervals whose bounds are sample indices. decodeText turns the
 * file's bytes into UTF-8 text, judging by byte-order mark, UTF-8 validity or ISO-8859-1 as the
 * fallback. parseLabels then hands Praat TextGrids to a token reader (PraatTokens, parseTextGrid)
 * and the line-per-interval formats to parseIntervalLines. Every time passes through
 * roundedSample, which scales the decimal text exactly in 128-bit integers and rounds half to
 * even. Problems throw LabelError, and readLabelFile prefixes the file name to them.
 */
#include "labels/label_files.h"

#include "base/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace spectral {

namespace {

using u128 = unsigned __int128;

// More significant digits than a double carries and few enough that digits * multiplier stays
// far inside 128 bits; a later non-zero digit only breaks a tie.
constexpr int keptDigits = 24;
// Largest magnitude roundedSample returns. It keeps the result and its negation within int64, and
// a product checked against it before each ×10 stays below 10 × 2^62.
constexpr std::int64_t largestSample = std::int64_t(1) << 62;

// ASCII whitespace only, independent of the locale.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Returns a view into the same text, which the pointer arithmetic in parseIntervalLines relies on.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Encodes one code point in 1 to 4 bytes: 0xE4 becomes C3 A4.
void appendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Reads 2-byte units in the given byte order. An odd last byte is ignored.
std::string fromUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        // A high half followed by a low half forms one code point: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. Any other unit is passed on as its own value.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

// Checks only that each lead byte (0xxxxxxx, 110xxxxx, 1110xxxx, 11110xxx) is followed by that
// many 10xxxxxx bytes inside the text. decodeText uses the answer to choose between keeping the
// bytes and reading them as ISO-8859-1.
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80           ? 0
                          : (c >> 5) == 0x06 ? 1
                          : (c >> 4) == 0x0E ? 2
                          : (c >> 3) == 0x1E ? 3
                                             : -1;
        // A lead byte with n continuation bytes needs i + n < size. The "+1" for n = 0 keeps the
        // test from ever failing for ASCII.
        if (extra < 0 || i + std::size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += 1 + extra;
    }
    return true;
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The tokens of a Praat text file: numbers, quoted strings ("" inside stands for one quote) and
// <flags>. The long format's "xmin =", "item [2]:" and the like carry no value and are passed
// over, which is why one reader takes both the long and the short format.
class PraatTokens {
public:
    explicit PraatTokens(std::string_view text) : text_(text) {}

    std::size_t line() const { return line_; }

    // Takes the longest run of digits and "+-.eE" without judging it, so "1-2" is returned whole.
    // The start and end times read with this are discarded, and the callers that use a value check
    // it with roundedSample.
    std::string_view number(std::string_view what) {
        skipToValue();
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               (std::isdigit(static_cast<unsigned char>(text_[at_])) ||
                std::string_view("+-.eE").find(text_[at_]) != std::string_view::npos))
            ++at_;
        if (at_ == start) fail("expected " + std::string(what));
        return text_.substr(start, at_ - start);
    }

    // Only plain non-negative integers count: "3.0" and "1e2" are refused although their values
    // are whole.
    std::int64_t count(std::string_view what) {
        const std::string_view text = number(what);
        const auto value = roundedSample(text, 1);
        if (!value || *value < 0 || text.find_first_of(".eE") != std::string_view::npos)
            fail(std::string(what) + " " + std::string(text) + " is not a count");
        return *value;
    }

    // A doubled quote inside stands for one, so "say ""hi""" gives: say "hi". Newlines inside the
    // text still advance line_.
    std::string string(std::string_view what) {
        skipToValue();
        if (at_ >= text_.size() || text_[at_] != '"') fail("expected " + std::string(what));
        std::string value;
        for (++at_;; ++at_) {
            if (at_ >= text_.size()) fail("a text in quotes is not closed");
            if (text_[at_] == '\n') ++line_;
            if (text_[at_] == '"') {
                if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
                    value += '"';
                    ++at_;
                    continue;
                }
                ++at_;
                return value;
            }
            value += text_[at_];
        }
    }

    // The next value must start with '<' and runs to the next '>': "<exists>" gives "exists".
    std::string flag(std::string_view what) {
        skipToValue();
        const std::size_t close = text_.find('>', at_);
        if (at_ >= text_.size() || text_[at_] != '<' || close == std::string_view::npos)
            fail("expected " + std::string(what));
        const std::string value(text_.substr(at_ + 1, close - at_ - 1));
        at_ = close + 1;
        return value;
    }

    // line_ is where the reader stopped, which is at or after the token that failed.
    [[noreturn]] void fail(const std::string& problem) const {
        throw LabelError("malformed TextGrid at line " + std::to_string(line_) + ": " + problem);
    }

private:
    // A value starts with a quote, '<', a sign, '.' or a digit. Keywords, '=' and ':' are skipped,
    // which is what lets one reader take both formats.
    void skipToValue() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"' || c == '<' || c == '+' || c == '-' || c == '.' ||
                std::isdigit(static_cast<unsigned char>(c)))
                return;
            if (c == '\n') ++line_;
            // at_ is left on the newline so that the next round counts it.
            if (c == '!') { // a comment to the line's end
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
                continue;
            }
            // Item numbers are skipped whole, because their digits would otherwise be read as a
            // value. The ++at_ below steps past the ']'.
            if (c == '[') { // an item number of the long format
                while (at_ < text_.size() && text_[at_] != ']') ++at_;
            }
            ++at_;
        }
    }

    std::string_view text_;
    // Byte offset of the next unread character.
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

std::vector<LabelTier> parseTextGrid(std::string_view text, std::uint32_t rate) {
    // The marker is searched for anywhere in the text, not just at its start.
    if (text.find("ooBinaryFile") != std::string_view::npos)
        throw LabelError("a binary TextGrid; save it from Praat as a text file");
    if (text.starts_with("\"Praat chronological TextGrid text file\""))
        throw LabelError("a chronological TextGrid; save it from Praat as a (short) text file");
    PraatTokens tokens(text);
    if (tokens.string("the file type \"ooTextFile\"") != "ooTextFile")
        tokens.fail("the file type is not \"ooTextFile\"");
    if (const std::string kind = tokens.string("the object class"); kind != "TextGrid")
        tokens.fail("the object is a " + kind + ", not a TextGrid");
    // The grid's time range is read only to move past it. Intervals are not checked against it.
    tokens.number("the TextGrid's start time");
    tokens.number("the TextGrid's end time");
    std::vector<LabelTier> tiers;
    // "<absent>" gives an empty tier list, which chooseTier later reports.
    if (tokens.flag("<exists> or <absent>") != "exists") return tiers;
    const std::int64_t tierCount = tokens.count("the number of tiers");

    // Converts seconds to samples (seconds × rate, rounded). nullopt covers both unreadable text
    // and values beyond 2^62 samples.
    auto sample = [&](std::string_view time) {
        const auto value = roundedSample(time, rate);
        if (!value) tokens.fail("\"" + std::string(time) + "\" is not a time");
        if (*value < 0) tokens.fail("the time " + std::string(time) + " is negative");
        return *value;
    };
    for (std::int64_t t = 0; t < tierCount; ++t) {
        LabelTier tier;
        const std::string kind = tokens.string("a tier class");
        if (kind != "IntervalTier" && kind != "TextTier")
            tokens.fail("unknown tier class " + inQuotes(kind));
        // Point tiers are kept, with no intervals, so that a point tier asked for by name can be
        // reported as one instead of as missing.
        tier.isPoints = kind == "TextTier";
        tier.name = tokens.string("a tier name");
        tokens.number("the tier's start time");
        tokens.number("the tier's end time");
        const std::int64_t count = tokens.count("the number of intervals or points");
        for (std::int64_t i = 0; i < count; ++i) {
            if (tier.isPoints) {
                tokens.number("a point time");
                tokens.string("a point mark");
                continue;
            }
            LabelInterval interval;
            // Taken before number() skips ahead, so this is the line on which the preceding token
            // ended.
            const std::size_t line = tokens.line();
            const std::string_view from = tokens.number("an interval start");
            const std::string_view to = tokens.number("an interval end");
            interval.begin = sample(from);
            interval.end = sample(to);
            // A label of blanks only becomes empty.
            interval.label = std::string(trimmed(tokens.string("an interval text")));
            interval.where = "line " + std::to_string(line) + ", " + std::string(from) + " to " +
                             std::string(to) + " s";
            tier.intervals.push_back(std::move(interval));
        }
        tiers.push_back(std::move(tier));
    }
    return tiers;
}

// With tabs, the line is split at every tab and each field trimmed, so empty fields stay: "a\t\tb"
// gives "a", "", "b". Without tabs, runs of blanks separate fields and none is empty. The fields
// are views into `line`.
std::vector<std::string_view> fieldsOf(std::string_view line, bool tabs) {
    std::vector<std::string_view> fields;
    if (tabs) {
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(trimmed(line.substr(start, tab - start)));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        return fields;
    }
    for (std::size_t at = 0; at < line.size();) {
        while (at < line.size() && isBlank(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !isBlank(line[at])) ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// The line-per-interval formats: "start end label" with times in seconds (TSV), 100 ns units
// (HTK) or samples (TIMIT).
std::vector<LabelTier> parseIntervalLines(std::string_view text, LabelFormat format,
                                          std::uint32_t rate) {
    // HTK counts 100 ns units: "1000000" at 16000 Hz is 1000000 × 16000 × 10^-7 = 1600. TSV "0.5"
    // at 16000 Hz is 8000, and TIMIT values are already samples.
    const std::uint64_t multiplier = format == LabelFormat::Timit ? 1 : rate;
    const int exponent = format == LabelFormat::Htk ? -7 : 0;
    const char* unit = format == LabelFormat::Timit ? "samples"
                       : format == LabelFormat::Htk ? "x 100 ns"
                                                    : "s";
    LabelTier tier;
    std::size_t number = 0;
    bool firstLine = true;
    // "<=" reads a last line that has no newline. A final '\n' gives one empty line, which is
    // skipped.
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        ++number;
        if (line.empty()) continue;
        const std::string at = "line " + std::to_string(number);
        // Only the first non-blank line of a TSV file may be a heading.
        const bool heading = format == LabelFormat::Tsv && firstLine;
        firstLine = false;
        if (format == LabelFormat::Htk) {
            // The marker opens an HTK master label file, which is refused.
            if (line == "#!MLF!#")
                throw LabelError("an HTK master label file; give one .lab file per recording");
            if (line == "///" || line == ".") break; // alternatives after the first are not read
        }
        if (format == LabelFormat::Tsv && line.front() == '\\') continue; // a frequency range line
        // Tab splitting applies to TSV only. HTK and TIMIT lines are always split at blanks.
        const bool tabs = format == LabelFormat::Tsv && line.find('\t') != std::string_view::npos;
        const std::vector<std::string_view> fields = fieldsOf(line, tabs);
        // With fewer than two fields both bounds are nullopt, and the line is treated like one
        // with non-numeric times.
        const auto from =
            fields.size() >= 2 ? roundedSample(fields[0], multiplier, exponent) : std::nullopt;
        const auto to =
            fields.size() >= 2 ? roundedSample(fields[1], multiplier, exponent) : std::nullopt;
        if (!from || !to) {
            // A heading such as "start<TAB>end<TAB>label" may stand before the first interval.
            if (heading) continue;
            throw LabelError(at + ": expected \"start end label\" with numbers, found " +
                             inQuotes(line));
        }
        if (*from < 0 || *to < 0) throw LabelError(at + ": a negative time");
        LabelInterval interval;
        interval.begin = *from;
        interval.end = *to;
        // With fewer than three fields the label stays empty.
        if (fields.size() >= 3) {
            // A TSV label may hold blanks: the rest of the line (TSV) or the third field.
            if (format == LabelFormat::Tsv && !tabs)
                interval.label = std::string(
                    trimmed(line.substr(static_cast<std::size_t>(fields[2].data() - line.data()))));
            else
                interval.label = std::string(fields[2]);
        }
        interval.where =
            at + ", " + std::string(fields[0]) + " to " + std::string(fields[1]) + " " + unit;
        tier.intervals.push_back(std::move(interval));
    }
    // A single tier with no name, which chooseTier treats as the only choice.
    return {std::move(tier)};
}

} // namespace

// Returns decimal × multiplier × 10^exponent rounded to the nearest integer with ties to even,
// computed exactly from the digits. Malformed text and magnitudes above 2^62 give nullopt. With
// multiplier 1, "2.5" gives 2 and "3.5" gives 4.
std::optional<std::int64_t> roundedSample(std::string_view decimal, std::uint64_t multiplier,
                                          int exponent) {
    std::size_t at = 0;
    bool negative = false;
    if (at < decimal.size() && (decimal[at] == '+' || decimal[at] == '-'))
        negative = decimal[at++] == '-';
    u128 digits = 0;
    int kept = 0;
    bool sticky = false; // a dropped non-zero digit
    bool anyDigit = false, point = false;
    long long scale = exponent;
    for (; at < decimal.size(); ++at) {
        const char c = decimal[at];
        // A second '.' ends the mantissa, and the leftover text then makes the result nullopt.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        anyDigit = true;
        if (kept < keptDigits) {
            // Leading zeros do not use up the 24 kept digits, though zeros after the point still
            // lower the scale.
            if (digits != 0 || c != '0') ++kept;
            digits = digits * 10 + u128(c - '0');
            if (point) --scale;
        } else {
            sticky = sticky || c != '0';
            if (!point) ++scale;
        }
    }
    // Text with no digit at all, such as "", "." or "e5", is not a number.
    if (!anyDigit) return std::nullopt;
    if (at < decimal.size() && (decimal[at] == 'e' || decimal[at] == 'E')) {
        ++at;
        bool expNegative = false;
        if (at < decimal.size() && (decimal[at] == '+' || decimal[at] == '-'))
            expNegative = decimal[at++] == '-';
        long long e = 0;
        const std::size_t first = at;
        for (; at < decimal.size() && decimal[at] >= '0' && decimal[at] <= '9'; ++at)
            e = std::min<long long>(e * 10 + (decimal[at] - '0'), 100000);
        if (at == first) return std::nullopt;
        scale += expNegative ? -e : e;
    }
    // Trailing text such as the "s" of "1.5s" makes the whole value nullopt.
    if (at != decimal.size()) return std::nullopt;

    u128 product = digits * multiplier;
    u128 result = 0;
    // A zero product is 0 whatever the exponent, so "0e99999" skips the loop.
    if (product == 0) {
        result = 0;
    } else if (scale >= 0) {
        for (long long k = 0; k < scale; ++k) {
            // The check before each ×10 keeps the product below 10 × 2^62.
            if (product > u128(largestSample)) return std::nullopt;
            product *= 10;
        }
        result = product;
    } else if (scale < -38) {
        result = 0; // below 10^-14 of a sample
    } else {
        u128 divisor = 1;
        for (long long k = 0; k < -scale; ++k) divisor *= 10;
        result = product / divisor;
        const u128 twice = 2 * (product % divisor);
        // twice == divisor means the kept digits sit exactly at one half. A non-zero dropped digit
        // (sticky) puts the value above half, so it rounds up; otherwise it rounds up only from
        // odd. "0.00003125" × 16000: product 50,000,000, divisor 10^8, result 0, twice = 10^8, so
        // the tie goes to even 0.
        if (twice > divisor || (twice == divisor && (sticky || (result & 1) != 0))) ++result;
    }
    if (result > u128(largestSample)) return std::nullopt;
    const auto value = static_cast<std::int64_t>(result);
    return negative ? -value : value;
}

// Pure ASCII passes the UTF-8 test and is kept as it is.
std::string decodeText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    if (bytes.starts_with("\xFE\xFF")) return fromUtf16(bytes.substr(2), true);
    if (bytes.starts_with("\xFF\xFE")) return fromUtf16(bytes.substr(2), false);
    if (validUtf8(bytes)) return std::string(bytes);
    return fromLatin1(bytes);
}

std::optional<LabelFormat> labelFormatOf(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    // Lowercasing lets ".TextGrid" and ".PHN" match. ".txt" is read as TSV.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".textgrid") return LabelFormat::TextGrid;
    if (extension == ".lab") return LabelFormat::Htk;
    if (extension == ".phn") return LabelFormat::Timit;
    if (extension == ".tsv" || extension == ".txt") return LabelFormat::Tsv;
    return std::nullopt;
}

// Only these exact lowercase names are known.
std::optional<LabelFormat> labelFormatNamed(std::string_view name) {
    if (name == "textgrid") return LabelFormat::TextGrid;
    if (name == "htk") return LabelFormat::Htk;
    if (name == "timit") return LabelFormat::Timit;
    if (name == "tsv") return LabelFormat::Tsv;
    return std::nullopt;
}

std::vector<LabelTier> parseLabels(std::string_view text, LabelFormat format, std::uint32_t rate) {
    if (format == LabelFormat::TextGrid) return parseTextGrid(text, rate);
    return parseIntervalLines(text, format, rate);
}

std::vector<LabelTier> readLabelFile(const std::filesystem::path& file, LabelFormat format,
                                     std::uint32_t rate) {
    std::ifstream in(file, std::ios::binary);
    // The whole file is read in binary so that decodeText sees its byte-order mark.
    if (!in) throw LabelError(file.string() + ": cannot be read");
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
        return parseLabels(decodeText(bytes), format, rate);
    } catch (const LabelError& e) {
        throw LabelError(file.string() + ": " + e.what());
    }
}

} // namespace spectral
