/*
 * Tests CategoryFile and readPortionCategories. CategoryFile reads a .cath file as a list of
 * four-byte records with no header. readPortionCategories picks the record for one analysis
 * portion and stores it in RunState. While the view shows read-outs, it also adds a panel line for
 * each code met for the first time and updates the labels. The fixture writes raw bytes into a
 * temporary directory of its own for each test and opens them on file_. A panel line holds the
 * position, the portion number, the count of codes met so far and the code; phon, gender and age
 * lines add its decimal value.
 */
#include "files/category_file.h"

#include "view/run_view.h"
#include "support/analysis_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace spectral {
namespace {

using testing::AnalysisRig;
using testing::ScriptedHost;
namespace fs = std::filesystem;

// The brace order follows TCath's fields, which bytesOf writes in the same order: phon, person,
// gender, age.
TCath cath(char phon, char person, char gender, std::uint8_t age) {
    return {phon, person, gender, age};
}

// This gives the on-disk layout: four bytes per record, side by side. The age byte is cast to char
// so that values from 128 to 255 keep their bit pattern.
std::string bytesOf(const std::vector<TCath>& records) {
    std::string bytes;
    for (const TCath& r : records) {
        bytes += r.TcPhon;
        bytes += r.TcPerson;
        bytes += r.TcGender;
        bytes += static_cast<char>(r.TcAge);
    }
    return bytes;
}

// Record k carries k in its age byte (k < 256) and its low and high bytes in phon and person,
// so the record a read landed on can be told from its neighbours.
std::vector<TCath> numberedRecords(int count) {
    std::vector<TCath> records;
    for (int k = 0; k < count; ++k)
        records.push_back(cath(char(k & 0xFF), char(k >> 8), 'M', std::uint8_t(k)));
    return records;
}

class CategoryFileTest : public ::testing::Test {
protected:
    // The directory is named after the suite and the test, so tests never share files. Slashes in
    // the names of parameterised tests are replaced. remove_all clears anything left by an earlier
    // run.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("cath_") + info->test_suite_name() + "_" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        dir_ = fs::path(::testing::TempDir()) / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // file_ is closed before its directory is removed.
        file_.close();
        fs::remove_all(dir_);
    }

    fs::path writeBytes(const std::string& bytes, const std::string& name = "in.cath") {
        const auto path = dir_ / name;
        // Binary mode stops bytes such as 0x0A or 0x0D from being translated on their way to disk.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }

    void openRecords(const std::vector<TCath>& records) {
        // A failing ASSERT here only returns from this helper, and the test body goes on.
        ASSERT_TRUE(file_.open(writeBytes(bytesOf(records))));
    }

    // One portion as the frame dispatcher hands it over.
    void portion(AnalysisRig& rig, std::uint32_t portionNbr, std::int32_t position) {
        // portionNbr is set first because the panel lines and the new-portion labels take the
        // portion number from the state.
        rig.state.portionNbr = portionNbr;
        // This also returns true when the record lies past the end, as the test of late portions
        // shows.
        EXPECT_TRUE(readPortionCategories(rig.settings, rig.state, file_, rig.host, position));
    }

    fs::path dir_;
    CategoryFile file_;
};

std::string text(ScriptedHost& host, Control control) {
    return host.view().text(control);
}

// --- The file: record count and single reads ----------------------------------------------

using CategoryFileRecords = CategoryFileTest;

// The count is the size divided by four, rounded down. So 3 bytes give 0 records and 1003 bytes
// give 250; a partial record is not counted.
TEST_F(CategoryFileRecords, CountIsSizeDivFour) {
    struct Case {
        std::size_t bytes;
        std::int32_t records;
    };
    for (const Case c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{1000, 250}, Case{1003, 250}}) {
        SCOPED_TRACE(c.bytes);
        CategoryFile file;
        ASSERT_TRUE(file.open(writeBytes(std::string(c.bytes, 'x'))));
        EXPECT_EQ(file.categoryRecordCount(), c.records);
    }
    CategoryFile closed;
    // An object that was never opened counts 0, and a failed open leaves it closed.
    EXPECT_EQ(closed.categoryRecordCount(), 0);
    EXPECT_FALSE(closed.open(dir_ / "missing.cath"));
    EXPECT_FALSE(closed.isOpen());
}

// The count comes from the file's current size at each call, so bytes appended after open are
// counted without reopening.
TEST_F(CategoryFileRecords, CountIsReadAnewAndLeavesTheReadPositionAlone) {
    const auto path = writeBytes(bytesOf(numberedRecords(10)));
    ASSERT_TRUE(file_.open(path));
    EXPECT_EQ(file_.categoryRecordCount(), 10);
    // The eight appended bytes become record 10 "abcd" and record 11 "efgh". So the count goes
    // from 10 to 12, and record 11 reads 'e' and 'h'.
    std::ofstream(path, std::ios::binary | std::ios::app).write("abcdefgh", 8);
    EXPECT_EQ(file_.categoryRecordCount(), 12);

    TCath record;
    ASSERT_TRUE(file_.read(3, record));
    // A count taken between two reads must not move the position that the next read starts from.
    file_.categoryRecordCount();
    ASSERT_TRUE(file_.read(4, record));
    EXPECT_EQ(record.TcAge, 4);
    ASSERT_TRUE(file_.read(11, record));
    EXPECT_EQ(record.TcPhon, 'e');
    EXPECT_EQ(record.TcAge, 'h');
}

TEST_F(CategoryFileRecords, ReadsTheFourFieldsOfAnyRecordInAnyOrder) {
    // Record 1 holds the high byte 0xE9 and a NUL byte, to show that both come back as stored. The
    // reads go 2, 0, 1, out of file order.
    openRecords({cath('a', 'K', 'M', 35), cath('\xE9', '\0', 'F', 200), cath('u', 'L', 'F', 0)});
    TCath record;
    ASSERT_TRUE(file_.read(2, record));
    EXPECT_EQ(record.TcPhon, 'u');
    EXPECT_EQ(record.TcPerson, 'L');
    EXPECT_EQ(record.TcGender, 'F');
    EXPECT_EQ(record.TcAge, 0);
    ASSERT_TRUE(file_.read(0, record));
    EXPECT_EQ(record.TcPhon, 'a');
    EXPECT_EQ(record.TcPerson, 'K');
    EXPECT_EQ(record.TcGender, 'M');
    EXPECT_EQ(record.TcAge, 35);
    ASSERT_TRUE(file_.read(1, record));
    // The value is compared as uint8_t because char may be signed, and 0xE9 would then be
    // negative.
    EXPECT_EQ(static_cast<std::uint8_t>(record.TcPhon), 0xE9);
    EXPECT_EQ(record.TcPerson, '\0');
    EXPECT_EQ(record.TcAge, 200);
}

TEST_F(CategoryFileRecords, ReadsAcrossBlocksAndSeesRecordsAppendedAfterARead) {
    // Records are read ahead in blocks of thousands: cross their boundaries both ways.
    const int count = 3 * 4096 + 7;
    const auto path = writeBytes(bytesOf(numberedRecords(count)));
    ASSERT_TRUE(file_.open(path));
    for (const int number : {0, 4095, 4096, 4097, 8191, 1, 12294, 8192, 4095, 12293}) {
        SCOPED_TRACE(number);
        TCath record;
        ASSERT_TRUE(file_.read(number, record));
        EXPECT_EQ(static_cast<std::uint8_t>(record.TcPhon), number & 0xFF);
        EXPECT_EQ(static_cast<std::uint8_t>(record.TcPerson), number >> 8);
    }
    TCath record = cath('?', '?', '?', 99);
    // Record 12295 is one past the last, so the read fails and the '?' sentinel shows the target
    // was not written.
    EXPECT_FALSE(file_.read(count, record));
    EXPECT_EQ(record.TcPhon, '?');

    // The last block was read short; what is appended afterwards is still found.
    std::ofstream(path, std::ios::binary | std::ios::app).write("wxyz", 4);
    // The four appended bytes make record 12295 read 'w' 'x' 'y' 'z'. A read that once failed
    // there now finds it.
    ASSERT_TRUE(file_.read(count, record));
    EXPECT_EQ(record.TcPhon, 'w');
    EXPECT_EQ(record.TcAge, 'z');

    // Another file opened on the same object is read anew, whatever block was read last.
    ASSERT_TRUE(file_.read(0, record));
    ASSERT_TRUE(file_.open(writeBytes(bytesOf({cath('n', 'P', 'F', 7)}), "other.cath")));
    ASSERT_TRUE(file_.read(0, record));
    EXPECT_EQ(record.TcPhon, 'n');
    // The other file holds a single record, so record 1 is outside it.
    EXPECT_FALSE(file_.read(1, record));
}

TEST_F(CategoryFileRecords, NoRecordOutsideTheFileAndTheTargetStaysUntouched) {
    // 250 whole records and 3 bytes of a 251st.
    ASSERT_TRUE(file_.open(writeBytes(bytesOf(numberedRecords(250)) + "abc")));
    // The negative numbers and the 64-bit extremes must fail like numbers past the end. At the
    // extremes, four times the number does not fit in 64 bits.
    for (const std::int64_t number :
         {std::int64_t{250}, std::int64_t{251}, std::int64_t{1'000'000}, std::int64_t{-1},
          std::int64_t{-250}, std::numeric_limits<std::int64_t>::min(),
          std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(number);
        TCath record = cath('?', '?', '?', 99);
        EXPECT_FALSE(file_.read(number, record));
        EXPECT_EQ(record.TcPhon, '?');
        EXPECT_EQ(record.TcPerson, '?');
        EXPECT_EQ(record.TcGender, '?');
        EXPECT_EQ(record.TcAge, 99);
        // A failed read leaves the file usable.
        ASSERT_TRUE(file_.read(249, record));
        EXPECT_EQ(record.TcAge, 249);
    }
    CategoryFile closed;
    TCath record;
    // A read on an object with no open file fails.
    EXPECT_FALSE(closed.read(0, record));
}

// --- Which record a portion takes ---------------------------------------------------------

using CategoryFileRecordNumber = CategoryFileTest;

// When categories come from the centre and no windows search runs, the record is position + width
// / 2: 100 + 128 = 228 and 10 + 32 = 42. When the start is chosen, or a windows search is running,
// the record is the position itself.
TEST_F(CategoryFileRecordNumber, CentreStartOrSearchPosition) {
    struct Case {
        const char* what;
        std::uint16_t width;
        std::uint8_t fromCenter;
        bool searchRunning;
        std::int32_t position;
        int record;
    };
    const Case cases[] = {
        {"centre of a 256 window", 256, 1, false, 100, 228},
        {"centre of a 64 window", 64, 1, false, 10, 42},
        {"start of the window", 256, 0, false, 100, 100},
        {"windows search, centre chosen", 256, 1, true, 100, 100},
        {"windows search, start chosen", 256, 0, true, 100, 100},
        {"first sample", 256, 0, false, 0, 0},
    };
    // 250 records, so 228 is still inside.
    openRecords(numberedRecords(250)); // the 1000-byte file
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnalysisRig rig(c.width);
        rig.settings.categoriesFromCenter = c.fromCenter;
        rig.state.windowsSearchRunning = c.searchRunning;
        portion(rig, 1, c.position);
        // The age byte equals the record number here because every number stays below 256.
        // outputRecord receives the same age and phon.
        EXPECT_EQ(rig.state.categoryRecord.TcAge, c.record);
        EXPECT_EQ(rig.state.outputRecord.age, c.record);
        EXPECT_EQ(rig.state.outputRecord.phon, char(c.record));
    }
}

// Portion 1 reads record 228. Each late position plus 128 gives 250, 377 or 4128, all past the
// end, so the state keeps record 228.
TEST_F(CategoryFileRecordNumber, PortionsPastTheEndKeepThePreviousCategories) {
    openRecords(numberedRecords(250));
    // 122 + 128 is the first record past the end; 249 is the last record's own position.
    for (const std::int32_t late : {122, 249, 4000}) {
        SCOPED_TRACE(late);
        AnalysisRig rig(256);
        portion(rig, 1, 100);
        portion(rig, 2, late);
        EXPECT_EQ(rig.state.categoryRecord.TcAge, 228);
        EXPECT_EQ(rig.state.outputRecord.age, 228);
        EXPECT_EQ(rig.state.outputRecord.phon, char(228));
        // Person is '\0' because 228 >> 8 is 0; numberedRecords stores that in the person byte.
        EXPECT_EQ(rig.state.outputRecord.person, '\0');
        EXPECT_EQ(rig.state.outputRecord.gender, 'M');
    }
}

// --- Sets, counts, panels and read-outs ---------------------------------------------------

using CategoryFilePanels = CategoryFileTest;

// The file has one record, categories are taken from the start and the position is 0, so record 0
// is read at portion 1.
TEST_F(CategoryFilePanels, FirstPortionOfTheProgram) {
    openRecords({cath('a', 'K', 'M', 35)});
    AnalysisRig rig(256);
    rig.settings.categoriesFromCenter = 0;
    portion(rig, 1, 0);

    const OutputRecord& out = rig.state.outputRecord;
    EXPECT_EQ(out.phon, 'a');
    EXPECT_EQ(out.person, 'K');
    EXPECT_EQ(out.gender, 'M');
    EXPECT_EQ(out.age, 35);

    ScriptedHost& host = rig.host;
    // The first line of each panel is "0 1 1" for position, portion and count. Phon and gender add
    // the code and its decimal value; age gives its decimal twice; person has no decimal column.
    EXPECT_EQ(text(host, Control::ViewerPhonPanel), "0\t1\t1\ta\t97\r\n");
    EXPECT_EQ(text(host, Control::ViewerGenderPanel), "0\t1\t1\tM\t77\r\n");
    EXPECT_EQ(text(host, Control::ViewerAgePanel), "0\t1\t1\t35\t35\r\n");
    EXPECT_EQ(text(host, Control::ViewerPersonPanel), "0\t1\t1\tK\r\n");
    for (const Control label :
         {Control::ViewerPhonCodeCountLabel, Control::ViewerPersonCodeCountLabel,
          Control::ViewerAgeCodeCountLabel, Control::ViewerGenderCodeCountLabel,
          Control::ViewerNewPhonPortionLabel, Control::ViewerNewPersonPortionLabel,
          Control::ViewerNewAgePortionLabel, Control::ViewerNewGenderPortionLabel}) {
        SCOPED_TRACE(controlInfo(label).name);
        EXPECT_EQ(text(host, label), "1");
    }
    EXPECT_EQ(text(host, Control::ViewerPhonLabel), "a");
    // The person count and the new-person gender and age come from the first person met, K.
    EXPECT_EQ(text(host, Control::ViewerPersonCountLabel), "1");
    EXPECT_EQ(text(host, Control::ViewerNewPersonGenderLabel), "M");
    EXPECT_EQ(text(host, Control::ViewerNewPersonAgeLabel), "35");

    // The met sets are indexed by the code byte, and each holds exactly the codes met so far.
    EXPECT_TRUE(rig.state.metPhonSet.test('a'));
    EXPECT_TRUE(rig.state.metPersonSet.test('K'));
    EXPECT_TRUE(rig.state.metGenderSet.test('M'));
    EXPECT_TRUE(rig.state.metAgeSet.test(35));
    EXPECT_EQ(rig.state.metPhonSet.count(), 1u);
}

TEST_F(CategoryFilePanels, ACodeIsListedAtItsFirstPortionOnlyAcrossRuns) {
    // Portions 1..5 take records 0..4: phon a a e a e.
    openRecords({cath('a', 'K', 'M', 35), cath('a', 'K', 'M', 35), cath('e', 'K', 'M', 35),
                 cath('a', 'K', 'M', 35), cath('e', 'K', 'M', 35)});
    AnalysisRig rig(256);
    rig.settings.categoriesFromCenter = 0;
    const auto run = [&] {
        for (std::uint32_t k = 0; k < 5; ++k) portion(rig, k + 1, std::int32_t(k));
    };
    run();
    // 'e' is first met at portion 3, which reads record 2 at position 2. It is the second phon
    // code, so its count column is 2, and 101 is its decimal value.
    const std::string phonLines = "0\t1\t1\ta\t97\r\n"
                                  "2\t3\t2\te\t101\r\n";
    EXPECT_EQ(text(rig.host, Control::ViewerPhonPanel), phonLines);
    EXPECT_EQ(text(rig.host, Control::ViewerPhonCodeCountLabel), "2");
    // This label keeps the portion where the latest new phon code appeared, not the latest
    // portion.
    EXPECT_EQ(text(rig.host, Control::ViewerNewPhonPortionLabel), "3");
    EXPECT_EQ(rig.state.metPhonCount, 2);

    // The same state is used again. Every code is already in the met sets, so no line is added and
    // no count grows.
    run(); // the same recording analysed once more
    EXPECT_EQ(text(rig.host, Control::ViewerPhonPanel), phonLines);
    EXPECT_EQ(text(rig.host, Control::ViewerPersonPanel), "0\t1\t1\tK\r\n");
    EXPECT_EQ(text(rig.host, Control::ViewerNewPhonPortionLabel), "3");
    EXPECT_EQ(rig.state.metPhonCount, 2);
    EXPECT_EQ(rig.state.metPersonCount, 1);
    EXPECT_EQ(rig.state.metGenderCount, 1);
    EXPECT_EQ(rig.state.metAgeCount, 1);
    // The phon label follows the record read last (record 4, 'e'), new code or not.
    EXPECT_EQ(text(rig.host, Control::ViewerPhonLabel), "e");
}

TEST_F(CategoryFilePanels, NewGenderLineShowsThePortionPositionNotTheCentreRecord) {
    // Records 0 to 1599 are male and 1600 to 1999 female.
    std::vector<TCath> records(2000, cath('a', 'K', 'M', 35));
    for (int k = 1600; k < 2000; ++k) records[k].TcGender = 'F';
    openRecords(records);
    AnalysisRig rig(256); // categories from the centre: position 1536 reads record 1664
    portion(rig, 1, 0);
    portion(rig, 7, 1536);
    // The F line starts with 1536, the portion's position, although the record read was 1664. The
    // portion number 7 and the count 2 follow.
    EXPECT_EQ(text(rig.host, Control::ViewerGenderPanel), "0\t1\t1\tM\t77\r\n"
                                                          "1536\t7\t2\tF\t70\r\n");
    EXPECT_EQ(text(rig.host, Control::ViewerGenderCodeCountLabel), "2");
    EXPECT_EQ(text(rig.host, Control::ViewerNewGenderPortionLabel), "7");
    // Both records read have phon 'a', so the phon panel gets no second line and its new-portion
    // label stays at portion 1.
    EXPECT_EQ(text(rig.host, Control::ViewerPhonPanel), "0\t1\t1\ta\t97\r\n");
    EXPECT_EQ(text(rig.host, Control::ViewerNewPhonPortionLabel), "1");
}

// Records which panels receive lines, in order.
class PanelOrderView : public RunView {
public:
    // The panels that changed, in the order they were notified.
    std::vector<Control> appended;

protected:
    // Only the four panels are kept; notices for labels are dropped, so the list shows the order
    // of panel lines alone.
    void changed(Control control) override {
        if (control == Control::ViewerPhonPanel || control == Control::ViewerPersonPanel ||
            control == Control::ViewerAgePanel || control == Control::ViewerGenderPanel)
            appended.push_back(control);
    }
};

// Returning the recorder as the view sends every panel change of readPortionCategories into
// PanelOrderView.
class PanelOrderHost : public ScriptedHost {
public:
    RunView& view() override { return recorder; }
    PanelOrderView recorder;
};

TEST_F(CategoryFilePanels, LinesOfOnePortionGoPhonGenderAgePerson) {
    openRecords({cath('a', 'K', 'M', 35), cath('a', 'K', 'M', 41)});
    // Bare settings and state are used, without the rig, because the test needs its own host type.
    AnalysisSettings settings;
    settings.categoriesFromCenter = 0;
    RunState state;
    PanelOrderHost host;
    // At the first read all four codes are new, so each panel gets a line.
    readPortionCategories(settings, state, file_, host, 0);
    using enum Control;
    EXPECT_EQ(host.recorder.appended, (std::vector<Control>{ViewerPhonPanel, ViewerGenderPanel,
                                                            ViewerAgePanel, ViewerPersonPanel}));
    host.recorder.appended.clear();
    readPortionCategories(settings, state, file_, host, 1);
    // Record 1 differs from record 0 only in its age, 41, so only the age panel receives a line.
    EXPECT_EQ(host.recorder.appended, std::vector<Control>{ViewerAgePanel});
}

TEST_F(CategoryFilePanels, PersonReadoutsFollowTheLatestNewPerson) {
    // Record 1 keeps person K but brings phon 'o' and age 36. Record 2 brings a new person J,
    // female, aged 52.
    openRecords({cath('a', 'K', 'M', 35), cath('o', 'K', 'M', 36), cath('o', 'J', 'F', 52)});
    AnalysisRig rig(256);
    rig.settings.categoriesFromCenter = 0;
    ScriptedHost& host = rig.host;
    portion(rig, 1, 0);

    // New phon and age, same person: the person read-outs stay.
    portion(rig, 5, 1);
    EXPECT_EQ(text(host, Control::ViewerPhonLabel), "o");
    EXPECT_EQ(text(host, Control::ViewerPhonCodeCountLabel), "2");
    EXPECT_EQ(text(host, Control::ViewerNewPhonPortionLabel), "5");
    EXPECT_EQ(text(host, Control::ViewerNewPersonGenderLabel), "M");
    // The new-person age stays 35 although age 36 was just met. The person read-outs change only
    // when a new person code appears.
    EXPECT_EQ(text(host, Control::ViewerNewPersonAgeLabel), "35");
    EXPECT_EQ(text(host, Control::ViewerPersonCountLabel), "1");
    EXPECT_EQ(text(host, Control::ViewerPersonPanel), "0\t1\t1\tK\r\n");

    portion(rig, 40, 2);
    EXPECT_EQ(text(host, Control::ViewerPersonCodeCountLabel), "2");
    EXPECT_EQ(text(host, Control::ViewerPersonCountLabel), "2");
    // The new-person labels now take portion 40, and the gender and age come from the record that
    // brought J.
    EXPECT_EQ(text(host, Control::ViewerNewPersonPortionLabel), "40");
    EXPECT_EQ(text(host, Control::ViewerNewPersonGenderLabel), "F");
    EXPECT_EQ(text(host, Control::ViewerNewPersonAgeLabel), "52");
    EXPECT_EQ(text(host, Control::ViewerPersonPanel), "0\t1\t1\tK\r\n"
                                                      "2\t40\t2\tJ\r\n");
    // Record 2 repeats phon 'o', so the new-phon portion stays at 5.
    EXPECT_EQ(text(host, Control::ViewerNewPhonPortionLabel), "5");
}

// Printable bytes from '!' to '~' are shown as they are. Control bytes, space, 0x7F, 0x80 to 0xA0
// and 0xAD are shown as \x followed by two hex digits. The other high bytes are shown as the
// two-byte UTF-8 sequences listed.
TEST_F(CategoryFilePanels, CodeBytesShownAsCharacters) {
    struct Case {
        unsigned char code;
        const char* shown;
    };
    const Case cases[] = {
        {'a', "a"},         {'\\', "\\"},       {'~', "~"},         {0x00, "\\x00"},
        {0x09, "\\x09"},    {0x0A, "\\x0A"},    {' ', "\\x20"},     {0x7F, "\\x7F"},
        {0x80, "\\x80"},    {0x9F, "\\x9F"},    {0xA0, "\\xA0"},    {0xAD, "\\xAD"},
        {0xE9, "\xC3\xA9"}, {0xA1, "\xC2\xA1"}, {0xFF, "\xC3\xBF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        const char code = static_cast<char>(c.code);
        // Each case gets a fresh file and rig, because a code already met in a state would add no
        // line.
        CategoryFile file;
        ASSERT_TRUE(file.open(writeBytes(bytesOf({cath(code, code, code, c.code)}))));
        AnalysisRig rig(256);
        rig.settings.categoriesFromCenter = 0;
        rig.state.portionNbr = 1;
        // The call is made directly, since the file here is the local one and not file_.
        readPortionCategories(rig.settings, rig.state, file, rig.host, 0);
        const std::string shown = c.shown;
        // Age is always shown in decimal, in both of its columns.
        const std::string decimal = std::to_string(int(c.code));
        EXPECT_EQ(text(rig.host, Control::ViewerPhonPanel),
                  "0\t1\t1\t" + shown + "\t" + decimal + "\r\n");
        EXPECT_EQ(text(rig.host, Control::ViewerGenderPanel),
                  "0\t1\t1\t" + shown + "\t" + decimal + "\r\n");
        EXPECT_EQ(text(rig.host, Control::ViewerPersonPanel), "0\t1\t1\t" + shown + "\r\n");
        EXPECT_EQ(text(rig.host, Control::ViewerAgePanel),
                  "0\t1\t1\t" + decimal + "\t" + decimal + "\r\n");
        EXPECT_EQ(text(rig.host, Control::ViewerPhonLabel), shown);
        EXPECT_EQ(text(rig.host, Control::ViewerNewPersonGenderLabel), shown);
        EXPECT_EQ(text(rig.host, Control::ViewerNewPersonAgeLabel), decimal);
        EXPECT_TRUE(rig.state.metPhonSet.test(c.code));
        EXPECT_TRUE(rig.state.metPersonSet.test(c.code));
        EXPECT_TRUE(rig.state.metGenderSet.test(c.code));
    }
}

TEST_F(CategoryFilePanels, WithoutReadoutsOnlyTheStateChanges) {
    openRecords({cath('a', 'K', 'M', 35), cath('e', 'L', 'F', 40)});
    AnalysisRig rig(256);
    rig.settings.categoriesFromCenter = 0;
    // With read-outs hidden, no panel or label is written, but the met sets, the counts and
    // outputRecord still change.
    rig.host.view().setShowsReadouts(false);
    portion(rig, 1, 0);
    portion(rig, 2, 1);

    for (const Control control :
         {Control::ViewerPhonPanel, Control::ViewerPersonPanel, Control::ViewerAgePanel,
          Control::ViewerGenderPanel, Control::ViewerPhonCodeCountLabel,
          Control::ViewerPersonCodeCountLabel, Control::ViewerAgeCodeCountLabel,
          Control::ViewerGenderCodeCountLabel, Control::ViewerNewPhonPortionLabel,
          Control::ViewerNewPersonPortionLabel, Control::ViewerNewAgePortionLabel,
          Control::ViewerNewGenderPortionLabel, Control::ViewerPhonLabel,
          Control::ViewerPersonCountLabel, Control::ViewerNewPersonGenderLabel,
          Control::ViewerNewPersonAgeLabel}) {
        SCOPED_TRACE(controlInfo(control).name);
        EXPECT_EQ(text(rig.host, control), "");
    }
    const RunState& state = rig.state;
    EXPECT_EQ(state.metPhonCount, 2);
    EXPECT_EQ(state.metPersonCount, 2);
    EXPECT_EQ(state.metGenderCount, 2);
    EXPECT_EQ(state.metAgeCount, 2);
    EXPECT_TRUE(state.metPhonSet.test('e'));
    EXPECT_TRUE(state.metPersonSet.test('L'));
    EXPECT_TRUE(state.metGenderSet.test('F'));
    EXPECT_TRUE(state.metAgeSet.test(40));
    EXPECT_EQ(state.outputRecord.phon, 'e');
    EXPECT_EQ(state.outputRecord.person, 'L');
    EXPECT_EQ(state.outputRecord.gender, 'F');
    EXPECT_EQ(state.outputRecord.age, 40);

    // Codes met unseen are not listed later when the read-outs come back.
    rig.host.view().setShowsReadouts(true);
    // Position 0 reads record 0, whose codes were all met while hidden, so the phon panel stays
    // empty. The labels that follow each record are written again.
    portion(rig, 3, 0);
    EXPECT_EQ(text(rig.host, Control::ViewerPhonPanel), "");
    EXPECT_EQ(text(rig.host, Control::ViewerPhonLabel), "a");
    EXPECT_EQ(text(rig.host, Control::ViewerPersonCountLabel), "2");
}

} // namespace
} // namespace spectral
