// Where the run's data comes from and goes to: the WAV header's panel (the core fills it as the
// recording is read), and the data source page with the source and format (fixed: a WAV file on
// disc), the path, size and time of the recording, the category file and the three outputs, and
// the category names.
#pragma once

#include "analysis/settings.h"

#include <QObject>

class QWidget;

namespace spectral {

class WindowsView;

class DataSource : public QObject {
public:
    DataSource(AnalysisSettings& settings, const RunState& state, WindowsView& view);

    void buildWavePanel(QWidget* surface);
    void buildPage(QWidget* page);
    // The paths of the run's files with their sizes and times, as they are now.
    void showFileLabels();

private:
    AnalysisSettings& s_;
    const RunState& state_;
    WindowsView& view_;
};

} // namespace spectral
