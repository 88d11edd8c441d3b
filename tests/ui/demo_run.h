// What the window tests share: the program's state and view driven by an operator's clicks and
// typing, and a short demo recording with the files a run writes beside it.
#pragma once

#include "files/init_file.h"
#include "files/run_files.h"
#include "files/results_reader.h"
#include "files/streams.h"
#include "desktop_program.h"
#include "qt_host.h"
#include "scripted_qt_host.h"
#include "start/start_window.h"
#include "support/test_files.h"
#include "vowel_synth.h"
#include "windows_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spectral {
namespace testing {

namespace fs = std::filesystem;


// The program's state and view, and what an operator does with the controls of its windows.
struct ProgramRig {
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    WindowsView view{s, state};
    ScriptedQtHost host{view};
    fs::path dir;      // where the program and its init file live
    int endedWith = -1; // the code the program ended with

    explicit ProgramRig(fs::path directory) : dir(std::move(directory)) {
        fs::create_directories(dir);
    }
    // The program in `dir`, its init file there too, on a screen of the reference size.
    ProgramPlace place() const { return {dir, dir, dir, {1680, 1050}}; }
    virtual ~ProgramRig() = default;

    virtual QWidget* at(Control c) const = 0;
    QAbstractButton* button(Control c) const { return qobject_cast<QAbstractButton*>(at(c)); }
    void click(Control c) { button(c)->click(); }
    void setBox(Control c, bool on) {
        if (button(c)->isChecked() != on) click(c);
    }
    // Types the text over the edit's and presses Return.
    void type(Control c, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(at(c));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The preview is left at once: the run goes on to the loading.
    void leavePreview() {
        if (!at(Control::StartPreviewBox)->isHidden() &&
            view.enabled(Control::StartPreviewExitButton))
            click(Control::StartPreviewExitButton);
    }
};

// A short demo recording with its labels, and the files a run writes beside it.
struct RunPlace {
    fs::path dir, wave, cath, results, report;
    explicit RunPlace(const std::string& name, int sampleRate = 16000, double seconds = 2.0) {
        dir = scratchFile("window_runs", name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        wave = dir / "demo.wav";
        cath = dir / "demo.cath";
        results = dir / "demo.spc";
        report = dir / "demoReport.txt";
        const auto rec = fixtures::demoRecording(sampleRate, seconds);
        fixtures::writeWav(wave, rec.samples, rec.sampleRate);
        fixtures::writeCath(cath, rec.labels);
    }
};

inline void expectRunDialogs(ScriptedQtHost& host, const RunPlace& place) {
    host.expectFile("Open wave file", place.wave.string())
        .expectFile("Open cath type file", place.cath.string())
        .expectFile("Save spectrum analysis results", place.results.string())
        .expect("[WhereSave] File \"" + place.results.string() + "\" does not exists.")
        .expectFile("Save to report file", place.report.string())
        .expect("[WhereSave] File \"" + place.report.string() + "\" does not exists.")
        .expect("End of file encountered!")
        .expect("End of the file reading! It was read 32000 numbers.");
}

// The init file in `directory` proposes the demo's files in the dialogs, as the demo script's
// does.
inline void proposeFiles(RunView& view, const RunPlace& place, const fs::path& directory) {
    AnalysisSettings s;
    RunState state;
    state.wavePath = place.wave;
    state.cathPath = place.cath;
    state.resultsPath = place.results;
    state.reportPath = place.report;
    state.gaussPath = place.dir / "demoGaussSearch.txt";
    state.outputCode = outputCodeOf(s);
    state.standardizeCode = standardizeCodeOf(s);
    ScriptedQtHost quiet(view);
    writeInitFile(s, state, quiet, directory);
}

// The data records of a results file: everything after its eight header records.
inline std::string dataRecords(const fs::path& results) {
    ResultsReader reader(results);
    return readBytes(results).substr(8u * reader.header().recordSize);
}

// The batch tool with `options` on the demo writes the data records the window run wrote.
inline void expectRecordsOfTheBatch(const RunPlace& place, const std::string& options) {
    const fs::path batchResults = place.dir / "batch.spc";
    const std::string command = std::string(SPECTRAL_BATCH_PROGRAM) + " --quiet " + options +
                                " --cath " + place.cath.string() + " --output " +
                                batchResults.string() + " " + place.wave.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(dataRecords(place.results), dataRecords(batchResults));
}

// The report's sections of a finished run, in the order they must appear.
inline void expectReportSections(const fs::path& report) {
    const std::string text = readBytes(report);
    std::size_t at = 0;
    for (const char* section :
         {"Wave and cath data reading started at: ", "Report file path:", "Input files paths:",
          "Output files paths:", "Cathegories names:", "Wave and cath data reading finished at: ",
          "Spectral analyses started at: ", "Table 1.", "Table 2.", "Analysis parameters:",
          "Spectral analyses finished at: ", "Normalised streams:"}) {
        const auto found = text.find(section, at);
        EXPECT_NE(found, std::string::npos) << section;
        if (found != std::string::npos) at = found;
    }
}

} // namespace testing
} // namespace spectral
