/*
 * Reads 4-byte category records by record number and, for each analysed portion, records its codes
 * and shows the ones met for the first time. CategoryFile::read serves records from a cached block
 * of 4096 records aligned to a multiple of 4096, and refills it through readBlock, which uses
 * positioned reads on the open descriptor. readPortionCategories copies the record's four codes
 * into the output record and marks each in its met set. When readouts are shown, a code met for
 * the first time adds a tab-separated line to its panel and updates labels. close resets the
 * cache, so the next read refills it.
 */
#include "files/category_file.h"

#include "base/host.h"
#include "view/run_view.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>

namespace spectral {

namespace {

constexpr std::int64_t recordSize = sizeof(TCath);
static_assert(recordSize == 4, "a category record is exactly 4 bytes on disk");

void appendNumber(std::string& text, long long value) {
    char digits[24];
    // For a long long, 24 chars always hold the digits and sign, so to_chars cannot run out of
    // room here.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// A code is a free byte, but the panels are text: a 0 byte would cut them and a control byte,
// blank or soft hyphen would vanish. Those show as "\xNN" (upper-case hex); every other byte is
// its Latin-1 character, like every single-byte text the program reads.
void appendCodeCharacter(std::string& text, std::uint8_t code) {
    // Visible bytes are 0x21 to 0x7E and 0xA1 to 0xFF except 0xAD, so a blank (0x20) shows as
    // "\x20".
    const bool visible = (code > 0x20 && code < 0x7F) || (code > 0xA0 && code != 0xAD);
    if (!visible) {
        constexpr char hex[] = "0123456789ABCDEF";
        text += "\\x";
        // The high nibble comes first: 0x0A gives "\x0A".
        text += hex[code >> 4];
        text += hex[code & 0xF];
    } else if (code < 0x80) {
        text += static_cast<char>(code);
    } else {
        // Two-byte UTF-8 for the Latin-1 character: 0xE9 gives 0xC3 (0xC0 | 3) then 0xA9 (0x80 |
        // 0x29).
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string codeCharacter(std::uint8_t code) {
    std::string text;
    appendCodeCharacter(text, code);
    return text;
}

std::string number(long long value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

// Marks `code` as met; true when it was new.
bool meet(std::bitset<256>& set, std::uint8_t& count, std::uint8_t code) {
    // The count rises only the first time a code is met, so it counts distinct codes.
    if (set.test(code)) return false;
    set.set(code);
    ++count;
    return true;
}

enum class Column { Character, Decimal };

// "position\tportion\tcount\t<columns...>\r\n", then the count and first-occurrence labels.
void showNewCode(RunView& view, Control panel, Control countLabel, Control portionLabel,
                 std::int32_t position, std::uint32_t portionNbr, std::uint8_t count,
                 std::uint8_t code, std::initializer_list<Column> columns) {
    std::string line;
    appendNumber(line, position);
    line += '\t';
    appendNumber(line, portionNbr);
    line += '\t';
    appendNumber(line, count);
    for (const Column column : columns) {
        line += '\t';
        if (column == Column::Character)
            appendCodeCharacter(line, code);
        else
            appendNumber(line, code);
    }
    // Each panel line ends with CR LF.
    line += "\r\n";
    view.appendText(panel, line);
    view.setText(countLabel, number(count));
    view.setText(portionLabel, number(portionNbr));
}

} // namespace

bool CategoryFile::open(const std::filesystem::path& path) {
    close();
    // Only a regular file: opening a FIFO would wait for a writer.
    struct stat status {};
    // stat comes before fopen, so opening never blocks on a FIFO.
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    file_ = std::fopen(path.c_str(), "rb");
    return file_ != nullptr;
}

void CategoryFile::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    // Clearing the block range stops a reopened file from serving records cached from the previous
    // one.
    blockFirst_ = blockLength_ = 0;
}

std::int32_t CategoryFile::categoryRecordCount() const {
    if (file_ == nullptr) return 0;
    // The size comes from the descriptor: the read position stays put.
    struct stat status {};
    if (fstat(fileno(file_), &status) != 0) return 0;
    // A trailing partial record is dropped (10 bytes give 2 records), and the result is capped at
    // the int32 maximum.
    const std::int64_t records = static_cast<std::int64_t>(status.st_size) / recordSize;
    constexpr std::int64_t most = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(records > most ? most : records);
}

bool CategoryFile::read(std::int64_t number, TCath& out) {
    // Beyond this number, number * 4 would overflow off_t.
    constexpr std::int64_t lastAddressable = std::numeric_limits<off_t>::max() / recordSize;
    if (file_ == nullptr || number < 0 || number > lastAddressable) return false;
    if (number < blockFirst_ || number >= blockFirst_ + blockLength_) {
        block_.resize(blockRecords);
        // The block starts at the multiple of 4096 at or below the number: record 5000 loads
        // records 4096 onward.
        blockFirst_ = number - number % blockRecords;
        blockLength_ = static_cast<std::int64_t>(readBlock(blockFirst_, block_));
        // Near the end of the file the block holds fewer records. The shorter range stays cached,
        // `out` is left as it was, and the call returns false.
        if (number >= blockFirst_ + blockLength_) return false;
    }
    out = block_[static_cast<std::size_t>(number - blockFirst_)];
    return true;
}

std::size_t CategoryFile::readBlock(std::int64_t first, std::span<TCath> out) {
    static_assert(std::is_trivially_copyable_v<TCath>, "records are read straight into TCath");
    constexpr std::int64_t lastAddressable = std::numeric_limits<off_t>::max() / recordSize;
    if (file_ == nullptr || first < 0 || first > lastAddressable || out.empty()) return 0;
    const std::size_t most = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(out.size()), lastAddressable - first));
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    const std::size_t wanted = most * recordSize;
    std::size_t got = 0;
    // A regular file may still hand over less than asked (signals, very large requests).
    while (got < wanted) {
        const ssize_t n = pread(fileno(file_), bytes + got, wanted - got,
                                static_cast<off_t>(first * recordSize + std::int64_t(got)));
        // An interrupted read is retried at the same offset.
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means end of file; together with an error, either stops the loop, keeping
        // what arrived.
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Bytes of a trailing incomplete record are not counted.
    return got / recordSize;
}

bool readPortionCategories(const AnalysisSettings& settings, RunState& state, CategoryFile& file,
                           Host& host, std::int32_t position) {
    std::int64_t record = position;
    // With categoriesFromCenter, the record at the window's middle is read instead: position 1000
    // with windowWidth 512 reads record 1256. This shift is skipped during a windows search.
    if (!state.windowsSearchRunning && settings.categoriesFromCenter == 1)
        record += settings.windowWidth / 2;
    // Past the end the portion keeps the categories of the record read before.
    file.read(record, state.categoryRecord);

    const TCath& cath = state.categoryRecord;
    // The codes are narrowed to bytes so they can index the 256-bit met sets.
    const auto phon = static_cast<std::uint8_t>(cath.TcPhon);
    const auto person = static_cast<std::uint8_t>(cath.TcPerson);
    const auto gender = static_cast<std::uint8_t>(cath.TcGender);
    const std::uint8_t age = cath.TcAge;

    OutputRecord& out = state.outputRecord;
    out.phon = cath.TcPhon;
    out.gender = cath.TcGender;
    out.age = cath.TcAge;
    out.person = cath.TcPerson;

    RunView& view = host.view();
    const bool show = view.showsReadouts();
    const std::uint32_t portion = state.portionNbr;
    using enum Column;

    // meet runs before the show test, so sets and counts update even when readouts are hidden.
    if (meet(state.metPhonSet, state.metPhonCount, phon) && show)
        showNewCode(view, Control::ViewerPhonPanel, Control::ViewerPhonCodeCountLabel,
                    Control::ViewerNewPhonPortionLabel, position, portion, state.metPhonCount, phon,
                    {Character, Decimal});
    if (meet(state.metGenderSet, state.metGenderCount, gender) && show)
        showNewCode(view, Control::ViewerGenderPanel, Control::ViewerGenderCodeCountLabel,
                    Control::ViewerNewGenderPortionLabel, position, portion, state.metGenderCount,
                    gender, {Character, Decimal});
    if (meet(state.metAgeSet, state.metAgeCount, age) && show)
        showNewCode(view, Control::ViewerAgePanel, Control::ViewerAgeCodeCountLabel,
                    Control::ViewerNewAgePortionLabel, position, portion, state.metAgeCount, age,
                    {Decimal, Decimal});
    if (meet(state.metPersonSet, state.metPersonCount, person) && show) {
        showNewCode(view, Control::ViewerPersonPanel, Control::ViewerPersonCodeCountLabel,
                    Control::ViewerNewPersonPortionLabel, position, portion, state.metPersonCount,
                    person, {Character});
        view.setText(Control::ViewerNewPersonGenderLabel, codeCharacter(gender));
        view.setText(Control::ViewerNewPersonAgeLabel, number(age));
    }
    if (show) {
        // The current phon and the distinct-person count are refreshed on every portion, not only
        // on new codes.
        view.setText(Control::ViewerPhonLabel, codeCharacter(phon));
        view.setText(Control::ViewerPersonCountLabel, number(state.metPersonCount));
    }
    return true;
}

} // namespace spectral
