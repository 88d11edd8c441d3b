/*
 * Draws the overview strip step by step. drawStripFrame sets the T0 scale and the slice ticks, and
 * prepareStrip outlines the strip at a run's start. Each T0plot call maps a position to a slice,
 * opens a new page when the slice leaves the current one, draws one dash at the height of its T0,
 * and adds a phon letter when the phon changed. markSoundsBorders boxes one example of the windows
 * search and wipes what lies between it and the previous box. The page start lives in the run
 * state; the page colour, last phon, border cursor and marker live in the shared T0StripState.
 */
#include "plot/overview_strip.h"

#include "base/format.h"
#include "base/text_encoding.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace spectral {

namespace {
// Page start that means no page is drawn yet; drawStripFrame then numbers the ticks from 0.
constexpr std::int32_t freshPage = std::numeric_limits<std::int32_t>::max();

// A jump of 0 maps every position to slice 0 instead of dividing by zero; e.g. position 1000 with
// jumpPoints 40 is slice 25.
std::int64_t sliceOf(std::int64_t position, std::uint16_t jumpPoints) {
    return jumpPoints ? position / jumpPoints : 0;
}

// The column of a slice on its page, relative to the strip's left edge.
std::int64_t sliceColumn(std::int64_t slice, double pixelsPerX, int stripWidth) {
    // Example: slice 250 at 2.0 pixels per slice on a 400-pixel strip gives round(500) mod 400 =
    // column 100, so every page reuses the same columns.
    return fmt::roundHalfEven(slice * pixelsPerX) % stripWidth;
}

// A rectangle in the background colour over the box rows: it wipes what it covers.
void clearColumns(const StripContext& sc, std::int64_t x1, std::int64_t x2) {
    // With the pen set to the background, both outline and inside take the background, so columns
    // x1..x2-1 of the rows just inside the strip's frame are wiped; the caller's pen colour is
    // restored afterwards.
    Canvas& c = sc.plot.canvas;
    const Rgb pen = c.penColour();
    c.setPenColour(c.background());
    c.rectangle(int(x1), sc.strip.top + 1, int(x2), sc.strip.bottom() - 1);
    c.setPenColour(pen);
}
} // namespace

std::int32_t stripPageLength(const PlotArea& strip, std::uint16_t dashLength) {
    // A dash length of 0 yields 0 rather than a division by zero; callers treat fewer than one
    // slice per page as nothing to draw.
    return dashLength ? strip.width / dashLength : 0;
}

void drawStripFrame(const StripContext& sc, int xOrigin) {
    const AnalysisSettings& s = sc.settings;
    double range = 0;
    // The vertical range in milliseconds; for HalfWindow, e.g. 512 points at 16000 Hz give
    // 512*1000/32000 = 16 ms.
    switch (sc.view.t0Limit) {
    case T0Limit::Ms10:
        range = 10.0;
        break;
    case T0Limit::Ms20:
        range = 20.0;
        break;
    case T0Limit::HalfWindow:
        range = s.windowWidth * 1000.0 / (2 * s.samplingRate);
        break;
    }
    const std::int32_t pages = stripPageLength(sc.strip, sc.state.t0DashLength);
    // At least one page column is passed to the frame even when the strip is narrower than one
    // dash.
    sc.scale = drawFrame(sc.strip, sc.plot, std::max(pages, 1), true, true, 1, range);
    PlotArea ticks = sc.strip;
    ticks.left = xOrigin;
    // A page asked for afresh is numbered by its first dash; until then the strip counts from 0.
    const std::int32_t first = sc.state.stripPageStart == freshPage ? 0 : sc.state.stripPageStart;
    drawXTicks(ticks, sc.plot, std::max(pages, 1), colour::black, sc.strip.bottom(), first,
               sc.scale.pixelsPerX);
    // The frame's scale is per millisecond while T0plot multiplies by T0 in samples; one sample
    // lasts 1000/samplingRate ms, so this turns the scale into pixels per sample.
    sc.scale.pixelsPerY = sc.scale.pixelsPerY * 1000 / s.samplingRate;
}

void prepareStrip(const StripContext& sc) {
    Canvas& c = sc.plot.canvas;
    const PlotArea& a = sc.strip;
    c.setPenColour(colour::white);
    // The white outline lies one pixel outside the strip on each side, so dashes drawn inside
    // leave it intact.
    c.rectangle(a.left - 1, a.top - 1, a.right() + 1, a.bottom() + 1);
    PositionMarker& m = sc.stripState.marker;
    // The marker spans one dash plus a pixel on each side and sits one pixel inside the strip's
    // top left corner.
    m.width = sc.state.t0DashLength + 2;
    m.height = a.height - 2;
    m.top = a.top + 1;
    m.left = a.left + 1;
}

void T0plot(const StripContext& sc, std::uint32_t position, std::uint16_t t0, const TCath& record) {
    RunState& state = sc.state;
    // While the windows search runs an averaging pass, dashes are skipped unless the view asks to
    // show T0 during averaging.
    if (!sc.view.showT0DuringAveraging && state.windowsSearchRunning && state.averagingRunActive)
        return;
    const PlotArea& a = sc.strip;
    const std::int32_t pageLength = stripPageLength(a, state.t0DashLength);
    if (pageLength < 1) return;
    Canvas& c = sc.plot.canvas;
    T0StripState& st = sc.stripState;
    const std::int64_t slice = sliceOf(position, sc.settings.jumpPoints);
    const std::int64_t x = sliceColumn(slice, sc.scale.pixelsPerX, a.width);
    // Example: with 80 slices a page, slice 170 lies on the page starting at slice 160.
    const std::int64_t pageStart = slice - slice % pageLength;

    // A slice on another page opens it: the tick row under the strip is wiped, the colour
    // alternates between lime and blue, ticks are numbered from the page's first slice and the
    // marker returns to the left end. Resetting lastPhon makes the page's first dash write its
    // phon letter.
    if (pageStart != state.stripPageStart) {
        state.stripPageStart = std::int32_t(pageStart);
        st.lastPhon = 0;
        const int fontHeight = c.fontHeight();
        c.setPenColour(c.background());
        c.rectangle(a.left, a.bottom() + 3, a.right() + 9, a.bottom() - fontHeight + 8);
        c.setPenColour(colour::white);
        sc.plot.stepDone();
        // Every page change switches continuous automatic stepping off in the run state.
        state.autoContinuous = false;
        st.pageColourToggle = !st.pageColourToggle;
        st.pageColour = st.pageColourToggle ? colour::lime : colour::blue;
        drawXTicks(a, sc.plot, pageLength, st.pageColour, a.bottom(), state.stripPageStart,
                   sc.scale.pixelsPerX);
        st.marker.left = a.left + 1;
        c.setPenColour(colour::white);
        c.moveTo(a.right(), a.top);
        c.lineTo(a.right(), a.bottom() + 1);
        sc.plot.stepDone();
    }
    // When pixelCoordinate yields no row for this T0, no dash is drawn, though a page change above
    // has already taken place.
    const auto y = pixelCoordinate(t0 * sc.scale.pixelsPerY + a.top);
    if (!y) return;
    // The marker goes right after the dash, moved back by the run state's back offset; a result
    // left of the strip leaves the marker where it was.
    const std::int64_t m = a.left + x + state.t0DashLength + 1 - state.markerBackOffset;
    if (m >= a.left) st.marker.left = int(m);
    c.setPenColour(st.pageColour);
    c.moveTo(int(a.left + x + 1), *y);
    // lineTo leaves out its end point, so the dash covers columns x+1 to x+dashLength-1 from the
    // strip's left edge.
    c.lineTo(int(a.left + x + state.t0DashLength), *y);
    // The pen now sits at the dash's right end, which drawStripPhonMark uses to place the letter.
    drawStripPhonMark(sc, st.pageColour, st.lastPhon, record);
}

bool drawStripPhonMark(const StripContext& sc, Rgb, char& lastPhon, const TCath& record) {
    // Draws nothing and returns false while the phon equals the last one marked.
    if (record.TcPhon == lastPhon) return false;
    Canvas& c = sc.plot.canvas;
    const PixelPoint at = c.penPosition();
    const int top = sc.strip.top;
    c.setFontColour(colour::black);
    c.setPenColour(colour::yellow);
    // The category byte is converted from Latin-1 because textOut takes UTF-8; the letter's cell
    // starts 8 pixels left of the pen, a yellow tick marks the column before it, and the pen is
    // then moved back to where it was.
    c.textOut(at.x - 8, top + 2, fromLatin1(std::string(1, record.TcPhon)));
    c.moveTo(at.x - 1, top + 2);
    c.lineTo(at.x - 1, top + 24);
    c.moveTo(at.x, at.y);
    lastPhon = record.TcPhon;
    return true;
}

std::string markSoundsBorders(const StripContext& sc, std::int32_t n, Rgb colour, std::string path,
                              std::int64_t first, std::int64_t last) {
    path += ">markSoundsBorders";
    const AnalysisSettings& s = sc.settings;
    const PlotArea& a = sc.strip;
    T0StripState& st = sc.stripState;
    Canvas& c = sc.plot.canvas;
    try {
        const std::int32_t pageLength = stripPageLength(a, sc.state.t0DashLength);
        if (pageLength < 1) throw std::domain_error("strip narrower than one dash");
        // Only the first sample number is clamped, so a negative start maps to slice 0.
        const std::int64_t f = std::max<std::int64_t>(sliceOf(first, s.jumpPoints), 0);
        const std::int64_t fPage = f - f % pageLength;
        // With graphs off and no forced T0 plot nothing is drawn and no message returned, but a
        // strip narrower than one dash has already thrown above.
        if (!s.showGraphs && !s.curves.forceT0Plot) return {};
        const std::string number = std::to_string(n);
        const int tw = c.textWidth(number);
        c.setFontColour(colour);
        // x0 is the first slice's column, x1 the last slice's column plus two marker widths. When
        // the last slice's column wrapped to the page's left, x1 < x0.
        const std::int64_t x0 = a.left + sliceColumn(f, sc.scale.pixelsPerX, a.width);
        const std::int64_t x1 =
            a.left + sliceColumn(sliceOf(last, s.jumpPoints), sc.scale.pixelsPerX, a.width) +
            2 * std::int64_t(st.marker.width);
        const int boxTop = a.top + 1, boxBottom = a.bottom() - 1;
        const int numberRow = a.bottom() + c.fontHeight() - 2;
        const int middleRow = a.bottom() / 2;
        // Writes the example number right of the box, after wiping its cell, and again left of the
        // box's start.
        auto writeNumbers = [&] {
            clearColumns(sc, x1, x1 + tw + 2);
            c.textOut(int(x1 + 2), numberRow, number);
            c.textOut(int(x0 - 2 - tw), numberRow, number);
            sc.plot.stepDone();
            c.setPenColour(colour::white);
        };
        // Box on one page: the leftovers between the border cursor (plus the number width) and x0
        // are wiped; when the cursor lies right of x0 the wiped range runs to the strip's right
        // end and continues from its left edge.
        if (x0 <= x1) {
            if (st.borderCursor > x0) {
                clearColumns(sc, st.borderCursor + 1 + tw, a.right() - 1);
                clearColumns(sc, a.left + 1, x0 - 1);
            } else {
                clearColumns(sc, st.borderCursor + 1 + tw, x0 - 1);
            }
            c.setPenColour(colour);
            c.rectangle(int(x0), boxTop, int(x1), boxBottom);
            writeNumbers();
            c.moveTo(int(x0), middleRow);
            c.lineTo(int(x1), middleRow);
        } else {
            clearColumns(sc, st.borderCursor + 1 + tw, x0 - 1);
            c.setPenColour(colour::red);
            c.rectangle(int(x0 + 1), boxTop, a.right() - 1, boxBottom);
            c.rectangle(a.left + 1, boxTop, int(x1), boxBottom);
            writeNumbers();
            c.moveTo(int(x0), middleRow);
            c.lineTo(a.right(), middleRow);
            c.moveTo(a.left, middleRow);
            c.lineTo(int(x1), middleRow);
        }
        // borderCursor is 16 bits wide; a column outside that range throws, and the catch below
        // turns it into the error message.
        if (x1 < 0 || x1 > std::numeric_limits<std::uint16_t>::max())
            throw std::out_of_range("border column beyond 16 bits");
        st.borderCursor = std::uint16_t(x1);
        // Resetting lastPhon makes the next dash write its phon letter again.
        st.lastPhon = 0;
        const std::int32_t now = stripPageLength(a, sc.state.t0DashLength);
        std::string notice;
        if (now < 1) throw std::domain_error("strip narrower than one dash");
        // The notice names the page start and its remainder modulo the current page length when
        // that remainder is not 0; an empty string means nothing to show.
        if (fPage % now != 0)
            notice = path + "\r\nX0b=" + std::to_string(fPage) +
                     " mod (panel1.width div T0dashLength)<>0, =" + std::to_string(fPage % now);
        sc.plot.stepDone();
        return notice;
    } catch (const std::exception&) {
        // Any exception here, the range checks above included, becomes a message naming the call
        // path instead of propagating.
        return "Some Error occured in " + path;
    }
}

} // namespace spectral
