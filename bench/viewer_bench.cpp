// A continuous run of the visualization window with graphs off against spectral-batch's pass
// over the same recording and settings: what the window's view, handlers and event processing
// cost a run that draws nothing. The window is built outside the timed part, as it is once per
// program; both runs write their results (and the window's run its report) to the temporary
// directory.
#include "batch/batch_run.h"
#include "file_answering_host.h"
#include "offscreen_benchmarks.h"
#include "run/run_driver.h"
#include "vowel_synth.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include <chrono>
#include <filesystem>

namespace spectral {
namespace {

namespace fs = std::filesystem;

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
        fixtures::WindowRun run(dir, "demo");
        static_cast<QCheckBox*>(run.window.control(Control::ViewerShowGraphsBox))->click();
        st.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        spectrAnalyser(run.settings, run.state, run.files, run.host, "");
        runSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        portions = run.state.savedCount;
        waits = run.host.waits;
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
    return runOffscreenBenchmarks(argc, argv);
}
