/*
 * Formats two debugging dumps into the run's report: a slide, which lists every vector of the
 * current portion as tab-separated rows, and the averaging histories, which list each multi-mean
 * slot's stored rows and its running mean. saveSlide acts only while state.saveRecordRequested is
 * set, and it clears that flag. saveHistory writes whenever it is called. Both need the report to
 * be open; otherwise they only send a message through the host. saveSlide zeroes each value it
 * prints, so a slide vector shows a portion's values only once.
 */
#include "files/slides.h"

#include "files/report.h"
#include "files/run_files.h"
#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"

#include <charconv>
#include <string>

namespace spectral {

namespace {

constexpr std::string_view crlf = "\r\n";
// There is one column for each multi-mean slot plus slot 0; saveSlide resizes cPSarr to this many
// vectors.
constexpr int slideSlots = multiMeanSlots + 1;

// A category byte is a Latin-1 character; the report takes UTF-8.
std::string categoryChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) return std::string(1, c);
    // Bytes 0x80..0xFF become two UTF-8 bytes: 0xE9 gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
    return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

// The fewest digits that read back to the same double, never with an exponent.
std::string shortestDecimal(double value) {
    char buffer[400];
    // Without a precision argument, to_chars gives the shortest form that reads back the same, and
    // fixed spells 1e20 out as 100000000000000000000.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

float take(std::vector<float>& values, std::size_t i) {
    // An index past the vector's end reads as 0, so a vector shorter than windowWidth pads its
    // column with zeros.
    if (i >= values.size()) return 0.0f;
    const float v = values[i];
    values[i] = 0.0f; // a later slide must not show this portion's values
    return v;
}

std::string slideHead(const AnalysisSettings& s, const RunState& state) {
    std::string gauss;
    // The deviation is shown only for the Gauss window and a nonzero divisor, which keeps the
    // division defined; 64 points over a divisor of 8 prints 8.
    if (windowShapeCaption(s.windowShape) == "&Gauss" && s.gaussRatioDivisor != 0)
        gauss = "; Gauss standard deviation=" +
                shortestDecimal(double(s.gaussDeviationPoints) / s.gaussRatioDivisor);
    const std::string points = entryText(s.typed.windowWidth, s.windowWidth);

    std::string text = "\r\nSlice number: " + std::to_string(state.portionNbr) +
                       "; weighting window: " + std::string(windowShapeCaption(s.windowShape)) +
                       "; points: " + points + gauss + "\r\n";
    text += "\r\nT0 idx                              " + fmt::strInt(state.t0Index, 12) +
            "\r\nCepstrum amplitude at T0 idx        " + fmt::strReal(state.cepstrumAtT0, 12, 4) +
            "\r\nDynamics of deconvoluted spectrum   " + fmt::strReal(state.vpsStdDev, 12, 4) +
            "\r\n";
    const TCath& c = state.slide.categories;
    const auto& names = s.categoryNames;
    text += "Cath 1, i.e. " + names[0] + ": \"" + categoryChar(c.TcPhon) + "\", Cath 2, i.e. " +
            names[1] + ": \"" + categoryChar(c.TcPerson) + "\", Cath 3, i.e. " + names[2] + ": \"" +
            categoryChar(c.TcGender) + "\", Cath 4, i.e. " + names[3] + ": \"" +
            std::to_string(c.TcAge) + "\".\r\n";
    text += "\r\nThe vectors components are written in columns separated with tabs\r\n\r\n";

    // These captions must stay in the order of the columns array in saveSlide; each is padded to
    // 12 characters.
    for (std::string_view column : {"Nr\tSignal", "\tW.Signal", "\tPS", "\tangle", "\tvPS", "\tcPS",
                                    "\tsPS", "\tmsPS", "\tPC", "\tvPC", "\tcPC", "\tmPC"})
        text += fmt::rightAlign(column, 12);
    // This tab separates the fixed columns from the per-slot averaging frame counts, which follow
    // only when the multi-mean stream is chosen.
    text += '\t';
    if (s.chosen(Stream::MultiMean))
        for (int k = 0; k < slideSlots; ++k)
            text += fmt::strInt(s.averagingFramesPerStream[k], 12) + '\t';
    text += crlf;
    return text;
}

} // namespace

void saveSlide(const AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    if (!state.saveRecordRequested) return;
    // Cleared on refusal too: a request left standing would repeat the message every portion.
    state.saveRecordRequested = false;
    ReportFile& report = files.report;
    if (!report.isOpen()) {
        host.message("The slide can not be saved because you have chosen \"Not save report\"");
        return;
    }

    Slide& slide = state.slide;
    // This makes sure cPSarr[0] exists for the columns array and cPSarr[1..slideSlots-1] exist for
    // the multi-mean loop, whatever size the run left the vector.
    slide.cPSarr.resize(slideSlots);
    const bool multiMean = s.chosen(Stream::MultiMean);
    std::string text = slideHead(s, state);
    report.write(text);

    // These are pointers and not copies, so take zeroes the slide's own vectors as they are
    // printed.
    std::vector<float>* const columns[] = {
        &slide.signal,      &slide.weightedSignal, &slide.powerSpectr,    &slide.slideAngle,
        &slide.vPSarr,      &slide.cPSarr[0],      &slide.smoothedSpectr, &slide.melSmoothSpectr,
        &slide.powerCepstr, &slide.vPCarr,         &slide.cPCarr,         &slide.melCepstr};
    // Every row up to windowWidth is written even when a vector is shorter; take supplies 0 for
    // those rows.
    for (std::uint32_t i = 0; i < s.windowWidth; ++i) {
        text = std::to_string(i);
        // The multi-mean column of slot 0 repeats the cPS value rather than its cleared 0.
        const float constantPS = i < slide.cPSarr[0].size() ? slide.cPSarr[0][i] : 0.0f;
        // take clears cPSarr[0][i] on this line, which is why constantPS has to be read before it.
        for (std::vector<float>* column : columns) text += '\t' + fmt::strExp(take(*column, i), 12);
        text += '\t';
        if (multiMean) {
            text += fmt::strExp(constantPS, 12) + '\t';
            for (int k = 1; k < slideSlots; ++k)
                text += fmt::strExp(take(slide.cPSarr[k], i), 12) + '\t';
        }
        text += crlf;
        report.write(text);
    }
    report.write(std::string(88, '=') + "\r\n\r\n");
    report.flush();
}

void saveHistory(const AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    ReportFile& report = files.report;
    if (!report.isOpen()) {
        host.message("History of averaging process can not be saved due to that you have chosen "
                     "\"Not save report\".");
        return;
    }
    const std::string n = std::to_string(state.portionNbr);
    std::string text = "\r\n" + std::string(80, '=') + "\t\r\n";
    text += "History of PC averaging over time, showed here as \"cPC\", count=" +
            std::to_string(s.windowWidth) + ", slice nuber=" + n +
            ". Debug purpose, for convenient read in excel.\r\n";
    text += fmt::rightAlign("i", 4) + "\t   j" + "\t means terms vectors" + "\t\r\n";
    report.write(text);

    // History rows and means are printed at most halfWidth+1 values long.
    const std::uint32_t entries = std::uint32_t(s.halfWidth) + 1;
    // Histories past slideSlots are not printed, and neither are slots for which the state has no
    // history.
    const std::size_t slots = std::min<std::size_t>(slideSlots, state.history.size());
    for (std::size_t k = 0; k < slots; ++k) {
        const History& history = state.history[k];
        const std::uint32_t count = s.averagingFramesPerStream[k];
        // historyRow is the row the current portion filled; the next portion overwrites the one
        // after it.
        const std::uint32_t current = k < state.historyRow.size() ? state.historyRow[k] : 0;
        // The modulo wraps the last row back to 0: with 5 rows and current 4, (4+1) mod 5 gives 0.
        // An empty history shows 0 rather than dividing by zero.
        const std::uint32_t writePoint = history.rows == 0 ? 0 : (current + 1) % history.rows;
        text = std::to_string(k) + "-th mean, " + std::to_string(count) + " time-points;" +
               " ring buffer write-point=" + std::to_string(writePoint) +
               " (index counts from 0);" + " slice nuber=" + n + "\t\r\n";
        // A count changed by the operator takes effect at the next update; until then the
        // history has its old rows and only those exist.
        const std::uint32_t rows = std::min(count, history.rows);
        const std::uint32_t length = std::min(entries, history.rowLength);
        for (std::uint32_t j = 0; j < rows; ++j) {
            text += fmt::strInt(static_cast<long long>(k), 4) + '\t' + fmt::strInt(j, 4) + '\t';
            const long double* row = history.row(j);
            for (std::uint32_t i = 0; i < length; ++i) text += fmt::strReal(row[i], 8, 4) + '\t';
            text += crlf;
        }
        text += "Mean   \t\t";
        // A slot with no running sum still gets its "Mean" line, left empty.
        if (k < state.meanSum.size()) {
            const std::vector<double>& mean = state.meanSum[k];
            const std::size_t shown = std::min<std::size_t>(entries, mean.size());
            for (std::size_t i = 0; i < shown; ++i) text += fmt::strReal(mean[i], 8, 3) + '\t';
        }
        text += crlf;
        report.write(text);
        report.flush();
    }
}

} // namespace spectral
