#include "run/dispatcher.h"
#include "null_host.h"
#include "vowel_synth.h"

#include <benchmark/benchmark.h>

#include <string>

namespace spectral {
namespace {

enum class Chain { Default, Whole };

// One portion through the analyses the chosen streams need, positions walking over the demo
// recording at a 10 ms hop, graphs off, stream cells filled as for a results file.
void BM_portion(benchmark::State& st, Chain chain) {
    AnalysisSettings s;
    RunState state;
    bench::NullHost host;
    s.showGraphs = false;
    if (chain == Chain::Whole) {
        s.streamChosen.fill(true);
        s.standardizeStream.fill(false);
    }
    deriveAnalysisNeeds(s);
    if (chain == Chain::Whole) s.doAPS = true;
    assignStreamSlots(s, state);
    state.resultsFileOpen = true;
    s.jumpMs = 10;
    setJumpFromRate(s, host, s.samplingRate);
    setWindowWidth(s, state, host, std::to_string(st.range(0)));

    const auto recording = fixtures::demoRecording(16000, 5.0);
    state.signal.assign(recording.samples.size() + 1 + s.windowWidth, 0);
    std::copy(recording.samples.begin(), recording.samples.end(), state.signal.begin() + 1);
    const std::int32_t last = static_cast<std::int32_t>(recording.samples.size());

    std::int32_t position = 0;
    for (auto _ : st) {
        copyPortion(s, state, position);
        analysePortionSpectra(s, state, host, position, position == 0);
        benchmark::DoNotOptimize(state.streamArray.data());
        position += s.jumpPoints;
        if (position > last) position = 0;
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK_CAPTURE(BM_portion, default_streams, Chain::Default)->Arg(256)->Arg(1024);
BENCHMARK_CAPTURE(BM_portion, whole_chain_multi_mean, Chain::Whole)->Arg(256)->Arg(1024);

} // namespace
} // namespace spectral
