/*
 * Turns the tiers of a label file into one 4-byte category record per sample of a recording and
 * writes them out as a .cath file. readWaveSize supplies the sample count and rate.
 * buildCategoryRecords then picks one tier per field with chooseTier, checks and orders its
 * intervals with orderedIntervals, and fills a record array that starts out holding each field's
 * constant. A label's byte comes from the field's code map, from the label itself (ownCode) or,
 * for age, from its decimal value. Labels that have no code are collected across all four fields
 * and reported together. writeCategoryFile writes the result through a temporary file and a
 * rename.
 */
#include "labels/category_labels.h"

#include "analysis/wave_file.h"
#include "view/silent_host.h"
#include "base/text_encoding.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace spectral {

namespace fs = std::filesystem;

namespace {

// The single byte a one-character label stands for, when ISO-8859-1 holds it.
std::optional<std::uint8_t> ownCode(std::string_view label) {
    if (label.empty()) return std::nullopt;
    const std::string latin1 = toLatin1(label);
    // A label whose conversion gives more than one byte is not a code by itself and needs a
    // code-map entry.
    if (latin1.size() != 1) return std::nullopt;
    if (latin1 == "?" && label != "?") return std::nullopt; // not in ISO-8859-1
    return static_cast<std::uint8_t>(latin1[0]);
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Picks the tier for one field. The tier is the named or numbered one when `wanted` is given,
// otherwise the first interval tier. Point tiers are never returned.
const LabelTier& chooseTier(const std::vector<LabelTier>& tiers,
                            const std::optional<std::string>& wanted, std::string_view role) {
    // The line-per-interval formats yield a single tier with an empty name, so naming a tier for
    // such a file throws.
    const bool oneUnnamed = tiers.size() == 1 && tiers[0].name.empty();
    if (oneUnnamed) {
        if (wanted)
            throw LabelError("a " + std::string(role) + " tier (" + inQuotes(*wanted) +
                             ") can be chosen in a TextGrid only; this file has one tier");
        return tiers[0];
    }
    const LabelTier* chosen = nullptr;
    // With no tier asked for, tiers are scanned in file order and point tiers are passed over. An
    // empty tier list also ends in this throw.
    if (!wanted) {
        for (const LabelTier& tier : tiers)
            if (!tier.isPoints) {
                chosen = &tier;
                break;
            }
        if (!chosen) throw LabelError("the TextGrid has no interval tier");
        return *chosen;
    }
    for (const LabelTier& tier : tiers)
        if (tier.name == *wanted) {
            chosen = &tier;
            break;
        }
    // A name match wins over a number. With tiers named "2" and "x", "2" picks the tier named "2".
    // Only when no name matches is the text read as a 1-based position, and it must be digits
    // only, so "+2" or " 2" match nothing.
    if (!chosen) {
        std::size_t number = 0;
        const auto [end, error] =
            std::from_chars(wanted->data(), wanted->data() + wanted->size(), number);
        if (error == std::errc{} && end == wanted->data() + wanted->size() && number >= 1 &&
            number <= tiers.size())
            chosen = &tiers[number - 1];
    }
    if (!chosen) {
        std::string names;
        for (const LabelTier& tier : tiers)
            names += (names.empty() ? "" : ", ") + inQuotes(tier.name);
        throw LabelError("no tier " + inQuotes(*wanted) + " (the " + std::string(role) +
                         " tier); the TextGrid has " + (names.empty() ? "no tiers" : names));
    }
    // A point tier reached by name or number has no intervals to give, so it is rejected rather
    // than yielding an empty field.
    if (chosen->isPoints)
        throw LabelError("tier " + inQuotes(chosen->name) + " is a point tier; the " +
                         std::string(role) + " labels need an interval tier");
    return *chosen;
}

// Seconds for messages, to at most six significant digits: 48000 samples at 16000 Hz give "3".
std::string seconds(std::int64_t samples, std::uint32_t rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", double(samples) / rate);
    return text;
}

// The intervals of a tier in time order, checked against each other and the recording.
std::vector<const LabelInterval*> orderedIntervals(const LabelTier& tier, std::int64_t sampleCount,
                                                   std::uint32_t rate) {
    std::vector<const LabelInterval*> order;
    for (const LabelInterval& interval : tier.intervals) {
        if (interval.end < interval.begin)
            throw LabelError("interval " + inQuotes(interval.label) + " (" + interval.where +
                             ") ends before it starts");
        if (interval.end > sampleCount)
            throw LabelError("interval " + inQuotes(interval.label) + " (" + interval.where +
                             ") ends after the recording, which has " +
                             std::to_string(sampleCount) + " samples (" +
                             seconds(sampleCount, rate) + " s)");
        // Zero-length intervals cover no sample and are dropped. Reversed intervals and intervals
        // past the end have already thrown above.
        if (interval.end > interval.begin) order.push_back(&interval);
    }
    // The stable sort keeps file order for equal starts. Bounds are half-open, so touching
    // intervals such as [0,10) and [10,20) pass. Checking neighbours is enough: once each start is
    // at or after the previous end, the ends rise as well, so no later interval can reach back.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto* a, const auto* b) { return a->begin < b->begin; });
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i]->begin < order[i - 1]->end)
            throw LabelError("overlapping intervals " + inQuotes(order[i - 1]->label) + " (" +
                             order[i - 1]->where + ") and " + inQuotes(order[i]->label) + " (" +
                             order[i]->where + ")");
    return order;
}

// Labels without a code of one category, in order of first appearance, with their counts.
struct Unmapped {
    std::string category;
    std::vector<std::pair<std::string, int>> labels;

    // Linear search keeps the first-appearance order that describe() reports.
    void add(const std::string& label) {
        for (auto& [text, count] : labels)
            if (text == label) {
                ++count;
                return;
            }
        labels.emplace_back(label, 1);
    }
    // Produces text such as: the phon labels "aa" (3 intervals), "sil" (1 interval).
    std::string describe() const {
        std::string text = "the " + category + " labels ";
        for (std::size_t i = 0; i < labels.size(); ++i)
            text += (i ? ", " : "") + inQuotes(labels[i].first) + " (" +
                    std::to_string(labels[i].second) +
                    (labels[i].second == 1 ? " interval)" : " intervals)");
        return text;
    }
};

// A map entry wins even for numeric fields. An age label must otherwise be a whole decimal from 0
// to 255: "42" gives 42 and "7" gives 7, not the byte of '7'. "300", "-1" and "4a" give nullopt.
std::optional<std::uint8_t> codeOf(const std::string& label, const CodeMap& map, bool numeric) {
    if (const auto entry = map.find(label); entry != map.end()) return entry->second;
    if (!numeric) return ownCode(label);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(label.data(), label.data() + label.size(), value);
    if (error != std::errc{} || end != label.data() + label.size() || value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

// Field 0 phon, 1 person, 2 gender, 3 age of a record.
void setField(TCath& record, int field, std::uint8_t code) {
    switch (field) {
    case 0:
        record.TcPhon = static_cast<char>(code);
        break;
    case 1:
        record.TcPerson = static_cast<char>(code);
        break;
    case 2:
        record.TcGender = static_cast<char>(code);
        break;
    default:
        record.TcAge = code;
    }
}

} // namespace

// Exactly four characters of the form \xNN are read as hex in either case, so "\xE4" gives 0xE4. A
// four-character "\x" text with bad digits, such as "\xZZ", is nullopt and is not read as
// characters. Any other text goes to ownCode, so a lone backslash is its own byte.
std::optional<std::uint8_t> parseCode(std::string_view text) {
    if (text.size() == 4 && text.starts_with("\\x")) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + 2, text.data() + 4, value, 16);
        if (error == std::errc{} && end == text.data() + 4) return static_cast<std::uint8_t>(value);
        return std::nullopt;
    }
    return ownCode(text);
}

CodeMap readCodeMap(const fs::path& file) {
    // The file is read in binary so that decodeText sees the raw bytes, byte-order mark included.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LabelError(file.string() + ": the code map cannot be read");
    const std::string text = decodeText(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    CodeMap map;
    std::istringstream lines(text);
    std::string line;
    // Blank lines are counted too, so the numbers in messages match the file's own line numbers.
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string where = file.string() + " line " + std::to_string(number);
        // Trailing whitespace, including the \r of CRLF lines, is cut so that the code field ends
        // at the code.
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        // The last blank splits the line, so "long vowel  A" gives the label "long vowel" and the
        // code "A". A line with a single field has no blank after its first character and throws.
        const std::size_t blank = line.find_last_of(" \t");
        if (blank == std::string::npos || blank < start)
            throw LabelError(where + ": expected \"LABEL CODE\", found " + inQuotes(line));
        std::string label = line.substr(start, blank - start);
        label.erase(label.find_last_not_of(" \t") + 1);
        const std::string codeText = line.substr(blank + 1);
        const auto code = parseCode(codeText);
        if (!code)
            throw LabelError(where + ": the code " + inQuotes(codeText) +
                             " is not one character of ISO-8859-1 or \\xNN");
        // A repeated label with the same code is accepted. One with a different code throws, and
        // the first entry stays in the map.
        const auto [entry, added] = map.emplace(label, *code);
        if (!added && entry->second != *code)
            throw LabelError(where + ": " + inQuotes(label) + " has a second, different code");
    }
    return map;
}

std::vector<TCath> buildCategoryRecords(const std::vector<LabelTier>& tiers,
                                        const CathRecipe& recipe, std::int64_t sampleCount,
                                        std::uint32_t rate) {
    // The phonemes always come from a tier; the other fields from one when it is named.
    const CategorySource phon{recipe.unlabelled, recipe.phonTier, recipe.phonMap, false};
    // The order of this array fixes field numbers 0..3, which setField and the unmapped list both
    // rely on.
    const std::array<std::pair<const CategorySource*, const char*>, 4> fields = {
        {{&phon, "phon"},
         {&recipe.person, "person"},
         {&recipe.gender, "gender"},
         {&recipe.age, "age"}}};
    std::array<std::vector<const LabelInterval*>, 4> intervals;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const auto& [source, name] = fields[f];
        // Person, gender and age without a tier stay constants and skip the tier search. The
        // phonemes always search, so a file with no interval tier throws even when nothing else
        // needs one.
        if (f == 0 || source->tier)
            intervals[f] =
                orderedIntervals(chooseTier(tiers, source->tier, name), sampleCount, rate);
    }

    TCath blank;
    for (int f = 0; f < 4; ++f) setField(blank, f, fields[std::size_t(f)].first->constant);
    // Every sample starts with the four constants. A sample in no interval, or in one with an
    // empty label, keeps them: with unlabelled '#', a gap between phonemes reads '#'.
    std::vector<TCath> records(static_cast<std::size_t>(sampleCount), blank);
    std::vector<Unmapped> unmapped;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const CategorySource& source = *fields[f].first;
        // One Unmapped entry per field, pushed in field order, so unmapped.back() belongs to the
        // field being filled.
        unmapped.push_back({fields[f].second, {}});
        for (const LabelInterval* interval : intervals[f]) {
            if (interval->label.empty()) continue;
            const auto code = codeOf(interval->label, source.map, source.numeric);
            if (!code) {
                unmapped.back().add(interval->label);
                continue;
            }
            // Half-open fill: an interval from 1600 to 3200 writes samples 1600..3199. The indices
            // are in range because orderedIntervals rejected ends past sampleCount, and no sample
            // is written twice within a field because overlaps were rejected.
            for (std::int64_t k = interval->begin; k < interval->end; ++k)
                setField(records[std::size_t(k)], int(f), *code);
        }
    }
    // Missing codes are gathered only after all four fields, so one message lists every one of
    // them, with fields separated by "; ".
    std::string missing;
    for (const Unmapped& u : unmapped)
        if (!u.labels.empty()) missing += (missing.empty() ? "" : "; ") + u.describe();
    if (!missing.empty())
        throw LabelError("no code for " + missing +
                         " (a code is one character; give longer labels one in a code map)");
    return records;
}

WaveSize readWaveSize(const fs::path& wave) {
    // The error_code overload turns a missing path into the LabelError below instead of a
    // filesystem exception.
    std::error_code error;
    if (!fs::is_regular_file(wave, error)) throw LabelError(wave.string() + ": no such WAV file");
    // The SilentHost collects readWaveHead's message, and its lastMessage becomes the error text.
    SilentHost host;
    WaveHeader header;
    if (!readWaveHead(host, wave, header)) throw LabelError(host.lastMessage);
    if (header.formatTag != 1 || header.channels != 1 || header.bitsPerSample != 16)
        throw LabelError(wave.string() + ": not 16-bit mono PCM (" +
                         std::to_string(header.channels) + " channel(s) of " +
                         std::to_string(header.bitsPerSample) + " bits, format " +
                         std::to_string(header.formatTag) + "), which the analysis reads");
    // Two bytes per 16-bit sample: 32001 data bytes give 16000 samples, and the odd byte is
    // dropped.
    return {header.sampleRate, static_cast<std::int64_t>(header.dataAvailable / 2)};
}

void writeCategoryFile(const fs::path& target, const std::vector<TCath>& records) {
    std::random_device device;
    std::ostringstream name;
    // The random value and the pid are both written in hex, because std::hex stays set on the
    // stream. The name lies in the target's directory, so the rename below stays within that
    // directory.
    name << target.filename().string() << ".partial-" << std::hex << device() << getpid();
    const fs::path temporary = target.parent_path() / name.str();
    std::error_code error;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The records are written as they lie in memory: four bytes, in the file's order.
        static_assert(sizeof(TCath) == 4 && offsetof(TCath, TcPhon) == 0 &&
                      offsetof(TCath, TcPerson) == 1 && offsetof(TCath, TcGender) == 2 &&
                      offsetof(TCath, TcAge) == 3);
        if (out) {
            out.write(reinterpret_cast<const char*>(records.data()),
                      static_cast<std::streamsize>(records.size() * sizeof(TCath)));
            // close() flushes, so testing the stream afterwards catches a failed flush as well as
            // a failed open or write.
            out.close();
        }
        if (!out) {
            // The error-code overload keeps a failed clean-up from hiding the write error.
            fs::remove(temporary, error);
            throw LabelError(target.string() + ": cannot be written");
        }
    }
    // On POSIX the rename replaces an existing target. Passing an error code makes a failure land
    // in the branch below, which removes the temporary.
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw LabelError(target.string() + ": cannot be written (" + error.message() + ")");
    }
}

} // namespace spectral
