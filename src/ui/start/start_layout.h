// What the start window's parts share: the surface's size (the reference layout's, scrolled
// inside the main window), the window shapes' captions (the shape group's items, the weighting
// window drawing's title) and a control's creation caption.
#pragma once

#include "screen_text.h"
#include "view/controls.h"

#include <string>

namespace spectral {

inline constexpr int startSurfaceWidth = 1900;
inline constexpr int startSurfaceHeight = 1040;

inline constexpr const char* windowShapeItems[] = {
    "&Hamming",         "&Gauss",           "H&ann",     "&Flat Top", "&Keiser-Bessel",
    "&Blackman-Harris", "Blackman-&Nutall", "&Rectangle"};

inline std::string creationCaption(Control c) {
    return std::string(controlInfo(c).caption);
}

} // namespace spectral
