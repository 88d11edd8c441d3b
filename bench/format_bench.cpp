// Number formatting as the run's read-outs and the report use it: the low-quefrency read-out
// formats four cepstrum values in general layout every portion.
#include "format.h"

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

void BM_generalReadout(benchmark::State& st) {
    const std::vector<double> values = cepstrumValues();
    std::size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(spectral::fmt::general(values[i], 6, 2));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(BM_generalReadout);

void BM_fixedReadout(benchmark::State& st) {
    const std::vector<double> values = cepstrumValues();
    std::size_t i = 0;
    for (auto _ : st) {
        benchmark::DoNotOptimize(spectral::fmt::fixed(values[i], 8, 2));
        i = (i + 1) % values.size();
    }
}
BENCHMARK(BM_fixedReadout);

} // namespace
