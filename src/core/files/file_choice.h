// Choosing, checking and creating every input and output file at the start of a run, through
// the host's open and save dialogs, with proposals built from the previous choices.
#pragma once

#include "analysis/settings.h"
#include "view/run_view.h"

#include <filesystem>
#include <string>
#include <utility>

namespace spectral {

class Host;
struct RunFiles;
struct WaveHeader;

// The start-window labels that show a file's path, size and modification time.
struct FileLabels {
    Control path, size, time;
};

// Directory (no final separator) and file name without extension.
std::pair<std::string, std::string> splitPath(const std::filesystem::path& path);

// Size in bytes and modification time texts; ("not found", "?") when the file does not exist.
std::pair<std::string, std::string> fileInfo(const std::filesystem::path& path);

// The open dialog for an input file; true when the operator confirmed one (path then holds it).
bool OpenFile(const AnalysisSettings& settings, RunState& state, Host& host,
              std::filesystem::path& path, const std::string& title, const std::string& ext);

// Obtains an existing input file or ends the program (ProgramHalt), then shows its information.
void FileOpening(const AnalysisSettings& settings, RunState& state, Host& host,
                 std::filesystem::path& path, const std::string& title, const std::string& ext,
                 const FileLabels& labels);

// The save dialog with its confirmations; true when a file to write was settled.
bool WhereSave(const AnalysisSettings& settings, RunState& state, Host& host,
               std::filesystem::path& path, const std::string& titlePrefix, const std::string& ext);

// Chooses and creates the results file and the report.
void openFiles(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

// Chooses and creates the Gauss search results file.
void openGaussFile(const AnalysisSettings& settings, RunState& state, RunFiles& files,
                   Host& host);

// The whole choosing at the start of a run: WAV (header read into `header`), category file,
// results and report, and the Gauss search file when the windows search is active. False, with
// a message, when the jump gives no usable hop at the WAV's rate: then no output file is opened.
bool prepareInputData(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                      WaveHeader& header, bool windowsSearchActive = false);

// The paths a first run proposes: data under ~/apl/annotation/AnnotationResults, results under
// ~/apl/spectrum/SpectrResults.
void applyDefaultPaths(RunState& state, const std::filesystem::path& home);

} // namespace spectral
