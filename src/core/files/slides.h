// Slides (every vector of one portion) and averaging histories, appended to the report on the
// operator's request.
#pragma once

#include "analysis/settings.h"

namespace spectral {

class Host;
struct RunFiles;

// Appends the slide of the current portion (filled while saveRecordRequested was set) to the
// report and clears the request.
void saveSlide(const AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

// Appends the averaging histories of the current portion to the report.
void saveHistory(const AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

} // namespace spectral
