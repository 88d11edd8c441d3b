// The twelve output streams a run can write, by what they carry.
#pragma once

#include <cstddef>
#include <cstdint>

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

} // namespace spectral
