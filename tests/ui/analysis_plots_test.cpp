// The analysis panels: which curve wipes its panel, the scales of the frames, the small
// weights and filter graphs, and a whole run of the demo recording drawn on the window image.
#include "demo_window.h"
#include "files/category_file.h"
#include "plot_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace spectral {
namespace {

using testing::PlotRig;

struct PrecedenceCase {
    const char* name;
    bool CurveToggles::*toggleOn; // the only curve of higher precedence switched on, or null
    PlotPoint point;
    bool erases;
};

class Precedence : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(Precedence, ACurveWipesItsPanelOnlyWhenNoCurveAboveItIsOn) {
    const PrecedenceCase c = GetParam();
    PlotRig r;
    r.settings.curves = CurveToggles{};
    if (c.toggleOn) r.settings.curves.*c.toggleOn = true;
    r.view.drawFrames(128, false);
    const PlotArea& spectrum = r.view.panels().spectrum;
    const PlotArea& cepstrum = r.view.panels().cepstrum;
    const PlotArea& phase = r.view.panels().phase;
    const bool inCepstrum = c.point == PlotPoint::MelCepstrum || c.point == PlotPoint::VaryingPC ||
                            c.point == PlotPoint::ConstantPC;
    const bool inPhase = c.point == PlotPoint::VaryingPhase ||
                         c.point == PlotPoint::ConstantPhase || c.point == PlotPoint::CepstrumPhase;
    const PlotArea& a = inCepstrum ? cepstrum : (inPhase ? phase : spectrum);
    // A mark left by an earlier curve, away from where the new curve runs.
    r.canvas.setPenColour(colour::fuchsia);
    r.canvas.moveTo(a.left + 10, a.top + 5);
    r.canvas.lineTo(a.left + 30, a.top + 5);
    const std::vector<double> v(256, 0.0);
    r.view.plot(c.point, v);
    EXPECT_EQ(r.count(a, colour::fuchsia) == 0, c.erases);
    EXPECT_EQ(r.canvas.pixel(a.right(), a.top + 20) == colour::olive, c.erases);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, Precedence,
    ::testing::Values(
        PrecedenceCase{"msPS alone", nullptr, PlotPoint::MelSmoothedSpectrum, true},
        PrecedenceCase{"msPS under sPS", &CurveToggles::smoothedSpectrum,
                       PlotPoint::MelSmoothedSpectrum, false},
        PrecedenceCase{"sPS under cPS", &CurveToggles::constantPS, PlotPoint::SmoothedSpectrum,
                       false},
        PrecedenceCase{"vPS under PS", &CurveToggles::powerSpectrum, PlotPoint::VaryingPS, false},
        PrecedenceCase{"PS always", &CurveToggles::powerSpectrum, PlotPoint::PowerSpectrum, true},
        PrecedenceCase{"mPC alone", nullptr, PlotPoint::MelCepstrum, true},
        PrecedenceCase{"mPC under vPC", &CurveToggles::varyingPC, PlotPoint::MelCepstrum, false},
        PrecedenceCase{"vPC under cPC", &CurveToggles::constantPC, PlotPoint::VaryingPC, false},
        PrecedenceCase{"acPS under aPC", &CurveToggles::cepstrumPhase, PlotPoint::ConstantPhase,
                       false},
        PrecedenceCase{"avPS alone", nullptr, PlotPoint::VaryingPhase, true},
        PrecedenceCase{"aPC under aPS", &CurveToggles::spectrumPhase, PlotPoint::CepstrumPhase,
                       false}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Frames, WideCepstraSpanTheLifterThreshold) {
    PlotRig r;
    r.settings.wideCepstra = true;
    r.settings.lifterThreshold = 15;
    r.view.drawFrames(128, false);
    EXPECT_DOUBLE_EQ(r.view.scales().cepstrum.pixelsPerX, 523.0 / 16);
    EXPECT_EQ(r.view.visualization().cepstrumPlotPoints, 15);
    // The lifter marker at quefrency 15, white, through the whole panel.
    const PlotArea& a = r.view.panels().cepstrum;
    const int x = a.left + int(std::nearbyint(15 * 523.0 / 16));
    EXPECT_EQ(r.count(x, a.top, x, a.bottom() - 1, colour::white), a.height);
}

TEST(Frames, SignalPanelSpansTheWindowAndSpectraTheShownPoints) {
    PlotRig r;
    r.view.drawFrames(128, false);
    EXPECT_DOUBLE_EQ(r.view.scales().signal.pixelsPerX, 523.0 / 255);
    EXPECT_DOUBLE_EQ(r.view.scales().spectrum.pixelsPerX, 523.0 / 128);
    EXPECT_DOUBLE_EQ(r.view.scales().spectrum.pixelsPerY, 0.5 * 185 / 80);
    EXPECT_DOUBLE_EQ(r.view.scales().phase.pixelsPerY, 0.5 * 185 / 3.0);
}

TEST(SmallGraphs, EqualWeightsDrawAFlatLineAtTheTop) {
    PlotRig r;
    const std::vector<double> weights(256, 1.0);
    r.view.plot(PlotPoint::WindowWeights, weights);
    const PlotArea& a = r.view.panels().windowGraph;
    // From the left edge up to (not including) the last point's column.
    const int lastX = a.left + int(std::nearbyint(255 * 185.0 / 256));
    EXPECT_EQ(r.count(a.left, a.top, lastX - 1, a.top, colour::yellow), lastX - a.left);
    EXPECT_DOUBLE_EQ(r.view.scales().windowPanel.pixelsPerY, 105.0);
}

TEST(SmallGraphs, FilterResponseInDecibelsHasNoGapsAtZeros) {
    PlotRig r;
    std::vector<double> gain(129);
    for (std::size_t k = 0; k < gain.size(); ++k) gain[k] = 1.0 / double(k + 1);
    gain[20] = gain[21] = 0.0; // each takes the next positive value, gain[22]
    r.view.plot(PlotPoint::FilterShape, gain);
    const PlotArea& a = r.view.panels().filterGraph;
    const PanelScale& s = r.view.scales().filterPanel;
    const double lo = 4.34294482 * std::log(1.0 / 128);
    auto rowOf = [&](double g) {
        return int(std::nearbyint(a.bottom() - (4.34294482 * std::log(g) - lo) * s.pixelsPerY));
    };
    const int x20 = a.left + int(std::nearbyint(20 * s.pixelsPerX));
    const int x21 = a.left + int(std::nearbyint(21 * s.pixelsPerX));
    EXPECT_EQ(r.canvas.pixel(x20, rowOf(gain[22])), colour::black);
    EXPECT_EQ(r.canvas.pixel(x21, rowOf(gain[22])), colour::black);
    // Every column up to the last point carries the curve.
    const int lastX = a.left + int(std::nearbyint(127 * s.pixelsPerX));
    for (int x = a.left; x < lastX; ++x) {
        if (x == a.left + int(std::nearbyint(a.width / 2.0))) continue; // the centre cross
        EXPECT_GT(r.count(x, a.top, x, a.bottom(), colour::black), 0) << "column " << x;
    }
}

// A curve at its lowest value lies on the row under the frame; the next drawing takes it away.
TEST(SmallGraphs, AFilterRedrawLeavesNoCurveOfTheLastOne) {
    PlotRig r;
    const std::vector<double> flat(129, 1.0);
    r.view.plot(PlotPoint::FilterShape, flat);
    const PlotArea& a = r.view.panels().filterGraph;
    ASSERT_GT(r.count(a.left, a.bottom(), a.right(), a.bottom(), colour::black), 0);
    std::vector<double> bell(129);
    for (std::size_t k = 0; k < bell.size(); ++k)
        bell[k] = std::exp(-std::pow((double(k) - 64) / 20.0, 2));
    r.view.plot(PlotPoint::FilterShape, bell);
    // Only the bell's two ends reach the bottom row now.
    EXPECT_LT(r.count(a.left, a.bottom(), a.right(), a.bottom(), colour::black), a.width / 4);
}

TEST(SignalPanel, StandardizedWeightedBesideRawSamplesIsMagnified) {
    PlotRig r;
    r.settings.curves.standardizeWeighted = true;
    r.view.drawFrames(128, false);
    const std::vector<double> v(256, 1.0); // 1.0 standardized: 10000 on the raw scale
    r.view.plot(PlotPoint::WeightedSignal, v);
    const PlotArea& a = r.view.panels().signal;
    const int row = int(std::nearbyint(r.view.scales().signal.baselineY -
                                       10000 * r.view.scales().signal.pixelsPerY));
    EXPECT_GT(r.count(a.left, row, a.right(), row, colour::white), 200);
}

TEST(SignalPanel, PhonMarksWhereThePhonChangesAndTheStripTakesTheLastRecordRead) {
    const auto path = std::filesystem::temp_directory_path() / "ui-tests-phon-marks.cath";
    std::vector<fixtures::CathRecord> labels(400, fixtures::CathRecord{'a', 'A', 'W', 30});
    for (std::size_t k = 100; k < labels.size(); ++k) labels[k].phon = 'e';
    fixtures::writeCath(path, labels);
    CategoryFile file;
    ASSERT_TRUE(file.open(path));
    PlotRig r;
    r.view.setCategories(&file);
    r.view.drawFrames(128, true);
    r.state.position = 0;
    const std::vector<double> v(256, 0.0);
    r.view.plot(PlotPoint::OriginalSignal, v);
    const PlotArea& a = r.view.panels().signal;
    const double ppx = r.view.scales().signal.pixelsPerX;
    // Record i - 1 is read before segment i: the change at record 100 marks point 100.
    const int change = a.left + int(std::nearbyint(100 * ppx));
    EXPECT_EQ(r.count(change, a.top, change, a.top + 23, colour::yellow), 24);
    EXPECT_EQ(r.count(a.left, a.top, a.left, a.top + 23, colour::yellow), 24); // the first record
    EXPECT_EQ(r.count(a.left + 1, a.top + 5, change - 1, a.top + 5, colour::yellow), 0);
    EXPECT_GT(r.count(change + 2, a.top + 1, change + 10, a.top + 14, colour::black), 0);
    // The strip's dash writes the phon of the record read last ('e'), not the portion's own.
    r.state.categoryRecord.TcPhon = 'a';
    r.dash(0, 64);
    EXPECT_EQ(r.view.strip().lastPhon, 'e');
    file.close();
    std::filesystem::remove(path);
}

// The portions of a generated recording run through the core with the window image attached:
// every panel gets its curves (the test's message handler fails on any Qt warning).
TEST(WholeRun, EveryPanelIsDrawn) {
    const auto cath = std::filesystem::temp_directory_path() / "ui-tests-whole-run.cath";
    fixtures::PlotDemo demo(256, 2.0, cath);
    fixtures::DemoWindow window(demo);
    window.run(0, 61);
    demo.categories.close();
    std::filesystem::remove(cath);

    const QtCanvas& canvas = window.canvas;
    const PlotPanels& panels = window.view.panels();
    auto has = [&](const PlotArea& a, Rgb c) {
        for (int y = a.top; y <= a.bottom(); ++y)
            for (int x = a.left; x <= a.right(); ++x)
                if (canvas.pixel(x, y) == c) return true;
        return false;
    };
    struct Expect {
        const char* what;
        const PlotArea& area;
        Rgb colour;
    };
    const Expect expected[] = {
        {"original signal", panels.signal, curveColour::original},
        {"weighted signal", panels.signal, curveColour::weighted},
        {"phon mark", panels.signal, colour::yellow},
        {"PS", panels.spectrum, curveColour::spectrum},
        {"sPS", panels.spectrum, curveColour::smoothed},
        {"msPS", panels.spectrum, curveColour::mel},
        {"vPS", panels.spectrum, curveColour::varying},
        {"cPS", panels.spectrum, curveColour::constant},
        {"aPS", panels.phase, curveColour::spectrum},
        {"PC", panels.cepstrum, curveColour::cepstrum},
        {"mPC", panels.cepstrum, curveColour::mel},
        {"T0 marker", panels.cepstrum, curveColour::t0Marker},
        {"weights", panels.windowGraph, colour::yellow},
        {"weights spectrum", panels.filterGraph, colour::red},
        {"T0 dashes", panels.strip, colour::black},
    };
    for (const Expect& e : expected) EXPECT_TRUE(has(e.area, e.colour)) << e.what;
}

} // namespace
} // namespace spectral
