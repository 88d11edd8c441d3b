// Pixels of the plot primitives on the window image: frames, x ticks, curves and clipping.
#include "plot/primitives.h"
#include "qt_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace spectral {
namespace {

int countColour(const Canvas& c, int x1, int y1, int x2, int y2, Rgb colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += c.pixel(x, y) == colour;
    return n;
}

struct Surface {
    QtCanvas canvas{700, 500, colour::buttonShadow};
    PlotContext ctx{canvas};
};

TEST(DrawFrame, CentredPanelOf185PixelsHasElevenStepsPerHalfAndLabelsTwelvePixelsApart) {
    Surface s;
    const PlotArea area{100, 100, 523, 185};
    const PanelScale scale = drawFrame(area, s.ctx, 128, false, false, 0, 32767.0);
    EXPECT_EQ(scale.baselineY, 192); // 100 + 92.5, half to even
    EXPECT_DOUBLE_EQ(scale.pixelsPerY, 0.5 * 185 / 32767.0);
    EXPECT_DOUBLE_EQ(scale.pixelsPerX, 523.0 / 128);
    // Tick offsets round(k * 185 / 22): labels where 12 or more pixels gathered since the last.
    const int offsets[] = {8, 17, 25, 34, 42, 50, 59, 67, 76, 84, 92};
    const bool labelled[] = {false, true, false, true, false, true,
                             false, true, false, true, false};
    for (int sign : {1, -1})
        for (int k = 0; k < 11; ++k) {
            const int y = scale.baselineY - sign * offsets[k];
            SCOPED_TRACE(testing::Message() << "sign " << sign << " k " << k + 1);
            EXPECT_EQ(s.canvas.pixel(area.left - 3, y), colour::white);
            EXPECT_EQ(s.canvas.pixel(area.left - 5, y) == colour::white, labelled[k]);
            // The label's digits in the font colour (black), left of the axis, above the tick.
            if (labelled[k]) {
                EXPECT_GT(countColour(s.canvas, area.left - 48, y - 9, area.left - 6, y - 2,
                                      colour::black),
                          0);
            }
        }
    // The zero line and the white outline of the plot area.
    EXPECT_EQ(s.canvas.pixel(area.left + 200, scale.baselineY), colour::white);
    EXPECT_EQ(s.canvas.pixel(area.left + 200, area.top), colour::white);
    EXPECT_EQ(s.canvas.pixel(area.left + 200, area.top + 50), colour::buttonShadow);
}

// The last label stands past the frame, where drawing the frame again wipes nothing: a panel
// numbered afresh with shorter labels keeps no digit of the earlier numbering there.
TEST(DrawXTicks, ANewNumberingLeavesNoDigitOfTheOldPastTheFrame) {
    Surface s;
    const PlotArea area{100, 100, 400, 185};
    auto numbered = [&](std::uint32_t count) {
        const PanelScale scale = drawFrame(area, s.ctx, count, false, false, 0, 1.0);
        drawXTicks(area, s.ctx, count, colour::black, area.bottom(), 0, scale.pixelsPerX);
    };
    numbered(1280); // "1280" at the right edge reaches about 24 pixels past it
    const int top = area.bottom() - 6 - s.canvas.fontHeight();
    const int bottom = top - s.canvas.fontHeight();
    ASSERT_GT(countColour(s.canvas, area.right() + 11, top, area.right() + 40, bottom,
                          colour::black),
              0);
    numbered(64);
    EXPECT_EQ(countColour(s.canvas, area.right() + 16, top, area.right() + 40, bottom,
                          colour::black),
              0);
}

TEST(DrawFrame, BelowSixteenPixelsOnlyTheZeroLine) {
    Surface s;
    const PlotArea area{100, 100, 200, 15};
    const PanelScale scale = drawFrame(area, s.ctx, 10, false, false, 3, 1.0);
    EXPECT_EQ(countColour(s.canvas, area.left - 5, 90, area.left - 1, 130, colour::white), 0);
    EXPECT_EQ(countColour(s.canvas, 2, 90, area.left - 6, 130, colour::black), 0);
    EXPECT_EQ(s.canvas.pixel(area.left + 100, scale.baselineY), colour::white);
}

TEST(DrawFrame, StripAxisGrowsDownwardWithFourLabels) {
    Surface s;
    const PlotArea area{100, 4, 400, 73};
    const PanelScale scale = drawFrame(area, s.ctx, 80, true, true, 1, 10.0);
    EXPECT_EQ(scale.baselineY, 77);
    // 4 ticks at round(k * 73 / 4) below the top edge, each far enough apart for a label.
    for (int offset : {18, 36, 55, 73}) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(s.canvas.pixel(area.left - 5, area.top + offset), colour::white);
    }
}

struct Waveform {
    std::vector<double> values;
    explicit Waveform(std::size_t n, double v = 50.0) : values(n, v) {}
};

TEST(PlotCurve, CountOfTheWindowWidthDrawsWidthMinusOneSegments) {
    Surface s;
    s.ctx.windowWidth = 8;
    const PlotArea area{100, 100, 70, 100};
    const PanelScale scale{150, 1.0, 10.0};
    const Waveform w(9);
    plotCurve(area, s.ctx, w.values, false, colour::blue, true, 8, scale);
    // Row 100 = 150 - 50: the curve runs from x = 100 to (not including) x = 170.
    EXPECT_EQ(countColour(s.canvas, 100, 100, 169, 100, colour::blue), 70);
    EXPECT_EQ(countColour(s.canvas, 170, 100, 190, 100, colour::blue), 0);
    // The erase left the olive right edge and the white zero line.
    EXPECT_EQ(s.canvas.pixel(170, 120), colour::olive);
    EXPECT_EQ(s.canvas.pixel(130, 150), colour::white);
    EXPECT_EQ(s.canvas.penColour(), colour::lime);
}

TEST(PlotCurve, CountZeroDrawsOnlyTheStartPoint) {
    Surface s;
    const PlotArea area{100, 100, 70, 100};
    const Waveform w(9);
    plotCurve(area, s.ctx, w.values, false, colour::blue, true, 0, {150, 1.0, 10.0});
    EXPECT_EQ(countColour(s.canvas, 90, 90, 180, 210, colour::blue), 0);
    EXPECT_EQ(s.canvas.penPosition().x, 100);
    EXPECT_EQ(s.canvas.penPosition().y, 100);
}

TEST(PlotCurve, GraphsOffDrawsNothing) {
    Surface s;
    s.ctx.showGraphs = false;
    const Waveform w(9);
    plotCurve({100, 100, 70, 100}, s.ctx, w.values, false, colour::blue, true, 8, {150, 1, 10});
    EXPECT_EQ(countColour(s.canvas, 90, 90, 180, 210, colour::white), 0);
}

struct ClipCase {
    bool clip;
    double value;
    int row;         // where the flat curve is expected
    int pixelsDrawn; // blue pixels on that row
};

class PlotCurveClip : public testing::TestWithParam<ClipCase> {};

TEST_P(PlotCurveClip, RunsAlongTheEdgeOrLeavesTheArea) {
    const ClipCase c = GetParam();
    Surface s;
    const PlotArea area{100, 100, 70, 100};
    const Waveform w(8, c.value);
    plotCurve(area, s.ctx, w.values, c.clip, colour::blue, true, 7, {150, 1.0, 10.0});
    EXPECT_EQ(countColour(s.canvas, 100, c.row, 169, c.row, colour::blue), c.pixelsDrawn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlotCurveClip,
    testing::Values(ClipCase{true, 90.0, 100, 70},    // above the top: along the top edge
                    ClipCase{true, -90.0, 200, 70},   // below: along the bottom edge
                    ClipCase{false, 90.0, 60, 70},    // drawn above the area
                    ClipCase{false, 1e7, 100, 0},     // far outside: nothing lands on the area
                    ClipCase{false, 1e300, 150, 0})); // does not fit 32 bits: the curve ends

TEST(PlotCurve, CoordinateBeyond32BitsEndsTheCurve) {
    Surface s;
    const PlotArea area{100, 100, 70, 100};
    std::vector<double> v(8, 10.0);
    v[4] = 1e300;
    plotCurve(area, s.ctx, v, false, colour::blue, true, 7, {150, 1.0, 10.0});
    // Segments 1..3 are drawn (x 100..129), nothing from point 4 on.
    EXPECT_EQ(countColour(s.canvas, 100, 140, 169, 140, colour::blue), 30);
}

TEST(DrawXTicks, ElevenIntegerLabelsForTwentyOneTicks) {
    Surface s;
    const PlotArea area{100, 100, 500, 100};
    const int y = 300;
    drawXTicks(area, s.ctx, 100, colour::red, y, 7, 5.0);
    int labels = 0;
    for (int i = 0; i <= 20; ++i) {
        const int x = 100 + 5 * int(std::nearbyint(i * 5.0));
        SCOPED_TRACE(i);
        EXPECT_EQ(s.canvas.pixel(x, y + 3), colour::red);
        // Odd ticks are short and carry no number.
        if (i % 2) {
            EXPECT_EQ(countColour(s.canvas, x, y + 6, x + 12, y + 17, colour::red), 0);
        }
        if (countColour(s.canvas, x + 1, y + 7, x + 12, y + 17, colour::red) > 0) ++labels;
    }
    EXPECT_EQ(labels, 11);
}

TEST(Markers, IndexMarkerAndCentreCross) {
    Surface s;
    const PlotArea area{100, 100, 185, 105};
    drawIndexMarker(area, s.ctx, 15, colour::white, true, 4.0);
    EXPECT_EQ(countColour(s.canvas, 160, 100, 160, 204, colour::white), 105);
    drawIndexMarker(area, s.ctx, 20, colour::white, false, 4.0);
    EXPECT_EQ(countColour(s.canvas, 180, 100, 180, 204, colour::white), 0);
    drawCentreCross(area, s.ctx);
    EXPECT_EQ(s.canvas.pixel(150, 152), colour::green); // row round(152.5) = 152
    EXPECT_EQ(s.canvas.pixel(192, 120), colour::green); // column round(192.5) = 192
}

// The window repaints only what the canvas reports: a drawn pixel outside it would stay
// off the screen, and a drawing that changes nothing repaints nothing.
TEST(ChangedRegion, HoldsEveryPixelADrawingChangedAndNothingFarFromIt) {
    struct Case {
        const char* name;
        void (*draw)(Canvas&);
        void (*before)(Canvas&); // drawn and taken before the drawing measured
    };
    const auto nothing = [](Canvas&) {};
    const Case cases[] = {
        {"diagonal line",
         [](Canvas& c) {
             c.moveTo(40, 300);
             c.lineTo(260, 90);
         },
         nothing},
        {"line from outside the surface",
         [](Canvas& c) {
             c.moveTo(-500, -40);
             c.lineTo(90, 60);
         },
         nothing},
        {"rectangle", [](Canvas& c) { c.rectangle(120, 200, 300, 260); }, nothing},
        {"rectangle given right to left", [](Canvas& c) { c.rectangle(300, 260, 120, 200); },
         nothing},
        {"text", [](Canvas& c) { c.textOut(150, 140, "Weights spectrum [dB] Wg"); }, nothing},
        {"text at the right edge", [](Canvas& c) { c.textOut(660, 480, "WWWWWW"); }, nothing},
        {"text over another text", [](Canvas& c) { c.textOut(150, 140, "  23831"); },
         [](Canvas& c) { c.textOut(150, 140, "  -5958"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QtCanvas canvas(700, 500, colour::buttonShadow);
        EXPECT_EQ(canvas.takeChanged(), QRegion(0, 0, 704, 512)); // a new image: all of it
        canvas.setPenColour(colour::red);
        canvas.setFontColour(colour::white);
        k.before(canvas);
        canvas.takeChanged();
        const QImage before = canvas.image().copy();
        k.draw(canvas);
        const QRegion changed = canvas.takeChanged();
        int drawn = 0;
        std::vector<QPoint> missed;
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 700; ++x)
                if (canvas.image().pixel(x, y) != before.pixel(x, y)) {
                    ++drawn;
                    if (!changed.contains(QPoint(x, y))) missed.emplace_back(x, y);
                }
        EXPECT_GT(drawn, 0);
        EXPECT_TRUE(missed.empty()) << missed.size() << " pixels outside, the first at "
                                    << missed.front().x() << "," << missed.front().y();
        EXPECT_FALSE(changed.intersects(QRect(0, 400, 100, 100)));
        EXPECT_TRUE(canvas.takeChanged().isEmpty());
        // What is already there, drawn again, needs no repaint.
        k.draw(canvas);
        EXPECT_TRUE(canvas.takeChanged().isEmpty()) << "the same drawing again";
    }
}

} // namespace
} // namespace spectral
