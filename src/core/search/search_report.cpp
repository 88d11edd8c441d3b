/*
 * Builds the text of the window-search report as strings: banners, the parameter header,
 * explanatory notes, table heads, rows, the histogram and closing lines. Most pieces end in CRLF
 * through line(), so callers can concatenate them in report order. Rows are fixed-width fields
 * from fmt::strInt, strReal and rightAlign; spaced and afterBar add one blank before a field that
 * fills or overflows its width, so adjacent fields never run together. Category codes pass through
 * charIn, which writes bytes from 0x80 up as two-byte UTF-8. The best-part head, the candidate
 * cells and the closing rule all use 45-character blocks, so head and rule must get the same block
 * count.
 */
#include "search/search_report.h"

#include "base/format.h"

#include <algorithm>
#include <array>

namespace spectral {

namespace {

// Every report line ends in CR LF whatever the platform, because line() and the literal "\r\n"
// pieces use it directly.
constexpr std::string_view crlf = "\r\n";

// The visualization window's shape choice, in shape order.
constexpr std::array<std::string_view, 8> shapeChoiceCaptions = {
    "&Hamming",         "&Gauss",           "&Hann",     "&Flat_Top", "&Keiser_Bessel",
    "&Blackman_Harris", "Blackman_&Nutall", "&Rectangle"};

// Only the first '&', the caption's accelerator mark, is dropped: "Blackman_&Nutall" becomes
// "Blackman_Nutall", and a text without '&' comes back unchanged.
std::string withoutFirstAmpersand(std::string text) {
    if (const auto at = text.find('&'); at != std::string::npos) text.erase(at, 1);
    return text;
}

// line("") yields a bare CRLF, which finalResultsTitle and finalResultsNotes use as a blank line.
std::string line(std::string_view text) {
    std::string out(text);
    out += crlf;
    return out;
}

// Draws the horizontal rules: 118 wide for the summary, 137 for the final results, 45 per
// best-part block.
std::string rule(char c, int count) {
    return std::string(std::size_t(count), c);
}

// A category code as one character of the Latin-1 report: codes from 0x80 up go in as their
// UTF-8 form, which the report writes back as the byte itself.
std::string charIn(char c, int width) {
    // Casting to unsigned char makes bytes above 0x7F compare as 128 to 255 rather than negative.
    // Worked case: 0xE9 gives 0xC3 then 0xA9. The width-1 blanks still count as width characters
    // once the report writes the pair back as one byte, though the string holds width+1 bytes.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x80) return std::string(std::size_t(std::max(width - 1, 0)), ' ') + c;
    return std::string(std::size_t(std::max(width - 1, 0)), ' ') +
           static_cast<char>(0xC0 | (code >> 6)) + static_cast<char>(0x80 | (code & 0x3F));
}

// Three 4-wide character cells plus a 4-wide age make 16 characters; with the closing "|" from
// bestPartEnd they fill the 17-wide "ph per gen age|" head.
std::string categoryCells(const TCath& c) {
    return charIn(c.TcPhon, 4) + charIn(c.TcPerson, 4) + charIn(c.TcGender, 4) +
           fmt::strInt(c.TcAge, 4);
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Example, address, categories, shape and name: the same in the three kinds of row.
// Fields of these tables follow each other without a separator: a number as wide as its field,
// or wider, keeps one blank before it so the row still splits into its fields.
std::string spaced(std::string field) {
    // Example: strInt(37,6) already starts with a blank and stays as it is; a 7-digit value in a
    // 6-wide field gets a leading blank. An empty field stays empty.
    if (!field.empty() && field.front() != ' ') field.insert(field.begin(), ' ');
    return field;
}

// The first field after a "|" is apart already when it fills its field; only a wider number
// takes the blank.
std::string afterBar(std::string field, int width) {
    // The "|" already separates, so a field of exactly its width gets no blank: " 12" stays, while
    // "1234" in width 3 becomes " 1234".
    if (int(field.size()) > width) field.insert(field.begin(), ' ');
    return field;
}

// exampleWidth is 3 for run rows and 4 for best and shape rows. Phon and person sit next to each
// other with no blank between them, and the name is right-aligned to 16 characters.
std::string rowStart(const SearchRow& r, int exampleWidth) {
    return fmt::strInt(r.example, exampleWidth) + "  " + fmt::strInt(r.address, 10) + " " +
           charIn(r.categories.TcPhon, 4) + charIn(r.categories.TcPerson, 4) + " " +
           charIn(r.categories.TcGender, 4) + " " + fmt::strInt(r.categories.TcAge, 4) + " " +
           fmt::strInt(r.shape, 4) + " " + fmt::rightAlign(r.name, 16);
}

// T0 indices, cepstrum values and the vPS spread, each after one blank.
std::string rowMeasures(const SearchRow& r) {
    // Each measure follows its own blank, so a value wider than its field still stays separate
    // from the one before.
    return " " + fmt::strInt(r.t0Index, 5) + " " + fmt::strInt(r.t0FixedIndex, 5) + " " +
           fmt::strReal(r.cepstrumAtT0Fixed, 10, 1) + " " + fmt::strReal(r.cepstrumAtT0, 8, 1) +
           " " + fmt::strReal(r.vpsStdDev, 10, 4);
}

} // namespace

// at() throws std::out_of_range for a shape outside 0..7. The caption is cut to 15 characters
// before the ampersand goes, so "&Blackman_Harris" becomes "Blackman_Harri" and "Blackman_&Nutall"
// becomes "Blackman_Nutal".
std::string searchShapeName(int shape) {
    const std::string_view caption = shapeChoiceCaptions.at(std::size_t(shape));
    return withoutFirstAmpersand(std::string(caption.substr(0, 15)));
}

// Unlike searchShapeName, the full caption is kept, with only its first '&' removed.
std::string searchShapeCaption(int shape) {
    return withoutFirstAmpersand(std::string(shapeChoiceCaptions.at(std::size_t(shape))));
}

std::string searchBanner() {
    return line("--------------------------- windowsSearch --------------------");
}

std::string searchTitle() {
    return line("Results of searching for the best weighting window");
}

// Differs from searchFinishLine only by the leading 118-wide rule and the missing full stop after
// the sentence.
std::string gaussClosingLines(std::string_view timeStamp, std::uint32_t analysedFrames) {
    return line(rule('-', 118)) +
           line("Finished at " + std::string(timeStamp) + ". There was " +
                std::to_string(analysedFrames) + " searched nbr of windows*nbr of examples");
}

std::string searchSummaryTable(std::uint16_t meanVpsIndex, long double stdDevVpsIndex,
                               std::uint16_t meanT0Index, long double stdDevT0Index,
                               std::uint32_t gaussExamples) {
    // The 83 blanks after "Item" move the "mean" heading over the number columns that spaced()
    // appends to each item text.
    std::string text = rule('-', 118) + "\r\n";
    text += "Item" + std::string(83, ' ') + "mean  standard dev. counter" + "\r\n";
    text += rule('=', 118) + "\r\n";
    // gaussExamples fills the counter column of both rows, since both means come from the same set
    // of examples.
    text +=
        "The best standard deviation of the Gauss window for sounds recognition               " +
        spaced(fmt::strInt(meanVpsIndex, 6)) + spaced(fmt::strReal(stdDevVpsIndex, 14, 3)) +
        spaced(fmt::strInt(gaussExamples, 12));
    text += "\r\nThe best standard deviation of the Gauss window for fundamental period "
            "determination " +
            spaced(fmt::strInt(meanT0Index, 6)) + spaced(fmt::strReal(stdDevT0Index, 14, 3)) +
            spaced(fmt::strInt(gaussExamples, 12));
    // line() adds a further CRLF after this closing rule, so a blank line follows the table.
    text += "\r\n" + rule('-', 118) + "\r\n";
    return line(text);
}

std::string searchEndRule() {
    // The leading CRLF leaves a blank line before the 109-wide rule.
    return line("\r\n" + rule('-', 109));
}

std::string searchFinishedStatus(std::string_view reportPath) {
    return "Windows Search finished, find results in the report, i.e. in " + quoted(reportPath);
}

std::string searchFinishLine(std::string_view timeStamp, std::uint32_t analysedFrames) {
    return line("Finished at " + std::string(timeStamp) + ". There was " +
                std::to_string(analysedFrames) + " searched nbr of windows*nbr of examples.");
}

// With onlyBestParts the notes for the centre index, T0 and the cepstrum at T0 are left out,
// matching bestPartTableHead, which then drops the per-candidate blocks.
std::string bestPartNotes(std::uint16_t jumpPoints, bool onlyBestParts) {
    std::string text = line("Explanatory notes:");
    text +=
        line(quoted("ev. nbr k") +
             "          - order number corresponding to number of beginnings/centers/ends list");
    text += line(
        quoted("search idx") + "         - number of deviations from center of realisatios; one " +
        quoted("deviation") + " is equal to " + std::to_string(jumpPoints) + " wave samples");
    if (!onlyBestParts) {
        text += line(quoted("centr idx m") + "        - deviated addresse - begining of a portion");
        text += line(quoted("period T0") +
                     "          - currently found fundamental frequency period, it is an index "
                     "connected with a maximum in cepstrum");
    }
    text += line(quoted("best part idx") +
                 "      - preserved addresse of a portion, where cepstrum reached the highest "
                 "value.");
    if (!onlyBestParts)
        text +=
            line(quoted("cepstr in T0 value") + " - a value reached by cepstrum in the T0 point");
    text += line(quoted("best cepstr. value") +
                 " - a value reached by cepstrum in the best part of a sound being searched");
    return text;
}

std::string bestPartTableHead(bool onlyBestParts, int blocks) {
    // With onlyBestParts no candidate blocks are drawn, and a negative count is treated as 0. Each
    // block caption is 45 characters, the same as rule('-', 45); the fixed best columns take 27
    // and the categories 17.
    const int n = onlyBestParts ? 0 : std::max(blocks, 0);
    auto repeated = [n](std::string_view block) {
        std::string out;
        for (int i = 0; i < n; ++i) out += block;
        return out;
    };
    const std::string cat1 = fmt::rightAlign("cathegories|", 17);
    const std::string cat2 = fmt::rightAlign("ph", 4) + fmt::rightAlign("per", 4) +
                             fmt::rightAlign("gen", 4) + fmt::rightAlign("age|", 5);
    const std::string cat3 = fmt::rightAlign("on", 4) + fmt::rightAlign("son", 4) +
                             fmt::rightAlign("der", 4) + fmt::rightAlign(" |", 5);
    std::string text;
    text += line("-------" + repeated(rule('-', 45)) + rule('-', 27) + rule('-', 17));
    text += line("   ev.|" + repeated("sea     centr  pe-      best   cepst   best |") +
                 "sea  pe-      best    best|" + cat1);
    text += line("   nbr|" + repeated("rch       idx riod      part   in T0 cepstr.|") +
                 "rch riod      part cepstr.|" + cat2);
    text += line("    k |" + repeated("idx         m   T0       idx   value   value|") +
                 "idx   T0       idx   value|" + cat3);
    text += line("=======" + repeated(rule('=', 45)) + rule('=', 27) + rule('=', 17));
    return text;
}

// A best-part row is this start, one bestPartCandidate per block, and then bestPartEnd, which adds
// the only CRLF.
std::string bestPartRowStart(std::int32_t example) {
    return fmt::strInt(example, 6) + "|";
}

// m follows a "|", so afterBar is used for it; each later field goes through spaced. Cepstrum
// values are printed with no decimals, and the block closes with its own "|".
std::string bestPartCandidate(std::int32_t m, std::int64_t candidate, std::uint16_t t0Index,
                              std::uint32_t bestAddress, float cepstrumAtT0, float bestValue) {
    return afterBar(fmt::strInt(m, 3), 3) + spaced(fmt::strInt(candidate, 10)) +
           spaced(fmt::strInt(t0Index, 5)) + spaced(fmt::strInt(bestAddress, 10)) +
           spaced(fmt::strReal(cepstrumAtT0, 8, 0)) + spaced(fmt::strReal(bestValue, 8, 0)) + "|";
}

// Same fields as a candidate cell minus the centre address and the T0 cepstrum, followed by the
// category cells; this is where the row ends.
std::string bestPartEnd(std::int32_t bestIndex, std::uint16_t t0Index, std::uint32_t bestAddress,
                        float bestValue, const TCath& categories) {
    return line(afterBar(fmt::strInt(bestIndex, 3), 3) + spaced(fmt::strInt(t0Index, 5)) +
                spaced(fmt::strInt(bestAddress, 10)) + spaced(fmt::strReal(bestValue, 8, 0)) + "|" +
                categoryCells(categories) + "|");
}

// Negative blocks give no block rules, since the loop never runs. The rule lines up with the head
// only when blocks equals the count the head used, which is 0 when onlyBestParts.
std::string bestPartClosingRule(int blocks) {
    std::string text = "=======";
    for (int i = 0; i < blocks; ++i) text += rule('=', 45);
    return line(text + rule('=', 27) + rule('=', 17));
}

// counts[i] belongs to deviation low + i. For example, low = -2 with three counts gives labels -2
// -1 0. The sum is taken in 64 bits, so a large index cannot overflow the 32-bit low.
std::string bestPartHistogram(std::int32_t low, const std::vector<std::uint32_t>& counts) {
    std::string deviations, observations;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        deviations += spaced(fmt::strInt(low + std::int64_t(i), 6));
        observations += spaced(fmt::strInt(counts[i], 6));
    }
    return line("\r\nHistogramm of the best portions addresses deviations") +
           line("nbr of deviation units from a sound center:  ") + line(deviations) +
           line("count of observations:                       ") + line(observations);
}

// The field values are printed as the texts given in f, not as parsed numbers; captions are
// right-aligned to 34 characters.
std::string searchParameterHeader(std::string_view timeStamp, std::string_view wavePath,
                                  std::string_view cathPath, const SearchFieldTexts& f,
                                  std::uint16_t gaussRatioDivisor) {
    std::string text = line("\r\n" + std::string(timeStamp));
    text += line("Analysed data\r\n" + std::string(wavePath) + "\r\n" + std::string(cathPath));
    text += line("Parameters");
    // Pointers into f avoid copying the strings, and the array order is the print order.
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"Widows width (points)", &f.windowWidth},
        {"Rectanle filling", &f.rectangleFilling},
        {"Cepstral lifter treshold", &f.lifterThreshold},
        {"Nbr of frames  in averaging", &f.averagingFrames},
        {"Nbr of sounds examples", &f.examples},
        {"Range of Gauss windows searching", &f.gaussRange},
        {"Best part search range", &f.bestPartRange},
    };
    for (const auto& [caption, value] : fields)
        text += line(fmt::rightAlign(caption, 34) + "  " + *value);
    text += line("Gauss standard deviation scaler " + std::to_string(gaussRatioDivisor));
    return text;
}

// Starts with a blank line; the status text comes first on the title line.
std::string finalResultsTitle(std::string_view status) {
    return line("") + line(std::string(status) + " Final results---------------------");
}

// The notes end with the three-line column head placed between two 137-wide rules, so searchRunRow
// and the other rows print directly below it.
std::string finalResultsNotes(std::uint16_t gaussRatioDivisor) {
    const std::string indent(27, ' ');
    std::string text = line("");
    text += line("Explanatory notes.");
    text += line("gender values: W=woman, M=man, C=child\r\nage values: 1 -> 9-15 y., 2 -> 20-30 "
                 "y., 3 -> 30-50 y., 4 -> 50-70 y.");
    text += line(quoted("window") + "                 - a weighting windows number");
    text += line(quoted("Gauss stdev") +
                 "            - standard deviation of the gaussian curve or the same multiplied "
                 "by " +
                 std::to_string(gaussRatioDivisor) + ", (gauss standard deviation index)");
    text += line(quoted("T0 curr") + "                - currently found fundamental period");
    text += line(quoted("T0 Fixd") +
                 "                - the fundamental period found using the Hamming window");
    text += line(quoted("cpstr T0 Fixed|current") + " - cepstrum values at the T0 " +
                 quoted("Fixed|curr"));
    text += line(quoted("cpstrT0Fixed amplitude") +
                 " - is a value in the current cepstrum obtained with a current weighting window "
                 "applied, at the point " +
                 quoted("T0Fixd") + " found with the Hamming window");
    text += line(quoted("T0maxGaussIndex") +
                 "        - gauss curve standard deviation index for the best gaussian curve,"
                 "\r\n" +
                 indent +
                 "where the cepstrum takes maximum value over actually searched gaussian curves "
                 "at the T0 fixed point;\r\n" +
                 indent +
                 "exactly it is the standard deviation coefficient for the Gauss curve\r\n"
                 "Note. T0maxGaussIndex takes this GaussStDevIndex value from a considered set of "
                 "cepstrum curves by which it reaches a higher value at the " +
                 quoted("T0 fixed") + " point, so it can differ from the GaussStDevIndex");
    text += line(quoted("vPSstDev value") +
                 "         - standard deviation of a blind deconvoluted power spectrum; in case "
                 "of the gaussian window this parameter at a standard deviation of this curve at "
                 "a point point, where the " +
                 quoted("vPSstDev") + " takes the maximum value");
    text += line(quoted("vPSstDev max Gauss Idx") +
                 " - index of the gaussian curve standard deviation, by which the vPSstDev takes "
                 "the maximum value");
    text += line("\r\nFull header names (for the " + quoted("Excel") +
                 " table):\r\nExample addresse  phon person gender age window  windowsName  "
                 "GaussStDevValue GaussStDevIndex T0currentIndex T0fixedIndex "
                 "cpstr_T0fixedAmplitude cpstr_T0currentAmplitude vPSstDevValue "
                 "vPSstDevMaxGaussIndex T0maxGaussIndex\r\n");
    text += line("\r\n" + rule('-', 137));
    text += finalResultsColumnHead();
    text += line(rule('-', 137));
    return text;
}

std::string finalResultsColumnHead() {
    // Each cell has a width, three caption lines and the separator that follows it. An empty
    // caption line becomes blanks of the cell's width, which keeps later columns aligned on every
    // head line.
    struct Cell {
        int width;
        std::string_view lines[3];
        std::string_view after;
    };
    static constexpr Cell cells[] = {
        {5, {"Exam", "ple", ""}, ""},
        {11, {"add-", "resse", ""}, " "},
        {4, {"ph", "on", ""}, " "},
        {4, {"per", "son", ""}, " "},
        {4, {"gen", "der", ""}, " "},
        {4, {"age", "", ""}, " "},
        {4, {"win-", "dow", ""}, "  "},
        {15, {"windows", "name", ""}, "  "},
        {5, {"Gauss", "Stdev", "value"}, " "},
        {6, {"Gauss", "Stdev", "index"}, " "},
        {4, {"T0", "curr", "idx"}, " "},
        {4, {"T0", "Fixd", "idx"}, " "},
        {10, {"cpstr_T0", "Fixed", "amplitude"}, " "},
        {9, {"cpstr_T0", "current", "amplitude"}, " "},
        {10, {"vPSstDev", "value", ""}, " "},
        {10, {"vPSstDev", "max_Gauss", "Idx"}, " "},
        {9, {"T0", "Max_gauss", "Idx"}, ""},
    };
    std::string text;
    // Line l of every cell goes into the same output line, so the head is built row by row across
    // all 17 cells.
    for (int l = 0; l < 3; ++l) {
        std::string row;
        for (const Cell& cell : cells)
            row += fmt::rightAlign(cell.lines[l], cell.width) + std::string(cell.after);
        text += line(row);
    }
    return text;
}

// The Gauss index column is free text (gaussIndexText) right-aligned to 5 characters, unlike best
// rows, which print t0MaxGaussIndex there as a number.
std::string searchRunRow(const SearchRow& r) {
    return line(rowStart(r, 3) + fmt::strReal(r.gaussDeviation, 7, 3) + " " +
                fmt::rightAlign(r.gaussIndexText, 5) + rowMeasures(r) + " " +
                fmt::strInt(r.vpsMaxGaussIndex, 10) + " " + fmt::strInt(r.t0MaxGaussIndex, 8));
}

// A StDevBest row shows the vPS max Gauss index and a dash in the T0 column; any other kind shows
// a dash and then the T0 max Gauss index.
std::string searchBestRow(const SearchRow& r, BestRowKind kind) {
    const std::string last =
        kind == BestRowKind::StDevBest
            ? fmt::strInt(r.vpsMaxGaussIndex, 10) + " " + fmt::rightAlign("- ", 8)
            : fmt::rightAlign("-", 10) + " " + fmt::strInt(r.t0MaxGaussIndex, 8);
    return line(rowStart(r, 4) + fmt::strReal(r.gaussDeviation, 6, 3) + " " +
                fmt::strInt(r.t0MaxGaussIndex, 5) + rowMeasures(r) + " " + last);
}

// Dashes fill the two Gauss columns and both max-index columns; only the shared start and the
// measures carry values.
std::string searchShapeRow(const SearchRow& r) {
    return line(rowStart(r, 4) + fmt::rightAlign("- ", 6) + " " + fmt::rightAlign("- ", 5) +
                rowMeasures(r) + " " + fmt::rightAlign("-", 10) + " " + fmt::rightAlign("-", 8));
}

} // namespace spectral
