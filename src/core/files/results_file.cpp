/*
 * Writes the binary results file: a header of records that describe the run, followed by one data
 * record for each analysed portion. Every record is recordSize bytes, which is 12 plus 4 bytes per
 * cell, with windowWidth/2+1 cells in each stream slot; records are stored as 32-bit words through
 * storeWord. The header holds the parameters, the category names, stream names, display
 * descriptors, met-category sets, multi-mean counts, and the wave and cath paths. WhatToSave
 * writes the header in this order and returns the word position where data records begin, and
 * outRecordToFile appends the data records. resultsHeaderProblem refuses, before a run, any choice
 * the header fields cannot hold. Write failures go to Host::message and do not stop the run.
 */
#include "files/results_file.h"

#include "files/results_reader.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"
#include "base/text_encoding.h"

#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>
#include <string>
#include <sys/types.h>

namespace spectral {

namespace {

// resultsHeaderProblem refuses every run whose record would be larger than this, because word 1
// stores the record size in 16 bits.
constexpr std::uint32_t maxRecordBytes = 65532; // R is a 16-bit field and a multiple of 4
// The first word of the display-descriptor record, where other header records hold a count or a
// value.
constexpr std::uint32_t descriptorMark = 0x01010301;

// Colours are stored with red in bits 0..7, green in bits 8..15 and blue in bits 16..23.
constexpr std::uint32_t blue = 0x00FF0000;
constexpr std::uint32_t black = 0x00000000;
constexpr std::uint32_t lime = 0x0000FF00;
constexpr std::uint32_t yellow = 0x0000FFFF;
constexpr std::uint32_t red = 0x000000FF;

constexpr std::array<Control, 4> categoryLabels = {
    Control::ViewerCategory1NameLabel, Control::ViewerCategory2NameLabel,
    Control::ViewerCategory3NameLabel, Control::ViewerCategory4NameLabel};

std::string wordMultipleMessage() {
    return "There is something wrong with the TOutRecord or the size of this is bad counted, as it "
           "should be a multiplication of single type size, i.e. 4\r\nTurn to the author";
}

std::string outRecordMessage(std::size_t streams) {
    return "Some programm error occured in the procedure \"outRecordToFile\" probably because the "
           "\"nbrOfStreams\" =" +
           std::to_string(streams) +
           "\r\n is aequal to 0; program will be halted now even if not. Turn to the author.";
}

std::string groupMessage(std::string_view part) {
    return "Some error occured in the proc. \"WhatToSave\" part " + std::string(part) + ".";
}

// The float's bit pattern, unchanged, so each value lands in the file as a 4-byte float.
std::uint32_t floatBits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// b0 goes in the lowest byte: bytesWord(1, 2, 3, 4) is 0x04030201.
std::uint32_t bytesWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return std::uint32_t(b0) | std::uint32_t(b1) << 8 | std::uint32_t(b2) << 16 |
           std::uint32_t(b3) << 24;
}

// Keeps the low 16 bits of each value: halves(0x12345, 7) is 0x00072345.
std::uint32_t halves(std::uint32_t low, std::uint32_t high) {
    return (low & 0xFFFFu) | (high & 0xFFFFu) << 16;
}

// Values that cannot be stored are refused before a run; a writer reached anyway (the start
// window re-registers the streams at any time) stores the largest value the field holds rather
// than a wrapped one.
std::uint32_t saturated(long long value, std::uint32_t max) {
    // For example, saturated(70000, 0xFFFF) is 65535 and saturated(-1, 255) is 0.
    return value < 0 ? 0u : value > max ? max : static_cast<std::uint32_t>(value);
}

// A NaN or negative rate gives 0, since !(rate >= 0) holds for both, and a rate above 65535 gives
// 65535.
std::uint32_t roundedRate(const AnalysisSettings& s) {
    const double rate = std::nearbyint(s.samplingRate);
    if (!(rate >= 0)) return 0;
    return rate > 65535.0 ? 65535u : static_cast<std::uint32_t>(rate);
}

// For example, windowWidth 512 gives 257 cells per slot.
std::size_t cellsPerSlot(const AnalysisSettings& s) {
    return std::size_t(s.windowWidth) / 2 + 1;
}

// The range the visualization window gives its cepstrum panel for these choices when it opens.
std::uint16_t cepstrumPlotDivisor(const AnalysisSettings& s) {
    // The checks run in order and the first match wins. A standardized PS with an unstandardized
    // PC gives 50 whatever curves are on, and any standardized PC falls through to 3.
    const CurveToggles& c = s.curves;
    const bool psStandardized = s.standardized(Stream::PS);
    const bool pcStandardized = s.standardized(Stream::PC);
    if (psStandardized && !pcStandardized) return 50;
    if ((c.alignMelCepstrum || c.alignVaryingPC || c.alignConstantPC) && !pcStandardized)
        return 1000;
    if (c.powerCepstrum && !pcStandardized) return 1000;
    if (!c.powerCepstrum && !pcStandardized) {
        if (c.constantPC) return 250;
        if (c.varyingPC) return 100;
        if (c.melCepstrum) return 500;
    }
    if (pcStandardized) return 3;
    return 2000;
}

// What a stream descriptor tells the viewer about plotting a stream: a range-code byte, a 16-bit
// scale and a colour word.
struct Display {
    std::uint8_t rangeCode = 0;
    std::uint16_t scale = 0;
    std::uint32_t colour = 0;
};

// Entries 1..6 use the spectrum range and entries 7..10 the cepstrum divisor. Later entries choose
// by bundle: bundles 0 and 1 take the spectrum scale and 2 and 3 the cepstrum scale, and even
// bundles are yellow while odd ones are lime. For example, bundle 2 gives the cepstrum scale in
// yellow.
Display displayOf(const AnalysisSettings& s, int entry) {
    const std::uint16_t spectrum = s.spectrumRange;
    const std::uint16_t cepstrum = cepstrumPlotDivisor(s);
    switch (entry) {
    case 0: {
        const bool standardizedPlot = s.standardized(Stream::Signal) ||
                                      (s.curves.standardizeWeighted && !s.curves.originalSignal);
        return {std::uint8_t(standardizedPlot ? 3 : 0), 0x7F7F, blue};
    }
    case 1:
        return {0, spectrum, blue};
    case 2:
        return {3, 3, blue};
    case 3:
        return {0, spectrum, black};
    case 4:
        return {0, spectrum, lime};
    case 5:
        return {0, spectrum, yellow};
    case 6:
        return {0, spectrum, red};
    case 7:
        return {0, cepstrum, blue};
    case 8:
        return {0, cepstrum, lime};
    case 9:
        return {0, cepstrum, yellow};
    case 10:
        return {0, cepstrum, red};
    default: {
        const std::uint8_t bundle = s.ccrBundle & 3u;
        return {0, bundle < 2 ? spectrum : cepstrum, bundle % 2 == 0 ? yellow : lime};
    }
    }
}

// Packs text into words, first character in the lowest byte; characters past the words are
// reported under `procedure` and skipped.
void packText(std::string_view text, std::span<std::uint32_t> words, std::string_view procedure,
              Host& host) {
    // The words are OR-ed into, so they must be zeroed first; every caller does this. "abcde" puts
    // 'a' to 'd' into word 0, 'a' in the lowest byte, and 'e' into the low byte of word 1. Only
    // the first overflow is reported.
    bool reported = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t word = i / 4;
        if (word >= words.size()) {
            if (!reported)
                host.message("Program error occured in procedure \"" + std::string(procedure) +
                             "\"\r\ni div 4=" + std::to_string(word) +
                             " exceedes high(singleArr)=" + std::to_string(words.size() - 1) +
                             " program should be breaken");
            reported = true;
            continue;
        }
        words[word] |= std::uint32_t(static_cast<unsigned char>(text[i])) << (8 * (i % 4));
    }
}

// A header record through the data-record writer's conditions and message.
void writeHeaderRecord(const AnalysisSettings& s, const RunState& state, RunFiles& files,
                       Host& host, std::span<const std::uint32_t> words) {
    // Does nothing when the file is closed or saving is off. A zero stream count or a short write
    // brings the same message as a failed data record.
    ResultsFile& file = files.results;
    if (!file.isOpen() || !s.saveChosenStreams) return;
    if (state.nbrOfStreams == 0 || !file.writeWords(words))
        host.message(outRecordMessage(state.nbrOfStreams));
}

std::string utf8(std::string_view latin1) {
    return fromLatin1(latin1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ResultsFile

bool ResultsFile::create(const std::filesystem::path& path) {
    // Reset so that each new results file can show the descriptor-width warning once.
    descriptorWarningShown = false;
    return file_.create(path);
}

bool ResultsFile::seekStart() {
    // Through flush(): a failure to write out what the buffer holds is kept like any other.
    return file_.isOpen() && file_.flush() && std::fseek(file_.handle(), 0, SEEK_SET) == 0;
}

// Flushes first, so buffered words cannot land past the cut later. Words are 4 bytes: 10 words cut
// the file at byte 40, and the position moves there so that writing goes on at the new end.
bool ResultsFile::truncateAt(std::uint64_t words) {
    if (!file_.isOpen() || !file_.flush()) return false;
    const off_t bytes = off_t(words * 4);
    return ::ftruncate(::fileno(file_.handle()), bytes) == 0 &&
           fseeko(file_.handle(), bytes, SEEK_SET) == 0;
}

// Gives 0 for a closed file or a failed ftello, otherwise whole words; a position inside a word
// rounds down.
std::uint64_t ResultsFile::positionWords() const {
    if (!file_.isOpen()) return 0;
    const off_t position = ftello(file_.handle());
    return position < 0 ? 0 : std::uint64_t(position) / 4;
}

std::size_t ResultsFile::writeWordsCounted(std::span<const std::uint32_t> words) {
    if (!file_.isOpen()) return 0;
    // Through a small buffer in the file's byte order: no allocation, few writes.
    constexpr std::size_t chunkWords = 1024;
    // A 4 KiB chunk on the stack, refilled for each run of up to 1024 words.
    unsigned char chunk[chunkWords * 4];
    std::size_t written = 0;
    while (written < words.size()) {
        const std::size_t count = std::min(chunkWords, words.size() - written);
        for (std::size_t i = 0; i < count; ++i) storeWord(chunk + 4 * i, words[written + i]);
        const std::size_t done = file_.write(chunk, 4, count);
        written += done;
        // Stops at the first short write. By then OutputFile has kept the failure and would refuse
        // the rest anyway.
        if (done < count) break;
    }
    return written;
}

bool ResultsFile::writeWords(std::span<const std::uint32_t> words) {
    return writeWordsCounted(words) == words.size();
}

bool ResultsFile::writeBytes(std::span<const unsigned char> bytes) {
    return file_.write(bytes.data(), 1, bytes.size()) == bytes.size();
}

// ---------------------------------------------------------------------------------------------
// Records

std::uint32_t recordSize(const AnalysisSettings& s, const RunState& state) {
    // Example: 3 streams with windowWidth 512 give 12 + 4*3*257 = 3096 bytes. The 12 bytes are the
    // slice-number word and the two words at the record's end.
    return static_cast<std::uint32_t>(12 + 4 * std::size_t(state.nbrOfStreams) * cellsPerSlot(s));
}

void outRecordToFile(const AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    ResultsFile& file = files.results;
    if (!file.isOpen() || !s.saveChosenStreams) return;
    // A record without streams would have no slot area at all; none is written.
    if (state.nbrOfStreams == 0) {
        host.message(outRecordMessage(0));
        return;
    }
    const std::uint32_t size = recordSize(s, state);
    std::vector<unsigned char>& bytes = file.recordBytes();
    // The file owns the byte buffer and reuses it for every record, resizing it only when the
    // record size changes.
    if (bytes.size() != size) bytes.resize(size);
    unsigned char* at = bytes.data();

    const OutputRecord& record = state.outputRecord;
    storeWord(at, record.out_sliceNbr);
    const std::size_t cells = (size - 12) / 4;
    // Cells beyond streamArray get streamFillBits, so a short array still yields a full-size
    // record.
    const std::size_t present = std::min(cells, state.streamArray.size());
    const float* values = state.streamArray.data();
    for (std::size_t i = 0; i < present; ++i) storeWord(at + 4 + 4 * i, floatBits(values[i]));
    for (std::size_t i = present; i < cells; ++i) storeWord(at + 4 + 4 * i, streamFillBits);
    // Phon, person and gender are cut to their low byte; these four bytes come just before the F0
    // word.
    storeWord(at + size - 8, bytesWord(static_cast<std::uint8_t>(record.phon),
                                       static_cast<std::uint8_t>(record.person),
                                       static_cast<std::uint8_t>(record.gender), record.age));
    storeWord(at + size - 4, floatBits(record.pF0));
    if (!file.writeBytes(bytes)) host.message(outRecordMessage(state.nbrOfStreams));
}

void SaveCathNames(const AnalysisSettings& s, RunFiles& files, Host& host, std::size_t n,
                   std::span<const std::uint32_t> singleArr) {
    ResultsFile& file = files.results;
    if (!file.isOpen() || !s.saveChosenStreams) return;
    // Writes min(n, singleArr.size()) words but compares against n. An array shorter than n is
    // therefore reported like a failed write, and the message prints n-1 and size-1 as the highest
    // indexes.
    const std::size_t count = std::min(n, singleArr.size());
    const std::size_t written = file.writeWordsCounted(singleArr.first(count));
    if (written < n)
        host.message("Some error occured in the procedure \"SaveCathNames\".\r\nIt failed at the "
                     "point " +
                     std::to_string(written) +
                     " while writing down the output path.\r\nThere was to write " +
                     std::to_string(static_cast<long long>(n) - 1) +
                     "sings into the array \"singleArr\". Its capacity was " +
                     std::to_string(static_cast<long long>(singleArr.size()) - 1));
}

// Each name is first cut to 255 characters. totalLength is the sum of those lengths before the
// shortening below.
CategoryNamesText categoryNamesText(const std::array<std::string, 4>& latin1Names,
                                    std::size_t limit) {
    CategoryNamesText out;
    std::array<std::size_t, 4> length{};
    std::size_t total = 0;
    for (int j = 0; j < 4; ++j) {
        out.trimmed[j] = latin1Names[j].substr(0, 255);
        length[j] = out.trimmed[j].size();
        total += length[j];
    }
    out.totalLength = total;

    // Longer names lose characters first, last name first, all down to a common length.
    std::size_t m = *std::max_element(length.begin(), length.end());
    // Trace with lengths 10, 3, 8, 10 and limit 20 (total 31): characters are taken at m = 10, 9,
    // 8, 7 and 6, last name first. The loop stops at total 20 with lengths 6, 3, 6, 5.
    while (m > 1 && total > limit) {
        for (int j = 3; j >= 0 && total > limit; --j)
            while (length[j] >= m && total > limit) {
                --length[j];
                --total;
            }
        --m;
    }
    for (int j = 0; j < 4; ++j) out.trimmed[j].resize(length[j]);

    // Each kept name is followed by a zero byte, and the text stays below the limit. With the
    // trace above, the first three names and their zero bytes take 18 bytes. The fourth name is
    // left out because 20 < 18 + 3.
    std::size_t count = 0;
    for (int j = 0; j < 4; ++j) {
        count += length[j] + 1;
        if (count < limit) {
            out.text += out.trimmed[j];
            out.text += '\0';
            continue;
        }
        // Its leading characters and its zero byte, as long as the text stays below the limit.
        if (limit >= out.text.size() + 3) {
            const std::size_t keep = limit - out.text.size() - 2;
            out.text.append(out.trimmed[j], 0, std::min(keep, length[j]));
            out.text += '\0';
        }
        break;
    }
    return out;
}

// The text limit leaves 4 bytes of the record free. The trimmed names are converted back to UTF-8
// for the viewer's labels, and the record is then written through SaveCathNames.
void cathNamesDescr(const AnalysisSettings& s, RunFiles& files, Host& host,
                    std::uint32_t recordBytes) {
    if (recordBytes % 4 != 0) host.message(wordMultipleMessage());
    const std::size_t limit = recordBytes >= 4 ? recordBytes - 4 : 0;
    std::array<std::string, 4> names;
    for (int j = 0; j < 4; ++j) names[j] = toLatin1(s.categoryNames[j]);
    const CategoryNamesText joined = categoryNamesText(names, limit);

    RunView& view = host.view();
    view.setText(Control::StartWaveFmtIdCaption,
                 "Total length=" + std::to_string(joined.totalLength));
    for (int j = 0; j < 4; ++j) view.setText(categoryLabels[j], utf8(joined.trimmed[j]));

    std::vector<std::uint32_t> words(recordBytes / 4, 0);
    packText(joined.text, words, "cathNamesDescr", host);
    SaveCathNames(s, files, host, words.size(), words);
}

// An overlong path keeps its end, so the file name survives: a 5000-byte path in a 3096-byte
// record loses its first 1904 bytes. A thrown exception becomes a message, and nothing is written.
void FileNameEncode(const AnalysisSettings& s, RunFiles& files, Host& host,
                    const std::filesystem::path& path, std::uint32_t recordBytes) {
    try {
        if (recordBytes % 4 != 0) host.message(wordMultipleMessage());
        const std::string full = path.string();
        std::string text = toLatin1(full);
        if (text.size() > recordBytes) {
            text.erase(0, text.size() - recordBytes);
            host.message("Streams are too short to register full path, i.e. the path \"" + full +
                         "\" will be saved as \"" + utf8(text) + "\"");
        }
        std::vector<std::uint32_t> words(recordBytes / 4, 0);
        packText(text, words, "FileNameEncode", host);
        SaveCathNames(s, files, host, words.size(), words);
    } catch (const std::exception&) {
        host.message("Some error occured in the proc. \"FileNameEncode\"");
    }
}

// Builds the parameter record. Word 0 holds the width and stream count. Words 1..3 are slot 0's
// first three cells: record size and width, then both shapes, the zeroFirstBin flag and the jump,
// then the standardize and output codes. Each step needs a cell for it, and the jump must fit in a
// byte. The last two words take the places of a data record's category and F0 words.
void AnalysisParamRegister(const AnalysisSettings& s, const RunState& state, RunFiles& files,
                           Host& host, ParametersSection section) {
    const std::uint32_t size = recordSize(s, state);
    const std::size_t slot = cellsPerSlot(s);
    std::vector<std::uint32_t> words(size / 4, streamFillBits);
    const std::size_t last = words.size() - 1;

    words[0] = halves(s.windowWidth, state.nbrOfStreams);
    // Slot 0 values 0..2; each item counts once it is stored, and a value is stored only whole.
    int registered = 0;
    bool stopped = false;
    if (state.nbrOfStreams > 0) {
        words[1] = halves(saturated(size, 0xFFFF), s.windowWidth);
        registered = 1;
        if (slot < 2) {
            stopped = true;
        } else {
            const auto shape = static_cast<std::uint8_t>(s.windowShape);
            registered += 3; // shape, shape for F0, zeroFirstBin
            if (s.jumpPoints > 255) {
                stopped = true;
            } else {
                words[2] = bytesWord(shape, shape, s.zeroFirstBin ? 1 : 0,
                                     static_cast<std::uint8_t>(s.jumpPoints));
                ++registered;
                if (slot < 3)
                    stopped = true;
                else {
                    words[3] = halves(state.standardizeCode, state.outputCode);
                    ++registered;
                }
            }
        }
    } else {
        stopped = true;
    }
    if (stopped)
        host.message("Subroutine \"AnalysisParamRegister\" stopped at " +
                     std::to_string(registered) + ". Probably streams are too short" +
                     " (=" + std::to_string(s.windowWidth / 2) +
                     " points, it is needed however 4 at least.)\r\n" +
                     "Some analysis parameters will not be recorded.\r\n\"AnalysisParamRegister\" "
                     "is a procedure, which" +
                     " registers into the *.spc analysis results file all parameters of the "
                     "analysis.\r\n" +
                     "It goes to the very begining of the file to do it. Final registering is done "
                     "after analysis are finished.");

    words[last - 1] = bytesWord(state.metPhonCount, state.metPersonCount, state.metGenderCount,
                                state.metAgeCount);
    // The rate goes in bits 0..15, the slot count from bit 16, and the averaging frames, capped at
    // 255, in bits 24..31.
    words[last] = roundedRate(s) | std::uint32_t(s.streamSlotCount) << 16 |
                  saturated(s.averagingFrames, 255) << 24;
    // The parameter record is written before the category names, so these are the first two header
    // records. The text section follows only when the caller asks for it.
    writeHeaderRecord(s, state, files, host, words);

    cathNamesDescr(s, files, host, size);
    if (section == ParametersSection::Written)
        writeAnalysisParameters(s, state, files.report, host);
}

// Fills the entry's slot in two parallel records: the name in `names` and four display values in
// `descriptors`, both starting at word 1 + slot*cells. An entry whose slot is past the stream
// count, or past either record, is skipped.
void streamsDescr(const AnalysisSettings& s, const RunState& state, RunFiles& files, Host& host,
                  int entry, std::span<std::uint32_t> names, std::span<std::uint32_t> descriptors) {
    const std::uint8_t slot = state.streamSlot[entry];
    const std::size_t cells = cellsPerSlot(s);
    const std::size_t first = 1 + std::size_t(slot) * cells;
    if (slot >= state.nbrOfStreams || first + cells > names.size() ||
        first + cells > descriptors.size())
        return;

    // The name, cut to leave room for its zero byte; later values of the slot keep the fill.
    std::string name = toLatin1(streamName(s, entry));
    // For example, 2 cells allow 7 characters plus the zero byte.
    if (name.size() > 4 * cells - 1) name.resize(4 * cells - 1);
    const std::size_t used = name.size() / 4 + 1;
    if (used > cells) {
        host.message("A stream name \"" + streamName(s, entry) +
                     "\" was not registered completely");
    } else {
        const std::span<std::uint32_t> nameCells = names.subspan(first, used);
        // Only the cells the name uses are zeroed; the rest of the slot keeps the fill.
        std::fill(nameCells.begin(), nameCells.end(), 0u);
        packText(name, nameCells, "streamsDescr", host);
    }

    const Display display = displayOf(s, entry);
    const int row = influenceRow(entry);
    std::uint32_t influence = 0;
    if (state.influenceCodesReady && row >= 0) {
        const InfluenceCodes codes = influenceCodes(row, s.ccrBundle);
        influence = halves(codes.rigid, codes.weak);
    }
    // The signal plots windowWidth samples and the spectra width/2 + 1 points: width 512 gives
    // last indexes 511 and 256.
    const std::uint32_t lastIndex = entry == 0 ? s.windowWidth - 1u : s.windowWidth / 2u;
    const std::array<std::uint32_t, 4> values = {
        bytesWord(streamDomain(s, entry), display.rangeCode, 0, 0),
        halves(lastIndex, display.scale), display.colour, influence};
    // A slot narrower than 4 cells gets only its first values. The warning then shows once per
    // results file.
    for (std::size_t v = 0; v < values.size() && v < cells; ++v) descriptors[first + v] = values[v];
    if (cells < values.size() && !files.results.descriptorWarningShown) {
        files.results.descriptorWarningShown = true;
        host.message("Due to too small windows width (=" + std::to_string(s.windowWidth) +
                     ") data \"standOutChecksStates\" pertaining settings of the \"" + "Output" +
                     "\" and the \"" + "Standa rdize" +
                     "\" check boxes could not be transfered\r\nAny other analysis will be still "
                     "correct.");
    }
}

// Writes the whole header. It returns 0 when the file is closed. Otherwise it returns the word
// position after the cath path, where data records start, or 0 when that last step threw. Each
// group catches its own exceptions, so a failing group still lets the later ones write.
std::uint32_t WhatToSave(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                         ParametersSection section) {
    ResultsFile& file = files.results;
    if (!file.isOpen()) {
        host.message("[WhatToSave] Error: The output record file is not opened; turn to the author "
                     "or find the reason in the program code.\r\nProbably nothing will be saved or "
                     "saved without content description");
        return 0;
    }
    try {
        // Registering first sets the stream count and slots that recordSize and streamsDescr read.
        registerStreams(s, state, host);
    } catch (const std::exception&) {
        host.message(groupMessage("2"));
    }

    const std::uint32_t size = recordSize(s, state);
    const std::size_t wordsPerRecord = size / 4;
    AnalysisParamRegister(s, state, files, host, section);

    std::vector<std::uint32_t> names, descriptors;
    try {
        names.assign(wordsPerRecord, streamFillBits);
        descriptors.assign(wordsPerRecord, 0);
        // Word 0 of the names record holds the portion number, where the parameter record holds
        // its width and count.
        names[0] = state.portionNbr;
        for (int entry = 0; entry < streamSlotEntries; ++entry)
            if (streamEntryChosen(s, entry))
                streamsDescr(s, state, files, host, entry, names, descriptors);
        // Category bytes and F0 field as in the parameter record, with the bundle in place of
        // the phon count.
        names[wordsPerRecord - 2] =
            bytesWord(s.ccrBundle, state.metPersonCount, state.metGenderCount, state.metAgeCount);
        names[wordsPerRecord - 1] = roundedRate(s) | std::uint32_t(s.streamSlotCount) << 16 |
                                    saturated(s.averagingFrames, 255) << 24;
        writeHeaderRecord(s, state, files, host, names);
    } catch (const std::exception&) {
        host.message(groupMessage("3"));
    }

    try {
        // The resize ensures the record's size even if the group above threw before assigning it.
        descriptors.resize(wordsPerRecord, 0);
        descriptors[0] = descriptorMark;
        // overviewStripWidth divided by t0DashLength goes in the low half, with a length of 0
        // taken as 1; lifterThreshold goes in the high half.
        descriptors[wordsPerRecord - 1] = halves(
            overviewStripWidth / std::max<std::uint16_t>(state.t0DashLength, 1), s.lifterThreshold);
        writeHeaderRecord(s, state, files, host, descriptors);

        std::vector<std::uint32_t> sets(wordsPerRecord, 0);
        const std::array<const std::bitset<256>*, 4> met = {&state.metPhonSet, &state.metPersonSet,
                                                            &state.metGenderSet, &state.metAgeSet};
        // Four 256-bit sets take 8 words each. Word v holds bits (v%8)*32 onward of set v/8, so
        // words 0..7 are phon, 8..15 person, 16..23 gender and 24..31 age. A record shorter than
        // 32 words keeps only the first of them.
        for (std::size_t v = 0; v < std::min<std::size_t>(32, wordsPerRecord); ++v)
            for (int bit = 0; bit < 32; ++bit)
                if (met[v / 8]->test((v % 8) * 32 + bit)) sets[v] |= 1u << bit;
        SaveCathNames(s, files, host, wordsPerRecord, sets);

        std::vector<std::uint32_t> counts(wordsPerRecord, 0);
        // One byte per multi-mean slot, capped at 255, four slots to a word.
        for (std::size_t k = 0; k < multiMeanSlots && k / 4 < wordsPerRecord; ++k)
            counts[k / 4] |= saturated(s.averagingFramesPerStream[k], 255) << (8 * (k % 4));
        SaveCathNames(s, files, host, wordsPerRecord, counts);
    } catch (const std::exception&) {
        host.message(groupMessage("3.1"));
    }

    try {
        FileNameEncode(s, files, host, state.wavePath, size);
    } catch (const std::exception&) {
        host.message(groupMessage("3.2"));
    }

    std::uint32_t position = 0;
    try {
        FileNameEncode(s, files, host, state.cathPath, size);
        // Read after the cath path is written, so it is the word where the first data record goes.
        position = static_cast<std::uint32_t>(file.positionWords());
    } catch (const std::exception&) {
        host.message(groupMessage("3"));
    }
    // The analyses fill the cells anew for every portion.
    std::fill(state.streamArray.begin(), state.streamArray.end(),
              std::bit_cast<float>(streamFillBits));
    // The stream array was filled with streamFillBits just above, so any cell the analyses leave
    // unset reads as the fill.
    return position;
}

// Uses plannedStreamCount rather than the registered count, so the check can run before streams
// are registered. Example: 40 streams with width 1024 give 12 + 4*40*513 = 82092 bytes, which is
// more than 65532.
std::optional<std::string> resultsHeaderProblem(const AnalysisSettings& s, const RunState&) {
    const std::size_t streams = static_cast<std::size_t>(plannedStreamCount(s));
    const std::size_t size = 12 + 4 * streams * cellsPerSlot(s);
    if (size > maxRecordBytes)
        return "The results file cannot describe this run: a record of " + std::to_string(streams) +
               " streams of " + std::to_string(cellsPerSlot(s)) + " values would take " +
               std::to_string(size) + " bytes, but at most " + std::to_string(maxRecordBytes) +
               " fit its header. Choose fewer streams or a narrower window.";
    const double rate = std::nearbyint(s.samplingRate);
    // Written as !(rate <= 65535.0) so that a NaN rate is refused as well.
    if (!(rate <= 65535.0))
        return "The results file cannot describe this run: its header stores the sampling rate "
               "in 16 bits, and " +
               fmt::floatToStr(s.samplingRate) + " Hz is above 65535 Hz.";
    if (s.averagingFrames < 0 || s.averagingFrames > 255)
        return "The results file cannot describe this run: its header stores the number of "
               "frames in averaging in one byte, and " +
               std::to_string(s.averagingFrames) + " is above 255.";
    for (std::size_t k = 0; k < multiMeanSlots; ++k)
        if (s.averagingFramesPerStream[k] > 255)
            return "The results file cannot describe this run: its header stores the averaging "
                   "count of each multi-mean slot in one byte, and slot " +
                   std::to_string(k) + " averages " +
                   std::to_string(s.averagingFramesPerStream[k]) + " frames, above 255.";
    return std::nullopt;
}

} // namespace spectral
