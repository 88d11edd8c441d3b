/*
 * Draws the window's own marks on the canvas around its controls, taking each control's place from
 * its widget geometry, so the marks follow wherever the layout put the boxes. Each drawing method
 * ends by calling the repaint callback given at construction, which puts its lines on screen.
 */
#include "visualization/window_marks.h"
#include "visualization/viewer_layout.h"

#include <QCheckBox>

#include <array>

namespace spectral {

WindowMarks::WindowMarks(const ViewerControls& controls, Canvas& canvas, const QWidget& surface,
                         std::function<void()> repaint)
    : controls_(controls), canvas_(canvas), surface_(surface), repaint_(std::move(repaint)) {}

// Each curve toggle gets a 14-pixel stroke 2 pixels under it in its colour. The two frames below
// are 17 pixels wide from the box's left edge, whatever the widget's width.
void WindowMarks::drawUnderlines() {
    Canvas& c = canvas_;
    for (const CurveColour& cc : curveColours) {
        const QRect r = controls_.control(cc.toggle)->geometry();
        c.setPenColour(cc.colour);
        c.moveTo(r.left(), r.bottom() + 2);
        c.lineTo(r.left() + 14, r.bottom() + 2);
    }
    const QRect mm = controls_.control(Control::ViewerOutputMultiMeanBox)->geometry();
    c.setPenColour(controls_.view.visualization().bundleColour);
    c.rectangle(mm.left() - 1, mm.top() - 1, mm.left() + 16, mm.bottom() + 2);
    const QRect f0 = controls_.control(Control::ViewerForceF0Box)->geometry();
    c.setPenColour(colour::red);
    // This frame is square: its bottom is counted from the box's top, not from its bottom as the
    // multi-mean frame's is.
    c.rectangle(f0.left() - 1, f0.top() - 1, f0.left() + 16, f0.top() + 16);
    repaint_();
}

// Every check box placed on the window gets a frame one pixel outside it: a curve toggle and its
// alignment box in the curve's colour, the others in sky blue (they have the window's colour).
void WindowMarks::drawCheckBoxFrames() {
    Canvas& c = canvas_;
    std::array<Rgb, controlCount> colours;
    colours.fill(colour::skyBlue);
    // Curve colours go in before the alignment boxes copy them. The weighted box's red is set
    // last, so it overrides any copied colour.
    for (const CurveColour& cc : curveColours) colours[std::size_t(cc.toggle)] = cc.colour;
    for (const auto& [box, toggle] : alignOf)
        colours[std::size_t(box)] = colours[std::size_t(toggle)];
    colours[std::size_t(Control::ViewerAlignWeightedBox)] = colour::red;
    for (std::size_t i = 0; i < controlCount; ++i) {
        auto* box = qobject_cast<QCheckBox*>(controls_.widgets[i]);
        // A check box nested in another widget has its geometry in that widget's coordinates, so
        // only visible boxes parented to the window image are framed.
        if (!box || box->parentWidget() != &surface_ || box->isHidden()) continue;
        c.setPenColour(colours[i]);
        const QRect r = box->geometry();
        c.rectangle(r.left() - 1, r.top() - 1, r.right() + 2, r.bottom() + 2);
    }
    repaint_();
}

void WindowMarks::drawGuideLine() {
    const QRect head = controls_.control(Control::ViewerAlignHeadLabel)->geometry();
    const QRect cpc = controls_.control(Control::ViewerAlignCPCBox)->geometry();
    Canvas& c = canvas_;
    c.setPenColour(colour::green);
    // The horizontal centre of the CPC box (left 400, width 13 gives 406). The line runs along the
    // heading's underside from 200 pixels in, then down to the box's top.
    const int x = cpc.left() + cpc.width() / 2;
    c.moveTo(head.left() + 200, head.bottom() + 3);
    c.lineTo(x, head.bottom() + 3);
    c.lineTo(x, cpc.top());
    repaint_();
}

} // namespace spectral
