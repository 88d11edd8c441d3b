/*
 * Walks the operator through choosing every file a run needs, using the host's open and save
 * dialogs and message boxes. prepareInputData drives the sequence. FileOpening repeats OpenFile
 * until an existing WAV and category file are chosen. openFiles and openGaussFile then repeat
 * WhereSave until each output file is created or the operator gives it up. Each accepted dialog
 * choice is written back into its RunState path and saved to the init file through
 * rememberChoices, so the next run proposes it; start-page labels show each file's path, size and
 * time through showFile and fileInfo.
 */
#include "files/file_choice.h"

#include "analysis/wave_file.h"
#include "files/init_file.h"
#include "files/report.h"
#include "files/run_files.h"
#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"

#include <chrono>
#include <system_error>

namespace spectral {

namespace fs = std::filesystem;

namespace {

// Builds a two-entry dialog filter of pipe-separated description|pattern pairs; for "wav" the
// dedicated *.wav entry comes first, followed by the catch-all *.* entry.
std::string filterFor(const std::string& ext) {
    return "Dedicated files, i.e. *." + ext + "|*." + ext + "|All files, i.e. *.*|*.*";
}

// Only the parent part of splitPath, e.g. "/data/rec.wav" gives "/data".
std::string directoryOf(const fs::path& path) {
    return splitPath(path).first;
}

// An empty directory counts as missing. The error_code overload keeps a permission or I/O error
// from throwing, and such an error reads as false.
bool directoryExists(const std::string& dir) {
    std::error_code error;
    return !dir.empty() && fs::is_directory(dir, error);
}

// A filesystem error reports the file as absent instead of throwing.
bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A run without a program directory (the batch tool) keeps no init file.
void rememberChoices(const AnalysisSettings& s, RunState& state, Host& host) {
    // Called after every dialog, so each new choice is on disk before the run goes on.
    if (!state.programDirectory.empty()) writeInitFile(s, state, host, state.programDirectory);
}

// Fills the three start-page labels from fileInfo, so a missing file shows "not found" and "?"
// instead of failing.
void showFile(Host& host, const fs::path& path, const FileLabels& labels) {
    const auto [size, time] = fileInfo(path);
    host.view().setText(labels.path, path.string());
    host.view().setText(labels.size, size);
    host.view().setText(labels.time, time);
}

// Control ids for each file's path, size and time labels, in the order FileLabels declares them.
const FileLabels waveLabels{Control::StartWavePathLabel, Control::StartWaveSizeLabel,
                            Control::StartWaveTimeLabel};
const FileLabels cathLabels{Control::StartCathPathLabel, Control::StartCathSizeLabel,
                            Control::StartCathTimeLabel};
const FileLabels resultsLabels{Control::StartResultsPathLabel, Control::StartResultsSizeLabel,
                               Control::StartResultsTimeLabel};
const FileLabels reportLabels{Control::StartReportPathLabel, Control::StartReportSizeLabel,
                              Control::StartReportTimeLabel};
const FileLabels gaussLabels{Control::StartGaussFilePathLabel, Control::StartGaussFileSizeLabel,
                             Control::StartGaussFileTimeLabel};

} // namespace

// The directory has no trailing separator and the name has no extension: "/d/rec.wav" gives ("/d",
// "rec"), and a bare "rec.wav" gives an empty directory.
std::pair<std::string, std::string> splitPath(const fs::path& path) {
    return {path.parent_path().string(), path.stem().string()};
}

// Each step can fail on its own, and what was read before a failure is kept: a readable size with
// an unreadable time gives ("1024", "?"). FileOpening compares the size text with "?" to detect
// trouble.
std::pair<std::string, std::string> fileInfo(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(path, error)) return {"not found", "?"};
    const auto size = fs::file_size(path, error);
    if (error) return {"?", "?"};
    const auto written = fs::last_write_time(path, error);
    if (error) return {std::to_string(size), "?"};
    // file_clock has its own epoch, so the time is converted to system_clock and cast to its
    // duration before formatting.
    const auto when = std::chrono::file_clock::to_sys(written);
    return {
        std::to_string(size),
        fmt::timeStamp(std::chrono::time_point_cast<std::chrono::system_clock::duration>(when))};
}

bool OpenFile(const AnalysisSettings& s, RunState& state, Host& host, fs::path& path,
              const std::string& title, const std::string& ext) {
    const std::string dir = directoryOf(path);
    // A missing proposed directory is only warned about; the dialog still opens.
    if (!directoryExists(dir)) {
        std::error_code error;
        host.message("[OpenFile] A proposed directory, i.e. the \"" + dir +
                     "\" does not exist.\r\n" +
                     "This directory still will be shown in the dialog window header,\r\n" +
                     "but the dialog will be opened with the working directory, i.e. with the \"" +
                     fs::current_path(error).string() +
                     "\" or with the \"My Documents\" directory instead.\r\n" +
                     "You should choose the proper one.");
    }
    // The current path is offered as the proposed file and its directory as the start directory.
    const auto chosen = host.openDialog({title, path.string(), dir, ext, filterFor(ext)});
    // path changes only on confirmation; after a cancel it keeps its proposal, and that proposal
    // is checked for existence.
    if (chosen) path = *chosen;
    if (!chosen && !fileExists(path))
        host.message("You have not pointed a data file. Default file\r\n" + path.string() +
                     "\r\ndoes not exist!");
    // The init file is rewritten even after a cancel, with the paths as they now stand.
    rememberChoices(s, state, host);
    // Reports only whether the dialog was confirmed, not whether the file exists; FileOpening
    // checks that.
    return chosen.has_value();
}

void FileOpening(const AnalysisSettings& s, RunState& state, Host& host, fs::path& path,
                 const std::string& title, const std::string& ext, const FileLabels& labels) {
    // Leaves the loop only with an existing file at path, or by throwing ProgramHalt.
    for (;;) {
        if (!OpenFile(s, state, host, path, title, ext)) {
            // Yes clears the path and opens the dialog once more with no proposal; Retry restarts
            // the loop with the old path; Abort halts the program.
            const Answer answer = host.ask(
                "[FileOpening] You haven't pointed a file or \"" + path.string() +
                    "\" does not exist. You can retry or program will be halted.\r\nCheck, repair "
                    "or delete the init file, i.e. the \"" +
                    initFilePath(state.programDirectory).string() +
                    "\" if the file path is incorrect or click \"YES\" to call \"Open\" window "
                    "with empty initial directory",
                Buttons::YesAbortRetry, true);
            if (answer == Answer::Abort) throw ProgramHalt("no " + ext + " file was chosen");
            if (answer != Answer::Yes) continue;
            path.clear();
            // Its result is ignored. The existence test below decides, so a cancel here leaves an
            // empty path and leads to the false-file question.
            OpenFile(s, state, host, path, title, ext);
        }
        // The chosen path is checked again before it is accepted.
        if (fileExists(path)) break;
        const Answer answer =
            host.ask("[FileOpening] You have pointed false file \"" + path.string() +
                         "\". You can retry or program will be halted",
                     Buttons::AbortRetry, true);
        // Any answer but Abort repeats the whole choice from the dialog.
        if (answer == Answer::Abort) throw ProgramHalt("the " + ext + " file does not exist");
    }
    const auto [size, time] = fileInfo(path);
    // fileInfo gives "?" as the size only when the file exists but its size cannot be read.
    if (size == "?")
        host.message("There was sth wrong with the \"" + path.string() +
                     "\". Its size could be not evaluated.");
    showFile(host, path, labels);
}

bool WhereSave(const AnalysisSettings& s, RunState& state, Host& host, fs::path& path,
               const std::string& titlePrefix, const std::string& ext) {
    // Returns true only with a settled path: one chosen in a dialog or a confirmed default that,
    // if it exists, the operator agreed to overwrite. Returns false only when the operator answers
    // Abort.
    for (;;) {
        const std::string dir = directoryOf(path);
        const bool dirExists = directoryExists(dir);
        if (!dirExists)
            host.message("[WhereSave] A proposed directory, i.e. the \"" + dir +
                         "\" does not exist.");
        bool result = false;
        // The title is titlePrefix plus "." ext and a closing quote, so the caller's prefix opens
        // the quote: "…eg. \"/r/rec" becomes "…eg. \"/r/rec.spc\"".
        const FileDialog dialog{titlePrefix + "." + ext + "\"", path.string(), dir, ext,
                                filterFor(ext)};
        if (auto chosen = host.saveDialog(dialog)) {
            path = *chosen;
            rememberChoices(s, state, host);
            result = true;
        } else {
            // Yes accepts the current path as it is; Retry, when the directory exists, opens a
            // second dialog; Abort gives up.
            const Answer answer =
                host.ask("[WhereSave] You have'nt pointed a file. Should a default file be "
                         "pointed, i.e. \"\r\n" +
                             path.string() + "\"?",
                         Buttons::YesAbortRetry, true);
            // Shown after the question whatever its answer, but only when the proposed directory
            // exists.
            if (dirExists)
                host.message("[WhereSave] Check, whether there was not something wrong with the "
                             "file path \"" +
                             path.string() + "\" or check the init file text, i.e. the \"" +
                             initFilePath(state.programDirectory).string() +
                             "\". Repair or delete it, especially when no \"Save Dialog\" was "
                             "opened for this file.");
            if (answer == Answer::Abort) return false;
            if (answer == Answer::Yes) {
                result = true;
            } else if (dirExists) {
                // The second attempt keeps the title and file name but starts in the program
                // directory.
                FileDialog retry = dialog;
                retry.fileName = path.filename().string();
                retry.initialDir = state.programDirectory.string();
                if (auto chosen = host.saveDialog(retry)) {
                    path = *chosen;
                    rememberChoices(s, state, host);
                    result = true;
                }
            }
        }
        // A cancelled second dialog, or Retry with a missing directory, goes round again with the
        // same path.
        if (!result) continue;
        // No to overwriting restarts with the dialog; an absent file is only announced.
        if (fileExists(path)) {
            if (host.ask("[WhereSave] File \"" + path.string() + "\" exists, overwrite it?.",
                         Buttons::YesNo, false, "Saving spectral analyses results") == Answer::No)
                continue;
        } else {
            host.message("[WhereSave] File \"" + path.string() + "\" does not exists.");
        }
        return true;
    }
}

void openFiles(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    // dir and base hold the old results path. They feed the dialog title and, when no results file
    // gets opened, the report's proposed path.
    auto [dir, base] = splitPath(state.resultsPath);
    const std::string waveBase = splitPath(state.wavePath).second;
    // The proposal is the old results directory with the WAV's name: results "/r/x.spc" and wave
    // "/w/rec.wav" give "/r/rec.spc".
    state.resultsPath = fs::path(dir) / (waveBase + ".spc");
    showFile(host, state.resultsPath, resultsLabels);
    for (;;) {
        const bool chosen =
            WhereSave(s, state, host, state.resultsPath,
                      "Save spectrum analysis results, into eg. \"" + dir + "/" + base, "spc");
        if (chosen) {
            // A failed create loops back to the dialog without asking; only an aborted WhereSave
            // leads to the question below.
            if (files.results.create(state.resultsPath)) {
                state.resultsFileOpen = true;
                showFile(host, state.resultsPath, resultsLabels);
                break;
            }
            state.resultsFileOpen = false;
            host.message("The file \"" + state.resultsPath.string() +
                         "\" could not be opened. There was something wrong with the path. Check "
                         "it; or check init file text, i.e. \"" +
                         initFilePath(state.programDirectory).string() +
                         "\". Repiair or delete it");
            continue;
        }
        // Abort here gives up the results file and moves on to the report; Retry shows the save
        // dialog again.
        const Answer answer =
            host.ask("[openFiles], Analysis results, i.e. \"" + state.resultsPath.string() +
                         "\" will not be saved!\r\nYou can retry or abort to continue with no "
                         "saving. Remember, it is a must for the \"WindowsSearch\" procedure.",
                     Buttons::AbortRetry, true);
        if (answer == Answer::Abort) {
            files.results.close();
            state.resultsFileOpen = false;
            break;
        }
    }

    // With results open, the report is proposed beside them: "/r/rec.spc" gives
    // "/r/recReport.txt".
    if (files.results.isOpen()) std::tie(dir, base) = splitPath(state.resultsPath);
    state.reportPath = fs::path(dir) / (base + "Report.txt");
    for (;;) {
        const bool chosen =
            WhereSave(s, state, host, state.reportPath,
                      "Save to report file slides and windows searching results into eg. \"" + dir +
                          "/" + base + "Report",
                      "txt");
        if (chosen) {
            // A report that cannot be created: say so and choose again (or go on without it).
            if (files.report.create(state.reportPath)) {
                showFile(host, state.reportPath, reportLabels);
                // The heading is written and flushed before the analysis begins.
                writeReportHeading(s, state, files.report, host);
                files.report.flush();
                // The viewer's save buttons are enabled only while a report exists, and they are
                // disabled again on every failed attempt.
                host.view().setEnabled(Control::ViewerSaveRecordButton, true);
                host.view().setEnabled(Control::ViewerSaveHistoryButton, true);
                return;
            }
            host.message("The report file \"" + state.reportPath.string() +
                         "\" could not be created. Choose another place, or abort to continue "
                         "without a report.");
        }
        // Reached both after a failed create and after an aborted dialog; either way the operator
        // is asked, and Abort goes on without a report.
        host.view().setEnabled(Control::ViewerSaveRecordButton, false);
        host.view().setEnabled(Control::ViewerSaveHistoryButton, false);
        const Answer answer =
            host.ask("[openFiles], Report file, i.e. \"" + state.reportPath.string() +
                         "\" will not be created! Remember, it is a must for the WindowsSearch "
                         "procedure.\r\nYou can retry or abort to continue with no saving.",
                     Buttons::AbortRetry, true);
        if (answer == Answer::Abort) return;
    }
}

void openGaussFile(const AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    // The proposal builds on the results path when a results file is open, otherwise on the
    // previous Gauss path: with "/r/rec.spc" open it is "/r/recGaussSearch.txt".
    auto [dir, base] = splitPath(state.resultsPath);
    if (!files.results.isOpen()) std::tie(dir, base) = splitPath(state.gaussPath);
    state.gaussPath = fs::path(dir) / (base + "GaussSearch.txt");
    for (;;) {
        const bool chosen = WhereSave(s, state, host, state.gaussPath,
                                      "Save gaussian windows searching results only into eg. \"" +
                                          dir + "/" + base + "GaussSearch",
                                      "txt");
        if (chosen) {
            if (files.gauss.create(state.gaussPath)) {
                showFile(host, state.gaussPath, gaussLabels);
                // The file is created with a one-line title before any search result is written.
                files.gauss.write("Results of analysis of the Gauss weigts window\r\n");
                files.gauss.flush();
                return;
            }
            host.message("The Gauss search results file \"" + state.gaussPath.string() +
                         "\" could not be created. Choose another place, or abort to continue "
                         "without it.");
        }
        // As for the report: Abort goes on without the file, and Retry shows the dialog again.
        const Answer answer = host.ask(
            "[openFiles], Analysis results of the Gauss window search, i.e. \"" +
                state.gaussPath.string() +
                "\" will not be saved, it is a must for the WindowsSearch procedure.\r\nYou can "
                "retry or abort to continue with no saving.",
            Buttons::AbortRetry, true);
        if (answer == Answer::Abort) return;
    }
}

bool prepareInputData(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                      WaveHeader& header, bool windowsSearchActive) {
    // Switches the view to the data source page before any dialog opens.
    host.view().event(ViewEvent::ShowDataSourcePage);
    for (;;) {
        // FileOpening either returns with an existing WAV or throws ProgramHalt.
        FileOpening(s, state, host, state.wavePath,
                    "Open wave file, eg. \"" + state.wavePath.string() + "\"", "wav", waveLabels);
        // readWaveHead fills header; a false result means the file exists but cannot serve as
        // input.
        if (readWaveHead(host, state.wavePath, header)) break;
        // A file that is no usable WAV is a false file, like one that does not exist.
        if (host.ask("[FileOpening] You have pointed false file \"" + state.wavePath.string() +
                         "\". You can retry or program will be halted",
                     Buttons::AbortRetry, true) == Answer::Abort)
            throw ProgramHalt("the wav file cannot be analysed");
    }
    // A rate too high for the settings at all halts the run later, with its own message.
    if (header.sampleRate <= 65535)
        if (auto problem = jumpProblem(s, header.sampleRate)) {
            host.message(*problem);
            return false;
        }
    // The category file is proposed beside the WAV under its name: "/w/rec.wav" gives
    // "/w/rec.cath".
    const auto [waveDir, waveBase] = splitPath(state.wavePath);
    state.cathPath = fs::path(waveDir) / (waveBase + ".cath");
    FileOpening(s, state, host, state.cathPath,
                "Open cath type file, eg. \"" + state.cathPath.string() + "\"", "cath", cathLabels);
    // Output files are chosen only after both inputs exist and the rate check has passed.
    openFiles(s, state, files, host);
    if (windowsSearchActive) openGaussFile(s, state, files, host);
    host.view().setText(Control::StartPromptLabel, "Click EXIT to start wave signal loading");
    // The init data go to the report only if openFiles created it.
    if (files.report.isOpen() && !writeInitData(s, state, files.report, host))
        host.message("Could not write the \"init\" data to report file.\r\nProgram error, debug "
                     "whether the \"reportFile\" was opened or turn to the author");
    return true;
}

// The input paths end in a wildcard name rather than a real file, so they pass FileOpening's
// existence check only after the operator picks a file.
void applyDefaultPaths(RunState& state, const fs::path& home) {
    const fs::path data = home / "apl" / "annotation" / "AnnotationResults";
    const fs::path results = home / "apl" / "spectrum" / "SpectrResults";
    state.wavePath = data / "*.wav";
    state.cathPath = data / "*.cath";
    state.resultsPath = results / "signal_spectra_and_cepstra.spc";
    state.reportPath = results / "signal_spectra_and_cepstra_report.txt";
    state.gaussPath = results / "signal_spectra_and_cepstra_GaussSearchResults.txt";
}

} // namespace spectral
