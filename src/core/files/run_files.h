// The files a run keeps open from the file choosing to the end of a pass.
#pragma once

#include "files/category_file.h"
#include "files/report.h"
#include "files/results_file.h"

namespace spectral {

struct RunFiles {
    ResultsFile results;
    CategoryFile categories;
    ReportFile report;
    ReportFile gauss; // the Gauss search results (text, like the report)
};

} // namespace spectral
