// Reading the label files speech scientists keep beside their recordings: Praat TextGrids (long
// and short text format), HTK label files, TIMIT-style .phn files and tab-separated
// "start end label" files. Every boundary becomes a sample number at once.
//
// Conventions a reader trips over:
//  * A boundary at time t falls on sample round(t * rate), ties to even, computed exactly on the
//    decimal text the file holds (no binary floating point in between), so 0.00003125 s at
//    16 kHz is sample 0 and 0.00009375 s is sample 2. HTK times are in 100 ns units, TIMIT
//    boundaries are sample numbers already.
//  * An interval [begin, end) labels samples begin .. end-1; sample k is record k of a .cath.
//  * Labels are UTF-8 with blanks around them removed; an empty label marks an unlabelled
//    stretch. Files in UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark
//    or, failing UTF-8, ISO-8859-1 are all read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace spectral {

// A label file that cannot be used; the message is one line naming the problem and where.
class LabelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class LabelFormat { TextGrid, Htk, Timit, Tsv };

struct LabelInterval {
    std::int64_t begin = 0; // first sample
    std::int64_t end = 0;   // one past the last sample
    std::string label;
    std::string where; // "line 12, 0.25 to 0.5", for messages
};

struct LabelTier {
    std::string name;      // empty for the formats that hold one tier
    bool isPoints = false; // a TextGrid point tier: no intervals
    std::vector<LabelInterval> intervals;
};

// round(value * multiplier * 10^exponent), ties to even, for a decimal number written as text
// ("-1.5e-3", "0.25", "12"); nullopt when the text is no number or the result would not fit.
std::optional<std::int64_t> roundedSample(std::string_view decimal, std::uint64_t multiplier,
                                          int exponent = 0);

// The bytes of a text file as UTF-8.
std::string decodeText(std::string_view bytes);

// The format an extension names: .TextGrid, .lab, .phn, .tsv or .txt (any case).
std::optional<LabelFormat> labelFormatOf(const std::filesystem::path& file);
// "textgrid", "htk", "timit", "tsv".
std::optional<LabelFormat> labelFormatNamed(std::string_view name);

// Parses decoded text; `rate` turns seconds into samples. Throws LabelError.
std::vector<LabelTier> parseLabels(std::string_view text, LabelFormat format, std::uint32_t rate);

// Reads and parses a file; messages name the file. Throws LabelError.
std::vector<LabelTier> readLabelFile(const std::filesystem::path& file, LabelFormat format,
                                     std::uint32_t rate);

} // namespace spectral
