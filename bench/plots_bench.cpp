// One portion of the demo recording analysed with every default curve drawn on the window
// image (offscreen), against the same portion with the image detached: the difference is
// what drawing costs a continuous run with graphs on.
#include "demo_window.h"
#include "offscreen_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace spectral {
namespace {

void BM_portionDrawn(benchmark::State& st, bool drawn) {
    fixtures::PlotDemo demo(std::uint16_t(st.range(0)), 5.0);
    fixtures::DemoWindow window(demo);
    if (!drawn) window.view.setCanvas(nullptr);
    std::int32_t position = 0;
    for (auto _ : st) {
        position = window.run(position, 1);
        if (position > demo.lastPosition()) position = 0;
        benchmark::DoNotOptimize(window.canvas.image().constBits());
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(BM_portionDrawn, drawn, true)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_portionDrawn, not_drawn, false)
    ->Arg(256)
    ->Arg(1024)
    ->Unit(benchmark::kMicrosecond);

// The frames of every panel and the strip, as a repaint draws them.
void BM_frames(benchmark::State& st) {
    fixtures::PlotDemo demo(256, 1.0);
    fixtures::DemoWindow window(demo);
    for (auto _ : st) window.view.drawFrames(128, true);
}
BENCHMARK(BM_frames)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace spectral

int main(int argc, char** argv) {
    return runOffscreenBenchmarks(argc, argv);
}
