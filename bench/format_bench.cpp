// Number formatting as the run's read-outs and the report use it: the low-quefrency read-out
// formats four cepstrum values in general layout every portion.
#include "base/format.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<double> cepstrumValues() {
    std::mt19937_64 random(3);
    std::normal_distribution<double> value(0.0, 500.0);
    std::vector<double> v(4096);
    for (double& x : v) x = value(random);
    return v;
}

// One value of the read-out's spread formatted per iteration.
template <class Format> void formatEach(benchmark::State& st, Format format) {
    const std::vector<double> values = cepstrumValues();
    std::size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(format(values[i]));
        i = (i + 1) % values.size();
    }
}

void BM_generalReadout(benchmark::State& st) {
    formatEach(st, [](double v) { return spectral::fmt::general(v, 6, 2); });
}
BENCHMARK(BM_generalReadout);

void BM_fixedReadout(benchmark::State& st) {
    formatEach(st, [](double v) { return spectral::fmt::fixed(v, 8, 2); });
}
BENCHMARK(BM_fixedReadout);

} // namespace
