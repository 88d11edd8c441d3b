/*
 * Times three transforms of one fixed input at widths 256, 1024 and 4096. The three are the
 * in-place radix-2 transform on separate real and imaginary arrays, the real-input transform and
 * the even cosine transform. Tables sets the width through setWindowWidth, whose run state
 * supplies the bit-reversal, stage, sine, cosine and fast tables each transform is handed. It
 * builds the input once, outside the timed loop. Only the in-place transform overwrites its input,
 * so only its loop restores re and im.
 */
#include "analysis/fast_transforms.h"
#include "analysis/fft.h"
#include "null_host.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace spectral {
namespace {

struct Tables {
    AnalysisSettings settings;
    RunState state;
    std::vector<double> re, im, input;

    explicit Tables(std::uint16_t n) {
        bench::NullHost host;
        setWindowWidth(settings, state, host, std::to_string(n));
        input.resize(n);
        // A deterministic sine of amplitude 1000 plus a repeating 0..6 step, the same for every
        // run and width.
        for (std::uint32_t k = 0; k < n; ++k) input[k] = std::sin(0.37 * k) * 1000 + (k % 7);
        re = input;
        im.assign(n, 0.0);
    }
};

// The literal radix-2 transform, as the program defines it.
void BM_fftInPlace(benchmark::State& st) {
    Tables t(static_cast<std::uint16_t>(st.range(0)));
    // The width as setWindowWidth accepted it, not the raw benchmark argument.
    const std::uint32_t n = t.settings.windowWidth;
    for (auto _ : st) {
        std::copy(t.input.begin(), t.input.end(), t.re.begin());
        std::fill(t.im.begin(), t.im.end(), 0.0);
        fftInPlace(t.state.bitReversal, t.state.fftStages, t.state.sinTable, t.state.cosTable,
                   t.re.data(), t.im.data(), n);
        benchmark::DoNotOptimize(t.re.data());
    }
}
BENCHMARK(BM_fftInPlace)->Arg(256)->Arg(1024)->Arg(4096);

// A real sequence through the half-size complex transform.
void BM_realForwardTransform(benchmark::State& st) {
    Tables t(static_cast<std::uint16_t>(st.range(0)));
    for (auto _ : st) {
        realForwardTransform(t.state.fast, t.input.data(), t.re.data(), t.im.data());
        benchmark::DoNotOptimize(t.re.data());
    }
}
BENCHMARK(BM_realForwardTransform)->Arg(256)->Arg(1024)->Arg(4096);

// A real even sequence (the cepstral steps) through its cosine-sum form.
void BM_evenCosineTransform(benchmark::State& st) {
    Tables t(static_cast<std::uint16_t>(st.range(0)));
    for (auto _ : st) {
        evenCosineTransform(t.state.fast, t.input.data(), t.re.data());
        benchmark::DoNotOptimize(t.re.data());
    }
}
BENCHMARK(BM_evenCosineTransform)->Arg(256)->Arg(1024)->Arg(4096);

} // namespace
} // namespace spectral
