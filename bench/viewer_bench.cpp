// A continuous run of the visualization window with graphs off against spectral-batch's pass
// over the same recording and settings: what the window's view, handlers and event processing
// cost a run that draws nothing. The window is built outside the timed part, as it is once per
// program; both runs write their results (and the window's run its report) to the temporary
// directory.
#include "batch/batch_run.h"
#include "files/run_files.h"
#include "qt_host.h"
#include "run/run_driver.h"
#include "visualization_window.h"
#include "vowel_synth.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include <chrono>
#include <filesystem>

namespace spectral {
namespace {

namespace fs = std::filesystem;

// Answers every question with its quickest answer (yes to overwriting) and every file dialog with
// the run's files, without building the dialogs: the benchmark times the run, not the dialogs.
class QuietHost : public QtHost {
public:
    QuietHost(RunView& view, fs::path dir) : QtHost(view), dir_(std::move(dir)) {}

    void message(std::string_view) override {}
    Answer ask(std::string_view text, Buttons buttons, bool, std::string_view) override {
        if (text.find("overwrite") != std::string_view::npos) return Answer::Yes;
        return quickestAnswer(buttons);
    }
    void waitForEvents() override {
        ++waits;
        QtHost::waitForEvents();
    }
    int waits = 0;
    double runSeconds = 0;
    std::optional<std::string> openDialog(const FileDialog& d) override { return pick(d); }
    std::optional<std::string> saveDialog(const FileDialog& d) override { return pick(d); }

private:
    std::optional<std::string> pick(const FileDialog& d) const {
        const char* name = d.defaultExt == "wav"    ? "demo.wav"
                           : d.defaultExt == "cath" ? "demo.cath"
                           : d.defaultExt == "spc"  ? "window.spc"
                                                    : "windowReport.txt";
        return (dir_ / name).string();
    }

    fs::path dir_;
};

fs::path recordingDir() {
    static const fs::path dir = [] {
        const fs::path d = fs::temp_directory_path() / "viewer_bench";
        fs::create_directories(d);
        const auto rec = fixtures::demoRecording(16000, 60.0);
        fixtures::writeWav(d / "demo.wav", rec.samples, 16000);
        fixtures::writeCath(d / "demo.cath", rec.labels);
        return d;
    }();
    return dir;
}

void BM_windowRunGraphsOff(benchmark::State& st) {
    const fs::path dir = recordingDir();
    std::uint32_t portions = 0;
    int waits = 0;
    double runSeconds = 0;
    for (auto _ : st) {
        st.PauseTiming();
        AnalysisSettings settings;
        RunState state;
        RunFiles files;
        settings.jumpMs = 10;
        state.wavePath = dir / "demo.wav";
        state.cathPath = dir / "demo.cath";
        state.resultsPath = dir / "window.spc";
        state.reportPath = dir / "windowReport.txt";
        VisualizationWindow window(settings, state, files);
        QuietHost host(window.view(), dir);
        window.setHost(host);
        static_cast<QCheckBox*>(window.control(Control::ViewerShowGraphsBox))->click();
        st.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        spectrAnalyser(settings, state, files, host, "");
        runSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        portions = state.savedCount;
        waits = host.waits;
    }
    st.counters["portions"] = portions;
    st.counters["waits"] = waits;
    st.counters["run_ms"] = 1000 * runSeconds / double(st.iterations());
}
BENCHMARK(BM_windowRunGraphsOff)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_batchRun(benchmark::State& st) {
    const fs::path dir = recordingDir();
    BatchOptions options;
    options.averaging = 63; // the window's averaging count at start
    options.output = dir / "batch.spc";
    options.report = dir / "batchReport.txt"; // as the window's run keeps one
    options.force = true;
    options.quiet = true;
    std::uint32_t portions = 0;
    for (auto _ : st) {
        const BatchFileResult r = runBatchFile(options, dir / "demo.wav");
        if (!r.ok) st.SkipWithError(r.error.c_str());
        portions = r.portions;
    }
    st.counters["portions"] = portions;
}
BENCHMARK(BM_batchRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace spectral

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
