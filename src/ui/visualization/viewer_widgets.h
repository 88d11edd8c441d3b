// The window's widgets: one per control of the window, by the control's kind, with the radio
// groups' buttons, placed on the window image as the layout tables say.
#pragma once

#include "visualization/viewer_controls.h"

namespace spectral {

// Fills controls' widgets and groups; every widget ends up a child of surface (hidden when the
// layout does not place it).
void buildViewerWidgets(ViewerControls& controls, QWidget& surface);

} // namespace spectral
