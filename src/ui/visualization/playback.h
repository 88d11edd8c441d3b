// The Play button: the run's recording, from memory, through the default audio output.
#pragma once

#include "visualization/viewer_controls.h"

#include <memory>

namespace spectral {

class Playback {
public:
    Playback(ViewerControls& controls, const AnalysisSettings& settings, const RunState& state);
    ~Playback();

    // Plays or stops; a recording that can not be played is told through the host.
    void toggle();
    bool playing() const;

private:
    class Player;

    ViewerControls& controls_;
    const AnalysisSettings& settings_;
    const RunState& state_;
    std::unique_ptr<Player> player_;
};

} // namespace spectral
