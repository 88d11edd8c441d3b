// The init file "SpectrInit.txt": the operator's last paths, category names, stream and
// standardize choices and a few options, kept between program runs in the program's directory.
//
// Eleven lines, ISO-8859-1 on disk, CR LF: the wave, results, report, Gauss search and category
// paths; the "Nbr of sounds examples" text; the four category names; and line 11 with four
// integers "standardizeCode outputCode averagingFrames categoriesFromCenter".
//
// Bits of the output code (and rows of the standardize code): 0 original signal, 1 weighted
// signal, 2 PS, 3 sPS, 4 msPS, 5 vPS, 6 cPS, 7 aPS, 8 PC, 9 mPC, 10 vPC, 11 cPC, 12 multi mean.
// Output bits 13-14 hold the "CCR bundle" index; standardize bit 13 is zeroFirstBin. Bit 1 has
// no stream of its own, and the phase (bit 7) is never standardized.
#pragma once

#include "analysis/settings.h"

#include <filesystem>
#include <string_view>

namespace spectral {

class Host;

inline constexpr std::string_view initFileName = "SpectrInit.txt";

// The user's home directory ($HOME), which stands in for the program's drive.
std::filesystem::path homeDirectory();
// Where the sibling annotation program keeps recordings and category files.
std::filesystem::path annotationDataDirectory(const std::filesystem::path& home);

std::filesystem::path initFilePath(const std::filesystem::path& directory);

// Loads the init file in `directory` into the settings and the run state. A missing file sets
// only the category path (to the annotation data directory under `home`); a file shorter than
// 128 bytes is ignored. Problems are reported through the host; the values read before a
// failure stay in force.
void initFile(AnalysisSettings& settings, RunState& state, Host& host,
              const std::filesystem::path& directory,
              const std::filesystem::path& home = homeDirectory());

// Rewrites the whole init file from the current values. The codes written are
// state.standardizeCode and state.outputCode (those of the last completed run or file read).
// The new text goes to a temporary file that replaces the old one only once it is complete, so
// a failed write leaves the previous file as it was.
void writeInitFile(const AnalysisSettings& settings, const RunState& state, Host& host,
                   const std::filesystem::path& directory);

} // namespace spectral
