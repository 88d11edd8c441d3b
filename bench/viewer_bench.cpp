// A continuous run of the visualization window with graphs off against spectral-batch's pass
// over the same recording and settings: what the window's view, handlers and event processing
// cost a run that draws nothing. The window is built outside the timed part, as it is once per
// program; both runs write their results (and the window's run its report) to the temporary
// directory. The two runs are timed apart, and in pairs for their ratio.
#include "batch/batch_run.h"
#include "file_answering_host.h"
#include "offscreen_benchmarks.h"
#include "run/run_driver.h"
#include "vowel_synth.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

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

// A window ready for a continuous run with graphs off, shown first when `shown`.
void prepareWindow(fixtures::WindowRun& run, bool shown) {
    static_cast<QCheckBox*>(run.window.control(Control::ViewerShowGraphsBox))->click();
    if (shown) run.window.show();
    // What building the window (and removing the last one) left to the event loop is done
    // before any run, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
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
        prepareWindow(run, st.range(1) != 0);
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

BatchOptions batchOptions(const fs::path& dir) {
    BatchOptions options;
    options.averaging = 63; // the window's averaging count at start
    options.output = dir / "batch.spc";
    options.report = dir / "batchReport.txt"; // as the window's run keeps one
    options.force = true;
    options.quiet = true;
    return options;
}

void BM_batchRun(benchmark::State& st) {
    const fs::path dir = recordingDir(st.range(0));
    const BatchOptions options = batchOptions(dir);
    std::uint32_t portions = 0;
    for (auto _ : st) {
        const BatchFileResult r = runBatchFile(options, dir / "demo.wav");
        if (!r.ok) st.SkipWithError(r.error.c_str());
        portions = r.portions;
    }
    st.counters["portions"] = portions;
}
BENCHMARK(BM_batchRun)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The window's run and the batch's, back to back in every iteration (in turns, each first every
// other time), so that both meet the machine in the same state. This VM's speed changes by 10 %
// and more from one second to the next, which moves a ratio of two medians taken apart by as
// much; `ratio` is the median of the iterations' own ratios of process CPU time.
void BM_windowOverBatch(benchmark::State& st) {
    const fs::path dir = recordingDir(st.range(0));
    const BatchOptions options = batchOptions(dir);
    std::vector<double> ratios, windowMs, batchMs;
    const auto batchRun = [&] {
        const double start = processCpuSeconds();
        const BatchFileResult r = runBatchFile(options, dir / "demo.wav");
        if (!r.ok) st.SkipWithError(r.error.c_str());
        return processCpuSeconds() - start;
    };
    for (auto _ : st) {
        st.PauseTiming();
        fixtures::WindowRun run(dir, "demo");
        prepareWindow(run, st.range(1) != 0);
        st.ResumeTiming();
        const bool batchFirst = ratios.size() % 2 != 0;
        double batch = batchFirst ? batchRun() : 0;
        const double start = processCpuSeconds();
        spectrAnalyser(run.settings, run.state, run.files, run.host, "");
        const double window = processCpuSeconds() - start;
        if (!batchFirst) batch = batchRun();
        ratios.push_back(window / batch);
        windowMs.push_back(1000 * window);
        batchMs.push_back(1000 * batch);
    }
    st.counters["ratio"] = median(ratios);
    st.counters["window_ms"] = median(windowMs);
    st.counters["batch_ms"] = median(batchMs);
}
BENCHMARK(BM_windowOverBatch)
    ->ArgsProduct({{20, 60}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(4.0);

} // namespace
} // namespace spectral

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv);
}
