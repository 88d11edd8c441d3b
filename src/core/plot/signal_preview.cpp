/*
 * Pages through a recording's 16-bit samples, straight from disk, as a blue curve in the preview
 * strip, marking each change of the category file's phon code with a short line and its letter.
 * showSignalPreview draws sample after sample from PreviewFiles until a page fills the strip. It
 * then waits on the host until a flag set by pressPreviewButton asks to move, zoom, redraw, go on
 * or exit. Jumps reposition both files together, keeping sample k and record k at the same index.
 */
#include "plot/signal_preview.h"

#include "base/host.h"
#include "view/run_view.h"
#include "base/text_encoding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

namespace spectral {

namespace {

constexpr Rgb continuousErase = 0xA4A0A0;
constexpr int markLength = 24;

// Indexed by PreviewButton, so its order must follow the enum's; previewButtonControl throws
// std::out_of_range past the twelfth entry.
constexpr std::array<Control, previewButtonCount> buttonControls = {
    Control::StartPreviewBeginButton,   Control::StartPreviewBackButton,
    Control::StartPreviewNextButton,    Control::StartPreviewContinuousButton,
    Control::StartPreviewRepeatButton,  Control::StartPreviewBack10Button,
    Control::StartPreviewBack1Button,   Control::StartPreviewForward1Button,
    Control::StartPreviewForward10Button, Control::StartPreviewDoubleButton,
    Control::StartPreviewHalveButton,   Control::StartPreviewExitButton,
};

int px(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string pts(std::uint64_t n) { return std::to_string(n) + "pts"; }

void enableBackward(RunView& view, bool on) {
    for (Control c : {Control::StartPreviewBackButton, Control::StartPreviewBeginButton,
                      Control::StartPreviewBack10Button})
        view.setEnabled(c, on);
}

// The samples and category records, read at one position that go-tos move.
class PreviewFiles {
public:
    PreviewFiles(const std::filesystem::path& wave, const std::filesystem::path& cath,
                 std::uint64_t dataOffset)
        : wave_(wave, std::ios::binary), cath_(cath, std::ios::binary), offset_(dataOffset) {
        goTo(0);
    }
    void goTo(std::uint64_t k) {
        // clear drops the eof and fail flags that a read past the end leaves; without it the seek
        // and all later reads would fail.
        wave_.clear();
        // Sample k sits 2k bytes after the data offset, and its category record sits 4k bytes into
        // the category file.
        wave_.seekg(std::streamoff(offset_ + 2 * k));
        cath_.clear();
        cath_.seekg(std::streamoff(4 * k));
        position_ = k;
    }
    bool exhausted() { return !wave_ || wave_.peek() == std::char_traits<char>::eof(); }
    std::int16_t sample() {
        unsigned char b[2] = {0, 0};
        wave_.read(reinterpret_cast<char*>(b), 2);
        ++position_;
        // Little-endian: bytes 0x34, 0x12 give 0x1234; position_ advances even when the read
        // fails.
        return static_cast<std::int16_t>(b[0] | (b[1] << 8));
    }
    // The phon of the record at the wave's position; nullopt once the file has none.
    std::optional<char> phon() {
        char r[4];
        // Each call takes the next record, so the category file keeps step with the wave only
        // while phon is called once per sample.
        if (!cath_.read(r, 4)) return std::nullopt;
        return r[0];
    }
    std::uint64_t position() const { return position_; }

private:
    std::ifstream wave_, cath_;
    std::uint64_t offset_;
    std::uint64_t position_ = 0;
};

} // namespace

Control previewButtonControl(PreviewButton button) {
    return buttonControls.at(static_cast<std::size_t>(button));
}

void pressPreviewButton(SignalPreview& p, RunView& view, PreviewButton button) {
    PreviewRequests& r = p.requests;
    // Any button but Continuous and Repeat stops continuous paging.
    if (button != PreviewButton::Continuous && button != PreviewButton::Repeat)
        r.continuous = false;
    switch (button) {
    case PreviewButton::Next:
        enableBackward(view, true);
        r.next = true;
        break;
    case PreviewButton::Continuous:
        r.continuous = !r.continuous;
        enableBackward(view, true);
        break;
    case PreviewButton::Back: r.back = true; break;
    case PreviewButton::Begin:
        r.begin = true;
        enableBackward(view, false);
        break;
    case PreviewButton::Back10: r.back10 = true; break;
    case PreviewButton::Back1: r.back1 = true; break;
    case PreviewButton::Forward10:
        enableBackward(view, true);
        r.forward10 = true;
        break;
    case PreviewButton::Forward1:
        enableBackward(view, true);
        r.forward1 = true;
        break;
    case PreviewButton::Halve: r.halve = true; break;
    case PreviewButton::Double: r.doubled = true; break;
    case PreviewButton::Repeat: r.redraw = true; break;
    case PreviewButton::Exit:
        for (Control c : buttonControls) view.setEnabled(c, false);
        r.exit = true;
        view.setEnabled(Control::StartBreakReadingButton, true);
        break;
    }
}

void enablePreviewButtons(RunView& view) {
    for (Control c : buttonControls) view.setEnabled(c, true);
}

void showSignalPreview(SignalPreview& p, Canvas& canvas, Host& host,
                       const std::filesystem::path& wave, const std::filesystem::path& cath,
                       std::uint64_t dataOffset, std::uint32_t dataBytes,
                       std::uint16_t windowWidth) {
    RunView& view = host.view();
    PreviewRequests& r = p.requests;
    r = {}; // before anything is drawn: a click while the axes are drawn counts
    view.setVisible(Control::StartPreviewBox, true);
    view.setVisible(Control::StartPreviewStrip, true);
    view.event(ViewEvent::FocusPreviewExit);

    const PlotArea& a = p.strip;
    const PlotContext ctx{canvas, &host, windowWidth, true, false};
    // Index of the last sample: 1000 bytes give 499, an odd 1001 give 500; the loop stops before
    // reaching it.
    const std::int64_t last = (std::int64_t(dataBytes) + 1) / 2 - 1;
    // The frame's point count, kept within 1..strip width: width 1602, last 499 and windowWidth
    // 256 give 755 points, each 1602 / 755 pixels wide.
    const auto n = static_cast<std::uint32_t>(
        std::max<std::int64_t>(1, std::min<std::int64_t>(last + windowWidth, a.width)));
    p.previewScale = drawFrame(a, ctx, n, false, false, 0, 32767);
    p.pagesShown = 0;

    PreviewFiles files(wave, cath, dataOffset);
    double ppx = p.previewScale.pixelsPerX;
    std::int64_t next = 0, drawn = 0;
    int eraseColumn = 0;
    bool marking = true;
    char lastPhon = 0;
    auto row = [&](std::int16_t s) { return px(p.previewScale.baselineY - s * p.previewScale.pixelsPerY); };
    bool jumped = false; // the files were moved: the sample in hand is not the next one
    auto goTo = [&](std::int64_t k) {
        next = k;
        files.goTo(std::uint64_t(k));
        jumped = true;
    };

    canvas.setPenColour(colour::blue);
    view.setText(Control::StartPreviewFirstLabel, pts(0));
    view.setText(Control::StartPreviewStartLabel, pts(files.position()));
    p.previewPageStart = 0;
    canvas.moveTo(a.left, p.previewScale.baselineY);

    while (!files.exhausted() && next < last) {
        std::int16_t s = files.sample();
        // A page ends when the next sample would start at or past the strip's width: at 1602 / 755
        // pixels per sample, drawn 755 gives exactly 1602, so a page holds 755 samples.
        if (px(drawn * ppx) >= a.width) {
            // s is sample next, read but not drawn, so the page began drawn samples earlier.
            const std::int64_t pageStart = next - drawn;
            view.setText(Control::StartPreviewFirstLabel, pts(std::uint64_t(pageStart)));
            view.setText(Control::StartPreviewStartLabel, pts(std::uint64_t(pageStart)));
            ++p.pagesShown;
            // A request that cannot be carried out only disables its button: the page stays.
            bool moved = false;
            jumped = false;
            while (!moved) {
                // While continuous is set, the flag test passes at once and pages follow without
                // waiting.
                for (;;) {
                    view.setText(Control::StartPreviewEndLabel, pts(std::uint64_t(next)));
                    host.waitForEvents();
                    if (r.exit) {
                        host.processEvents();
                        return;
                    }
                    if (r.begin || r.back || r.next || r.continuous || r.halve || r.doubled ||
                        r.back1 || r.forward1 || r.redraw || r.back10 || r.forward10)
                        break;
                }
                bool atZero = false;
                auto goBackTo = [&](std::int64_t k) {
                    goTo(k);
                    moved = true;
                    atZero = atZero || k == 0;
                };
                // Pending requests apply in this order and each goTo overrides the ones before it,
                // so begin wins over back10; halve and double together cancel out.
                if (r.halve) ppx /= 2, goTo(pageStart), moved = true;
                if (r.doubled) ppx *= 2, goTo(pageStart), moved = true;
                p.previewScale.pixelsPerX = ppx; // the pointer read-outs use the page's scale
                if (r.back10) {
                    // A step below sample 0 only disables a button and leaves moved false, so the
                    // wait starts again on the same page.
                    if (pageStart >= 10) goBackTo(pageStart - 10);
                    else view.setEnabled(Control::StartPreviewBack10Button, false);
                }
                if (r.forward10) goTo(pageStart + 10), moved = true;
                if (r.back1) {
                    if (pageStart >= 1) goBackTo(pageStart - 1);
                    else view.setEnabled(Control::StartPreviewBack10Button, false);
                }
                if (r.forward1) goTo(pageStart + 1), moved = true;
                if (r.back) {
                    // Back moves one full page: the samples drawn on the page just shown.
                    if (pageStart >= drawn) goBackTo(pageStart - drawn);
                    else view.setEnabled(Control::StartPreviewBackButton, false);
                }
                if (atZero) enableBackward(view, false);
                if (r.redraw) {
                    goTo(pageStart);
                    // Redraw fits the page's drawn samples to the full width: 377 samples on 1602
                    // pixels get about 4.25 each.
                    p.previewScale =
                        drawFrame(a, ctx, std::uint32_t(std::max<std::int64_t>(drawn, 1)), false,
                                  false, 0, 32767);
                    ppx = p.previewScale.pixelsPerX;
                    r.continuous = false;
                    moved = true;
                }
                if (r.begin) {
                    if (pageStart > 0) goTo(0), moved = true;
                    else view.setEnabled(Control::StartPreviewBeginButton, false);
                }
                // Next and continuous go on from the held sample, without a jump.
                moved = moved || r.next || r.continuous;
                r.halve = r.doubled = r.back10 = r.forward10 = r.back1 = r.forward1 = r.back =
                    r.redraw = r.begin = false;
            }
            r.halve = r.doubled = r.back10 = r.forward10 = r.back1 = r.forward1 = r.back =
                r.redraw = r.begin = false;

            canvas.setPenColour(colour::white);
            canvas.moveTo(a.left, a.top);
            canvas.lineTo(a.left, a.bottom());
            canvas.moveTo(a.right(), a.top);
            canvas.lineTo(a.right(), a.bottom());
            // Continuous paging keeps the old curve and wipes it column by column just ahead of
            // the pen instead.
            if (!r.continuous) {
                canvas.rectangle(a.left, a.top, a.right(), a.bottom() + 2);
                canvas.moveTo(a.left, p.previewScale.baselineY);
                canvas.lineTo(a.right(), p.previewScale.baselineY);
            }
            canvas.setPenColour(colour::blue);
            view.setText(Control::StartPreviewFirstLabel, pts(std::uint64_t(next)));
            view.setText(Control::StartPreviewStartLabel, pts(files.position()));
            // After a jump the held sample belongs to the old position, so the new position's
            // first sample is read; none there ends the preview.
            if (jumped) {
                if (files.exhausted()) break;
                s = files.sample();
            }
            canvas.moveTo(a.left, row(s));
            r.next = false;
            drawn = 0;
            eraseColumn = a.left;
            p.previewPageStart = std::uint32_t(next);
        }
        const int x = px(drawn * ppx + a.left);
        if (r.continuous) {
            const PixelPoint pen = canvas.penPosition();
            canvas.setPenColour(continuousErase);
            // Wipes from just past the last point drawn to one column past the new x, stopping
            // before the right edge.
            for (int col = eraseColumn; col <= x + 1 && col < a.right(); ++col) {
                canvas.moveTo(col, a.top + 1);
                canvas.lineTo(col, a.bottom());
            }
            canvas.moveTo(pen.x, pen.y);
            canvas.setPenColour(colour::blue);
        }
        if (marking) {
            // A phon border: a short line from the strip's top and the new phon's letter.
            const auto phon = files.phon();
            // The first missing record ends marking for the rest of the preview, jumps included.
            if (!phon) {
                marking = false;
            } else if (*phon != lastPhon) {
                lastPhon = *phon;
                const PixelPoint pen = canvas.penPosition();
                canvas.moveTo(x, a.top + 1);
                canvas.lineTo(x, a.top + markLength);
                canvas.textOut(x + 2, a.top + 1, fromLatin1(std::string(1, *phon)));
                // The mark is drawn in the curve's blue, and the pen goes back to the curve.
                canvas.moveTo(pen.x, pen.y);
            }
        }
        canvas.lineTo(x, row(s));
        eraseColumn = x + 1;
        ++drawn;
        ++next;
    }
    host.processEvents();
}

} // namespace spectral
