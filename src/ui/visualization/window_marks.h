// What the window draws of its own around its controls: the curves' colour underlines, the
// multi-mean and force-F0 frames, a frame round every check box and the guide line from the
// alignment heading. These are the operator's drawings: each reaches the screen at once, not at
// the run's next periodic check.
#pragma once

#include "visualization/viewer_controls.h"

#include <functional>

namespace spectral {

class WindowMarks {
public:
    // surface: the window image the boxes sit on; repaint shows what the canvas changed.
    WindowMarks(const ViewerControls& controls, Canvas& canvas, const QWidget& surface,
                std::function<void()> repaint);

    void drawUnderlines();
    void drawCheckBoxFrames();
    void drawGuideLine();

private:
    const ViewerControls& controls_;
    Canvas& canvas_;
    const QWidget& surface_;
    std::function<void()> repaint_;
};

} // namespace spectral
