// spc-dump: shows the header of a results file, or writes its data records as CSV.
#include "files/results_reader.h"
#include "labels/category_labels.h"
#include "labels/textgrid_export.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace spectral;

// Printed on stdout by main when parseArguments meets --help or -h; the stream ids and tags it
// lists are what selected matches against the header.
constexpr std::string_view usage =
    "usage: spc-dump FILE [--csv] [--stream ID[,ID...]] [--textgrid [--jump N] [--wav FILE]]\n"
    "       [--help]\n"
    "\n"
    "Without --csv: a summary of the results file's header (window width, streams, record size,\n"
    "sampling rate, jump, window shape, category names and codes met, averaging counts, the\n"
    "wave and category paths, the number of portions).\n"
    "\n"
    "--csv      the data records as CSV on stdout: slice, phon, person, gender, age, F0, then one\n"
    "           column per stream value, named by stream tag and index (PS[0], PS[1], ...;\n"
    "           stream 0 unpacked as signal[0]..signal[W-1]). Category codes print as their\n"
    "           character when it is printable ASCII other than , \" and \\, else as \\xNN.\n"
    "--stream   only these streams: ids 0..11 (11 = every multi-mean sub-stream) or tags\n"
    "           signal, PS, aPS, sPS, cPS, vPS, msPS, PC, cPC, vPC, mPC, mm11..mm30.\n"
    "--textgrid a Praat TextGrid on stdout, to open beside the recording: an interval tier of the\n"
    "           phon codes (one interval per run of equal codes, boundaries halfway between the\n"
    "           centres of the portions on either side) and a point tier \"F0\" (a point at\n"
    "           each portion's centre, ((slice-1) x jump + W/2) / rate, with F0 > 0).\n"
    "           The TextGrid ends with the recording, the WAV file the header names or --wav.\n"
    "--jump N   the jump in samples, for files whose header could not record it (above 255).\n"
    "--wav FILE the analysed recording, when it is no longer where the header says.\n";

// Filled by parseArguments. jump and wave stay empty unless given; streams keeps each --stream
// item as typed, a number or a tag, to be checked against the file's header later.
struct Options {
    std::string file;
    bool csv = false;
    bool textGrid = false;
    std::optional<std::uint32_t> jump;
    std::optional<std::string> wave;
    std::vector<std::string> streams;
};

// Thrown for a bad command line or an unknown stream; main catches it apart from other exceptions
// to exit with 2 and point to --help, where other failures exit with 1.
struct UsageError {
    std::string message;
};

// Splits at every comma and keeps empty items, because the loop runs while start is at most the
// size: "1,PS" gives "1" and "PS", "a," gives "a" and an empty item, and an empty list gives one
// empty item, which parseArguments rejects.
std::vector<std::string> splitList(std::string_view list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        items.emplace_back(list.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// nullopt for --help.
std::optional<Options> parseArguments(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") return std::nullopt;
        if (arg == "--csv") {
            options.csv = true;
        } else if (arg == "--textgrid") {
            options.textGrid = true;
        } else if (arg == "--jump") {
            std::uint32_t jump = 0;
            // A trailing --jump parses the empty text and fails; from_chars also fails on a value
            // beyond the uint32 range, and the end check rejects trailing text such as "12x".
            const std::string_view text = i + 1 < argc ? argv[++i] : "";
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jump);
            if (error != std::errc{} || end != text.data() + text.size() || jump == 0)
                throw UsageError{"--jump needs a number of samples above 0"};
            options.jump = jump;
        } else if (arg == "--wav") {
            if (i + 1 >= argc) throw UsageError{"--wav needs the recording's file name"};
            options.wave = argv[++i];
        } else if (arg == "--stream" || arg.starts_with("--stream=")) {
            std::string_view list;
            if (arg == "--stream") {
                if (i + 1 >= argc) throw UsageError{"--stream needs a list of stream ids"};
                list = argv[++i];
            } else {
                list = arg.substr(9);
            }
            for (auto& item : splitList(list)) {
                if (item.empty())
                    throw UsageError{"empty stream id in \"" + std::string(list) + "\""};
                options.streams.push_back(std::move(item));
            }
        } else if (arg.starts_with("-") && arg != "-") {
            throw UsageError{"unknown option " + std::string(arg)};
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            throw UsageError{"more than one file given (" + options.file + ", " + std::string(arg) +
                             ")"};
        }
    }
    // These checks run after the loop, so they hold whatever order the options came in.
    if (options.file.empty()) throw UsageError{"no results file given"};
    if (options.csv && options.textGrid)
        throw UsageError{"--csv and --textgrid exclude each other"};
    if ((options.jump || options.wave) && !options.textGrid)
        throw UsageError{"--jump and --wav go with --textgrid"};
    return options;
}

// An item that parses whole as an int is compared with the stream's id only, so "11" selects every
// stream whose id is 11; anything else, such as "mm11", must equal the tag exactly. An empty list
// selects every stream.
bool selected(const StreamInfo& stream, const std::vector<std::string>& wanted) {
    if (wanted.empty()) return true;
    for (const std::string& item : wanted) {
        int id = -1;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), id);
        if (error == std::errc{} && end == item.data() + item.size()) {
            if (id == stream.id) return true;
        } else if (item == stream.tag) {
            return true;
        }
    }
    return false;
}

// Keeps the header's order, not the order asked for, and a stream named twice still appears once.
// Each item must match some stream, else a UsageError; main calls this before choosing the mode,
// so a bad --stream fails the summary and TextGrid too.
std::vector<const StreamInfo*> chooseStreams(const ResultsHeader& header,
                                             const std::vector<std::string>& wanted) {
    std::vector<const StreamInfo*> chosen;
    for (const StreamInfo& stream : header.streams)
        if (selected(stream, wanted)) chosen.push_back(&stream);
    for (const std::string& item : wanted) {
        bool found = false;
        for (const StreamInfo& stream : header.streams) found = found || selected(stream, {item});
        if (!found) throw UsageError{"stream " + item + " is not in the file"};
    }
    return chosen;
}

// Bytes 0x21..0x7E other than comma, double quote and backslash print as themselves, so no CSV
// field needs quoting; the rest become \x and two uppercase hex digits, e.g. 0x2C gives \x2C and
// 0xE9 gives \xE9.
std::string code(std::uint8_t c) {
    if (c > 0x20 && c < 0x7F && c != ',' && c != '"' && c != '\\') return std::string(1, char(c));
    constexpr char hex[] = "0123456789ABCDEF";
    return std::string("\\x") + hex[c >> 4] + hex[c & 0xF];
}

// std::to_chars with no format gives the shortest text that reads back as the same float; 32
// characters hold any float.
void appendFloat(std::string& line, float value) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    line.append(digits, end);
}

// Lists the set codes in ascending order, as characters or decimal numbers, space-separated; an
// empty set prints "-".
std::string codeList(const std::bitset<256>& set, bool characters) {
    std::string text;
    for (int c = 0; c < 256; ++c) {
        if (!set.test(c)) continue;
        if (!text.empty()) text += ' ';
        text += characters ? code(static_cast<std::uint8_t>(c)) : std::to_string(c);
    }
    return text.empty() ? "-" : text;
}

// Prints the header's fields, the stream list and the portion count the reader reports; jump,
// window shape and the codes appear only when parametersComplete is set.
void printSummary(const ResultsReader& reader) {
    const ResultsHeader& h = reader.header();
    std::cout << "file: " << reader.path().string() << "\n"
              << "window width (W): " << h.windowWidth << "\n"
              << "streams (N): " << h.streamCount << "\n"
              << "record size (R): " << h.recordSize << " bytes\n"
              << "sampling rate: " << h.samplingRate << " Hz\n";
    if (h.parametersComplete) {
        std::cout << "jump: " << int(h.jumpPoints) << " samples\n"
                  << "window shape: " << int(h.windowShape) << " " << windowShapeName(h.windowShape)
                  << "\n"
                  << "cPS vPS sPS[0]:=0: " << (h.zeroFirstBin ? "on" : "off") << "\n"
                  << "output code: " << h.outputCode << "\n"
                  << "standardize code: " << h.standardizeCode << "\n";
    } else {
        std::cout << "jump, window shape and codes: not recorded\n";
    }
    std::cout << "lifter threshold: " << h.lifterThreshold << "\n"
              << "CCR bundle: " << int(h.ccrBundle) << "\n"
              << "stream list (slot: id, tag, name):\n";
    for (const StreamInfo& s : h.streams)
        std::cout << "  " << s.slot << ": " << s.id << ", " << s.tag << ", \"" << s.name << "\"\n";
    std::cout << "category names: ";
    for (std::size_t k = 0; k < 4; ++k)
        std::cout << (k ? ", " : "") << "\"" << h.categoryNames[k] << "\"";
    std::cout << "\n";
    // Names indexes 0..3 of metCounts and metSets in this order; age codes (index 3) print as
    // numbers, the others as characters.
    static constexpr std::array<const char*, 4> kinds = {"phon", "person", "gender", "age"};
    for (std::size_t k = 0; k < 4; ++k)
        std::cout << "met " << kinds[k] << " codes (" << int(h.metCounts[k])
                  << "): " << codeList(h.metSets[k], k != 3) << "\n";
    std::cout << "frames in averaging: " << int(h.averagingFrames) << "\n"
              << "averaging counts of slots 0..19:";
    for (std::uint8_t count : h.averagingCounts) std::cout << " " << int(count);
    std::cout << "\n"
              << "wave file: " << h.wavePath << "\n"
              << "category file: " << h.categoryPath << "\n"
              << "last portion: " << h.lastPortion << "\n"
              << "portions in the file: " << reader.portionCount() << "\n";
}

// Columns follow the chosen streams in header order: entry 0 gives W integer sample columns,
// filled in each row from record.signal, and any other stream gives cellsPerSlot float columns
// read from its slot.
void printCsv(ResultsReader& reader, const std::vector<const StreamInfo*>& streams) {
    const ResultsHeader& h = reader.header();
    const std::size_t cells = reader.cellsPerSlot();
    std::string line = "slice,phon,person,gender,age,F0";
    for (const StreamInfo* s : streams) {
        const std::size_t count = s->entry == 0 ? h.windowWidth : cells;
        for (std::size_t i = 0; i < count; ++i)
            line += "," + s->tag + "[" + std::to_string(i) + "]";
    }
    line += '\n';
    // Written with fwrite; a failed write is only noticed by main's ferror check at the end.
    std::fwrite(line.data(), 1, line.size(), stdout);

    ResultsRecord record;
    for (std::uint64_t index = 0; index < reader.portionCount(); ++index) {
        reader.read(index, record);
        line = std::to_string(record.slice) + "," + code(record.phon) + "," + code(record.person) +
               "," + code(record.gender) + "," + std::to_string(record.age) + ",";
        appendFloat(line, record.f0);
        for (const StreamInfo* s : streams) {
            if (s->entry == 0) {
                for (std::int16_t sample : record.signal) line += "," + std::to_string(sample);
                continue;
            }
            for (float value : record.slot(s->slot, cells)) {
                line += ',';
                appendFloat(line, value);
            }
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
}

// Samples in the analysed recording: --wav, else the WAV the header names when it is still there.
std::optional<std::int64_t> recordingLength(const ResultsHeader& header,
                                            const std::optional<std::string>& wave) {
    // A --wav file that cannot be read is not caught here and its error reaches main; only a
    // LabelError from the header's path gives nullopt, and the TextGrid is then made without the
    // recording's length.
    if (wave) return readWaveSize(*wave).samples;
    try {
        return readWaveSize(header.wavePath).samples;
    } catch (const LabelError&) {
        return std::nullopt;
    }
}

} // namespace

// Exit codes: 0 on success or help, 2 for a usage error, 1 for any other exception or a failed
// write.
int main(int argc, char** argv) {
    try {
        const std::optional<Options> options = parseArguments(argc, argv);
        if (!options) {
            std::cout << usage;
            return 0;
        }
        ResultsReader reader(options->file);
        const auto streams = chooseStreams(reader.header(), options->streams);
        if (options->textGrid)
            std::cout << resultsTextGrid(reader, options->jump,
                                         recordingLength(reader.header(), options->wave));
        else if (options->csv)
            printCsv(reader, streams);
        else
            printSummary(reader);
        // With the default stdio synchronisation std::cout writes through stdout, so flushing and
        // then checking ferror catches failed writes from the summary, the TextGrid and the CSV
        // alike, such as a full disk.
        std::cout.flush();
        if (std::ferror(stdout)) {
            std::cerr << "spc-dump: cannot write the output\n";
            return 1;
        }
        return 0;
    } catch (const UsageError& e) {
        std::cerr << "spc-dump: " << e.message << " (spc-dump --help for usage)\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "spc-dump: " << e.what() << "\n";
        return 1;
    }
}
