/*
 * Reads a WAV file's header by walking its RIFF chunks to the first "fmt " and "data" chunks,
 * refuses anything that is not PCM or has zero fields, shows the header in the run view, then
 * loads little-endian 16-bit samples into the run's signal with progress updates. The calls go in
 * order: readWaveHead fills a WaveHeader, allocateSignal sizes state.signal from the bytes
 * actually present, and loadSignalSamples fills signal[1..count] and sets the mean and standard
 * deviation. Slot 0 and every slot past the last sample read are left zero. Event processing
 * during loading can set state.readingBreak to stop the read early.
 */
#include "analysis/wave_file.h"

#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace spectral {

namespace {

// 12 bytes of RIFF head, 8 of fmt chunk head, 16 of fmt fields and 8 of data chunk head; used only
// as the smallest file size accepted.
constexpr std::uint64_t canonicalHeaderBytes = 44;
constexpr std::uint64_t fmtFieldBytes = 16;
// WAVE_FORMAT_EXTENSIBLE carries the real format code in the first two bytes of its sub-format
// GUID, 24 bytes into the fmt payload.
constexpr std::uint16_t extensibleTag = 0xFFFE;
// The fields buffer is extensibleSubFormatAt + 2 bytes, so a long enough fmt chunk also yields the
// sub-format's two tag bytes.
constexpr std::uint64_t extensibleSubFormatAt = 24;
// Samples converted per read between two progress updates.
constexpr std::size_t readBlockSamples = 1 << 16;

// Little-endian: bytes 0x34 0x12 give 0x1234.
std::uint16_t u16At(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
std::uint32_t u32At(const unsigned char* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
std::array<char, 4> idAt(const unsigned char* p) {
    return {char(p[0]), char(p[1]), char(p[2]), char(p[3])};
}
bool idIs(const std::array<char, 4>& id, std::string_view text) {
    return std::string_view(id.data(), id.size()) == text;
}
std::string idText(const std::array<char, 4>& id) {
    return std::string(id.data(), id.size());
}

// Reads n bytes at pos; false when the file holds fewer.
bool readAt(std::ifstream& in, std::uint64_t pos, unsigned char* buffer, std::size_t n) {
    // A previous short read leaves eof/fail set, and seekg does nothing on a failed stream, so the
    // flags are cleared first.
    in.clear();
    in.seekg(static_cast<std::streamoff>(pos));
    in.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(n));
    return in.gcount() == static_cast<std::streamsize>(n);
}

// Empty for anything that is not a regular file or whose size cannot be queried.
std::optional<std::uint64_t> sizeOf(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    return size;
}

struct Chunk {
    // As the chunk head states it; it may reach past the end of a truncated file.
    std::uint32_t size = 0;
    std::uint64_t payload = 0; // file offset of the chunk's first payload byte
};

std::string refusal(const std::filesystem::path& wave, std::string_view reason) {
    return "The wave file \"" + wave.string() + "\" cannot be analysed: " + std::string(reason);
}

std::string formatName(std::uint16_t tag) {
    switch (tag) {
    case 1:
        return "PCM";
    case 2:
        return "ADPCM";
    case 3:
        return "IEEE float";
    case 6:
        return "A-law";
    case 7:
        return "mu-law";
    case 0x11:
        return "IMA ADPCM";
    case 0x55:
        return "MP3";
    default:
        return "format-" + std::to_string(tag);
    }
}

void showHeader(RunView& view, const std::filesystem::path& wave, const WaveHeader& h) {
    static constexpr std::array<std::string_view, waveHeaderFieldCount> captions = {
        "RIFF  4",
        "file length  4",
        "WAWE  4",
        "fmt  4",
        "0x00000010 lengt of fmt data  4",
        "0x0001 Format tag: 1=PCM  2",
        "channels Channels: 1=mono, 2=stereo  2",
        "sample rate Samples per s  4",
        "bytes/s sample rate*block align  4",
        "block align channels*bits/sample/8  2",
        "bits/sample 8 or 16  2",
        "data  4",
        "length of the data block  4",
    };
    // Must stay in the same order as captions, since both are written by index. Both chunk ids are
    // fixed text because the chunks were found by those ids.
    const std::array<std::string, waveHeaderFieldCount> values = {
        idText(h.chunkId),
        std::to_string(h.fileLength),
        idText(h.format),
        idText(h.subChunkId),
        std::to_string(h.fmtLength),
        std::to_string(h.formatTag),
        std::to_string(h.channels),
        std::to_string(h.sampleRate),
        std::to_string(h.bytesPerSecond),
        std::to_string(h.blockAlign),
        std::to_string(h.bitsPerSample),
        idText(h.dataId),
        std::to_string(h.dataLength),
    };
    for (int i = 0; i < waveHeaderFieldCount; ++i) {
        view.setText(waveHeaderCaption(i), std::string(captions[i]));
        view.setText(waveHeaderValue(i), values[i]);
    }
    view.setText(Control::StartWaveParametersLabel, "Wave file parameters: " + wave.string());
    view.setText(Control::StartSamplingRateEdit, std::to_string(h.sampleRate));
}

// Percent of the asked-for samples read so far, as the progress display shows it.
int progressPercent(std::int64_t count, std::int64_t last) {
    // With zero or one sample expected, this jumps straight from 0 to 100 once any sample past
    // last is counted.
    if (last <= 0) return count > last ? 100 : 0;
    // Example: 500 of last = 999 gives 50.05, shown as 50.
    return static_cast<int>(fmt::roundHalfEven(static_cast<long double>(count) / last * 100.0L));
}

void showProgress(Host& host, std::int64_t count, std::int64_t last) {
    const int percent = progressPercent(count, last);
    RunView& view = host.view();
    view.setText(Control::StartReadingPercentLabel, std::to_string(percent) + "%");
    view.setPosition(Control::StartReadingProgress, std::clamp(percent, 0, 100));
    host.processEvents();
}

} // namespace

// Picks the power of two nearest, on a log scale, to last/100, so the display updates about a
// hundred times. Example: last = 999999 gives log2(9999.99) ≈ 13.29, rounded to 13, so a step of
// 8192; at most 2^31, at least 1.
std::uint32_t progressStep(std::int64_t last) {
    if (last <= 0) return 1;
    const long double exponent = std::log(static_cast<long double>(last) / 100.0L) / std::log(2.0L);
    const long long rounded = fmt::roundHalfEven(exponent);
    if (rounded <= 0) return 1;
    return std::uint32_t(1) << std::min<long long>(rounded, 31);
}

// The caller's header is written only once every check has passed; each refusal leaves it
// untouched and shows one message.
bool readWaveHead(Host& host, const std::filesystem::path& wave, WaveHeader& header) {
    std::error_code error;
    if (!std::filesystem::exists(wave, error)) {
        host.message("Can not show Wave Head because file \"" + wave.string() +
                     "\" does not exist; turn to the author...");
        return false;
    }
    // Checked before opening: opening a FIFO would wait for a writer.
    const auto fileSize = sizeOf(wave);
    if (!fileSize) {
        host.message(refusal(wave, "it is not a regular file."));
        return false;
    }
    std::ifstream in(wave, std::ios::binary);
    if (!in) {
        host.message(refusal(wave, "it cannot be opened for reading."));
        return false;
    }
    if (*fileSize < canonicalHeaderBytes) {
        host.message(refusal(wave, "it is only " + std::to_string(*fileSize) +
                                       " bytes long, shorter than the 44 bytes of a WAV header."));
        return false;
    }
    unsigned char riff[12];
    if (!readAt(in, 0, riff, sizeof riff) ||
        std::string_view(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
        std::string_view(reinterpret_cast<char*>(riff + 8), 4) != "WAVE") {
        host.message(refusal(wave, "it is not a WAV file (it does not begin with \"RIFF\" and "
                                   "\"WAVE\")."));
        return false;
    }

    // Chunks start at even offsets: an odd-sized chunk is followed by one pad byte.
    std::optional<Chunk> fmtChunk, dataChunk;
    // Stops when both chunks are found or no full 8-byte chunk head fits. Each step advances pos
    // by at least 8, and 64-bit positions cannot overflow from 32-bit sizes, so the walk ends.
    for (std::uint64_t pos = 12; pos + 8 <= *fileSize && !(fmtChunk && dataChunk);) {
        unsigned char head[8];
        if (!readAt(in, pos, head, sizeof head)) break;
        const Chunk chunk{u32At(head + 4), pos + 8};
        const auto id = idAt(head);
        if (!fmtChunk && idIs(id, "fmt ")) fmtChunk = chunk;
        if (!dataChunk && idIs(id, "data")) dataChunk = chunk;
        // Example: a 5-byte chunk with payload at 20 puts the next chunk head at 26.
        pos = chunk.payload + chunk.size + (chunk.size & 1u);
    }
    if (!fmtChunk) {
        host.message(refusal(wave, "it has no format (\"fmt \") chunk, so its sampling rate and "
                                   "sample layout are unknown."));
        return false;
    }
    // The chunk's stated size, clipped to the bytes the file really holds after its payload start.
    const std::uint64_t fmtPresent =
        std::min<std::uint64_t>(fmtChunk->size, *fileSize - fmtChunk->payload);
    if (fmtPresent < fmtFieldBytes) {
        host.message(refusal(wave, "its format (\"fmt \") chunk holds only " +
                                       std::to_string(fmtPresent) +
                                       " bytes, fewer than the 16 a WAV format description "
                                       "needs."));
        return false;
    }
    if (!dataChunk) {
        host.message(refusal(wave, "it has no \"data\" chunk, so it holds no samples."));
        return false;
    }
    // Zero-filled so a short fmt chunk leaves unread bytes at zero.
    unsigned char fields[extensibleSubFormatAt + 2] = {};
    const std::size_t fieldBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(fmtPresent, sizeof fields));
    if (!readAt(in, fmtChunk->payload, fields, fieldBytes)) {
        host.message(refusal(wave, "its format (\"fmt \") chunk cannot be read."));
        return false;
    }

    WaveHeader read;
    read.chunkId = idAt(riff);
    read.fileLength = u32At(riff + 4);
    read.format = idAt(riff + 8);
    read.subChunkId = {'f', 'm', 't', ' '};
    read.fmtLength = fmtChunk->size;
    read.formatTag = u16At(fields);
    read.channels = u16At(fields + 2);
    read.sampleRate = u32At(fields + 4);
    read.bytesPerSecond = u32At(fields + 8);
    read.blockAlign = u16At(fields + 12);
    read.bitsPerSample = u16At(fields + 14);
    read.dataId = {'d', 'a', 't', 'a'};
    read.dataLength = dataChunk->size;
    read.dataOffset = dataChunk->payload;
    // Clipped like fmtPresent; allocation is sized from this, not from dataLength.
    read.dataAvailable = std::min<std::uint64_t>(dataChunk->size, *fileSize - dataChunk->payload);

    if (read.sampleRate == 0) {
        host.message(refusal(wave, "its header gives a sampling rate of 0 Hz."));
        return false;
    }

    // Samples that are not PCM integers, or a layout of nothing, read as 16-bit samples would
    // be a plainly wrong result.
    std::uint16_t format = read.formatTag;
    // The sub-format tag is read only when the fmt chunk held all 26 bytes; otherwise 0xFFFE stays
    // and is refused below as not PCM.
    if (format == extensibleTag && fieldBytes == sizeof fields)
        format = u16At(fields + extensibleSubFormatAt);
    if (format != 1) {
        host.message(refusal(wave, "its samples are " + formatName(format) +
                                       " data, not PCM; only PCM samples can be analysed."));
        return false;
    }
    std::string zeros;
    for (const auto& [value, name] : {std::pair<unsigned, const char*>{read.channels, "channels"},
                                      {read.bitsPerSample, "bits per sample"},
                                      {read.blockAlign, "block align"}})
        if (value == 0) zeros += (zeros.empty() ? "" : ", ") + std::string(name);
    if (!zeros.empty()) {
        host.message(refusal(wave, "its header gives 0 for " + zeros + "."));
        return false;
    }
    // At least one whole 2-byte sample must lie past the data offset.
    if (read.dataLength == 0 || *fileSize < read.dataOffset + 2) {
        host.message(refusal(wave, "its \"data\" chunk holds no samples."));
        return false;
    }

    header = read;
    showHeader(host.view(), wave, header);

    // Other layouts are accepted after a warning, and are read as if 16-bit mono.
    if (header.channels != 1 || header.bitsPerSample != 16) {
        const std::string layout =
            std::to_string(header.channels) + (header.channels == 1 ? " channel" : " channels") +
            " of " + std::to_string(header.bitsPerSample) + "-bit " + formatName(format) + " data";
        host.message("The wave file \"" + wave.string() + "\" is not 16-bit mono PCM: it holds " +
                     layout +
                     ". It will be read as 16-bit mono samples all the same, so the analysis "
                     "may not mean much.");
    }
    return true;
}

// Entries are one leading slot plus ceil(dataAvailable / 2) samples plus max(windowWidth, 1) - 1
// more, so padding of at least 1 covers slot 0 and slots 1..samples always hold every sample.
// Example: 7 bytes and width 256 give 4 + 256 = 260 entries.
bool allocateSignal(Host& host, RunState& state, const WaveHeader& header,
                    std::uint16_t windowWidth) {
    // Sized from the bytes present, not from what the header claims: a damaged length must not
    // ask for memory the file cannot fill.
    const std::uint64_t samples = header.dataAvailable / 2 + header.dataAvailable % 2;
    const std::uint64_t padding = std::max<std::uint16_t>(windowWidth, 1);
    state.signal = {}; // give the old signal back before asking for the new one
    try {
        const std::uint64_t entries = samples + padding;
        if (entries > state.signal.max_size()) throw std::length_error("signal");
        state.signal.assign(static_cast<std::size_t>(entries), 0);
    } catch (const std::exception&) { // bad_alloc or length_error
        state.signal = {};
        host.message("Could not assign memory to signal container. Probaly the signal is too long");
        return false;
    }
    return true;
}

void loadSignalSamples(Host& host, RunState& state, const std::filesystem::path& wave,
                       const WaveHeader& header) {
    RunView& view = host.view();
    view.setEnabled(Control::StartRunButton, false);
    view.setText(Control::StartStatusBar,
                 "Data loading from file \"" + wave.string() + "\" to memory");
    host.processEvents();

    auto& signal = state.signal;
    // Index of the last sample from the header's claimed length, used only for progress:
    // dataLength 7 gives 3.
    const std::int64_t last = (std::int64_t(header.dataLength) + 1) / 2 - 1;
    const std::uint32_t step = progressStep(last);
    // Never past the signal's end, whatever the file holds by now.
    const std::int64_t capacity = signal.empty() ? 0 : std::int64_t(signal.size()) - 1;
    const std::int64_t limit = std::min(last + 1, capacity);

    const auto fileSize = sizeOf(wave);
    std::ifstream in;
    if (fileSize) in.open(wave, std::ios::binary);
    const bool opened = fileSize && in;
    // A failed open or a non-regular file leaves unitsInFile at 0, so nothing is read but the
    // statistics and messages below still run.
    if (opened) in.seekg(static_cast<std::streamoff>(header.dataOffset));
    // Whole 2-byte units left in the file: an odd last byte is never read.
    std::int64_t unitsInFile = 0;
    if (opened && *fileSize > header.dataOffset)
        unitsInFile = static_cast<std::int64_t>((*fileSize - header.dataOffset) / 2);

    state.readingBreak = false;
    std::int64_t count = 0;
    std::int64_t sum = 0, sumOfSquares = 0;
    std::vector<unsigned char> block;
    if (limit > 0 && unitsInFile > 0)
        block.resize(2 * std::size_t(std::min<std::int64_t>(
                             {limit, unitsInFile, std::int64_t(readBlockSamples)})));

    while (count < limit && count < unitsInFile && !state.readingBreak) {
        // Each read ends at the next multiple of step, so the modulo check below fires exactly
        // then. Example: step 8192 and count 10000 give 16384.
        const std::int64_t nextUpdate = (count / step + 1) * step;
        const std::int64_t stop =
            std::min({limit, unitsInFile, nextUpdate, count + std::int64_t(readBlockSamples)});
        const std::int64_t wanted = stop - count;
        in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(2 * wanted));
        const std::int64_t got = in.gcount() / 2;
        // Shrinking unitsInFile to count makes the loop end on its next test, and atEnd then
        // reports true.
        if (got < wanted) unitsInFile = count + got; // the file shrank since it was measured
        for (std::int64_t i = 0; i < got; ++i) {
            const auto sample = static_cast<std::int16_t>(u16At(&block[std::size_t(2 * i)]));
            // Pre-increment puts the first sample in slot 1, keeping slot 0 free.
            signal[std::size_t(++count)] = sample;
            sum += sample;
            sumOfSquares += std::int64_t(sample) * sample;
        }
        // Progress events can set readingBreak, which the loop tests before the next read.
        if (got > 0 && count % step == 0) showProgress(host, count, last);
    }
    // False when the capacity, the header's length or a break stopped reading before the file's
    // whole 2-byte units ran out.
    const bool atEnd = count >= unitsInFile;

    const long double mean = count > 0 ? static_cast<long double>(sum) / count : 0.0L;
    // Population variance as mean of squares minus squared mean, in long double.
    long double variance =
        count > 0 ? static_cast<long double>(sumOfSquares) / count - mean * mean : 0.0L;
    if (variance < 0) variance = 0; // rounding of a constant signal
    state.signalMean = mean;
    state.signalStdDev = std::sqrt(variance);
    view.setText(Control::StartTotalMeanLabel, fmt::floatToStr(state.signalMean));
    view.setText(Control::StartTotalDeviationLabel, fmt::floatToStr(state.signalStdDev));
    // A final update so the display ends at the true count even when it is not a multiple of step.
    showProgress(host, count, last);
    host.beep();
    host.processEvents();

    if (opened) {
        host.message(atEnd ? "End of file encountered!" : "End of the file was not reached!");
        host.message("End of the file reading! It was read " + std::to_string(count) + " numbers.");
    } else {
        host.message("The samples of the wave file \"" + wave.string() +
                     "\" cannot be read: the file cannot be opened.");
    }

    // Truncated to 32 bits; the slots beyond count are zeroed next.
    state.sampleCount = static_cast<std::uint32_t>(count);
    if (!signal.empty()) {
        signal[0] = 0;
        // Zeroes slot 0 and every slot after the last sample read, so padding and slots the file
        // never filled hold zeros.
        std::fill(signal.begin() + std::ptrdiff_t(count) + 1, signal.end(), std::int16_t(0));
    }

    in.close();
    view.setText(Control::StartStatusBar, "");
    host.processEvents();
}

} // namespace spectral
