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

// The demo recording's voices over the given number of seconds, made once per length.
fs::path recordingDir(std::int64_t seconds) {
    const fs::path d =
        fs::temp_directory_path() / ("viewer_bench_" + std::to_string(seconds) + "s");
    if (!fs::exists(d / "demo.cath")) {
        fs::create_directories(d);
        const auto rec = fixtures::demoRecording(16000, double(seconds));
        fixtures::writeWav(d / "demo.wav", rec.samples, 16000);
        fixtures::writeCath(d / "demo.cath", rec.labels);
    }
    return d;
}

// range(1): the window already shown and painted before the run starts, as when the operator
// unticks "stepwise" after stepping, against shown by the run as it starts.
void BM_windowRunGraphsOff(benchmark::State& st) {
    const fs::path dir = recordingDir(st.range(0));
    std::uint32_t portions = 0;
    int waits = 0;
    double runSeconds = 0;
    for (auto _ : st) {
        st.PauseTiming();
        fixtures::WindowRun run(dir, "demo");
        static_cast<QCheckBox*>(run.window.control(Control::ViewerShowGraphsBox))->click();
        if (st.range(1)) run.window.show();
        // What building the window (and removing the last one) left to the event loop is done
        // before any run, as in the program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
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
// 20 s is the bundled demo's length; the window's cost per run weighs less on longer recordings.
BENCHMARK(BM_windowRunGraphsOff)
    ->ArgsProduct({{20, 60}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_batchRun(benchmark::State& st) {
    const fs::path dir = recordingDir(st.range(0));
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
BENCHMARK(BM_batchRun)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace spectral

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv);
}
