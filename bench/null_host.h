// A host that shows nothing and never waits: the numbers alone are measured.
#pragma once

#include "view/silent_host.h"

namespace spectral::bench {

class NullHost : public SilentHost {
public:
    NullHost() { view_.setShowsReadouts(false); }
};

} // namespace spectral::bench
