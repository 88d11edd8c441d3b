// The overview strip: pages, colours, the T0 rows, the marker and the example boxes.
#include "plot_rig.h"
#include "search/best_portion_search.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <limits>

namespace spectral {
namespace {

using testing::PlotRig;

// One page geometry per case: a dash length, the number of slices one strip page holds, and the
// horizontal scale drawFrames should give the strip; slices times the scale is the 1602-pixel
// strip width in both cases.
struct PageCase {
    std::uint16_t dash;
    std::int32_t slices; // per page
    double pixelsPerSlice;
};

class StripPages : public ::testing::TestWithParam<PageCase> {};

// A dash at slice c.slices is the first that no longer fits the page, e.g. 320 × 5.00625 = 1602,
// so it opens the second page and stripPageStart moves to that slice.
TEST_P(StripPages, A1602PixelStripHoldsItsSlicesAndTheNextPageStartsAtOffsetZero) {
    const PageCase c = GetParam();
    PlotRig r;
    r.state.t0DashLength = c.dash;
    r.view.drawFrames(128, true);
    EXPECT_DOUBLE_EQ(r.view.scales().t0Strip.pixelsPerX, c.pixelsPerSlice);
    const PlotArea& strip = r.view.panels().strip;
    // dash() places the slice at slice × jumpPoints (160) samples with a T0 value of 64.
    r.dash(std::uint32_t(c.slices), 64);
    EXPECT_EQ(r.state.stripPageStart, c.slices);
    // The dash runs from one pixel right of the strip's left edge up to the dash length; the
    // line leaves its end out, so neighbouring dashes keep a gap.
    const int row = 40; // 64 samples at 0.5703125 pixels per sample below row 4
    // The count window spans left to left + dash + 1, but only columns left + 1 to left + dash − 1
    // are lime, e.g. 4 pixels for a dash of 5.
    EXPECT_EQ(r.count(strip.left, row, strip.left + c.dash + 1, row, colour::lime), c.dash - 1);
    // The first column of the new page is lit, so the dash starts at offset zero and not at the
    // old page's end.
    EXPECT_EQ(r.canvas.pixel(strip.left + 1, row), colour::lime);
}

INSTANTIATE_TEST_SUITE_P(Dashes, StripPages,
                         ::testing::Values(PageCase{5, 320, 5.00625}, PageCase{16, 100, 16.02}));

TEST(StripT0, HalfWindowRangeDraws4MillisecondsAtRow40) {
    PlotRig r;
    r.view.drawFrames(128, true);
    EXPECT_DOUBLE_EQ(r.view.scales().t0Strip.pixelsPerY, 0.5703125);
    r.dash(3, 64);
    // round(3 × 5.00625) = round(15.01875) = 15, so x = 70.
    const int x = 55 + int(std::nearbyint(3 * 5.00625)); // column of slice 3
    // Until the first new page after the start the dashes are black.
    EXPECT_EQ(r.count(x + 1, 40, x + 4, 40, colour::black), 4);
    EXPECT_EQ(r.count(x + 1, 41, x + 4, 41, colour::black), 0);
    EXPECT_EQ(r.count(x + 1, 39, x + 4, 39, colour::black), 0);
}

TEST(StripT0, PagesAlternateLimeAndBlueAndABackStepStartsTheEarlierPage) {
    PlotRig r;
    r.view.drawFrames(128, true);
    const int row = 40;
    auto dashColour = [&](std::uint32_t slice) {
        // The modulo folds every page onto the same 1602 columns: slice 320 gives round(1602) %
        // 1602 = 0, so x = 55. x + 2 reads a column inside the dash.
        const int x = 55 + int(std::nearbyint(slice * 5.00625)) % 1602;
        return r.canvas.pixel(x + 2, row);
    };
    struct Step {
        std::uint32_t slice;
        std::int32_t pageStart;
        Rgb colour;
    };
    // The steps run in order because each colour depends on the pages entered before it.
    const Step steps[] = {
        {320, 320, colour::lime}, // the first new page is lime
        {321, 320, colour::lime},
        {640, 640, colour::blue},
        {639, 320, colour::lime}, // back across the boundary: the earlier page, next colour
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.slice);
        r.dash(s.slice, 64);
        EXPECT_EQ(r.state.stripPageStart, s.pageStart);
        EXPECT_EQ(dashColour(s.slice), s.colour);
    }
}

TEST(StripT0, NewPageWritesThePhonLetterAgain) {
    PlotRig r;
    r.view.drawFrames(128, true);
    r.state.categoryRecord.TcPhon = 'a';
    r.dash(10, 64);
    const int yellowAt10 = r.count(55, 6, 110, 28, colour::yellow);
    EXPECT_GT(yellowAt10, 0); // the phon line of 'a'
    r.dash(11, 64);
    // The wider window up to column 120 also covers slice 11's column, so an unchanged count shows
    // nothing new was written.
    EXPECT_EQ(r.count(55, 6, 120, 28, colour::yellow), yellowAt10); // same phon: no new line
    r.dash(320, 64);                                                // a new page, same phon
    // Slice 320 wraps to offset 0, so new yellow in columns 55 to 65 is the letter written at the
    // start of the new page.
    EXPECT_GT(r.count(55, 6, 65, 28, colour::yellow), 0);
}

struct MarkerCase {
    std::uint16_t backOffset;
    std::uint32_t slice;
    int expectedLeft; // relative to the strip's left edge
};

class StripMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(StripMarker, StandsBehindTheNewestDash) {
    const MarkerCase c = GetParam();
    PlotRig r;
    r.view.drawFrames(128, true);
    r.state.stripPageStart = std::numeric_limits<std::int32_t>::max();
    r.state.markerBackOffset = c.backOffset;
    r.dash(c.slice, 64);
    // The marker position is measured from the strip's left edge.
    EXPECT_EQ(r.view.strip().marker.left - r.view.panels().strip.left, c.expectedLeft);
}

// The 5 is the default dash length: slice 20 lands at 100, the marker at 106. A back offset of 14
// gives 92, and at slice 0 the result of −8 is held at 1.
INSTANTIATE_TEST_SUITE_P(
    Offsets, StripMarker,
    ::testing::Values(MarkerCase{0, 20, 100 + 5 + 1}, // round(20 * 5.00625) = 100
                      MarkerCase{14, 20, 100 + 5 + 1 - 14},
                      MarkerCase{14, 0, 1})); // would be left of the strip: stays at the page start

// Slice range of one example, and whether it fits the page (0 red boxes) or crosses the page end
// (2).
struct BorderCase {
    std::int64_t firstSlice, lastSlice;
    int redBoxes;
};

class SoundBorders : public ::testing::TestWithParam<BorderCase> {};

// For 310 to 330, x0 is at round(1551.94) = 1552 and the end at round(1652.06) % 1602 = 50, so the
// example wraps. For 40 to 60 it stays within columns 200 to 300.
TEST_P(SoundBorders, AnExampleOverThePageEndIsTwoRedBoxes) {
    const BorderCase c = GetParam();
    PlotRig r;
    r.view.drawFrames(128, true);
    SearchStripHooks hooks = r.view.stripHooks();
    hooks.resetBorderCursor();
    const PlotArea& a = r.view.panels().strip;
    hooks.markSoundsBorders(7, BorderColour::Olive, ">test", c.firstSlice * 160,
                            c.lastSlice * 160 + 50);
    const int x0 = a.left + int(std::nearbyint(c.firstSlice * 5.00625)) % 1602;
    // The box reaches 14 pixels right of the column of the last slice.
    const int x1 = a.left + int(std::nearbyint(c.lastSlice * 5.00625)) % 1602 + 14;
    const int boxRow = a.top + 1;
    if (c.redBoxes == 2) {
        // When split, the top row of the first box is red from x0 + 1 to two pixels before the
        // right edge, and the second box runs from the left edge to x1.
        EXPECT_EQ(r.count(x0 + 1, boxRow, a.right() - 2, boxRow, colour::red), a.right() - x0 - 2);
        EXPECT_EQ(r.count(a.left + 1, boxRow, x1 - 1, boxRow, colour::red), x1 - a.left - 1);
        // The split box's left side carries no olive.
        EXPECT_EQ(r.count(x0 - 1, boxRow + 5, x0, boxRow + 5, colour::olive), 0);
    } else {
        // A box that fits is olive along its whole top row, x1 − x0 pixels, and no red appears
        // anywhere in the strip.
        EXPECT_EQ(r.count(x0, boxRow, x1 - 1, boxRow, colour::olive), x1 - x0);
        EXPECT_EQ(r.count(a, colour::red), 0);
    }
    // The white middle line and the example's number in the box colour left of the box.
    EXPECT_EQ(r.canvas.pixel(x0 + 3, a.bottom() / 2), colour::white);
    EXPECT_GT(r.count(x0 - 2 - r.canvas.textWidth("7"), 64, x0 - 2, 77, colour::olive), 0);
    // After drawing, the cursor stands at the box's right end.
    EXPECT_EQ(r.view.strip().borderCursor, x1);
}

INSTANTIATE_TEST_SUITE_P(Examples, SoundBorders,
                         ::testing::Values(BorderCase{40, 60, 0}, BorderCase{310, 330, 2}));

TEST(SoundBordersOff, WithGraphsOffAndNoForcedT0NothingIsDrawn) {
    PlotRig r;
    r.view.drawFrames(128, true);
    SearchStripHooks hooks = r.view.stripHooks();
    hooks.resetBorderCursor();
    r.settings.showGraphs = false;
    const QImage before = r.canvas.image().copy();
    hooks.markSoundsBorders(3, BorderColour::Green, ">test", 40 * 160, 60 * 160);
    EXPECT_EQ(r.canvas.image(), before);
    // Nothing was drawn, so the cursor stays at column 55, where resetBorderCursor left it.
    EXPECT_EQ(r.view.strip().borderCursor, 55);
}

TEST(SoundBordersOff, AStripNarrowerThanOneDashShowsTheErrorAndDrawsNothing) {
    PlotRig r;
    testing::ScriptedHost host;
    r.view.setEventHost(&host);
    r.view.drawFrames(128, true);
    // The strip is narrowed after the frames are drawn, so its 3 pixels cannot hold a dash of the
    // default length.
    r.view.panels().strip.width = 3;
    const QImage before = r.canvas.image().copy();
    r.view.stripHooks().markSoundsBorders(3, BorderColour::Olive, ">WSperformer", 0, 1600);
    EXPECT_EQ(host.shown,
              std::vector<std::string>{"Some Error occured in >WSperformer>markSoundsBorders"});
    EXPECT_EQ(r.canvas.image(), before);
}

struct AveragingCase {
    bool searchRunning, averaging, showBoxChecked, drawn;
};

class StripDuringSearch : public ::testing::TestWithParam<AveragingCase> {};

// A dash is skipped only when a search is running, its averaging run is active and the show box is
// unchecked; turning any one of the three the other way draws it.
TEST_P(StripDuringSearch, TheSearchsAveragingRunsDrawNoDashUnlessAsked) {
    const AveragingCase c = GetParam();
    PlotRig r;
    r.view.drawFrames(128, true);
    r.state.windowsSearchRunning = c.searchRunning;
    r.state.averagingRunActive = c.averaging;
    r.view.setChecked(Control::ViewerShowT0AveragingBox, c.showBoxChecked);
    r.dash(3, 64);
    // round(3 × 5.00625) = 15, so column 70, and the dash starts one pixel to its right.
    const int x = 55 + 15; // round(3 * 5.00625)
    EXPECT_EQ(r.canvas.pixel(x + 1, 40) == colour::black, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripDuringSearch,
                         ::testing::Values(AveragingCase{true, true, false, false},
                                           AveragingCase{true, true, true, true},
                                           AveragingCase{true, false, false, true},
                                           AveragingCase{false, true, false, true}));

} // namespace
} // namespace spectral
