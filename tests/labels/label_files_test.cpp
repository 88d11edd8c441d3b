/*
 * Checks the label readers and the category builder against fixed inputs: roundedSample turns time
 * texts into sample numbers, decodeText turns Praat's encodings into UTF-8, readLabelFile and
 * parseLabels read TextGrid, HTK, TIMIT and TSV texts into tiers, and buildCategoryRecords,
 * parseCode and readCodeMap turn tiers into per-sample TCath records. Inputs that should be
 * refused must throw LabelError, and the tests search the message for a fragment, so the message
 * wording is pinned as well as the results.
 */
#include "labels/category_labels.h"
#include "labels/label_files.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace spectral {
namespace {

namespace fs = std::filesystem;

// One roundedSample call: the text is a time, and text × multiplier × 10^exponent is the sample
// position; nullopt marks a text that must be refused or a result that does not fit.
struct RoundingCase {
    const char* text;
    std::uint64_t multiplier;
    int exponent;
    std::optional<std::int64_t> sample;
};

// 0.00003125, 0.00009375 and 0.00015625 times 16000 are exactly 0.5, 1.5 and 2.5, but these texts
// have no exact binary value, so the ties and the just-above case expect the decimal product
// itself to be rounded half to even. In the HTK case, 4000313 × 10^-7 s × 16000 = 6400.5008, which
// gives 6401.
TEST(LabelFiles, BoundariesFallOnTheNearestSampleTiesToEven) {
    const RoundingCase cases[] = {
        {"0.25", 16000, 0, 4000},
        {"0.00003125", 16000, 0, 0},                      // 0.5 samples: to the even 0
        {"0.00009375", 16000, 0, 2},                      // 1.5 samples: to the even 2
        {"0.000156250", 16000, 0, 2},                     // 2.5 samples: to the even 2
        {"0.00015625000000000000000000001", 16000, 0, 3}, // just above the tie
        {"0.1000312", 16000, 0, 1600},                    // 1600.4992
        {"0.4000313", 16000, 0, 6401},                    // 6400.5008
        {"1.0000625", 16000, 0, 16001},
        {"0.35000000000000003", 16000, 0, 5600},
        {"1e-3", 16000, 0, 16},
        {"2.5E+0", 1, 0, 2},
        {".5", 1, 0, 0},
        {"+3.5", 1, 0, 4},
        {"-0.5", 1, 0, 0},
        {"4000313", 16000, -7, 6401}, // HTK: 100 ns units
        {"12", 1, 0, 12},
        {"", 1, 0, std::nullopt},
        {"abc", 1, 0, std::nullopt},
        {"1e", 1, 0, std::nullopt},
        {"1.5s", 1, 0, std::nullopt},
        {"1e30", 16000, 0, std::nullopt}, // does not fit
    };
    for (const auto& c : cases)
        EXPECT_EQ(roundedSample(c.text, c.multiplier, c.exponent), c.sample) << c.text;
}

// Covers UTF-8 with a byte order mark, UTF-16 big- and little-endian with theirs, and text that is
// not valid UTF-8.
TEST(LabelFiles, TextsInEveryEncodingPraatWritesBecomeUtf8) {
    const std::string schwa = "\xC9\x99"; // U+0259
    EXPECT_EQ(decodeText("\xEF\xBB\xBF\"\xC9\x99\""), "\"" + schwa + "\"");
    // The length is passed explicitly because the UTF-16 bytes contain NULs, which would end a C
    // string early.
    EXPECT_EQ(decodeText(std::string("\xFE\xFF\0\"\x02\x59\0\"", 8)), "\"" + schwa + "\"");
    EXPECT_EQ(decodeText(std::string("\xFF\xFE\"\0\x59\x02\"\0", 8)), "\"" + schwa + "\"");
    // U+1D11E, a surrogate pair in UTF-16.
    EXPECT_EQ(decodeText(std::string("\xFE\xFF\xD8\x34\xDD\x1E", 6)), "\xF0\x9D\x84\x9E");
    EXPECT_EQ(decodeText("gr\xE4"), "gr\xC3\xA4"); // not UTF-8: ISO-8859-1
}

// LABEL_FIXTURES and "/" are adjacent literals, so they join at compile time before the name is
// appended.
std::string fixture(const std::string& name) {
    return LABEL_FIXTURES "/" + name;
}

// The long and short fixtures must agree on every tier name, kind, bound and label. The checks
// after that pin sample values at 16000 Hz, a UTF-8 label, and a point tier (tier 5) that has no
// intervals.
TEST(LabelFiles, PraatsLongAndShortTextGridsGiveTheSameTiers) {
    const auto longTiers =
        readLabelFile(fixture("corpus_long.TextGrid"), LabelFormat::TextGrid, 16000);
    const auto shortTiers =
        readLabelFile(fixture("corpus_short.TextGrid"), LabelFormat::TextGrid, 16000);
    ASSERT_EQ(longTiers.size(), 6u);
    ASSERT_EQ(shortTiers.size(), 6u);
    for (std::size_t t = 0; t < 6; ++t) {
        EXPECT_EQ(longTiers[t].name, shortTiers[t].name);
        EXPECT_EQ(longTiers[t].isPoints, shortTiers[t].isPoints);
        ASSERT_EQ(longTiers[t].intervals.size(), shortTiers[t].intervals.size());
        for (std::size_t i = 0; i < longTiers[t].intervals.size(); ++i) {
            EXPECT_EQ(longTiers[t].intervals[i].begin, shortTiers[t].intervals[i].begin);
            EXPECT_EQ(longTiers[t].intervals[i].end, shortTiers[t].intervals[i].end);
            EXPECT_EQ(longTiers[t].intervals[i].label, shortTiers[t].intervals[i].label);
        }
    }
    const LabelTier& phones = longTiers[1];
    EXPECT_EQ(phones.name, "phones");
    ASSERT_EQ(phones.intervals.size(), 8u);
    EXPECT_EQ(phones.intervals[1].begin, 1600);
    EXPECT_EQ(phones.intervals[1].end, 6401);
    EXPECT_EQ(phones.intervals[1].label, "aa");
    EXPECT_EQ(phones.intervals[6].label, "\xC9\x99");
    EXPECT_EQ(phones.intervals[7].end, 20800);
    EXPECT_TRUE(longTiers[5].isPoints);
    EXPECT_TRUE(longTiers[5].intervals.empty());
}

TEST(LabelFiles, LineFormatsReadTheirUnits) {
    // at(0) throws when no tier comes back, so an empty result fails the test instead of reading
    // out of range.
    auto one = [](std::string_view text, LabelFormat format) {
        const auto tiers = parseLabels(text, format, 16000);
        EXPECT_EQ(tiers.size(), 1u);
        return tiers.at(0).intervals;
    };
    // HTK: 100 ns units, scores after the label, only the first of several alternatives.
    auto htk = one("0 2500000 sil -12.5\n2500000 5000000 a\n///\n0 5000000 x\n", LabelFormat::Htk);
    ASSERT_EQ(htk.size(), 2u);
    // 2500000 × 100 ns = 0.25 s, which is 4000 samples at 16000 Hz. The "///" line starts a second
    // alternative, and its "0 5000000 x" is dropped, so only two intervals remain.
    EXPECT_EQ(htk[1].begin, 4000);
    EXPECT_EQ(htk[1].end, 8000);
    EXPECT_EQ(htk[0].label, "sil");
    // TIMIT: sample numbers.
    auto timit = one("0 3050 h#\r\n3050 4559 sh\r\n", LabelFormat::Timit);
    ASSERT_EQ(timit.size(), 2u);
    EXPECT_EQ(timit[1].begin, 3050);
    EXPECT_EQ(timit[1].label, "sh");
    // TSV: a heading, a label with a blank, an Audacity frequency line, a blank line.
    auto tsv =
        one("start\tend\tlabel\n0.5\t0.75\tlong a\n\\\t100\t2000\n\n1\t1.5\te\n", LabelFormat::Tsv);
    ASSERT_EQ(tsv.size(), 2u);
    EXPECT_EQ(tsv[0].label, "long a");
    EXPECT_EQ(tsv[0].begin, 8000);
    EXPECT_EQ(tsv[1].end, 24000);
    EXPECT_EQ(tsv[1].where, "line 5, 1 to 1.5 s");
}

struct BadText {
    LabelFormat format;
    std::string text;
    std::string expected;
};

TEST(LabelFiles, MalformedFilesAreRefusedWithTheLine) {
    const std::string head = "File type = \"ooTextFile\"\nObject class = \"TextGrid\"\n\n";
    const BadText cases[] = {
        {LabelFormat::TextGrid,
         head + "0\n1\n<exists>\n1\n\"IntervalTier\"\n\"p\"\n0\n1\n2\n0\n0.5\n\"a\"\n",
         "malformed TextGrid at line 16: expected an interval start"},
        {LabelFormat::TextGrid,
         head + "0\n1\n<exists>\n1\n\"IntervalTier\"\n\"p\"\n0\n1\n1\n0\n1\n\"a\n",
         "a text in quotes is not closed"},
        {LabelFormat::TextGrid,
         head + "0\n1\n<exists>\n1\n\"IntervalTier\"\n\"p\"\n0\n1\n1\n-0.5\n1\n\"a\"\n",
         "the time -0.5 is negative"},
        {LabelFormat::TextGrid, head + "0\n1\n<exists>\n1\n\"Tier\"\n",
         "unknown tier class \"Tier\""},
        {LabelFormat::TextGrid, "File type = \"ooTextFile\"\nObject class = \"Pitch 1\"\n",
         "the object is a Pitch 1, not a TextGrid"},
        {LabelFormat::TextGrid, "ooBinaryFile\x08TextGrid", "a binary TextGrid"},
        {LabelFormat::TextGrid, "\"Praat chronological TextGrid text file\"\n0 1", "chronological"},
        {LabelFormat::TextGrid, "", "expected the file type"},
        {LabelFormat::Htk, "#!MLF!#\n\"*/a.lab\"\n", "an HTK master label file"},
        {LabelFormat::Htk, "0 100 a\n100 x b\n", "line 2: expected \"start end label\""},
        {LabelFormat::Timit, "0 10 a\n-5 20 b\n", "line 2: a negative time"},
        {LabelFormat::Tsv, "0.5\t0.7\ta\nfrom\tto\tb\n", "line 2: expected"},
    };
    for (const auto& c : cases) {
        try {
            parseLabels(c.text, c.format, 16000);
            ADD_FAILURE() << "accepted: " << c.expected;
        } catch (const LabelError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// Builds an interval tier from (begin, end, label) spans, with the where text "at BEGIN" that the
// fault messages quote as "(at 0)".
LabelTier tier(std::string name, std::vector<std::tuple<int, int, std::string>> spans) {
    LabelTier t{std::move(name), false, {}};
    for (auto& [begin, end, label] : spans)
        t.intervals.push_back({begin, end, label, "at " + std::to_string(begin)});
    return t;
}

// Traced over 10 samples with ends exclusive. Phon: 0–1 "aa"→'a', 2 has an empty label and 3 no
// interval, so both are '#', 4–5 "i"→'y', 6–7 "ä" is not in the map and becomes its own code 0xE4,
// 8–9 '#'. Person: "spk1" 0–2→'1', "x" is unmapped and is used as its own code, and the rest fall
// back to 'P'. Age reads "41" over 2–8 and uses the constant 7 elsewhere.
TEST(CategoryLabels, CodesComeFromTheMapOrTheLabelItself) {
    CathRecipe recipe;
    recipe.phonMap = {{"aa", 'a'}, {"i", 'y'}};
    recipe.person.tier = "speaker";
    recipe.person.map = {{"spk1", '1'}};
    recipe.person.constant = 'P';
    recipe.gender.constant = 'F';
    recipe.age.tier = "age";
    recipe.age.constant = 7;
    const std::vector<LabelTier> tiers = {
        tier("phones", {{0, 2, "aa"}, {2, 3, ""}, {4, 6, "i"}, {6, 8, "\xC3\xA4"}}),
        tier("speaker", {{0, 3, "spk1"}, {3, 5, "x"}}),
        tier("age", {{2, 9, "41"}}),
    };
    const auto records = buildCategoryRecords(tiers, recipe, 10, 16000);
    ASSERT_EQ(records.size(), 10u);
    std::string phon, person, gender;
    std::vector<int> age;
    for (const TCath& r : records) {
        phon += r.TcPhon;
        person += r.TcPerson;
        gender += r.TcGender;
        age.push_back(r.TcAge);
    }
    EXPECT_EQ(phon, "aa##yy\xE4\xE4##"); // "i" mapped, "ä" its own Latin-1 code, '#' unlabelled
    EXPECT_EQ(person, "111xxPPPPP");
    EXPECT_EQ(gender, std::string(10, 'F'));
    EXPECT_EQ(age, (std::vector<int>{7, 7, 41, 41, 41, 41, 41, 41, 41, 7}));
}

// The recording has 10 samples, which is 10/16000 = 0.000625 s, as the second message quotes. The
// phon tier given as "2" is reported as "events", the second tier. The labels "aa" and "sil" have
// no code in an empty map, while "a" is one character and codes itself. "a" and "e" are refused as
// age labels. Every message must also be a single line.
TEST(CategoryLabels, FaultsAreOneLineNamingWhatIsWrong) {
    const LabelTier phones = tier("phones", {{0, 4, "a"}, {4, 8, "e"}});
    const LabelTier points{"events", true, {}};
    CathRecipe unknownTier;
    unknownTier.phonTier = "words";
    CathRecipe pointTier;
    pointTier.phonTier = "2";
    CathRecipe badAge;
    badAge.age.tier = "phones";
    const std::vector<std::tuple<std::vector<LabelTier>, CathRecipe, std::string>> cases = {
        {{tier("", {{0, 4, "a"}, {3, 6, "e"}})},
         {},
         "overlapping intervals \"a\" (at 0) and \"e\" (at 3)"},
        {{tier("", {{4, 12, "a"}})},
         {},
         "interval \"a\" (at 4) ends after the recording, which has 10 samples (0.000625 s)"},
        {{tier("", {{4, 2, "a"}})}, {}, "interval \"a\" (at 4) ends before it starts"},
        {{phones, points},
         unknownTier,
         "no tier \"words\" (the phon tier); the TextGrid has \"phones\", \"events\""},
        {{phones, points}, pointTier, "tier \"events\" is a point tier"},
        {{points}, {}, "the TextGrid has no interval tier"},
        {{tier("", {{0, 1, "aa"}, {1, 2, "sil"}, {2, 3, "aa"}, {3, 4, "a"}})},
         {},
         "no code for the phon labels \"aa\" (2 intervals), \"sil\" (1 interval)"},
        {{phones}, badAge, "the age labels \"a\" (1 interval), \"e\" (1 interval)"},
    };
    for (const auto& [tiers, recipe, expected] : cases) {
        try {
            buildCategoryRecords(tiers, recipe, 10, 16000);
            ADD_FAILURE() << "accepted: " << expected;
        } catch (const LabelError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(expected), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

TEST(CategoryLabels, MapFilesAndCodes) {
    // A code is one ISO-8859-1 character, given directly, as UTF-8 for that character, or as a \x
    // hex escape. Two characters, a character outside Latin-1, or an empty text give nullopt.
    EXPECT_EQ(parseCode("a"), std::uint8_t('a'));
    EXPECT_EQ(parseCode("\xC3\xA4"), std::uint8_t(0xE4));
    EXPECT_EQ(parseCode("\\x7f"), std::uint8_t(0x7F));
    EXPECT_EQ(parseCode("ab"), std::nullopt);
    EXPECT_EQ(parseCode("\xC9\x99"), std::nullopt); // not in ISO-8859-1
    EXPECT_EQ(parseCode(""), std::nullopt);

    const fs::path file = testing::scratchFile("labels", "codes.map");
    // This tests blank lines, leading blanks, a label containing a blank, a tab, a CRLF end, and a
    // repeated identical pair, which together must yield exactly two entries.
    std::ofstream(file) << "aa a\n\n  long a\t\\xE4\r\naa a\n";
    const CodeMap map = readCodeMap(file);
    EXPECT_EQ(map, (CodeMap{{"aa", 'a'}, {"long a", 0xE4}}));

    for (const auto& [text, expected] :
         {std::pair<std::string, std::string>{"aa a\naa e\n",
                                              "line 2: \"aa\" has a second, different code"},
          {"sil\n", "line 1: expected \"LABEL CODE\""},
          {"sil xy\n", "line 1: the code \"xy\" is not one"}}) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before readCodeMap opens it. A second, different code for a label, a missing code and a
        // code that is not one character are each refused with their line number.
        std::ofstream(file) << text;
        try {
            readCodeMap(file);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const LabelError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace spectral
