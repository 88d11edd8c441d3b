#include "analysis/extended_log.h"
#include "analysis/fft.h"
#include "analysis/weighting_windows.h"
#include "null_host.h"
#include "vowel_synth.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace spectral {
namespace {

// The powers the power spectrum takes the logarithm of: every bin 0..N/2 of every portion of
// the 20-s demo recording (Hamming, 10 ms hop), floored as the analysis floors them.
const std::vector<long double>& demoPowers(std::uint32_t width) {
    static std::vector<long double> powers;
    static std::uint32_t madeFor = 0;
    if (madeFor == width) return powers;
    AnalysisSettings s;
    RunState state;
    bench::NullHost host;
    s.showGraphs = false;
    setWindowWidth(s, state, host, std::to_string(width));
    windowWeights(s, state, host);
    const auto demo = fixtures::demoRecording(16000, 20.0);
    powers.clear();
    for (std::size_t start = 0; start + width <= demo.samples.size(); start += 160) {
        for (std::uint32_t k = 0; k < width; ++k)
            state.frameRe[k] = demo.samples[start + k] * state.weights[k];
        forwardTransformReal(s, state, state.frameRe.data(), state.frameIm.data());
        for (std::uint32_t k = 0; k <= width / 2; ++k) {
            const long double re = state.frameRe[k], im = state.frameIm[k];
            const long double p = (re * re + im * im) / s.widthSquared;
            powers.push_back(p < 2.2250738585072014e-308L ? 2.2250738585072014e-308L : p);
        }
    }
    madeFor = width;
    return powers;
}

// The dB value of each power: logl, or the fast path with its fallback. `fallback share` is the
// part of the powers the fast path leaves to logl.
void BM_decibels(benchmark::State& st, bool fast) {
    const auto& powers = demoPowers(512);
    std::vector<double> out(powers.size());
    for (auto _ : st) {
        for (std::size_t i = 0; i < powers.size(); ++i)
            out[i] = fast ? scaledLog(powers[i], 4.34294482L)
                          : static_cast<double>(4.34294482L * logl(powers[i]));
        benchmark::DoNotOptimize(out.data());
    }
    st.SetItemsProcessed(st.iterations() * std::int64_t(powers.size()));
    std::size_t fallbacks = 0;
    for (long double p : powers) {
        double value;
        fallbacks += !scaledLogFast(p, 4.34294482L, value);
    }
    st.counters["fallback share"] = double(fallbacks) / double(powers.size());
}
BENCHMARK_CAPTURE(BM_decibels, extended_logl, false);
BENCHMARK_CAPTURE(BM_decibels, fast_path, true);

} // namespace
} // namespace spectral
