// The analysis parameters as the operator types and clicks them: window width, jump (in ms and
// in samples), lifter, mel basis, frames in averaging, rectangle filling, the window shape and
// the filter. Each edit's handler checks the text, tells what is wrong through the host, writes
// the settings and shows the value in force; the visualization window's copies follow.
#pragma once

#include "analysis/settings.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace spectral {

class Host;
class WindowsView;

class ParameterEdits : public QObject {
public:
    // fitFilterPanel: the filter drawing takes its width before a chosen filter is drawn.
    ParameterEdits(AnalysisSettings& settings, RunState& state, Host& host, WindowsView& view,
                   std::function<void()> fitFilterPanel);

    // The parameters page: the edits and the filter group.
    void buildParametersPage(QWidget* page);
    // On the analyses page: the shape groups, the Gauss smear and the rectangle filling.
    void buildShapes(QWidget* page);
    // The values the window opens with; the width's buffers, tables and weights made.
    void initialState();
    // The settings' averaging, width and shape after the init file was read.
    void showChoices();
    // On activation: a width typed but not entered is taken, the filter redrawn.
    void takeUpWidth();
    void redrawFilter();

private:
    void widthEntered();
    void jumpEntered();
    void jumpSamplesChanged();
    void lifterEntered();
    void melBasisChanged();
    void melBasisLeft();
    void averagingChanged();
    void averagingLeft();
    void setAveragingFrames(std::int32_t frames);
    void showAveragingFrames();
    void rectangleFillingEntered();
    void shapeClicked(int index);
    void filterClicked(int index);

    AnalysisSettings& s_;
    RunState& state_;
    Host& host_;
    WindowsView& view_;
    std::function<void()> fitFilterPanel_;
};

} // namespace spectral
