// A view that draws: it turns the plot points and redraw requests of a run into pictures on
// a drawing surface, with the panel layout, ranges and strip state of the visualization
// window. Without a surface it keeps only the texts and states, like the plain view.
#pragma once

#include "analysis/settings.h"
#include "plot/analysis_plots.h"
#include "plot/overview_strip.h"
#include "plot/visualization_state.h"
#include "view/run_view.h"

#include <functional>
#include <string>

namespace spectral {

class CategoryFile;
class Host;
struct SearchStripHooks;

class PlottingView : public RunView {
public:
    PlottingView(const AnalysisSettings& settings, RunState& state, Canvas* canvas = nullptr);

    void setCanvas(Canvas* canvas) { canvas_ = canvas; }
    Canvas* canvas() const { return canvas_; }
    // Where pending window events run after each drawing step (none when null).
    void setEventHost(Host* host) { host_ = host; }
    // The category file the signal curves read their phon marks from (none when null).
    void setCategories(CategoryFile* file) { categories_ = file; }
    // Receives the lines a drawing leaves for the report.
    std::function<void(const std::string&)> reportLine;

    void plot(PlotPoint point, std::span<const double> values) override;
    void event(ViewEvent event) override;

    // The frames of every panel; the strip's too when withStrip.
    void drawFrames(std::uint32_t points, bool withStrip);
    // What the windows search asks of the strip.
    SearchStripHooks stripHooks();

    VisualizationState& visualization() { return vis_; }
    PlotPanels& panels() { return panels_; }
    const PanelScales& scales() const { return scales_; }
    T0StripState& strip() { return strip_; }
    // True while a drawing is under way (its steps let pending events run).
    bool drawing() const { return drawing_ > 0; }

private:
    PlotContext context(Canvas& canvas);
    StripContext stripContext(const PlotContext& ctx);

    const AnalysisSettings& settings_;
    RunState& state_;
    Canvas* canvas_;
    Host* host_ = nullptr;
    CategoryFile* categories_ = nullptr;
    VisualizationState vis_;
    PlotPanels panels_;
    PanelScales scales_;
    T0StripState strip_;
    PhonLabels labels_;
    bool stripFrameDue_ = true;
    int drawing_ = 0;
};

} // namespace spectral
