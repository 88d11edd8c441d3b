#include "analysis/extended_log.h"
#include "analysis/fft.h"
#include "analysis/weighting_windows.h"
#include "analysis/wide_log_powers.h"
#include "base/cpu_features.h"
#include "null_host.h"
#include "vowel_synth.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace spectral {
namespace {

// Every bin 0..N/2 of every portion of the 20-s demo recording (Hamming, 10 ms hop) and its
// power, floored as the analysis floors it: what the power spectrum takes the logarithm of.
struct DemoBins {
    std::uint32_t binsPerPortion = 0;
    std::vector<double> re, im;
    std::vector<long double> powers;
};

const DemoBins& demoBins(std::uint32_t width) {
    static DemoBins bins;
    if (bins.binsPerPortion == width / 2 + 1) return bins;
    AnalysisSettings s;
    RunState state;
    bench::NullHost host;
    s.showGraphs = false;
    setWindowWidth(s, state, host, std::to_string(width));
    windowWeights(s, state, host);
    const auto demo = fixtures::demoRecording(16000, 20.0);
    bins = DemoBins{width / 2 + 1, {}, {}, {}};
    for (std::size_t start = 0; start + width <= demo.samples.size(); start += 160) {
        for (std::uint32_t k = 0; k < width; ++k)
            state.frameRe[k] = demo.samples[start + k] * state.weights[k];
        forwardTransformReal(s, state, state.frameRe.data(), state.frameIm.data());
        for (std::uint32_t k = 0; k <= width / 2; ++k) {
            const long double re = state.frameRe[k], im = state.frameIm[k];
            const long double p = (re * re + im * im) / s.widthSquared;
            bins.re.push_back(state.frameRe[k]);
            bins.im.push_back(state.frameIm[k]);
            bins.powers.push_back(p < 2.2250738585072014e-308L ? 2.2250738585072014e-308L : p);
        }
    }
    return bins;
}

// The dB value of each power: logl, or the fast path with its fallback. `fallback share` is the
// part of the powers the fast path leaves to logl.
void BM_decibels(benchmark::State& st, bool fast) {
    const auto& powers = demoBins(512).powers;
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

// The same powers four bins at a time from the transform's bins, with the scalar path for the
// bins the wide path leaves, as the power spectrum runs it.
void BM_decibelsFourBinsAtATime(benchmark::State& st) {
    if (!avx2FmaAvailable()) {
        st.SkipWithError("no AVX2 with FMA here");
        return;
    }
    const DemoBins& bins = demoBins(512);
    const std::uint32_t count = bins.binsPerPortion;
    std::vector<double> out(bins.powers.size());
    std::vector<std::uint32_t> pending(count);
    std::size_t left = 0;
    for (auto _ : st) {
        left = 0;
        for (std::size_t first = 0; first < bins.powers.size(); first += count) {
            const std::uint32_t listed =
                wideLogPowers(&bins.re[first], &bins.im[first], &out[first], count,
                              1.0 / (512.0 * 512.0), 4.34294482L, pending.data());
            for (std::uint32_t i = 0; i < listed; ++i)
                out[first + pending[i]] = scaledLog(bins.powers[first + pending[i]], 4.34294482L);
            left += listed;
        }
        benchmark::DoNotOptimize(out.data());
    }
    st.SetItemsProcessed(st.iterations() * std::int64_t(bins.powers.size()));
    st.counters["fallback share"] = double(left) / double(bins.powers.size());
}
BENCHMARK(BM_decibelsFourBinsAtATime);

} // namespace
} // namespace spectral
