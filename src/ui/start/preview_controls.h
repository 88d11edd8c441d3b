// The signal preview, in which the recording is paged through with its phon borders before it
// is loaded: the strip and its labels, the manipulation box's page buttons, the reading
// progress with its break, and the host's request that draws the preview on this window. The
// strip follows the window's width.
#pragma once

#include "analysis/settings.h"

#include <QObject>

class QScrollArea;
class QWidget;

namespace spectral {

class Canvas;
class Host;
class WindowsView;
struct SignalPreview;

class PreviewControls : public QObject {
public:
    // surface: the widget the canvas is shown on, which the controls sit on; it is repainted as
    // the strip is drawn.
    PreviewControls(SignalPreview& preview, RunState& state, Host& host, WindowsView& view,
                    Canvas& canvas, QWidget& surface);

    void build();
    // Scrolling uncovers the strip: the preview redraws its page.
    void redrawOnScroll(const QScrollArea& scroll);
    void initialState();
    void fitStrip(int windowWidth);
    void focusExit();

private:
    SignalPreview& preview_;
    RunState& state_;
    Host& host_;
    WindowsView& view_;
    Canvas& canvas_;
    QWidget& surface_;
};

} // namespace spectral
