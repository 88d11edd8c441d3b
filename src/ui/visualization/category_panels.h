// The four category panels (phon, person, age, gender) that grow by a line per event during a
// run, and their name labels: a click on a panel stretches or shrinks it, a click on a name
// renames the category.
#pragma once

#include "visualization/viewer_controls.h"

#include <QObject>

#include <functional>

namespace spectral {

class CategoryPanels : public QObject {
public:
    // saveInit writes the init file, which keeps the category names.
    CategoryPanels(ViewerControls& controls, AnalysisSettings& settings,
                   std::function<void()> saveInit);

    // The names and the panels' header lines, set with the window's other creation states.
    void initialState();
    void togglePanelHeight(Control panel);
    void renameCategory(int category); // 1..4

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ViewerControls& controls_;
    AnalysisSettings& settings_;
    std::function<void()> saveInit_;
};

} // namespace spectral
