// Loading a 16-bit WAV recording: the header shown field by field in the start window, then the
// samples into RunState::signal with their count, mean and population standard deviation.
//
// Conventions a reader trips over:
//  * The RIFF chunks are walked (id + little-endian u32 size, odd sizes padded by one byte), so
//    LIST, fact and other chunks before the samples are skipped. A canonical file has its
//    samples at byte 44.
//  * signal[0] is 0; samples occupy 1..sampleCount; the rest of signal is zero padding of at
//    least windowWidth entries, so the last portions may run past the last sample.
//  * (dataLength + 1) / 2 samples are asked for, read in whole 2-byte units: an odd last byte at
//    the end of the file is never read, while an odd length followed by more bytes takes the
//    next byte as the high half of its last sample.
//  * Whatever the header says, the samples are read as signed 16-bit mono; other layouts get a
//    warning only.
#pragma once

#include "analysis/settings.h"

#include <array>
#include <cstdint>
#include <filesystem>

namespace spectral {

class Host;

// The 13 header fields as the start window shows them. The RIFF/WAVE fields come from bytes
// 0..11; the others from the file's real "fmt " and "data" chunks.
struct WaveHeader {
    std::array<char, 4> chunkId{};
    std::uint32_t fileLength = 0; // file length - 8, as the file claims
    std::array<char, 4> format{};
    std::array<char, 4> subChunkId{};
    std::uint32_t fmtLength = 0;
    std::uint16_t formatTag = 0, channels = 0;
    std::uint32_t sampleRate = 0, bytesPerSecond = 0;
    std::uint16_t blockAlign = 0, bitsPerSample = 0;
    std::array<char, 4> dataId{};
    std::uint32_t dataLength = 0;    // bytes, as the data chunk claims
    std::uint64_t dataOffset = 44;   // where the samples start in the file
    std::uint64_t dataAvailable = 0; // sample bytes present from dataOffset, at most dataLength
};

// Reads the header and shows it (captions in StartWaveChunkIdCaption..24, values in
// StartWaveChunkIdValue..37, StartWaveParametersLabel, the rate in StartSamplingRateEdit). Returns
// false after one message when the file cannot be used (missing, too short, not RIFF/WAVE, no
// usable "fmt " or "data" chunk, rate 0); the header and the view are then left as they were.
bool readWaveHead(Host& host, const std::filesystem::path& wave, WaveHeader& header);

// Sizes state.signal to ceil(dataAvailable / 2) + windowWidth zeros. Returns false with a
// message when the memory cannot be had.
bool allocateSignal(Host& host, RunState& state, const WaveHeader& header,
                    std::uint16_t windowWidth);

// Fills state.signal from entry 1 on and sets sampleCount, signalMean and signalStdDev, showing
// progress about once per percent; processEvents() at each progress update is where the
// operator's break request (state.readingBreak) arrives, and the reading stops there.
void loadSignalSamples(Host& host, RunState& state, const std::filesystem::path& wave,
                       const WaveHeader& header);

// Samples between two progress updates: 2^Round(log2(last / 100)), at least 1, where last is
// the number of samples asked for minus one.
std::uint32_t progressStep(std::int64_t last);

} // namespace spectral
