/*
 * Reads and writes the init file that carries the operator's choices between runs. initFile reads
 * the five paths, the examples text, the category names and the codes line in that order, stopping
 * with a message at the first missing or malformed line. It unpacks the codes line into stream and
 * standardize flags through the bit table, applies the averaging count and examples, and has
 * deriveAnalysisNeeds recompute what the chosen streams require. writeInitFile builds the same
 * lines in the same order and passes the bytes to replaceFile, which writes a temporary sibling
 * file and renames it over the old one.
 */
#include "files/init_file.h"

#include "base/host.h"
#include "base/text_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace spectral {

namespace fs = std::filesystem;

namespace {

// How the file stood when something went wrong; the messages quote it.
constexpr std::string_view fileClosed = " was closed";
// Quoted by read failures once the stream is open.
constexpr std::string_view fileOpenForReading = " was opened for reading (Reset)";
// Quoted when the temporary file could not be completely written, flushed or closed.
constexpr std::string_view fileOpenForWriting = " was opened for down writing";

// A file shorter than one 128-byte text buffer holds no settings worth reading.
constexpr std::uintmax_t shortestUsableFile = 128;
// Lines 6 to 10 hold at most 255 characters; the rest of a longer line is dropped.
constexpr std::size_t longestShortText = 255;

// Caption of the averaging edit, quoted in its range messages.
constexpr std::string_view averagingCaption = "Nbr of frames  in averaging";

// Output-code bit of each stream id 0..11 (bit 1, the weighted signal, has no stream).
constexpr std::array<int, streamCount> streamBit{0, 2, 7, 3, 6, 5, 4, 8, 11, 10, 9, 12};
// Standardize bit of the weighted signal, which has no entry in streamBit.
constexpr int weightedSignalBit = 1;
// The two-bit CCR bundle index sits in output bits 13 and 14.
constexpr int bundleShift = 13;
// The standardize code reuses bit 13 for zeroFirstBin.
constexpr int zeroFirstBinBit = 13;
// Stream id whose standardize flag the code never changes.
constexpr int phaseStream = 2;
// Fallback output code with bit 8 alone, which streamBit maps to stream id 7.
constexpr std::uint16_t powerCepstrumOnly = 1u << 8;

// Strips a trailing CR, so CR LF and LF files read the same; false at end of input or on a stream
// error.
bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Cuts to 255 bytes before converting, so the limit counts Latin-1 characters, one byte each.
std::string shortText(std::string_view latin1) {
    return fromLatin1(latin1.substr(0, std::min(latin1.size(), longestShortText)));
}

// The next blank-separated integer of `rest`; nullopt when there is none or it is malformed.
std::optional<long long> nextInteger(std::string_view& rest) {
    // Skips leading blanks and tabs and drops a leading '+', which from_chars does not accept. The
    // number must end at a blank, a tab or the line's end: "12 34" gives 12 and leaves " 34",
    // while "12x" fails.
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(start);
    if (rest.front() == '+') rest.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc{}) return std::nullopt;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return std::nullopt;
    return value;
}

// The four integers of the codes line; the range of the last one is checked later by initFile.
struct CodesLine {
    std::uint16_t standardizeCode;
    std::uint16_t outputCode;
    std::int32_t averagingFrames;
    long long categoriesIndex;
};

// Anything after the four integers is skipped, as the rest of the line always was.
std::optional<CodesLine> parseCodesLine(std::string_view line) {
    // Fewer than four integers rejects the line.
    std::array<long long, 4> v{};
    for (auto& value : v) {
        const auto read = nextInteger(line);
        if (!read) return std::nullopt;
        value = *read;
    }
    // Values that do not fit reject the whole line instead of being truncated: 70000 as an output
    // code fails, and so does a frame count beyond 32 bits.
    if (v[0] < 0 || v[0] > 0xFFFF || v[1] < 0 || v[1] > 0xFFFF) return std::nullopt;
    if (v[2] < std::numeric_limits<std::int32_t>::min() ||
        v[2] > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return CodesLine{static_cast<std::uint16_t>(v[0]), static_cast<std::uint16_t>(v[1]),
                     static_cast<std::int32_t>(v[2]), v[3]};
}

bool bitSet(std::uint16_t code, int bit) {
    return ((code >> bit) & 1u) != 0;
}

// Each stream box follows its bit: code 0x0100 (bit 8) chooses only stream 7, whose streamBit
// entry is 8, and 0x6000 gives bundle 3.
void applyOutputCode(AnalysisSettings& settings, std::uint16_t code) {
    for (int id = 0; id < streamCount; ++id)
        settings.streamChosen[id] = bitSet(code, streamBit[id]);
    settings.ccrBundle = static_cast<std::uint8_t>((code >> bundleShift) & 3u);
}

// Uses the same bit table, but the phase stream keeps its flag, and bit 1 feeds the
// weighted-signal curve flag.
void applyStandardizeCode(AnalysisSettings& settings, std::uint16_t code) {
    for (int id = 0; id < streamCount; ++id)
        if (id != phaseStream) settings.standardizeStream[id] = bitSet(code, streamBit[id]);
    settings.curves.standardizeWeighted = bitSet(code, weightedSignalBit);
    settings.zeroFirstBin = bitSet(code, zeroFirstBinBit);
}

// The count lands in the averaging edit, whose limits apply: below 1 it is refused, above 255
// it is cut to 255.
void applyAveragingFrames(AnalysisSettings& settings, Host& host, std::int32_t frames) {
    const std::string text = std::to_string(frames);
    // Zero or a negative count leaves averagingFrames unchanged; 300 becomes 255, each with a
    // message.
    if (frames <= 0) {
        host.message("The \"" + text + "\" in the \"" + std::string(averagingCaption) +
                     "\" must be >0!");
    } else if (frames >= 256) {
        host.message("The \"" + text + "\" in the \"" + std::string(averagingCaption) +
                     "\" must be <256!");
        settings.averagingFrames = 255;
    } else {
        settings.averagingFrames = frames;
    }
    // The first per-stream count mirrors the single count, whichever branch ran.
    settings.averagingFramesPerStream[0] = static_cast<std::uint32_t>(settings.averagingFrames);
}

// The text is kept as written. The number changes only when the whole string is an unsigned
// decimal up to 65535, so "12a" or "" leave the old count.
void applySearchExamples(AnalysisSettings& settings, const std::string& text) {
    settings.searchExamplesText = text;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc{} && end == text.data() + text.size() && !text.empty() &&
        value <= 0xFFFF)
        settings.searchExamplesPerClass = static_cast<std::uint16_t>(value);
}

// Includes the per-stream counts only when multi-mean is on; otherwise the maximum is the single
// count.
void updateAveragingMax(AnalysisSettings& settings) {
    std::uint32_t largest = static_cast<std::uint32_t>(settings.averagingFrames);
    if (settings.doMultiMean)
        for (const auto frames : settings.averagingFramesPerStream)
            largest = std::max(largest, frames);
    settings.averagingFramesMax = static_cast<std::uint16_t>(largest);
}

void showReadFailure(Host& host, const std::string& path, std::string_view fileState) {
    host.message("There was something wrong with reading initial settings, check the \"" + path +
                 "\" file, or delete it\r\nTurn to the author if problem will repeat\r\r" +
                 "The file \"" + path + "\"" + std::string(fileState));
}

void showWriteFailure(Host& host, const std::string& path, std::string_view fileState) {
    host.message("There was something wrong with writing initial settings, check the \"" + path +
                 "\" file (open, inspect and save, resaving helps, may be the file was corrupted "
                 "in some way or had been" +
                 " already opened by some other program), or delete it\r\nTurn to the author if "
                 "problem will repeat\r\r" +
                 "File \"" + path + "\"" + std::string(fileState));
}

// Writes `bytes` to `target` through a sibling temporary file. Returns the state text of the
// file at a failure, nullopt on success.
std::optional<std::string_view> replaceFile(const fs::path& target, const std::string& bytes) {
    // The temporary sits beside the target, e.g. SpectrInit.txt.tmp, so the rename stays on one
    // filesystem.
    fs::path temporary = target;
    temporary += ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return fileClosed;
    // Each later step runs only if the one before succeeded, but fclose always runs.
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = written && std::fflush(file) == 0;
#if __has_include(<unistd.h>)
    // The rename must not become visible before the data it points at.
    written = written && ::fsync(::fileno(file)) == 0;
#endif
    written = (std::fclose(file) == 0) && written;
    std::error_code ignored;
    // An incomplete temporary is removed, leaving the old file untouched.
    if (!written) {
        fs::remove(temporary, ignored);
        return fileOpenForWriting;
    }
    // An existing file's permissions are copied onto the replacement, so the rename does not
    // change them.
    const auto oldStatus = fs::status(target, ignored);
    if (fs::exists(oldStatus))
        fs::permissions(temporary, oldStatus.permissions(), fs::perm_options::replace, ignored);
    std::error_code renameError;
    fs::rename(temporary, target, renameError);
    if (renameError) {
        fs::remove(temporary, ignored);
        return fileClosed;
    }
    return std::nullopt;
}

} // namespace

fs::path homeDirectory() {
    // Uses HOME when it is set and non-empty, else the current directory; an error there gives an
    // empty path.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    std::error_code ignored;
    return fs::current_path(ignored);
}

fs::path annotationDataDirectory(const fs::path& home) {
    return home / "apl" / "annotation" / "AnnotationResults";
}

fs::path initFilePath(const fs::path& directory) {
    return directory / initFileName;
}

void initFile(AnalysisSettings& settings, RunState& state, Host& host, const fs::path& directory,
              const fs::path& home) {
    const fs::path path = initFilePath(directory);
    const std::string shownPath = path.string();
    std::error_code error;
    // With no file, only the category path is set and the other paths keep their values.
    if (!fs::exists(path, error)) {
        state.cathPath = annotationDataDirectory(home) / "*.cath";
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        showReadFailure(host, shownPath, fileClosed);
        return;
    }
    const auto size = fs::file_size(path, error);
    if (error) {
        showReadFailure(host, shownPath, fileOpenForReading);
        return;
    }
    // A short file is skipped without any message.
    if (size < shortestUsableFile) return;

    std::string line;
    // Order on disk: wave, results, report, Gauss, category; writeInitFile writes the same order.
    const std::array<fs::path RunState::*, 5> paths{&RunState::wavePath, &RunState::resultsPath,
                                                    &RunState::reportPath, &RunState::gaussPath,
                                                    &RunState::cathPath};
    for (const auto field : paths) {
        if (!readLine(in, line)) return showReadFailure(host, shownPath, fileOpenForReading);
        // Each path is stored as soon as it is read, so it stays set even if a later line fails.
        state.*field = fs::path(fromLatin1(line));
    }
    if (!readLine(in, line)) return showReadFailure(host, shownPath, fileOpenForReading);
    // Held back and applied only after the codes line parses, so a truncated file leaves the
    // examples unchanged.
    const std::string examples = shortText(line);
    // One line per category name, in the order of settings.categoryNames.
    for (auto& name : settings.categoryNames) {
        if (!readLine(in, line)) return showReadFailure(host, shownPath, fileOpenForReading);
        name = shortText(line);
    }
    // A missing line and a malformed one are treated alike.
    const auto codes = readLine(in, line) ? parseCodesLine(line) : std::nullopt;
    if (!codes) return showReadFailure(host, shownPath, fileOpenForReading);

    // Only 0 or 1 is taken; any other value leaves the setting and only produces a message.
    if (codes->categoriesIndex == 0 || codes->categoriesIndex == 1) {
        settings.categoriesFromCenter = static_cast<std::uint8_t>(codes->categoriesIndex);
    } else {
        host.message("Error in initFile, i.e. in the \r\"" + shownPath + "\" \r" +
                     std::to_string(codes->categoriesIndex) + " is out of range <0, 1>");
    }

    std::uint16_t outputCode = codes->outputCode;
    // A zero output code would choose no stream, so it is replaced before being stored and
    // applied.
    if (outputCode == 0) {
        host.message("The code of out checkbox states is =0; it must point at least to one output "
                     "stream\r\nNow we take  change this situation by pointing to the PC stream");
        outputCode = powerCepstrumOnly;
    }
    // Stored so writeInitFile writes back the codes actually in force.
    state.outputCode = outputCode;
    state.standardizeCode = codes->standardizeCode;
    applyOutputCode(settings, outputCode);
    applyStandardizeCode(settings, codes->standardizeCode);

    applyAveragingFrames(settings, host, codes->averagingFrames);
    in.close();
    applySearchExamples(settings, examples);

    // The stream boxes just set drive the analyses, as a click on them would.
    deriveAnalysisNeeds(settings);
    // Computed last, from the averaging counts and doMultiMean as they now stand.
    updateAveragingMax(settings);
}

void writeInitFile(const AnalysisSettings& settings, const RunState& state, Host& host,
                   const fs::path& directory) {
    std::string text;
    // Each line is converted to Latin-1 and ended with CR LF, matching what initFile reads.
    const auto addLine = [&text](std::string_view utf8) {
        text += toLatin1(utf8);
        text += "\r\n";
    };
    for (const fs::path* path : {&state.wavePath, &state.resultsPath, &state.reportPath,
                                 &state.gaussPath, &state.cathPath})
        addLine(path->string());
    addLine(settings.searchExamplesText);
    for (const auto& name : settings.categoryNames) addLine(name);
    // The codes line in the order parseCodesLine expects; the category flag is cast so it prints
    // as a number, not as a character.
    addLine(std::to_string(state.standardizeCode) + " " + std::to_string(state.outputCode) + " " +
            std::to_string(settings.averagingFrames) + " " +
            std::to_string(int(settings.categoriesFromCenter)));

    const fs::path path = initFilePath(directory);
    // A failure is reported with the state text replaceFile returned, and the previous file stays
    // in place.
    if (const auto failure = replaceFile(path, text))
        showWriteFailure(host, path.string(), *failure);
}

} // namespace spectral
