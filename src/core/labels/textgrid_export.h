// The labels and F0 of a results file as a Praat TextGrid, to be opened beside the recording.
//
// Portion n (from 1) starts at sample (n-1)*jump and is labelled by the sample at its centre,
// (n-1)*jump + W/2; that centre, divided by the rate, is the portion's time. Each run of
// portions with the same phon code becomes one interval whose boundaries lie halfway between
// the centres of the last portion of one run and the first of the next; the first interval
// starts at 0 and the last ends with the recording (when its length is known; otherwise where the
// last portion's window ends). Portions centred past the recording's end are left out: they only
// carry the last label on. Every portion with a positive F0 becomes a point at its centre,
// marked with the F0 in Hz.
#pragma once

#include "files/results_reader.h"

#include <cstdint>
#include <optional>
#include <string>

namespace spectral {

// The TextGrid in Praat's long text format, UTF-8. The jump comes from the header; `jump`
// overrides it and is needed when the header could not record it (above 255 samples).
// `sampleCount` is the recording's length. Throws ResultsFormatError when no jump is known.
std::string resultsTextGrid(ResultsReader& reader, std::optional<std::uint32_t> jump,
                            std::optional<std::int64_t> sampleCount);

} // namespace spectral
