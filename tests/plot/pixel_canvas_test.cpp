// The surface's own rasterizer: lines leave out their end point, far-away ends are cut to the
// surface without losing the visible part, rectangles wipe their inside.
#include "plot/pixel_canvas.h"

#include <gtest/gtest.h>

namespace spectral {
namespace {

int countColour(const PixelCanvas& c, Rgb colour) {
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) n += c.pixel(x, y) == colour;
    return n;
}

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
    int pixels;         // drawn on the 100 x 100 surface
    int probeX, probeY; // a pixel the line covers
};

class PixelCanvasLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(PixelCanvasLine, DrawsTheVisiblePixelsWithoutItsEndPoint) {
    const LineCase c = GetParam();
    PixelCanvas canvas(100, 100, colour::buttonShadow);
    canvas.setPenColour(colour::red);
    canvas.moveTo(c.x0, c.y0);
    canvas.lineTo(c.x1, c.y1);
    EXPECT_EQ(countColour(canvas, colour::red), c.pixels);
    EXPECT_EQ(canvas.pixel(c.probeX, c.probeY), colour::red);
    EXPECT_EQ(canvas.penPosition().x, c.x1);
    EXPECT_EQ(canvas.penPosition().y, c.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PixelCanvasLine,
    ::testing::Values(LineCase{"horizontal", 10, 20, 30, 20, 20, 29, 20},
                      LineCase{"vertical_up", 50, 90, 50, 10, 80, 50, 11},
                      LineCase{"diagonal", 0, 0, 10, 10, 10, 9, 9},
                      // From inside to two billion pixels above: the column up to the top edge.
                      LineCase{"far_above", 40, 60, 40, -2000000000, 61, 40, 0},
                      // Crossing the whole surface between two far points.
                      LineCase{"far_across", -1000000000, 50, 1000000000, 50, 100, 0, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelCanvasRectangle, OutlineInThePenInsideInTheBackgroundRightAndBottomLeftOut) {
    PixelCanvas canvas(100, 100, colour::buttonShadow);
    canvas.setPenColour(colour::yellow);
    canvas.moveTo(0, 30);
    canvas.lineTo(100, 30); // a line the rectangle wipes inside
    canvas.setPenColour(colour::white);
    canvas.rectangle(10, 20, 60, 50);
    EXPECT_EQ(canvas.pixel(10, 20), colour::white);
    EXPECT_EQ(canvas.pixel(59, 49), colour::white);
    EXPECT_EQ(canvas.pixel(60, 49), colour::buttonShadow);
    EXPECT_EQ(canvas.pixel(59, 50), colour::buttonShadow);
    EXPECT_EQ(canvas.pixel(30, 30), colour::buttonShadow); // wiped
    EXPECT_EQ(canvas.pixel(70, 30), colour::yellow);       // outside: kept
    EXPECT_EQ(countColour(canvas, colour::white), 2 * 50 + 2 * 28);
}

// Drawing a rectangle again over itself wipes a stray pixel wherever it lies in a row (the first
// pixel, inside a long row, in its last few pixels) and counts as a change only when one was
// there.
class PixelCanvasRedrawnRectangle : public ::testing::TestWithParam<int> {};

TEST_P(PixelCanvasRedrawnRectangle, WipesAStrayPixelAndReportsOnlyThat) {
    const int strayX = GetParam();
    PixelCanvas canvas(200, 10, colour::buttonShadow);
    canvas.setPenColour(colour::white);
    canvas.rectangle(0, 0, 200, 10); // inside rows: x 1..198
    std::uint64_t before = canvas.pixelChanges();
    canvas.rectangle(0, 0, 200, 10);
    EXPECT_EQ(canvas.pixelChanges(), before);

    canvas.setPenColour(colour::yellow);
    canvas.moveTo(strayX, 5);
    canvas.lineTo(strayX + 1, 5);
    ASSERT_EQ(canvas.pixel(strayX, 5), colour::yellow);
    canvas.setPenColour(colour::white);
    before = canvas.pixelChanges();
    canvas.rectangle(0, 0, 200, 10);
    EXPECT_GT(canvas.pixelChanges(), before);
    EXPECT_EQ(countColour(canvas, colour::yellow), 0);
    EXPECT_EQ(countColour(canvas, colour::buttonShadow), 198 * 8);
}

INSTANTIATE_TEST_SUITE_P(StrayPixels, PixelCanvasRedrawnRectangle,
                         ::testing::Values(1, 16, 17, 100, 192, 193, 198));

} // namespace
} // namespace spectral
