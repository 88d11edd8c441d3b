// Settings, run state and a scripted host with the buffers of one window width in place.
#pragma once

#include "analysis/settings.h"
#include "support/scripted_host.h"

#include <string>

namespace spectral::testing {

struct AnalysisRig {
    AnalysisSettings settings;
    RunState state;
    ScriptedHost host;

    explicit AnalysisRig(std::uint16_t width = 256, double rate = 16000.0, double jumpMs = 10.0) {
        settings.samplingRate = rate;
        settings.jumpMs = jumpMs;
        setJumpFromRate(settings, host, rate);
        setWindowWidth(settings, state, host, std::to_string(width));
        host.shown.clear();
    }

    std::uint32_t n() const { return settings.windowWidth; }
};

} // namespace spectral::testing
