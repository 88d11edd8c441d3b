/*
 * Reads a results file back and checks it as it goes. The constructor rejects directories and
 * other non-regular files, takes the window width and stream count from the first word, derives
 * the record size R from them, and requires the file to be a whole number of R-byte records, at
 * least eight of them. It then reads the eight header records in one read and parses them into
 * header_. Each read() call afterwards loads one data record by index. The shared buffer_ holds
 * the header during construction and a single record after that. Every format problem throws
 * ResultsFormatError through fail(), prefixed with the path.
 */
#include "files/results_reader.h"

#include "base/text_encoding.h"

#include "files/results_file.h"
#include "files/streams.h"

#include <sys/types.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace spectral {

namespace {

// The header fills the first eight records, so data record k starts at byte (8 + k) * R.
constexpr std::uint64_t headerRecords = 8;
// Record 0 keeps R in a 16-bit field, and every R (12 plus a multiple of 4) is a multiple of 4, so
// 65532 is the largest R it can hold.
constexpr std::uint32_t maxRecordBytes = 65532;

// Text up to the first zero byte.
std::string_view zeroTerminated(std::span<const unsigned char> bytes) {
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    // With no zero byte the whole span is the text.
    const auto end = std::find(bytes.begin(), bytes.end(), 0);
    return {begin, static_cast<std::size_t>(end - bytes.begin())};
}

// The leading decimal number of text, when it is followed by `terminator`.
int leadingNumber(std::string_view text, char terminator) {
    // Gives -1 when there are no digits, the number overflows int, the number ends the text, or
    // another character follows it: "3.Spectrum" gives 3, while "3" and "3x" give -1.
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end == text.data() || end == text.data() + text.size() ||
        *end != terminator)
        return -1;
    return value;
}

// Takes the digits after the last underscore, which must run to the end of the name and lie in
// 11..30: "11.band_17" gives 17, while "x_5" and "x_17a" give -1.
int subStreamEntry(std::string_view name) {
    const auto underscore = name.rfind('_');
    if (underscore == std::string_view::npos) return -1;
    const std::string_view digits = name.substr(underscore + 1);
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return -1;
    return value >= 11 && value <= 30 ? value : -1;
}

} // namespace

void ResultsReader::fail(const std::string& problem) const {
    throw ResultsFormatError(path_.string() + ": " + problem);
}

void ResultsReader::readAt(std::uint64_t offset, std::span<unsigned char> bytes) {
    // Each read seeks to an absolute offset, so callers need not track the position; a short read
    // counts as a failure.
    if (fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size())
        fail("cannot read " + std::to_string(bytes.size()) + " bytes at offset " +
             std::to_string(offset) + " (the file is truncated or unreadable)");
}

ResultsReader::ResultsReader(const std::filesystem::path& path) : path_(path) {
    // Checked before opening: opening a FIFO would wait for a writer.
    std::error_code error;
    // The error_code overload does not throw; a missing path gets a status that is neither a
    // directory nor existing, so fopen reports it below.
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) fail("is a directory, not a results file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        fail("is not a regular file, not a results file");
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) fail(std::string("cannot open: ") + std::strerror(errno));
    if (fseeko(file_.get(), 0, SEEK_END) != 0) fail("cannot determine the file size");
    const off_t end = ftello(file_.get());
    if (end < 0) fail("cannot determine the file size");
    const auto size = static_cast<std::uint64_t>(end);
    if (size < 4)
        fail("the file is empty or too short to hold a header (" + std::to_string(size) +
             " bytes)");

    unsigned char first[4];
    readAt(0, first);
    const std::uint32_t word = loadWord(first);
    // The low half is the width and the high half the stream count: 0x00030100 gives W = 256 and N
    // = 3, so R = 12 + 4*3*129 = 1560.
    const std::uint32_t width = word & 0xFFFF;
    const std::uint32_t streams = word >> 16;
    if (width < 2 || !std::has_single_bit(width))
        fail("the window width " + std::to_string(width) +
             " in the first word is not a power of "
             "two of at least 2");
    if (streams < 1 || streams > streamSlotEntries)
        fail("the stream count " + std::to_string(streams) + " in the first word is not in 1.." +
             std::to_string(streamSlotEntries));
    const std::uint64_t record = 12 + 4 * std::uint64_t(streams) * (width / 2 + 1);
    if (record > maxRecordBytes)
        fail("the window width " + std::to_string(width) + " and stream count " +
             std::to_string(streams) + " give a record of " + std::to_string(record) +
             " bytes, more than the " + std::to_string(maxRecordBytes) + " a header can hold");
    // A size that is not a multiple of R means the first word and the rest of the file disagree.
    if (size % record != 0)
        fail("the size of " + std::to_string(size) + " bytes is not a whole number of " +
             std::to_string(record) + "-byte records (truncated or not a results file)");
    if (size / record < headerRecords)
        fail("only " + std::to_string(size / record) + " records of " + std::to_string(record) +
             " bytes; the header alone takes 8");

    header_.windowWidth = static_cast<std::uint16_t>(width);
    header_.streamCount = static_cast<std::uint16_t>(streams);
    header_.recordSize = static_cast<std::uint32_t>(record);
    // At least eight records are present here, so this cannot wrap below zero.
    portionCount_ = size / record - headerRecords;

    buffer_.resize(headerRecords * record);
    readAt(0, buffer_);
    parseHeader(buffer_);
}

void ResultsReader::parseHeader(std::span<const unsigned char> bytes) {
    ResultsHeader& h = header_;
    const std::size_t r = h.recordSize;
    const std::size_t words = r / 4;
    const std::size_t cells = cellsPerSlot();
    auto rec = [&](std::size_t k) { return bytes.subspan(k * r, r); };
    auto wordAt = [&](std::size_t k, std::size_t w) { return loadWord(rec(k).data() + 4 * w); };
    auto byteOf = [](std::uint32_t w, int b) { return static_cast<std::uint8_t>(w >> (8 * b)); };

    // Record 0: parameters.
    const std::uint32_t sizes = wordAt(0, 1);
    // The second word of record 0 repeats R and W, which cross-checks the first word.
    if ((sizes & 0xFFFF) != h.recordSize || (sizes >> 16) != h.windowWidth)
        fail("the record size " + std::to_string(sizes & 0xFFFF) + " and window width " +
             std::to_string(sizes >> 16) + " stored in record 0 do not match the " +
             std::to_string(h.recordSize) + "-byte records of width " +
             std::to_string(h.windowWidth) + " the first word gives");
    // Slots with one or two cells have no room for these words, so they count as fill and
    // parametersComplete stays false.
    const std::uint32_t shape = cells > 1 ? wordAt(0, 2) : streamFillBits;
    const std::uint32_t codes = cells > 2 ? wordAt(0, 3) : streamFillBits;
    h.parametersComplete = shape != streamFillBits && codes != streamFillBits;
    if (shape != streamFillBits) {
        h.windowShape = byteOf(shape, 0);
        h.f0WindowShape = byteOf(shape, 1);
        h.zeroFirstBin = byteOf(shape, 2) != 0;
        h.jumpPoints = byteOf(shape, 3);
    }
    if (codes != streamFillBits) {
        h.standardizeCode = static_cast<std::uint16_t>(codes & 0xFFFF);
        h.outputCode = static_cast<std::uint16_t>(codes >> 16);
    }
    // The met counts and the rate word are the last two words of record 0, wherever R ends.
    const std::uint32_t counts = wordAt(0, words - 2);
    for (int k = 0; k < 4; ++k) h.metCounts[k] = byteOf(counts, k);
    const std::uint32_t rate = wordAt(0, words - 1);
    h.samplingRate = static_cast<std::uint16_t>(rate & 0xFFFF);
    h.streamSlotCount = byteOf(rate, 2);
    h.averagingFrames = byteOf(rate, 3);

    // Record 1: four zero-terminated names.
    std::span<const unsigned char> names = rec(1);
    for (auto& name : h.categoryNames) {
        const std::string_view text = zeroTerminated(names);
        name = fromLatin1(text);
        // Each name consumes its text and its zero byte; std::min stops at the record's end, so
        // the names after an unterminated one come out empty.
        names = names.subspan(std::min(names.size(), text.size() + 1));
    }

    // Records 2 and 3: names and descriptors, slot by slot.
    h.lastPortion = wordAt(2, 0);
    h.ccrBundle = byteOf(wordAt(2, words - 2), 0);
    h.streams.clear();
    signalSlot_ = -1;
    for (std::size_t slot = 0; slot < h.streamCount; ++slot) {
        // Slot k takes cells consecutive words starting at word 1 in both records 2 and 3; with
        // 129 cells, slot 1 starts at word 130.
        const std::size_t first = 1 + slot * cells;
        StreamInfo info;
        info.slot = slot;
        info.name = fromLatin1(zeroTerminated(rec(2).subspan(4 * first, 4 * cells)));
        // Ids 0..10 are the entry itself, id 11 takes its entry from the name's underscore suffix,
        // and other ids leave entry unchanged; a negative entry gets the tag "slotN".
        info.id = leadingNumber(info.name, '.');
        if (info.id >= 0 && info.id <= 10)
            info.entry = info.id;
        else if (info.id == 11)
            info.entry = subStreamEntry(info.name);
        info.tag = info.entry >= 0 ? streamTag(info.entry) : "slot" + std::to_string(slot);
        // Only the first slot with entry 0 becomes the signal slot that read() unpacks.
        if (info.entry == 0 && signalSlot_ < 0) signalSlot_ = static_cast<std::ptrdiff_t>(slot);

        StreamDescriptor& d = info.descriptor;
        const std::uint32_t v0 = wordAt(3, first);
        d.domain = byteOf(v0, 0);
        d.rangeCode = byteOf(v0, 1);
        // Descriptor values beyond the slot's cell count are not stored, so they keep
        // StreamDescriptor's defaults.
        if (cells > 1) {
            const std::uint32_t v1 = wordAt(3, first + 1);
            d.lastIndex = static_cast<std::uint16_t>(v1 & 0xFFFF);
            d.scale = static_cast<std::uint16_t>(v1 >> 16);
        }
        if (cells > 2) d.colour = wordAt(3, first + 2);
        if (cells > 3) {
            const std::uint32_t v3 = wordAt(3, first + 3);
            d.rigidInfluence = static_cast<std::uint16_t>(v3 & 0xFFFF);
            d.weakInfluence = static_cast<std::uint16_t>(v3 >> 16);
        }
        h.streams.push_back(std::move(info));
    }
    const std::uint32_t strip = wordAt(3, words - 1);
    h.stripSlices = static_cast<std::uint16_t>(strip & 0xFFFF);
    h.lifterThreshold = static_cast<std::uint16_t>(strip >> 16);

    // Record 4: the category codes met, 8 words per category.
    for (std::size_t v = 0; v < std::min<std::size_t>(32, words); ++v) {
        const std::uint32_t w = wordAt(4, v);
        for (int bit = 0; bit < 32; ++bit)
            if (w >> bit & 1u) h.metSets[v / 8].set((v % 8) * 32 + bit);
    }
    // Record 5: one averaging count per byte.
    for (std::size_t k = 0; k < h.averagingCounts.size() && k / 4 < words; ++k)
        h.averagingCounts[k] = byteOf(wordAt(5, k / 4), static_cast<int>(k % 4));

    h.wavePath = fromLatin1(zeroTerminated(rec(6)));
    h.categoryPath = fromLatin1(zeroTerminated(rec(7)));
}

// An index past the data records throws std::out_of_range instead of ResultsFormatError.
void ResultsReader::read(std::uint64_t index, ResultsRecord& out) {
    if (index >= portionCount_)
        throw std::out_of_range(path_.string() + ": data record " + std::to_string(index) +
                                " requested, the file holds " + std::to_string(portionCount_));
    const std::size_t r = header_.recordSize;
    buffer_.resize(r);
    readAt((headerRecords + index) * r, buffer_);
    const unsigned char* at = buffer_.data();

    // A data record holds the portion number word, N*(W/2+1) cell words, four category bytes, then
    // F0 as its last word.
    const std::size_t cellCount = (r - 12) / 4;
    out.slice = loadWord(at);
    out.cells.resize(cellCount);
    for (std::size_t i = 0; i < cellCount; ++i)
        out.cells[i] = std::bit_cast<float>(loadWord(at + 4 + 4 * i));
    out.phon = at[r - 8];
    out.person = at[r - 7];
    out.gender = at[r - 6];
    out.age = at[r - 5];
    out.f0 = std::bit_cast<float>(loadWord(at + r - 4));

    out.signal.clear();
    out.signalMarkerOk = false;
    if (signalSlot_ >= 0) {
        // The signal slot holds W/2 words with two 16-bit samples each, low half first, followed
        // by a marker word. For W = 256 that is 128 pair words with the marker at slot word 128.
        const std::size_t half = header_.windowWidth / 2;
        const unsigned char* slot = at + 4 + 4 * std::size_t(signalSlot_) * (half + 1);
        out.signal.resize(header_.windowWidth);
        for (std::size_t j = 0; j < half; ++j) {
            const std::uint32_t pair = loadWord(slot + 4 * j);
            out.signal[2 * j] = static_cast<std::int16_t>(pair & 0xFFFF);
            out.signal[2 * j + 1] = static_cast<std::int16_t>(pair >> 16);
        }
        out.signalMarkerOk = loadWord(slot + 4 * half) == originalWindowEndMarker;
    }
}

std::string_view windowShapeName(std::uint8_t shape) {
    static constexpr std::array<std::string_view, 8> names = {
        "Hamming",         "Gauss",           "Hann",     "Flat Top", "Keiser-Bessel",
        "Blackman-Harris", "Blackman-Nutall", "Rectangle"};
    // A shape code with no entry in the table gives "unknown".
    return shape < names.size() ? names[shape] : std::string_view("unknown");
}

} // namespace spectral
