/*
 * Builds the index of selected-vowel examples that the windows search works on, in two stages.
 * FindAddresses scans the category file record by record. It records in soundsIndexRegister the
 * record number where each run of equal TcPhon starts, closes the register with sampleCount, and
 * numbers persons in order of first appearance. FindCenters then walks those runs and keeps
 * realisations of the selected sounds, up to searchExamplesPerClass per sound-person class,
 * storing begin, end and window start for each. FindCenters reads the tables and register that
 * FindAddresses fills, so it must follow it on the same index; both return at once on a break
 * request.
 */
#include "search/example_index.h"

#include "files/run_files.h"
#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace spectral {

namespace {

// Fill value of register and example slots that were never written.
constexpr std::uint32_t unused = 0xFFFFFFFF;
// Marks a code that is not a selected sound or not a known person in the lookup tables.
constexpr std::uint8_t noIndex = 255;
constexpr std::string_view selectedSounds = "aeiouy";
// Records per positioned read while scanning the whole file: 64 KiB.
constexpr std::size_t recordsPerBlock = 16384;
// totNbrOfEx is 16 bits: the slot after the last countable example is still written once.
constexpr std::size_t mostExampleSlots = 65536;
// Host messages are cut to this many characters by firstCharacters.
constexpr std::size_t longestMessage = 255;
constexpr std::size_t registerListingColumns = 20;
constexpr std::uint16_t examplesPerBlock = 20;

// A byte code as report text: the report writes Latin-1, so a code from 0x80 up goes in as its
// UTF-8 form and lands on disk as the byte itself.
std::string codeText(std::uint8_t code) {
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    // Two-byte UTF-8 encoding, e.g. 0xE9 becomes 0xC3 (0xC0 | 3) followed by 0xA9 (0x80 | 0x29).
    return {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
}

// The first `count` characters of UTF-8 text (one character is one byte of the Latin-1 file).
std::string firstCharacters(const std::string& text, std::size_t count) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes belong to the character already counted, so a multi-byte character is
        // never split.
        if ((byte & 0xC0) == 0x80) continue;
        // Cuts just before the start of character number count + 1; text with no more than count
        // characters comes back whole.
        if (characters == count) return text.substr(0, i);
        ++characters;
    }
    return text;
}

std::string number(long long value, int width) {
    return fmt::strInt(value, width);
}

// The search progress display; events run only when the shown number changes, so a scan of
// millions of records hands control to the window about a hundred times.
class SearchProgress {
public:
    explicit SearchProgress(Host& host) : host_(host) {}

    void reset() {
        shown_ = -1;
        show(0);
    }

    void show(long double value) {
        const int percent =
            static_cast<int>(std::clamp<long long>(fmt::roundHalfEven(value), 0, 100));
        // Repeated calls that round to the same percent cost nothing and do not pump events.
        if (percent == shown_) return;
        shown_ = percent;
        RunView& view = host_.view();
        view.setPosition(Control::ViewerSearchProgress, percent);
        view.setText(Control::ViewerSearchPercentLabel, std::to_string(percent) + "%");
        host_.processEvents();
    }

private:
    Host& host_;
    int shown_ = -1;
};

// Step of the progress per unit, in single precision like the display's own arithmetic; 0 when
// there is nothing to count.
long double progressStep(std::uint64_t units) {
    if (units == 0) return 0;
    // For example, 400 units give 0.25 per unit, so the 400th unit shows 100.
    return static_cast<long double>(100.0f / static_cast<float>(units));
}

// Selected sounds get the compact indices 0..phonCount-1 in ascending code order ('a' is 0 and 'y'
// is 5); soundCodes maps back from index to code. Every person entry is cleared here, so
// FindAddresses can renumber persons.
void setUpSoundTables(SoundExampleIndex& index) {
    index.selectedSoundsSet.reset();
    for (const char code : selectedSounds)
        index.selectedSoundsSet.set(static_cast<std::uint8_t>(code));
    index.phonCount = 0;
    for (int code = 0; code < 256; ++code) {
        index.personIndexOf[code] = noIndex;
        if (index.selectedSoundsSet.test(code)) {
            index.soundCodes[index.phonCount] = static_cast<std::uint8_t>(code);
            index.soundIndexOf[code] = index.phonCount;
            ++index.phonCount;
        } else {
            index.soundIndexOf[code] = noIndex;
            // Codes below the first selected one come first, so this never hits a used slot.
            index.soundCodes[code] = noIndex;
        }
    }
}

void writeFoundSets(ReportFile& report, const SoundExampleIndex& index) {
    std::string text = "selectedSoundsSet: {";
    for (int code = 0; code < 256; ++code)
        if (index.selectedSoundsSet.test(code)) text += codeText(code) + ", ";
    text += "}\r\nPerson set: {";
    for (int code = 0; code < 256; ++code)
        if (index.personSet.test(code)) text += codeText(code) + ", ";
    text += "}\r\n";
    text += "Found numbers of:\r\n sounds  cathegories values: phon  " +
            number(index.registerCount, 7) + fmt::rightAlign("\r\n person", 34) +
            number(index.personCount, 7) + "\r\n";
    text += "Sounds index register (contains also the uppest boundary of the last sound)\r\n";
    report.write(text);
}

void writeRegisterListing(ReportFile& report, const SoundExampleIndex& index) {
    std::string text;
    // Lists registerCount + 1 entries, the last being the sampleCount boundary, twenty to a line,
    // each with its 1-based number.
    for (std::size_t i = 0; i <= index.registerCount; ++i) {
        if (i % registerListingColumns == 0) text += "\r\n";
        text += ' ';
        text += number(static_cast<long long>(i) + 1, 6);
        text += number(index.soundsIndexRegister[i], 10);
    }
    text += "\r\n";
    report.write(text);
}

// One block of examples: three rows, then an empty line. The wide layout (full blocks of 20)
// leads every cell with a blank; the narrow one (the rest) does not.
void writeExampleBlock(ReportFile& report, const SoundExampleIndex& index, std::size_t first,
                       std::size_t last, bool wide) {
    // The narrow layout's cells are one character narrower, so the missing leading blank keeps the
    // columns aligned.
    const int numberWidth = wide ? 5 : 4;
    const int valueWidth = wide ? 11 : 10;
    const auto row = [&](std::string_view label, const std::vector<std::uint32_t>& values) {
        std::string text(label);
        for (std::size_t e = first; e < last; ++e) {
            if (wide) text += ' ';
            text += number(static_cast<long long>(e) + 1, numberWidth);
            text += number(values[e], valueWidth);
        }
        return text + "\r\n";
    };
    report.write(row("Beginings ", index.exampleBegins) + row("Centers   ", index.exampleCentres) +
                 row("Ends      ", index.exampleEnds) + "\r\n");
}

void writeClassCounts(ReportFile& report, const SoundExampleIndex& index) {
    std::string text = "Number of the \"phon\" cathegories " + std::to_string(index.phonCount) +
                       ", number of the \"person\" cathegories " +
                       std::to_string(index.personCount) + ", number of full filled classes " +
                       std::to_string(index.fullClasses) + ".\r\n";
    text += "Counts of collected examples of selected sounds (cathegory \"phon\") in cathegories "
            "\"person\"\r\n";
    for (std::size_t j = 0; j < index.personCount; ++j) {
        // Persons go by their index; past 'A' + 190 the letter wraps round the byte.
        text += codeText(static_cast<std::uint8_t>('A' + j)) + "\r\n";
        text += "  phon  ";
        for (std::size_t k = 0; k < index.phonCount; ++k)
            text += fmt::rightAlign(codeText(index.soundCodes[k]), 6);
        text += "\r\n  count ";
        for (std::size_t k = 0; k < index.phonCount; ++k)
            text += number(index.classCounts[k][j], 6);
        text += "\r\n";
    }
    report.write(text);
}

void writeExampleLists(const AnalysisSettings& settings, ReportFile& report,
                       const SoundExampleIndex& index) {
    report.write("Number of examples " + std::to_string(index.totNbrOfEx) +
                 ", max number of examples for each selected sound " +
                 std::to_string(settings.searchExamplesPerClass) + ".\r\n");
    report.write("\r\nIndexes of examples: begin, center, end of realization\r\n");
    if (settings.printSelectedSoundsIndexes) {
        // For example, 47 examples give two wide blocks (1-20 and 21-40) and one narrow block
        // (41-47).
        const std::size_t fullBlocks = index.totNbrOfEx / examplesPerBlock;
        for (std::size_t b = 0; b < fullBlocks; ++b)
            writeExampleBlock(report, index, b * examplesPerBlock, (b + 1) * examplesPerBlock,
                              true);
        report.flush();
        if (index.totNbrOfEx % examplesPerBlock != 0)
            writeExampleBlock(report, index, fullBlocks * examplesPerBlock, index.totNbrOfEx,
                              false);
        writeClassCounts(report, index);
    }
    report.flush();
}

} // namespace

// Preconditions: state.sampleCount is the last record number to read, and the category file is
// open in files.categories. A realisation is a maximal run of consecutive records with the same
// TcPhon.
void FindAddresses(const AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                   SoundExampleIndex& index, std::string_view status) {
    SearchProgress progress(host);
    progress.reset();
    ReportFile& report = files.report;
    report.write("\n\r" + std::string(status) + "\r\n");
    report.write("FindAddresses procedure. Start at " + fmt::timeStampNow() + "\r\n");

    setUpSoundTables(index);
    index.personSet.reset();
    index.personCount = 0;
    const std::uint64_t sampleCount = state.sampleCount;
    // A jump of 0 is treated as 1, so the register size never divides by zero.
    const std::uint64_t hop = std::max<std::uint16_t>(settings.jumpPoints, 1);
    // The register holds at most one entry per jump of samples, plus the boundary; more phon
    // changes than that throw below.
    index.soundsIndexRegister.assign(sampleCount / hop + 1, unused);
    std::vector<std::uint32_t>& reg = index.soundsIndexRegister;
    const long double step = progressStep(sampleCount);

    std::vector<TCath> block(recordsPerBlock);
    std::size_t blockLength = 0;
    std::size_t inBlock = 0;
    bool atEnd = false;
    std::uint64_t recordsRead = 0;
    index.registerCount = 0;
    char previousPhon = 0;
    // Records 0 through sampleCount are read, one more than sampleCount.
    while (recordsRead <= sampleCount) {
        if (inBlock == blockLength) {
            const std::size_t wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(recordsPerBlock, sampleCount + 1 - recordsRead));
            blockLength = files.categories.readBlock(static_cast<std::int64_t>(recordsRead),
                                                     std::span(block.data(), wanted));
            inBlock = 0;
            // An empty read ends the scan early; the short count is reported below.
            if (blockLength == 0) {
                atEnd = true;
                break;
            }
        }
        // Returns without the boundary entry or any report lines, leaving the index partly filled.
        if (state.searchBreakRequested) return;
        const TCath& record = block[inBlock++];
        // previousPhon starts at 0, so the first record starts an entry unless its TcPhon is 0.
        if (record.TcPhon != previousPhon) {
            previousPhon = record.TcPhon;
            // One entry stays free for the boundary.
            if (index.registerCount + 1 >= reg.size())
                throw std::out_of_range(
                    "FindAddresses: the sounds index register holds no more than " +
                    std::to_string(reg.size() - 1) + " realisations");
            reg[index.registerCount] = static_cast<std::uint32_t>(recordsRead);
            ++index.registerCount;
        }
        ++recordsRead;
        const auto person = static_cast<std::uint8_t>(record.TcPerson);
        // Persons are numbered 0, 1, 2 ... by first appearance; that number indexes the class
        // counts and gives the report letter 'A' + number.
        if (!index.personSet.test(person)) {
            if (index.personCount == 255)
                throw std::out_of_range("FindAddresses: more than 255 persons");
            index.personSet.set(person);
            index.personIndexOf[person] = index.personCount;
            ++index.personCount;
        }
        progress.show(static_cast<long double>(recordsRead) * step);
    }
    // The closing boundary lets FindCenters take reg[pos + 1] as the end of every realisation, the
    // last included.
    reg[index.registerCount] = state.sampleCount;

    // A file that ends exactly one record short (recordsRead == sampleCount) raises no message.
    if (atEnd && recordsRead < sampleCount) {
        const std::string text = firstCharacters(
            "Program error in procedure \"SoundsIndexRegister\"\r\nThe \"" +
                state.cathPath.string() + "\" reached end of file, but it was read " +
                std::to_string(recordsRead) + " element instead of expected " +
                std::to_string(sampleCount) + " elements",
            longestMessage);
        host.message(text);
        report.write(text + "\r\n");
    }

    writeFoundSets(report, index);
    if (settings.printAllSoundsIndex) writeRegisterListing(report, index);
    report.write("FindAddresses procedure. Finished at " + fmt::timeStampNow() + "\r\n");
    report.flush();
}

void FindCenters(const AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                 SoundExampleIndex& index, std::string_view status) {
    ReportFile& report = files.report;
    report.write("\r\n" + std::string(status) + "\r\n");
    report.write("FindCenters procedure. Start at " + fmt::timeStampNow() + "\r\n");

    // Capacity is the limit times the number of sound-person classes, capped at 65536 slots
    // because totNbrOfEx is 16-bit.
    const std::uint16_t limit = settings.searchExamplesPerClass;
    const std::size_t classes = std::size_t(index.phonCount) * index.personCount;
    const std::size_t slots = std::min(std::size_t(limit) * classes, mostExampleSlots);
    index.exampleBegins.assign(slots, unused);
    index.exampleCentres.assign(slots, unused);
    index.exampleEnds.assign(slots, unused);
    index.bestPortionAddresses.assign(slots, unused);
    index.exampleCategories.assign(slots, TCath{});
    index.classCounts.assign(index.phonCount,
                             std::vector<std::uint16_t>(index.personCount, std::uint16_t(0)));
    index.fullClasses = 0;
    index.totNbrOfEx = 0;
    index.registerEntriesScanned = 0;
    const long double step = progressStep(index.registerCount);
    SearchProgress progress(host);
    progress.reset();

    // A centre is stored as the first sample of a window of windowWidth centred on the
    // realisation's midpoint.
    const std::uint32_t halfWidth = settings.windowWidth / 2;
    const std::vector<std::uint32_t>& reg = index.soundsIndexRegister;
    for (std::uint32_t pos = 0; pos < index.registerCount; ++pos) {
        if (state.searchBreakRequested) return;
        // Once every class is full no further realisation can be taken.
        if (classes <= index.fullClasses) break;
        ++index.registerEntriesScanned;

        TCath record;
        // A register entry whose first record cannot be read is skipped but still counted as
        // scanned.
        if (!files.categories.read(reg[pos], record)) continue;
        const auto phon = static_cast<std::uint8_t>(record.TcPhon);
        const auto person = static_cast<std::uint8_t>(record.TcPerson);
        if (!index.selectedSoundsSet.test(phon) || !index.personSet.test(person)) continue;
        std::uint16_t& count =
            index.classCounts[index.soundIndexOf[phon]][index.personIndexOf[person]];
        // A class already at the limit takes no more examples, but the scan goes on for the other
        // classes.
        if (count >= limit) continue;

        const std::uint32_t begin = reg[pos];
        const std::uint32_t end = reg[pos + 1];
        const std::uint32_t midpoint = begin + (end - begin) / 2;
        // Example: begin 1000, end 1600, windowWidth 512 give midpoint 1300 and centre 1044; a
        // midpoint below halfWidth is kept as it is.
        const std::uint32_t centre = midpoint >= halfWidth ? midpoint - halfWidth : midpoint;
        // The slot is taken before the test: a rejected candidate is overwritten by the next.
        const std::size_t e = index.totNbrOfEx;
        index.exampleCentres[e] = centre;
        index.exampleBegins[e] = begin;
        index.exampleEnds[e] = end;

        TCath atCentre;
        // The example is dropped unless the record at the window start is readable and belongs to
        // the same sound, so the window does not begin in a neighbouring realisation.
        if (!files.categories.read(centre, atCentre) || atCentre.TcPhon != record.TcPhon) continue;
        // Reaching 65535 accepted examples throws rather than let the 16-bit count wrap.
        if (index.totNbrOfEx == mostExampleSlots - 1)
            throw std::out_of_range("FindCenters: more than 65535 sound examples");
        ++index.totNbrOfEx;
        // A class counts as full exactly once, when its count reaches the limit.
        if (++count >= limit) ++index.fullClasses;
        // The value shown is the share of register entries still ahead, so it falls from near 100
        // towards 0 as the scan proceeds.
        progress.show(static_cast<long double>(index.registerCount - 1 - pos) * step);
    }

    // The lists cover only the first totNbrOfEx slots; a rejected last candidate left in the next
    // slot is not printed.
    writeExampleLists(settings, report, index);
    report.write("FindCenters procedure. Finished at " + fmt::timeStampNow() + "\r\n");
    report.flush();
}

} // namespace spectral
