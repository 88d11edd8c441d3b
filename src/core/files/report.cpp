/*
 * Builds the text report's sections as strings and writes them through ReportFile, which converts
 * each text to Latin-1 and appends it through OutputFile. Each section writer returns true without
 * writing while the report is closed. Otherwise it combines the result of every write and flush it
 * makes, so one failure makes the section false while the rest of the section is still attempted.
 * The two check-box tables come from the output and standardize codes that registerCheckBoxCodes
 * stores in RunState. Each stream row shows its state cells, the influence code of that row's
 * stream descriptor in decimal and binary, and the captions of the rows set in both that code and
 * the standardize code.
 */
#include "files/report.h"

#include "files/results_file.h"
#include "files/streams.h"
#include "base/format.h"
#include "base/host.h"
#include "base/text_encoding.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace spectral {

// A write counts as successful only when every converted byte went out. The byte count is compared
// rather than text.size(), because the Latin-1 form can differ in length from the UTF-8 text.
bool ReportFile::write(std::string_view text) {
    if (!file_.isOpen()) return false;
    const std::string bytes = toLatin1(text);
    return file_.write(bytes.data(), 1, bytes.size()) == bytes.size();
}

namespace {

// Indexed by the WindowShape value and kept with their '&' marks; withoutAmpersands removes the
// marks before the report shows a caption.
constexpr std::array<std::string_view, 8> shapeCaptions = {
    "&Hamming",         "&Gauss",           "H&ann",      "&Flat Top", "&Keiser-Bessel",
    "&Blackman-Harris", "Blackman-&Nutall", "&Rectangle",
};

// The visualization window's plot captions of the code rows 0..13.
constexpr std::array<std::string_view, 14> rowCaptions = {
    "Original signal",
    "Weighted signal",
    "Power spectrum (PS)",
    "Smoothed PS (sPS)",
    "Mels from smoothed PS (msPS)",
    "Time centralized PS (vPS)",
    "Spectrum of time constant response (cPS)",
    "Signal spectrum phase (aPS)",
    "Power Cepstrum (PC)",
    "Mel PC (mPC)",
    "Time centralized PC (vPC)",
    "PC of a time constant response (cPC)",
    "Multi Mean",
    "cPS vPS sPS[0]:=0",
};
// The same text as row 13 of rowCaptions, used where the tables name that check box on its own.
constexpr std::string_view zeroFirstBinCaption = "cPS vPS sPS[0]:=0";
constexpr std::string_view bundleGroupCaption = "CCR bundle";
constexpr std::string_view standardizeCaption = "Standardize";
constexpr std::string_view outputCaption = "Output";

// Rows 7 (the spectrum phase) and 13 (the zeroing box) feed no stream descriptor of their own,
// so they show the 0 that the results header stores for the phase stream.
constexpr std::array<int, 13> influenceIndexOfRow = {0, 1, 2, 3, 4, 5, 6, -1, 7, 8, 9, 10, 11};

// The caption column is as wide as the longest row caption or the bundle group caption, but never
// narrower than 50. The longest caption here has 40 characters, so captionColumn is 50.
constexpr int captionWidth() {
    std::size_t width = bundleGroupCaption.size();
    for (std::string_view caption : rowCaptions) width = std::max(width, caption.size());
    return static_cast<int>(std::max<std::size_t>(width, 50));
}
// Width of the tables' caption column, and where their state columns end.
constexpr int captionColumn = captionWidth();
// stateColumnsEnd + 3 is the column where margins and rulers place their first '|': 91 with
// captionColumn 50.
constexpr int stateColumnsEnd = captionColumn + 38;

std::string withoutAmpersands(std::string_view caption) {
    std::string text;
    for (char c : caption)
        if (c != '&') text += c;
    return text;
}

// Every report line ends in CR LF, which the texts carry themselves.
std::string line(std::string_view text) {
    std::string out(text);
    out += "\r\n";
    return out;
}

// Both cells are 12 characters wide, so the three state columns stay aligned in every row.
std::string stateCell(bool on) {
    return on ? "  On        " : " Off        ";
}

bool bit(std::uint32_t code, int i) {
    return (code >> i) & 1u;
}

// Maps a table row to its stream descriptor index and returns that descriptor's rigid or weak
// influence code for the bundle choice. Row 7 maps to -1, and row 13 lies past the 13-entry map;
// both give 0.
std::uint16_t rowInfluence(int row, std::uint8_t bundle, bool rigid) {
    if (row < 0 || row >= static_cast<int>(influenceIndexOfRow.size())) return 0;
    const int k = influenceIndexOfRow[static_cast<std::size_t>(row)];
    if (k < 0) return 0;
    const InfluenceCodes codes = influenceCodes(k, bundle);
    return rigid ? codes.rigid : codes.weak;
}

// "| \"a\", \"b\"" for the rows set in both codes, "| *" when none is.
std::string influencedNames(std::uint16_t influence, std::uint16_t standardize) {
    // Only bits 0..13 are looked at. For example, influence 0b101 and standardize 0b100 share only
    // bit 2, which gives `| "Power spectrum (PS)"`. The resize cuts the ", " that follows the last
    // name.
    std::string names;
    const int rows = static_cast<int>(rowCaptions.size());
    for (int j = 0; j < rows; ++j)
        if (bit(influence, j) && bit(standardize, j))
            names += " \"" + std::string(rowCaptions[static_cast<std::size_t>(j)]) + "\", ";
    if (names.empty()) return "| *";
    names.resize(names.size() - 2);
    return "|" + names;
}

// One row's code cells: the code in decimal, its binary form, and the names of the rows it shares
// with the standardize code, closed by a full stop.
std::string codeCells(std::uint16_t code, std::uint16_t standardize) {
    return "|" + fmt::strInt(code, 9) + "  |  " + codeBinaryForm(code) +
           influencedNames(code, standardize) + ".";
}

// Returns only the blanks that bring text up to `length`, not the text itself, and nothing when
// the text is already that long. A 60-character title padded to 73 gets 13 blanks.
std::string padTo(std::string_view text, int length) {
    const int blanks = length - static_cast<int>(text.size());
    return blanks > 0 ? std::string(std::size_t(blanks), ' ') : std::string();
}

// A closed report counts as success, the same as in the other section writers.
bool writeStampLine(ReportFile& report, std::string_view text) {
    if (!report.isOpen()) return true;
    return report.write("\r\n" + std::string(text) + fmt::timeStampNow() + "\r\n");
}

// Reads the running program's path from the /proc link. When the link cannot be read, the path is
// empty, and the heading then shows empty quotes.
std::filesystem::path executablePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

} // namespace

// Shapes past the eight captions give an empty view rather than a read beyond the array.
std::string_view windowShapeCaption(WindowShape shape) {
    const auto index = static_cast<std::size_t>(shape);
    return index < shapeCaptions.size() ? shapeCaptions[index] : std::string_view();
}

// Settings, state and host are not used. Each write is made before `&& ok` is evaluated, so a
// failed first write does not stop the second; the flush result is folded in as well.
bool writeReportHeading(const AnalysisSettings&, const RunState&, ReportFile& report, Host&) {
    if (!report.isOpen()) return true;
    bool ok = report.write("\r\n" +
                           line("Wave and cath data reading started at: " + fmt::timeStampNow()));
    ok = report.write(line("Results from \"" + executablePath().string() + "\" launching.")) && ok;
    return report.flush() && ok;
}

// Lists the paths from the run state and one line for each category name.
bool writeInitData(const AnalysisSettings& s, const RunState& state, ReportFile& report, Host&) {
    if (!report.isOpen()) return true;
    std::string text = line("Report file path:") + line("  " + state.reportPath.string());
    text += line("Input files paths:") + line("  " + state.wavePath.string()) +
            line("  " + state.cathPath.string());
    text += line("Output files paths:") + line("  " + state.resultsPath.string()) +
            line("  " + state.gaussPath.string());
    text += line("Cathegories names:");
    for (const std::string& name : s.categoryNames) text += line("  " + name);
    bool ok = report.write(text);
    // The line carries the I/O result code of the flush; 101 is the code of a failed disk write.
    const bool flushed = report.flush();
    // The status line is written even after a failed flush. The result folds in both flushes, so a
    // failed first flush still makes the section fail.
    ok = report.write(line(flushed ? "0" : "101")) && ok;
    return report.flush() && flushed && ok;
}

bool writeReadingFinished(ReportFile& report) {
    return writeStampLine(report, "Wave and cath data reading finished at: ");
}

bool writeAnalysesStarted(ReportFile& report) {
    return writeStampLine(report, "Spectral analyses started at: ");
}

// The time-stamp line and the flush are both attempted; either failing makes the result false.
bool writeAnalysesFinished(ReportFile& report) {
    if (!report.isOpen()) return true;
    const bool ok = writeStampLine(report, "Spectral analyses finished at: ");
    return report.flush() && ok;
}

// Must run before checkBoxTable, which reads these codes from the state. influenceCodesReady is
// what lets streamsDescr store influence codes in the results file's descriptors.
void registerCheckBoxCodes(const AnalysisSettings& s, RunState& state) {
    state.outputCode = outputCodeOf(s);
    state.standardizeCode = standardizeCodeOf(s);
    state.influenceCodesReady = true;
}

// Example: code 5 (binary 101) has its highest set bit at 2 and gives " 1 0 1" followed by 13
// blank pairs. Every code gives 32 characters.
std::string codeBinaryForm(std::uint16_t code) {
    int highest = 0;
    for (int i = 0; i < 16; ++i)
        if (bit(code, i)) highest = i;
    std::string form;
    for (int i = 0; i < 16; ++i) form += i > highest ? "  " : bit(code, i) ? " 1" : " 0";
    return form;
}

// Only bits 0..1 of ccrBundle select the bundle. Rows 0..12 show Output, Analyses and Standardize.
// Analyses is on when either Output or Standardize is on. Row 13 has only a Standardize state, and
// row 14 shows the bundle index and the group's state.
std::string checkBoxTable(const AnalysisSettings& s, const RunState& state, bool rigid) {
    const std::string label = rigid ? "c[i]" : "d[i]";
    const std::string suffix = rigid ? ", v. rigit" : ", v. week";
    const std::uint16_t output = state.outputCode;
    const std::uint16_t standardize = state.standardizeCode;
    const std::uint8_t bundle = static_cast<std::uint8_t>(s.ccrBundle & 3u);
    const std::string margin(stateColumnsEnd + 3, ' ');
    // The ruler's segments fall under the margin, the 11-wide decimal cell, the 34-wide binary
    // cell (two blanks and 32 characters) and the names column.
    const std::string middleRuler = std::string(stateColumnsEnd + 3, '-') + "|" +
                                    std::string(11, '-') + "|" + std::string(34, '-') + "|" +
                                    std::string(118, '-');

    std::string text =
        line("List of states of all checkboxes and checkboxes influencing the output streams");
    text += line("The data are valid for results obtained with this program from version 8.1 on.");
    text += "\r\n" + line("CheckBox states" + suffix + ":");
    text += line(std::string(255, '-'));
    text +=
        line("  i " + fmt::rightAlign("Stream name ", captionColumn + 1) + "Output   " +
             "Analyses" + "  " + std::string(standardizeCaption) + "      | Codes of checkboxes (" +
             label + ") influencing output| names of \"" + std::string(standardizeCaption) +
             "\" and the \"" + std::string(zeroFirstBinCaption) + "\" check boxes turned on ");
    text += line(margin + "|" + std::string(46, '_') + "|");
    text += line(margin + "|  decimal  |  binary form                     | i.e. " +
                 std::to_string(standardize) + " and " + label + " ");
    text += line(std::string(stateColumnsEnd + 3, '=') + "|" + std::string(164, '='));

    // Rows 0..12 are the streams that have descriptors. The zeroing box and the bundle group are
    // written separately below because they have no Output or influence code of their own.
    for (int i = 0; i <= 12; ++i) {
        const bool out = bit(output, i);
        const bool standardized = bit(standardize, i);
        text +=
            line(fmt::strInt(i, 3) + ")" +
                 fmt::rightAlign(rowCaptions[static_cast<std::size_t>(i)], captionColumn) + " " +
                 stateCell(out) + stateCell(out || standardized) + stateCell(standardized) +
                 codeCells(rowInfluence(i, bundle, rigid), standardize));
    }
    text += line(" 13)" + fmt::rightAlign(zeroFirstBinCaption, captionColumn) + "   -" +
                 std::string(8, ' ') + " " + stateCell(bit(standardize, 13)) + "  -" +
                 std::string(9, ' ') + codeCells(0, standardize));
    // Row 14 shows the output code from bit 12 up as the bundle group's state index. For example,
    // output 0x1003 gives 1.
    const std::uint16_t bundleState = static_cast<std::uint16_t>(output >> 12);
    text += line(" 14)" + fmt::rightAlign(bundleGroupCaption, captionColumn) + " " +
                 fmt::strInt(bundle, 3) + fmt::rightAlign(bundleCaption(bundle), 13) +
                 fmt::rightAlign("-", 11) + std::string(9, ' ') + "|" +
                 fmt::strInt(bundleState, 9) + "  |  " + codeBinaryForm(bundleState) + "| -." +
                 " Note, the  \"decimal  |  binary form\" in this row mean the \"" +
                 std::string(bundleGroupCaption) + "\" radiogroups state index");
    text += line(middleRuler);

    const std::string standardizeTitle = "Settings code of all \"standardize\" and the \"" +
                                         std::string(zeroFirstBinCaption) + "\" check boxes: ";
    // The title is right-aligned to the margin width. padTo then adds the blanks that the bare
    // title lacks to reach 73 characters.
    text +=
        line(fmt::rightAlign(standardizeTitle, stateColumnsEnd + 3) + padTo(standardizeTitle, 73) +
             "|" + fmt::strInt(standardize, 9) + "  |  " + codeBinaryForm(standardize) + "|");
    text += line(middleRuler);
    const std::string outputTitle = "Settings code of all \"" + std::string(outputCaption) +
                                    "\" check boxes, and the \"" + std::string(bundleGroupCaption) +
                                    "\" radiogr state:";
    text += line(fmt::rightAlign(outputTitle, stateColumnsEnd + 2) + padTo(outputTitle, 79) + "|" +
                 fmt::strInt(output, 9) + "  |  " + codeBinaryForm(output) + "|");
    text += line(std::string(255, '-')) + "\r\n";
    text += line("* means \"This Out stream was not affected by standarize command nor by the \"" +
                 std::string(zeroFirstBinCaption) + "\" checkBox\"");
    text += line("A and B means logical product");
    return text;
}

// Codes are registered only while the report is open. Table 1 uses the rigid influence codes and
// Table 2 the weak ones. The result is false when either write failed.
bool writeReportTables(const AnalysisSettings& s, RunState& state, ReportFile& report, Host&) {
    if (!report.isOpen()) return true;
    registerCheckBoxCodes(s, state);
    bool ok = report.write("\r\n" + line("Table 1.") + checkBoxTable(s, state, true));
    ok = report.write("\r\n" + line("Table 2.") + checkBoxTable(s, state, false)) && ok;
    return ok;
}

bool writeAnalysisParameters(const AnalysisSettings& s, const RunState& state, ReportFile& report,
                             Host& host) {
    if (!report.isOpen()) return true;
    // Item numbers are printed through fmt::strInt with width 3.
    auto item = [](int n) { return fmt::strInt(n, 3); };
    const std::string shapeIndex = std::to_string(static_cast<int>(s.windowShape));
    const std::uint32_t jump = s.jumpPoints;

    std::string text = line("Analysis parameters:");
    text += line(item(1) + ") number of streams " + std::to_string(state.nbrOfStreams) +
                 ", i.e. (stream name):");
    // The loop stops at whichever is shorter, nbrOfStreams or the name list, so a shorter list is
    // never read past its end.
    for (std::size_t slot = 0; slot < state.nbrOfStreams && slot < state.streamNames.size(); ++slot)
        text += line("    > " + state.streamNames[slot]);
    text += "\r\n";
    text += line(item(2) + ") windows width  for F0 measurements " + std::to_string(s.windowWidth) +
                 " (temporary value accepted until windows width and shape for F0 measurements "
                 "will be developed)");
    text += line(item(3) + ") Size of records " + std::to_string(recordSize(s, state)) + " bytes");
    text += line(item(4) + ") Jump nbr samples " + std::to_string(jump) + " samples");
    text += line(item(5) + ") weighting windows shape used for spectrum analyses nbr " +
                 shapeIndex + " i.e. " + withoutAmpersands(windowShapeCaption(s.windowShape)));
    text +=
        line(item(6) + ") \"" + std::string(zeroFirstBinCaption) +
             "\" , i.e. 0-th component of these streams =0? - " + (s.zeroFirstBin ? "yes" : "no"));
    text += line(item(7) + ") filter nbr " + std::to_string(s.filterChoice));
    // The "F0 win" group mirrors the shape index but its items carry no text.
    text += line(item(8) + ") weighting windows shape nbr used for F0 measurements " + shapeIndex +
                 " i.e. " +
                 " (temporary value accepted until windows width and shape for "
                 "F0measurements will be developed)");

    // Portion numbers are position div jump + 1, so the last portion starts one jump per
    // portion after 0.
    const std::uint64_t lastPosition =
        state.portionNbr > 0 ? std::uint64_t(state.portionNbr - 1) * jump : 0;
    // Only whole jumps count. For example, 10000 samples with jump 256 give 39 portions and 9984
    // samples, and analysable is then capped by the number of cath records. A jump of 0 gives 0
    // for both instead of dividing by zero.
    const std::uint64_t jumpedSamples = jump ? std::uint64_t(state.sampleCount / jump) * jump : 0;
    const std::int64_t analysable =
        std::min<std::int64_t>(static_cast<std::int64_t>(jumpedSamples), state.cathRecordCount);
    const std::uint32_t portions = jump ? state.sampleCount / jump : 0;
    text += "\r\n" +
            line(item(9) + ") There was analysed " + std::to_string(lastPosition) + " of " +
                 std::to_string(analysable) + " samples, i.e. " + std::to_string(state.portionNbr) +
                 " of " + std::to_string(portions) + " slices.");
    // The four met counts pair in order with the first four category names, as items 10 to 13.
    const std::array<int, 4> met = {state.metPhonCount, state.metPersonCount, state.metGenderCount,
                                    state.metAgeCount};
    for (std::size_t k = 0; k < met.size(); ++k)
        text += line(item(10 + int(k)) + ") number of the \"" + s.categoryNames[k] + "\" values " +
                     std::to_string(met[k]));
    text += line(item(14) + ") rate=" + fmt::strReal(s.samplingRate, 5, 0));
    text += line(item(15) + ") basic average frames (for vPS, cPS, vPC, cPC)=" +
                 std::to_string(s.averagingFrames));
    // The multi-mean block appears only when the Multi Mean stream is chosen; it lists one
    // averaging count per slot, separated by tabs.
    if (s.chosen(Stream::MultiMean)) {
        text += line("CCR bundle=\"" + std::string(bundleCaption(s.ccrBundle)) + "\"" +
                     "; number of multimean=" + std::to_string(multiMeanSlots));
        text += line("Averaging constants:");
        std::string counts;
        for (int k = 0; k < multiMeanSlots; ++k)
            counts += "\t" + std::to_string(s.averagingFramesPerStream[k]);
        text += line(counts);
    }
    // Both the write and the flush are attempted, so buffered text is still pushed out after a
    // failed write. Only then does the host get the message and the function return false.
    const bool written = report.write(text);
    const bool flushed = report.flush();
    if (written && flushed) return true;
    host.message("[AnalysisParamRegister], Could not write analysis parameters to report file. The "
                 "report file probably was  not opened. Debug program or turn to the author.");
    return false;
}

// Reads the standardize code from the settings rather than the one registered in the state, so the
// section follows the current choices. Rows 0..11 are checked, and row 7 is skipped.
bool writeNormalisedStreams(const AnalysisSettings& s, const RunState&, ReportFile& report, Host&) {
    if (!report.isOpen()) return true;
    const std::uint16_t standardize = standardizeCodeOf(s);
    std::string text = line("Normalised streams:");
    // Rows 0..11 without the phase, which has no standardize box.
    for (int row = 0; row <= 11; ++row)
        if (row != 7 && bit(standardize, row))
            text += line(rowCaptions[static_cast<std::size_t>(row)]);
    return report.write(text);
}

} // namespace spectral
