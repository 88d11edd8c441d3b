// The WAV header reader and, for a header it accepts, the sample loading.
#include "analysis/wave_file.h"
#include "fuzz_input_file.h"
#include "view/silent_host.h"

namespace spectral {

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& path = fuzz::inputFile(".wav");
    if (!fuzz::writeInput(path, data, size)) return 0;
    SilentHost host;
    WaveHeader header;
    if (!readWaveHead(host, path, header)) return 0;
    RunState state;
    if (!allocateSignal(host, state, header, 256)) return 0;
    loadSignalSamples(host, state, path, header);
    if (state.sampleCount + 1 > state.signal.size()) __builtin_trap();
    return 0;
}

} // namespace spectral
