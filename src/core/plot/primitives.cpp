/*
 * Draws the parts every panel is made of on a Canvas. drawFrame paints the frame, zero line and
 * labelled value ticks, and returns the PanelScale that plotCurve, plotSignalCurve, drawXTicks and
 * drawIndexMarker use to map values and point indices to pixels. Coordinates of curves, ticks and
 * markers pass through pixelCoordinate, so one that rounds outside 32 bits stops the drawing there
 * instead of being cast. Most steps end with stepDone, which lets the host run pending window
 * events between steps.
 */
#include "plot/primitives.h"

#include "files/category_file.h"
#include "base/format.h"
#include "base/host.h"
#include "base/text_encoding.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace spectral {

void PlotContext::stepDone() const {
    if (host) host->processEvents();
}

std::optional<std::int32_t> pixelCoordinate(double value) {
    // nearbyint follows the rounding mode, half to even by default (2.5 gives 2, 3.5 gives 4); the
    // negated test also rejects NaN, for which both comparisons are false.
    const double r = std::nearbyint(value);
    if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX))) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

namespace {
int roundPixel(double value) {
    return pixelCoordinate(value).value_or(0);
}

// The curve steps shared by plotCurve and plotSignalCurve up to the first point.
void eraseAndZeroLine(const PlotArea& a, const PlotContext& ctx, bool erase, bool strictZero,
                      std::int32_t baselineY) {
    Canvas& c = ctx.canvas;
    // In Repeat mode earlier curves stay; otherwise the panel is wiped white, two rows below its
    // bottom included, and its right border is redrawn in olive.
    if (erase && !ctx.repeatMode) {
        c.setPenColour(colour::white);
        c.rectangle(a.left, a.top, a.right(), a.bottom() + 2);
        c.setPenColour(colour::olive);
        c.moveTo(a.right(), a.top);
        c.lineTo(a.right(), a.bottom());
    }
    // With strictZero, as plotSignalCurve passes, a baseline on the top or bottom edge gets no
    // zero line; plotCurve draws it there too.
    const bool zeroInside = strictZero ? a.top < baselineY && baselineY < a.bottom()
                                       : a.top <= baselineY && baselineY <= a.bottom();
    if (zeroInside) {
        c.setPenColour(colour::white);
        c.moveTo(a.left, baselineY);
        c.lineTo(a.right(), baselineY);
    }
    c.moveTo(a.left, baselineY);
}

double clampTo(double y, const PlotArea& a) {
    return y < a.top ? a.top : (y > a.bottom() ? a.bottom() : y);
}

// Maps the points of one curve to pixels; false where a coordinate does not fit 32 bits.
struct CurvePen {
    Canvas& canvas;
    const PlotArea& area;
    const PanelScale& scale;
    bool clip;

    // With clip the row is pinned to top..bottom before rounding: for top 136, bottom 321,
    // baseline 228 and 0.5 pixels per unit, v 10 gives 223 and v -200 gives 328, clamped to 321.
    std::optional<std::int32_t> row(double v) const {
        const double y = scale.baselineY - v * scale.pixelsPerY;
        return pixelCoordinate(clip ? clampTo(y, area) : y);
    }
    bool start(double v) const {
        const auto y = row(v);
        if (y) canvas.moveTo(area.left, *y);
        return bool(y);
    }
    bool segmentTo(std::uint32_t i, double v) const {
        const auto y = row(v);
        // With 523 pixels for 256 points, point 100 lands at 55 + 204.3, rounded to 259.
        const auto x = pixelCoordinate(i * scale.pixelsPerX + area.left);
        if (x && y) canvas.lineTo(*x, *y);
        return x && y;
    }
};

void endCurve(const PlotContext& ctx) {
    ctx.canvas.setPenColour(colour::lime);
    ctx.stepDone();
}
} // namespace

PanelScale drawFrame(const PlotArea& a, const PlotContext& ctx, std::uint32_t pointCount,
                     bool downward, bool zeroAtBottom, int decimals, double yRange) {
    Canvas& c = ctx.canvas;
    const int fontHeight = c.fontHeight();
    // One tick per 16 pixels, rounded down: 185 pixels give 11; a panel under 16 pixels gets none,
    // so the loop that divides by ticks never runs.
    const int ticks = a.height / 16;
    PanelScale scale;
    if (zeroAtBottom) {
        scale.baselineY = a.bottom();
        scale.pixelsPerY = a.height / yRange;
    } else {
        // A centred frame maps yRange to half the height, so values run from -yRange to +yRange;
        // top 136 and height 185 put zero on row 228 (228.5 rounded to even).
        scale.baselineY = roundPixel(a.top + a.height / 2.0);
        scale.pixelsPerY = 0.5 * a.height / yRange;
    }
    // No points would make every x infinite: one point spans the width instead.
    scale.pixelsPerX = double(a.width) / std::max<std::uint32_t>(pointCount, 1);

    c.setPenColour(colour::red);
    c.rectangle(2, a.top - 5, a.right() + 10, a.bottom() - fontHeight + 10);
    c.setPenColour(colour::white);
    c.rectangle(a.left, a.top, a.right(), a.bottom() + 2);
    c.moveTo(a.left, scale.baselineY);
    c.lineTo(a.right(), scale.baselineY);

    // Only a zero-at-bottom downward frame counts ticks from the top edge; a zero-at-bottom frame
    // has no negative half, so its second pass is skipped.
    const bool fromTop = zeroAtBottom && downward;
    for (int sign : {1, -1}) {
        if (sign < 0 && zeroAtBottom) break;
        int distance = 0;
        int previous = sign > 0 && fromTop ? a.top : scale.baselineY;
        for (int k = 1; k <= ticks; ++k) {
            int y;
            // Tick k lies k/ticks of the height from the top or baseline, or of the half height in
            // a centred frame: height 185 with 11 ticks puts centred tick 3 at 25.23, rounded to
            // 25 pixels from zero.
            if (fromTop)
                y = a.top + sign * roundPixel(double(k) * a.height / ticks);
            else if (zeroAtBottom)
                y = scale.baselineY - sign * roundPixel(double(k) * a.height / ticks);
            else
                y = scale.baselineY - sign * roundPixel(double(k) * a.height / (2.0 * ticks));
            // distance sums the pixel steps since the last label; where sign * distance is below
            // the font height the tick gets its value left of the axis and a longer mark, and
            // distance restarts at zero.
            distance += fromTop ? -(y - previous) : y - previous;
            previous = y;
            c.moveTo(a.left - 3, y);
            c.lineTo(a.left, y);
            if (sign * distance < fontHeight) {
                // The label is the tick's share of yRange with the pass's sign: 32767 over 11
                // ticks makes tick 3 read 8936.45 before formatting.
                const long double value = static_cast<long double>(k) * yRange / ticks * sign;
                c.textOut(a.left - 6 * c.fontPointSize(), y + fontHeight,
                          fmt::rightAlign(fmt::fixed(value, 8, decimals), 7));
                c.moveTo(a.left - 5, y);
                c.lineTo(a.left + 1, y);
                distance = 0;
            }
        }
    }
    c.moveTo(a.left, scale.baselineY);
    ctx.stepDone();
    return scale;
}

void drawXTicks(const PlotArea& a, const PlotContext& ctx, std::uint32_t count, Rgb colour, int y,
                std::int64_t firstLabel, double pixelsPerX) {
    Canvas& c = ctx.canvas;
    // Twenty-one ticks cut count into twentieths: count 512 gives step 25.6, so tick 3 falls on
    // point 77 (76.8 rounded half to even) and tick 20 on point 512.
    const double step = count / 20.0;
    // The last label runs past the panel's frame, where no frame drawing wipes it: what an earlier
    // numbering left there goes first, or its digits would stand beside the new ones.
    const int labelTop = y - 6 - c.fontHeight();
    c.setPenColour(c.background());
    c.rectangle(a.right() + 10, labelTop, a.right() + 10 + c.textWidth("00000000000"),
                labelTop - c.fontHeight() + 2);
    c.setPenColour(colour);
    c.setFontColour(colour);
    for (int i = 0; i <= 20; ++i) {
        const std::int64_t t = fmt::roundHalfEven(i * step);
        const auto x = pixelCoordinate(t * pixelsPerX + a.left);
        if (!x) break;
        c.moveTo(*x, y);
        // Odd ticks are 6 pixels long and unlabelled; the eleven even ones are 10 long and
        // labelled firstLabel + t.
        c.lineTo(*x, y + (i % 2 ? 6 : 10));
        if (i % 2 == 0) c.textOut(*x, y - 6 - c.fontHeight(), std::to_string(firstLabel + t));
    }
    ctx.stepDone();
}

void plotCurve(const PlotArea& a, const PlotContext& ctx, std::span<const double> values, bool clip,
               Rgb colour, bool erase, std::uint32_t count, const PanelScale& scale) {
    // The clamp runs before the showGraphs test; count never passes windowWidth - 1.
    if (count >= ctx.windowWidth) count = ctx.windowWidth - 1;
    if (!ctx.showGraphs) return;
    Canvas& c = ctx.canvas;
    eraseAndZeroLine(a, ctx, erase, false, scale.baselineY);
    c.setPenColour(colour);
    const CurvePen pen{c, a, scale, clip};
    if (!values.empty() && pen.start(values[0])) {
        // The curve ends with the data: 4 values with count 10 draw points 0..3.
        const std::uint32_t last = std::min<std::size_t>(count, values.size() - 1);
        for (std::uint32_t i = 1; i <= last; ++i)
            if (!pen.segmentTo(i, values[i])) break;
    }
    endCurve(ctx);
}

void plotSignalCurve(const PlotArea& a, const PlotContext& ctx, std::span<const double> values,
                     PhonLabels& labels, std::int64_t firstSample, Rgb colour, bool erase,
                     std::uint32_t count, const PanelScale& scale) {
    if (!ctx.showGraphs) return;
    Canvas& c = ctx.canvas;
    eraseAndZeroLine(a, ctx, erase, true, scale.baselineY);
    c.setPenColour(colour);
    count = std::min<std::size_t>(count, values.size());
    const CurvePen pen{c, a, scale, true};
    if (count > 0) {
        // The records along the curve in one read; a short read ends the marks there.
        thread_local std::vector<TCath> records;
        std::size_t recordCount = 0;
        if (labels.on && labels.file && count > 1) {
            records.resize(count - 1);
            // The block starts one sample before firstSample (at 0 when that is 0) and holds count
            // - 1 records; record i - 1 is read before the segment to point i.
            recordCount = labels.file->readBlock(std::max<std::int64_t>(firstSample - 1, 0),
                                                 {records.data(), count - 1});
        }
        char previousPhon = 0;
        if (pen.start(values[0])) {
            for (std::uint32_t i = 1; i < count; ++i) {
                if (labels.on && labels.file) {
                    if (i - 1 < recordCount) {
                        const TCath& r = records[i - 1];
                        labels.lastRead = r;
                        if (r.TcPhon != previousPhon) {
                            previousPhon = r.TcPhon;
                            // The mark stands at the pen's position, the previous point, before
                            // the segment to point i is drawn.
                            const PixelPoint at = c.penPosition();
                            c.setFontColour(colour::black);
                            // Right of its line, inside the panel, so the next erase wipes it.
                            c.textOut(at.x + 2, a.top + 1, fromLatin1(std::string(1, r.TcPhon)));
                            c.setPenColour(colour::yellow);
                            c.moveTo(at.x, a.top);
                            c.lineTo(at.x, a.top + 24);
                            c.moveTo(at.x, at.y);
                            c.setPenColour(colour);
                        }
                    } else {
                        // A short read switches the caller's labels off, so later calls with the
                        // same PhonLabels draw no marks unless on is set again.
                        labels.on = false;
                    }
                }
                if (!pen.segmentTo(i, values[i])) break;
            }
        }
    }
    endCurve(ctx);
}

void drawIndexMarker(const PlotArea& a, const PlotContext& ctx, double index, Rgb colour, bool show,
                     double pixelsPerX) {
    if (!show) return;
    const auto x = pixelCoordinate(index * pixelsPerX + a.left);
    if (!x) return;
    Canvas& c = ctx.canvas;
    c.setPenColour(colour);
    c.moveTo(*x, a.top);
    c.lineTo(*x, a.bottom());
    ctx.stepDone();
}

void drawCentreCross(const PlotArea& a, const PlotContext& ctx) {
    Canvas& c = ctx.canvas;
    c.setPenColour(colour::green);
    const int row = roundPixel(a.top + a.height / 2.0);
    const int column = roundPixel(a.left + a.width / 2.0);
    c.moveTo(a.left, row);
    c.lineTo(a.right(), row);
    c.moveTo(column, a.top);
    c.lineTo(column, a.bottom());
}

} // namespace spectral
