// The twelve output streams a run can write, by what they carry.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace spectral {

// The ids are stored in results files and init files: never renumber them.
enum class Stream : std::uint8_t {
    Signal = 0,     // the raw samples of the portion
    PS = 1,         // power spectrum
    aPS = 2,        // spectrum phase
    sPS = 3,        // cepstrally smoothed power spectrum
    cPS = 4,        // time-constant part of the power spectrum
    vPS = 5,        // time-varying part of the power spectrum
    msPS = 6,       // smoothed mel spectrum
    PC = 7,         // power cepstrum
    cPC = 8,        // time-constant part of the power cepstrum
    vPC = 9,        // time-varying part of the power cepstrum
    mPC = 10,       // mel power cepstrum
    MultiMean = 11, // the bundle's component averaged over 20 further lengths
};

inline constexpr int streamCount = 12;

constexpr std::size_t streamIndex(Stream s) {
    return static_cast<std::size_t>(s);
}

// What a stream is and how the output and standardize codes and the descriptors name it.
struct StreamTraits {
    std::string_view caption; // the start window's box ("&" marks an accelerator)
    std::string_view tag;     // short column name (multi mean: its sub-streams are mm11..mm30)
    std::uint8_t
        domain;       // 2 time signal, 3 spectrum, 4 cepstrum, 5 phase (multi mean: its bundle's)
    int codeBit;      // bit of the output and standardize codes
    int influenceRow; // row of the influence codes; -1 for the phase
    bool chosenByDefault;
};

const StreamTraits& streamTraits(Stream stream);

// The default choice of streams: every stream but the phase, sPS, cPC and multi mean.
std::array<bool, streamCount> defaultStreamChoice();

// The stream whose component the multi-mean sub-streams average, for bundle 0..3
// (vPS, cPS, vPC, cPC).
Stream bundleStream(std::uint8_t bundle);

} // namespace spectral
