#include "plot/signal_preview.h"

#include "plot/pixel_canvas.h"
#include "support/scripted_host.h"
#include "support/test_files.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace spectral {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedHost;

// A recording of `count` samples of a slow sine, labelled 'a' then 'e' from its middle.
struct PreviewRig {
    fs::path wave, cath;
    std::uint32_t bytes;
    PixelCanvas canvas{600, 300, colour::mediumGrey};
    SignalPreview preview;
    ScriptedHost host;

    explicit PreviewRig(std::size_t count) {
        wave = testing::scratchFile("signal_preview", "r.wav");
        cath = testing::scratchFile("signal_preview", "r.cath");
        std::vector<std::int16_t> samples(count);
        std::vector<fixtures::CathRecord> labels(count, {'a', 'A', 'W', 30});
        for (std::size_t k = 0; k < count; ++k) {
            samples[k] = static_cast<std::int16_t>(std::lround(8000 * std::sin(k * 0.05)));
            if (k >= count / 2) labels[k].phon = 'e';
        }
        fixtures::writeWav(wave, samples, 16000);
        fixtures::writeCath(cath, labels);
        bytes = static_cast<std::uint32_t>(2 * count);
        preview.strip = {50, 20, 400, 200};
        enablePreviewButtons(host.view());
    }
    void press(PreviewButton b) { pressPreviewButton(preview, host.view(), b); }
    bool enabled(PreviewButton b) { return host.view().enabled(previewButtonControl(b)); }
    void show() { showSignalPreview(preview, canvas, host, wave, cath, 44, bytes, 256); }
    const std::string& label(Control c) { return host.view().text(c); }
};

TEST(SignalPreview, ShortRecordingIsOnePageAndReturnsWithoutWaiting) {
    PreviewRig rig(100); // 99 + 256 points fit the 400-pixel strip
    rig.show();
    EXPECT_EQ(rig.preview.pagesShown, 0u); // no page end, so no wait for a button
    EXPECT_TRUE(rig.host.view().visible(Control::StartPreviewBox));
    // The curve and the phon border were drawn in blue.
    int blue = 0;
    for (int x = 50; x < 450; ++x)
        for (int y = 20; y < 220; ++y) blue += rig.canvas.pixel(x, y) == colour::blue;
    EXPECT_GT(blue, 50);
}

TEST(SignalPreview, LongRecordingPagesAndButtonRules) {
    PreviewRig rig(3000); // 400 samples a page at one pixel each
    struct Step {
        std::uint32_t page;                // the page end this step acts at
        std::function<void()> check, act;
    };
    std::vector<Step> steps = {
        {1,
         [&] {
             EXPECT_EQ(rig.label(Control::StartPreviewFirstLabel), "0pts");
             EXPECT_EQ(rig.label(Control::StartPreviewEndLabel), "400pts");
         },
         [&] { rig.press(PreviewButton::Back1); }},
        {1, // "<1" could not go back: "<10" off, still waiting at the same page end
         [&] { EXPECT_FALSE(rig.enabled(PreviewButton::Back10)); },
         [&] { rig.press(PreviewButton::Next); }},
        {2,
         [&] {
             EXPECT_EQ(rig.preview.previewPageStart, 400u);
             EXPECT_EQ(rig.label(Control::StartPreviewFirstLabel), "400pts");
             EXPECT_TRUE(rig.enabled(PreviewButton::Back));
         },
         [&] { rig.press(PreviewButton::Back); }},
        {3,
         [&] {
             EXPECT_EQ(rig.preview.previewPageStart, 0u);
             for (auto b : {PreviewButton::Back10, PreviewButton::Begin, PreviewButton::Back})
                 EXPECT_FALSE(rig.enabled(b));
         },
         [&] { rig.press(PreviewButton::Halve); }},
        {4, // twice as many samples on the same page (799: sample 799 would land on x 400)
         [&] {
             EXPECT_EQ(rig.preview.previewPageStart, 0u);
             EXPECT_EQ(rig.label(Control::StartPreviewEndLabel), "799pts");
             // The read-outs take the page's new scale.
             EXPECT_DOUBLE_EQ(rig.preview.previewScale.pixelsPerX, 0.5);
         },
         [&] { rig.press(PreviewButton::Exit); }},
    };
    std::size_t at = 0;
    rig.host.onProcessEvents = [&] {
        if (at == steps.size() || rig.preview.pagesShown != steps[at].page) return;
        steps[at].check();
        steps[at].act();
        ++at;
    };
    rig.show();
    EXPECT_EQ(at, steps.size());
    EXPECT_EQ(rig.preview.pagesShown, 4u);
    for (int b = 0; b < previewButtonCount; ++b)
        EXPECT_FALSE(rig.enabled(static_cast<PreviewButton>(b)));
    EXPECT_TRUE(rig.host.view().enabled(Control::StartBreakReadingButton));
}

TEST(SignalPreview, ExitDuringContinuousPagesTakesEffectAtThePageEnd) {
    PreviewRig rig(3000);
    rig.host.onProcessEvents = [&] {
        if (rig.preview.pagesShown == 1 && !rig.preview.requests.continuous &&
            !rig.preview.requests.exit)
            rig.press(PreviewButton::Continuous);
        else if (rig.preview.pagesShown == 2 && rig.preview.requests.continuous)
            rig.press(PreviewButton::Exit);
    };
    rig.show();
    // The continuous run drew the second page whole; "Exit" ended it at that page's end.
    EXPECT_EQ(rig.preview.pagesShown, 2u);
    EXPECT_EQ(rig.label(Control::StartPreviewFirstLabel), "400pts");
    EXPECT_EQ(rig.label(Control::StartPreviewEndLabel), "800pts");
}

} // namespace
} // namespace spectral
