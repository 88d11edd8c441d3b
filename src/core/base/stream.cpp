/*
 * The per-stream facts live in one table indexed by stream id, from which the lookup, the default
 * stream choice and the multi-mean bundle mapping are all read. Only streamTraits exposes the rows
 * themselves.
 */
#include "base/stream.h"

namespace spectral {

namespace {

// Row i describes the stream whose id is i, so the rows follow the enum order; each row gives
// caption, tag, domain, code bit, influence row and default choice.
constexpr std::array<StreamTraits, streamCount> table = {{
    {"0.  Original input window", "signal", 2, 0, 0, true},
    {"1.  Power &spectrum (PS)", "PS", 3, 2, 2, true},
    {"2.  Spectrum phase  (aPS)", "aPS", 5, 7, -1, false},
    {"3.  Cepstraly &smoothed PS (sPS)", "sPS", 3, 3, 3, false},
    {"4.  Time constant PS (cPS)", "cPS", 3, 6, 6, true},
    {"5.  Time varying PS  (vPS)", "vPS", 3, 5, 5, true},
    {"6.  Smoothed &mel PS (msPS)", "msPS", 3, 4, 4, true},
    {"7.  Power &cepstrum (PC)", "PC", 4, 8, 7, true},
    {"8.  Time constant PC (cPC)", "cPC", 4, 11, 10, false},
    {"9.  Time varying PC (vPC)", "vPC", 4, 10, 9, true},
    {"10.  Mel power cepstr&um (mPC)", "mPC", 4, 9, 8, true},
    {"11.  Multi mean  (mm cPS or cPC or vPS or vPC)", "mm", 0, 12, 11, false},
}};

constexpr std::array<Stream, 4> bundleStreams = {Stream::vPS, Stream::cPS, Stream::vPC,
                                                 Stream::cPC};

} // namespace

const StreamTraits& streamTraits(Stream stream) {
    // at() throws std::out_of_range for an id cast from a number above 11.
    return table.at(streamIndex(stream));
}

std::array<bool, streamCount> defaultStreamChoice() {
    std::array<bool, streamCount> choice{};
    for (std::size_t i = 0; i < table.size(); ++i) choice[i] = table[i].chosenByDefault;
    return choice;
}

Stream bundleStream(std::uint8_t bundle) {
    // Only the low two bits choose, so any byte maps to one of the four: bundle 6 gives 6 & 3 = 2,
    // vPC.
    return bundleStreams[bundle & 3u];
}

} // namespace spectral
