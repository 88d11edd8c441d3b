// The plots' ranges: the spectrum's and the cepstrum's zoom buttons, the cepstrum range edit
// behind its caption, the Neper scale, the big cepstrum scale, the wide cepstra and the T0
// plot's limit.
#pragma once

#include "visualization/viewer_controls.h"

#include <QObject>

namespace spectral {

class PlotRanges : public QObject {
public:
    static constexpr const char* cepstrumRangeCaption = "Cepstrum range\r\n(click to show|hide)";

    PlotRanges(ViewerControls& controls, AnalysisSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onNeper(bool on);
    void onZoom(Control c);
    void onCepstrumRangeLabel();
    void onCepstrumRangeExit();

    ViewerControls& controls_;
    AnalysisSettings& settings_;
};

} // namespace spectral
