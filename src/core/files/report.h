// The text report: appended section by section, ISO-8859-1 on disk, CR LF line ends carried by
// the texts themselves, flushed after each section.
//
// Section order of one run: heading (at creation), input and output paths (first run after the
// files were chosen), reading finished, analyses started, slides and histories as requested,
// the two check-box tables, "Analysis parameters:", analyses finished, "Normalised streams:".
// Every writer below does nothing (and reports success) while the report is not open: a
// declined report is a normal run, not a failure.
#pragma once

#include "analysis/settings.h"
#include "files/output_file.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace spectral {

class Host;

class ReportFile {
public:
    // Creates the file anew; false when it cannot be created.
    bool create(const std::filesystem::path& path) { return file_.create(path); }
    // Writes to `temporary` instead, which the caller renames to path() when the run completed.
    void writeThrough(std::filesystem::path temporary) { file_.writeThrough(std::move(temporary)); }
    // The file places itself: see OutputFile.
    void placeWhenClosed() { file_.placeWhenClosed(); }
    void keepInMemory() { file_.keepInMemory(); }
    int takeMemory() { return file_.takeMemory(); }
    const std::filesystem::path& writtenPath() const { return file_.writtenPath(); }
    bool isOpen() const { return file_.isOpen(); }
    const std::filesystem::path& path() const { return file_.path(); }
    // Appends UTF-8 text converted to Latin-1; false when the write failed.
    bool write(std::string_view text);
    bool flush() { return file_.flush(); }
    bool close() { return file_.close(); }
    void discard() { file_.discard(); }
    // errno of the first failed create, write, flush or close; 0 when none failed.
    int failure() const { return file_.failure(); }
    std::string failureText() const { return file_.failureText(); }

private:
    OutputFile file_;
};

// Caption of a weighting window shape in the start window's shape group, "&" included.
std::string_view windowShapeCaption(WindowShape shape);

// Where the report was started from: an empty line, the reading start time and the program's
// executable; flushed.
bool writeReportHeading(const AnalysisSettings& settings, const RunState& state, ReportFile& report,
                        Host& host);

// The report, input and output paths and the four category names, then the result code of
// flushing (0). False when a write failed; the caller tells the operator.
bool writeInitData(const AnalysisSettings& settings, const RunState& state, ReportFile& report,
                   Host& host);

// The driver's time-stamp lines, each an empty line and the text with the current time.
bool writeReadingFinished(ReportFile& report);
bool writeAnalysesStarted(ReportFile& report);
// Also flushes.
bool writeAnalysesFinished(ReportFile& report);

// Stores the output and standardize codes of the current choices in the run state and marks the
// stream descriptors' influence codes as worked out.
void registerCheckBoxCodes(const AnalysisSettings& settings, RunState& state);

// Tables 1 (rigid influence codes) and 2 (weak ones); registers the codes first. Writes nothing
// and registers nothing while the report is closed.
bool writeReportTables(const AnalysisSettings& settings, RunState& state, ReportFile& report,
                       Host& host);

// One check-box table for the codes registered in the state, as it goes into the report.
std::string checkBoxTable(const AnalysisSettings& settings, const RunState& state, bool rigid);

// The 32-character binary form of a code: bit 0 first, " 1" or " 0" up to the highest set bit,
// blanks above it (a code 0 shows one " 0").
std::string codeBinaryForm(std::uint16_t code);

// The "Analysis parameters:" section; shows its own message when a write fails. Call after the
// slot map is assigned (the stream list and record size come from it).
bool writeAnalysisParameters(const AnalysisSettings& settings, const RunState& state,
                             ReportFile& report, Host& host);

// "Normalised streams:" and the caption of every standardized row of the visualization window.
bool writeNormalisedStreams(const AnalysisSettings& settings, const RunState& state,
                            ReportFile& report, Host& host);

} // namespace spectral
