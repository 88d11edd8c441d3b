// make-fuzz-seeds DIR: small seed inputs for the fuzz targets of tests/fuzz, in DIR/wave,
// DIR/category and DIR/results: a canonical WAV and the chunk layouts a reader must walk, short
// category files, and results files written by a real pass over a short recording.
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "vowel_synth.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the bytes as they are, replacing any existing file; the stream state is checked after the
// write, so an open or write failure throws.
void put(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Overwrites four bytes in place, little-endian; at + 3 must already lie inside b.
void putU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// The canonical 44-byte header with a "LIST" chunk between "fmt " and "data".
Bytes withListChunk(const Bytes& wav) {
    // The first 36 bytes are the RIFF header and the 16-byte fmt chunk, so the LIST chunk lands
    // just before the data chunk.
    Bytes out(wav.begin(), wav.begin() + 36);
    const Bytes list = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0};
    out.insert(out.end(), list.begin(), list.end());
    out.insert(out.end(), wav.begin() + 36, wav.end());
    // The RIFF size at offset 4 counts everything after its own 8 bytes, so it must be recomputed
    // after the insert.
    putU32(out, 4, std::uint32_t(out.size() - 8));
    return out;
}

// WAVE_FORMAT_EXTENSIBLE with the PCM sub-format.
Bytes extensible(const Bytes& wav) {
    Bytes out(wav.begin(), wav.begin() + 36);
    // The fmt chunk grows from 16 to 40 bytes with the 24 bytes appended below, and offset 20
    // holds the format tag.
    putU32(out, 16, 40);
    out[20] = 0xFE;
    out[21] = 0xFF;
    const Bytes extra = {22, 0, 16,   0, 4,    0, 0, 0,    1, 0,    0,    0,
                         0,  0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), wav.begin() + 36, wav.end());
    putU32(out, 4, std::uint32_t(out.size() - 8));
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make-fuzz-seeds DIR\n";
        return 2;
    }
    const fs::path dir = argv[1];
    try {
        // work holds the temporary input for the batch passes and is removed at the end.
        for (const char* sub : {"wave", "category", "results", "work"})
            fs::create_directories(dir / sub);
        // At 8000 Hz this gives 40 silence samples, 240 for the vowel, 40, 160 and 40, i.e. 520
        // samples, so the WAV is 44 + 1040 bytes.
        const auto data = spectral::fixtures::synthesize(
            {{'a', 200.0, 0.03, 'A', 'W', 30}, {'u', 120.0, 0.02, 'B', 'M', 60}}, 0.005, 8000, 3);
        const Bytes wav = spectral::fixtures::encodeWav(data.samples, 8000);
        put(dir / "wave" / "canonical.wav", wav);
        put(dir / "wave" / "list-chunk.wav", withListChunk(wav));
        put(dir / "wave" / "extensible.wav", extensible(wav));
        // The header still declares 1040 data bytes while only 15 follow, the last of them half a
        // sample.
        Bytes shortData(wav.begin(), wav.begin() + 44 + 15); // odd length, data cut short
        put(dir / "wave" / "truncated.wav", shortData);

        const Bytes cath = spectral::fixtures::encodeCath(data.labels);
        put(dir / "category" / "whole.cath", cath);
        // 42 bytes are ten whole 4-byte records plus two bytes of an eleventh.
        put(dir / "category" / "short.cath", Bytes(cath.begin(), cath.begin() + 42));

        const fs::path wave = dir / "work" / "seed.wav";
        put(wave, wav);
        put(dir / "work" / "seed.cath", cath);
        const std::vector<std::vector<std::string>> passes = {
            {"--width", "16", "--streams", "0,7"},
            {"--width", "8", "--streams", "1,11", "--jump-ms", "20"},
        };
        int n = 0;
        // args is a copy, so the shared tail can be appended per pass; each pass writes
        // results/passN.spc from the same seed recording.
        for (auto args : passes) {
            const fs::path out = dir / "results" / ("pass" + std::to_string(++n) + ".spc");
            args.insert(args.end(), {"--force", "--output", out.string(), wave.string()});
            const auto result = spectral::runBatchFile(spectral::parseBatchOptions(args), wave);
            // A failed pass ends the tool with status 1 and leaves the work directory in place.
            if (!result.ok) throw std::runtime_error(result.error);
        }
        fs::remove_all(dir / "work");
    } catch (const std::exception& e) {
        std::cerr << "make-fuzz-seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
