// The choice of output streams and the analyses they need: the analyses page's boxes (set by the
// choice, never clicked), the outputs page's stream and standardize boxes, the switch that saves
// the chosen streams and the CCR bundle of the multi mean. The handlers run the core's selection
// rules, which keep the visualization window's columns in step.
#pragma once

#include "analysis/settings.h"

#include <QObject>

class QWidget;

namespace spectral {

class Host;
class WindowsView;
struct RunFiles;

class StreamChoice : public QObject {
public:
    StreamChoice(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                 WindowsView& view);

    void buildAnalysesBoxes(QWidget* page);
    void buildOutputsPage(QWidget* page);
    void initialState();
    // The settings' stream, standardize and bundle choices after the init file was read.
    void showChoices();
    void evaluateNeeds();

private:
    AnalysisSettings& s_;
    RunState& state_;
    RunFiles& files_;
    Host& host_;
    WindowsView& view_;
};

} // namespace spectral
