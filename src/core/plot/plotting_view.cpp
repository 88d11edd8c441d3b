/*
 * Routes a run's plot points and view events to the drawing functions of the strip and the
 * analysis panels, building a fresh PlotContext from the current settings and run state for every
 * drawing. Each drawing entry point holds a Drawing guard so drawing() reports whether one is
 * under way, and returns early when no canvas is set. The signal curves leave the category record
 * they read in labels_, which the next T0 dash takes for its phon letter.
 */
#include "plot/plotting_view.h"

#include "base/host.h"
#include "search/best_portion_search.h"

namespace spectral {

namespace {
// Counts a drawing from its start to its end, nested ones included.
class Drawing {
public:
    // Counts up on construction and down on destruction, so nested drawings add up and the depth
    // returns to its earlier value even when a drawing throws.
    explicit Drawing(int& depth) : depth_(depth) { ++depth_; }
    ~Drawing() { --depth_; }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;

private:
    int& depth_;
};
} // namespace

PlottingView::PlottingView(const AnalysisSettings& settings, RunState& state, Canvas* canvas)
    : settings_(settings), state_(state), canvas_(canvas) {
    // The marker starts one pixel inside the strip's top left corner, as prepareStrip also places
    // it.
    strip_.marker.left = panels_.strip.left + 1;
    strip_.marker.top = panels_.strip.top + 1;
    // Shown by the windows search only.
    setVisible(Control::ViewerSearchStatusLabel, false);
    setVisible(Control::ViewerShowT0AveragingBox, false);
}

PlotContext PlottingView::context(Canvas& canvas) {
    // Built anew for each drawing, so changes to window width, graph display or repeat request
    // made between drawings take effect at once.
    PlotContext ctx{canvas};
    ctx.host = host_;
    ctx.windowWidth = settings_.windowWidth;
    ctx.showGraphs = settings_.showGraphs;
    ctx.repeatMode = state_.repeatRequested;
    return ctx;
}

StripContext PlottingView::stripContext(const PlotContext& ctx) {
    return {ctx, settings_, state_, vis_, panels_.strip, scales_.t0Strip, strip_};
}

void PlottingView::drawFrames(std::uint32_t points, bool withStrip) {
    if (!canvas_) return;
    const Drawing drawing(drawing_);
    const PlotContext ctx = context(*canvas_);
    if (withStrip) {
        // The strip frame is drawn first and clears the pending request that PrepareRun raised.
        drawStripFrame(stripContext(ctx), panels_.signal.left);
        stripFrameDue_ = false;
    }
    drawAnalysisFrames({ctx, settings_, state_, vis_, panels_, scales_}, points);
}

void PlottingView::plot(PlotPoint point, std::span<const double> values) {
    if (!canvas_) return;
    const Drawing drawing(drawing_);
    const PlotContext ctx = context(*canvas_);
    switch (point) {
    case PlotPoint::OriginalSignal:
    case PlotPoint::WeightedSignal:
        // Each signal curve reads the portion's marks anew.
        labels_ = PhonLabels{categories_, true, std::nullopt};
        break;
    case PlotPoint::WindowWeights:
        // The window weights are drawn unless the view switched that graph off; either way they
        // reach no other panel.
        if (!vis_.windowsGraphOff)
            scales_.windowPanel = drawWindowGraph(ctx, panels_.windowGraph, values,
                                                  settings_.windowShape, vis_.scaleAllButFlatTop);
        return;
    case PlotPoint::WeightsSpectrum:
    case PlotPoint::FilterShape:
        scales_.filterPanel =
            FilterDraw(ctx, panels_.filterGraph, values, settings_.windowWidth,
                       point == PlotPoint::FilterShape ? colour::black : colour::red, vis_.filterDb,
                       vis_.stretchX, reportLine);
        return;
    case PlotPoint::T0Strip: {
        // values[0] is the position and values[1] the T0 in samples; shorter input draws nothing.
        if (values.size() < 2) return;
        // The record the last signal curve read is used once; afterwards the run state's category
        // record serves until a curve reads another.
        const TCath record = labels_.lastRead.value_or(state_.categoryRecord);
        labels_.lastRead.reset();
        // The checkbox is read at every dash, so toggling it takes effect on the next one.
        vis_.showT0DuringAveraging = checked(Control::ViewerShowT0AveragingBox);
        T0plot(stripContext(ctx), static_cast<std::uint32_t>(values[0]),
               static_cast<std::uint16_t>(values[1]), record);
        return;
    }
    default:
        break;
    }
    drawAnalysisCurve({ctx, settings_, state_, vis_, panels_, scales_}, point, values, labels_);
}

void PlottingView::event(ViewEvent e) {
    const Drawing drawing(drawing_);
    switch (e) {
    case ViewEvent::PrepareRun:
        if (canvas_) {
            const PlotContext ctx = context(*canvas_);
            prepareStrip(stripContext(ctx));
        }
        // The strip frame is due after every run start, so the next RedrawFrames draws it even
        // when the view does not ask for frames to be redrawn.
        stripFrameDue_ = true;
        break;
    case ViewEvent::RecomputeCepstrumRange:
        // Needs no canvas: it only updates the range held in the view state.
        evaluateCepstrumRange(settings_, vis_);
        break;
    case ViewEvent::RedrawFrames:
        drawFrames(settings_.shownPoints, vis_.redrawFrames || stripFrameDue_);
        break;
    case ViewEvent::RedrawT0Frame:
        if (canvas_) {
            const PlotContext ctx = context(*canvas_);
            // Unlike RedrawFrames, this draws only the strip frame and leaves stripFrameDue_
            // unchanged.
            drawStripFrame(stripContext(ctx), panels_.signal.left);
        }
        break;
    default:
        break;
    }
}

SearchStripHooks PlottingView::stripHooks() {
    SearchStripHooks hooks;
    // The hooks capture this, so the view has to outlive them; the border colour picks olive or
    // green, and a non-empty notice is shown through the host when one is set.
    hooks.markSoundsBorders = [this](std::int32_t example, BorderColour c, const std::string& path,
                                     std::int64_t first, std::int64_t last) {
        if (!canvas_) return;
        const Drawing drawing(drawing_);
        const PlotContext ctx = context(*canvas_);
        const std::string notice = markSoundsBorders(
            stripContext(ctx), example, c == BorderColour::Olive ? colour::olive : colour::green,
            path, first, last);
        if (!notice.empty() && host_) host_->message(notice);
    };
    hooks.resetBorderCursor = [this] {
        // The next box wipes its leftovers from the strip's left edge on.
        strip_.borderCursor = static_cast<std::uint16_t>(panels_.strip.left);
    };
    hooks.positionMarker = [this](bool searchingBestParts) {
        // During the search for best parts the marker is inset two pixels from the strip's top and
        // bottom instead of one.
        strip_.marker.height = panels_.strip.height - (searchingBestParts ? 4 : 2);
        strip_.marker.top = panels_.strip.top + (searchingBestParts ? 2 : 1);
    };
    return hooks;
}

} // namespace spectral
