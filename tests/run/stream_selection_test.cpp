/*
 * Checks how choosing streams on the start window turns the nine analysis switches on and off, and
 * how the view's boxes and captions follow. Each test builds fresh settings, run state and files,
 * then calls chooseStartStream, evaluateAnalysisNeeds, chooseStartMultiMean or
 * standardizeFromStart. A ScriptedHost answers the questions these functions ask, keeps the view's
 * control states and records every message shown. Each test reads the settings flags back together
 * with the view. Two parameter tables drive the tests: one pairs a stream with its expected
 * switches, the other pairs a chosen and standardized state with the PS output box caption.
 */
#include "run/stream_selection.h"

#include "files/run_files.h"
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spectral {
namespace {

using testing::ScriptedHost;

// Graphs off and no stream chosen: the needs come from the streams alone.
struct Selection {
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    Selection() {
        s.showGraphs = false;
        // Clearing every chosen flag also drops the default choice (streams 0, 1, 4, 5, 6, 7, 9,
        // 10, as the Multi Mean test notes), so the only stream that counts is the one a test
        // picks.
        s.streamChosen.fill(false);
    }
};

// The switches gathered into one value, in the order of the column header above the instantiation
// table, so a table row reads PS, sPS, cPS, vPS, msPS, PC, cPC, vPC, mPC.
struct Switches {
    bool ps, sps, cps, vps, msps, pc, cpc, vpc, mpc;
};

// Brace initialisation fills the fields by position, so this list must keep the order of Switches'
// fields, or the flags are compared against the wrong columns.
Switches switchesOf(const AnalysisSettings& s) {
    return {s.doPS, s.doSPS, s.doCPS, s.doVPS, s.doMsPS, s.doPC, s.doCPC, s.doVPC, s.doMPC};
}

// name becomes the generated test's suffix through the instantiation's name lambda, so each one
// must be unique and a valid test name.
struct NeedCase {
    const char* name;
    Stream stream;
    Switches expected;
};

class OneStreamNeeds : public ::testing::TestWithParam<NeedCase> {};

// A failing switch is reported under its own name because each of the nine is compared separately.
TEST_P(OneStreamNeeds, SwitchesTheAnalysesItNeedsWithoutAskingAboutF0) {
    const NeedCase& c = GetParam();
    Selection sel;
    ScriptedHost host; // an F0 question would fail the test
    // The last argument is the box's new checked state; true chooses the stream, and false
    // unchooses it as the standardize test shows.
    chooseStartStream(sel.s, sel.state, sel.files, host, c.stream, true);
    const Switches got = switchesOf(sel.s);
    const Switches& e = c.expected;
    EXPECT_EQ(got.ps, e.ps);
    EXPECT_EQ(got.sps, e.sps);
    EXPECT_EQ(got.cps, e.cps);
    EXPECT_EQ(got.vps, e.vps);
    EXPECT_EQ(got.msps, e.msps);
    EXPECT_EQ(got.pc, e.pc);
    EXPECT_EQ(got.cpc, e.cpc);
    EXPECT_EQ(got.vpc, e.vpc);
    EXPECT_EQ(got.mpc, e.mpc);
    // The start window's analysis boxes show the switches.
    EXPECT_EQ(host.view().checked(Control::StartAnalysisCPSBox), e.cps);
    // Only the cPS and PS start boxes are checked against the view; the other seven switches are
    // checked through the settings alone.
    EXPECT_EQ(host.view().checked(Control::StartAnalysisPSBox), e.ps);
    // Choosing a stream on the start window also checks the output box of that stream.
    EXPECT_TRUE(host.view().checked(outputStreamBox(c.stream)));
}

//                                   PS    sPS    cPS    vPS    msPS   PC    cPC    vPC    mPC
INSTANTIATE_TEST_SUITE_P(
    Streams, OneStreamNeeds,
    ::testing::Values(
        NeedCase{"msPS", Stream::msPS, {true, true, false, false, true, true, false, false, true}},
        NeedCase{"vPS", Stream::vPS, {true, false, false, true, false, true, true, true, false}},
        NeedCase{"cPS", Stream::cPS, {true, false, true, false, false, true, true, false, false}},
        NeedCase{"mPC", Stream::mPC, {true, true, false, false, false, true, false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no stream chosen, nothing needs the cepstrum, so the evaluation asks whether F0 should
// still be computed. Answering No clears PC and PS, shows two notices and sets the off-notice
// flag; stepwise is left set.
TEST(F0Question, NothingNeedingTheCepstrumAsksAndNoLeavesF0AndPSOff) {
    Selection sel;
    ScriptedHost host;
    // The expected question is given by a part of its text; later calls pass shorter parts, such
    // as "will NOT be evaluated" or "keep it on".
    host.expectAsk("Fundamental frequency (F0) will NOT be evaluated from now. Click \"Yes\"",
                   Answer::No);
    evaluateAnalysisNeeds(sel.s, sel.state, sel.files, host, SelectionOrigin::StartWindow);
    EXPECT_FALSE(sel.s.doPC);
    EXPECT_FALSE(sel.s.doPS);
    EXPECT_TRUE(host.wasShown("Turn off the \"Lock output\" to turn off the \"Force F0 "
                              "calculation\"."));
    EXPECT_TRUE(host.wasShown(
        "Fundamental frequency (F0) will NOT be evaluated from now.\r\nThis is only when "
        "cepstrum is computed for visualisation or for output of a stream,which recquires "
        "carrying out the cepstrum computing.\r\nTo the output record will be written some "
        "constant - last found F0.\r\nTurn on the \"Force F0 calculation\" to enforce "
        "calculation it."));
    // The flag records that the off notice was shown; it is cleared again once a cepstral stream
    // brings F0 back below.
    EXPECT_TRUE(sel.state.f0OffNotice);
    EXPECT_TRUE(sel.s.stepwise);

    // Stream 2 alone needs PS but no cepstrum: asked again, PS on for the phase.
    host.expectAsk("will NOT be evaluated", Answer::No);
    // aPS needs PS for its phase but no cepstrum, so PS turns on while PC stays off and the
    // question is asked a second time.
    chooseStartStream(sel.s, sel.state, sel.files, host, Stream::aPS, true);
    EXPECT_TRUE(sel.s.doPS);
    EXPECT_FALSE(sel.s.doPC);

    // A cepstral stream brings F0 back, with the notice shown once.
    chooseStartStream(sel.s, sel.state, sel.files, host, Stream::PC, true);
    EXPECT_TRUE(host.wasShown(
        "Fundamental frequency (F0) WILL be evaluated from now.\r\nRemember: the \"Bac&k\" or "
        "\"Go to\" operation will not repair break gaps emergent due to your options; this "
        "would recquire start analysis  from scratch"));
    EXPECT_FALSE(sel.state.f0OffNotice);
}

// Answering Yes keeps PC and PS on and forces the T0 plot, both in the settings and in the
// viewer's box, with no notice after the question.
TEST(F0Question, YesKeepsTheCepstrumAndShowsT0) {
    Selection sel;
    ScriptedHost host;
    host.expectAsk("keep it on", Answer::Yes);
    evaluateAnalysisNeeds(sel.s, sel.state, sel.files, host, SelectionOrigin::StartWindow);
    EXPECT_TRUE(sel.s.doPC);
    EXPECT_TRUE(sel.s.doPS);
    EXPECT_TRUE(sel.s.curves.forceT0Plot);
    EXPECT_TRUE(host.view().checked(Control::ViewerForceT0PlotBox));
    EXPECT_EQ(host.shown.size(), 1u); // the question only
}

// Choosing Multi Mean clears all eleven ordinary streams from the settings and from both their
// start and output boxes, and disables the start boxes. It then sets 31 averaging frames, turns on
// doMultiMean and PC, shows the bundle group and relabels its own box.
TEST(MultiMean, ChoosingItUnchoosesAndDisablesTheOtherStreamsAndSets31Frames) {
    AnalysisSettings s; // the default choice: streams 0, 1, 4, 5, 6, 7, 9, 10
    RunState state;
    RunFiles files;
    ScriptedHost host;
    chooseStartMultiMean(s, state, files, host, true);
    // Ids 0 to 10 cover the eleven ordinary streams; SCOPED_TRACE tags each failure with the id
    // that failed.
    for (int id = 0; id <= 10; ++id) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(s.streamChosen[id]);
        EXPECT_FALSE(host.view().checked(startStreamBox(static_cast<Stream>(id))));
        EXPECT_FALSE(host.view().enabled(startStreamBox(static_cast<Stream>(id))));
        EXPECT_FALSE(host.view().checked(outputStreamBox(static_cast<Stream>(id))));
    }
    EXPECT_EQ(host.view().text(Control::StartAveragingFramesEdit), "31");
    EXPECT_EQ(s.averagingFrames, 31);
    EXPECT_TRUE(s.doMultiMean);
    EXPECT_TRUE(s.doPC);
    EXPECT_TRUE(host.view().visible(Control::StartBundleGroup));
    EXPECT_EQ(host.view().text(Control::StartStreamMultiMeanBox), "11. Multi Mean (mmvPS)");
    EXPECT_TRUE(host.wasShown("You can add (or remove) other streams to output on the next, "
                              "\"visual\" window"));

    // Unchoosing Multi Mean leaves no stream chosen, so the F0 question comes again and must be
    // scripted before the call.
    host.expectAsk("will NOT be evaluated", Answer::Yes);
    // The start boxes are enabled again but stay unchecked, and the bundle group is hidden.
    chooseStartMultiMean(s, state, files, host, false);
    for (int id = 0; id <= 10; ++id) {
        EXPECT_FALSE(s.streamChosen[id]);
        EXPECT_TRUE(host.view().enabled(startStreamBox(static_cast<Stream>(id))));
    }
    EXPECT_FALSE(host.view().visible(Control::StartBundleGroup));
}

// chosen is the PS stream's checked state, standardized is its standardize box, and caption is the
// expected text of the viewer's PS output box.
struct MarkCase {
    bool chosen, standardized;
    const char* caption;
};

class DollarMark : public ::testing::TestWithParam<MarkCase> {};

// The mark also needs the stream to be chosen: an unchosen stream's viewer box has an empty
// caption whatever the standardize box holds.
TEST_P(DollarMark, OnlyWhileTheOutputAndTheStandardizeBoxAreBothChecked) {
    const MarkCase& c = GetParam();
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    ScriptedHost host;
    s.streamChosen.fill(false);
    s.streamChosen[7] = true; // keeps the cepstrum needed
    chooseStartStream(s, state, files, host, Stream::PS, c.chosen);
    standardizeFromStart(s, host, Stream::PS, c.standardized);
    // Chosen and standardized gives "1. $ Power spectrum (PS)"; chosen alone keeps a double blank
    // where the mark would be.
    EXPECT_EQ(host.view().text(Control::ViewerOutputPSBox), c.caption);
    // Unchecking takes the mark off again.
    standardizeFromStart(s, host, Stream::PS, false);
    EXPECT_EQ(host.view().text(Control::ViewerOutputPSBox), c.chosen ? "1.  Power spectrum (PS)" : "");
}

INSTANTIATE_TEST_SUITE_P(Boxes, DollarMark,
                         ::testing::Values(MarkCase{true, true, "1. $ Power spectrum (PS)"},
                                           MarkCase{true, false, "1.  Power spectrum (PS)"},
                                           MarkCase{false, true, ""},
                                           MarkCase{false, false, ""}));

// Unchoosing the signal after standardizing it disables and unchecks its standardize box and
// clears standardizeStream[0]. Unchoosing msPS disables its box the same way.
TEST(StandardizeBoxes, FollowTheirStreamAndStreamZeroDropsItsMark) {
    AnalysisSettings s;
    RunState state;
    RunFiles files;
    ScriptedHost host;
    standardizeFromStart(s, host, Stream::Signal, true);
    chooseStartStream(s, state, files, host, Stream::Signal, false);
    EXPECT_FALSE(host.view().enabled(Control::StartStandardizeSignalBox));
    EXPECT_FALSE(host.view().checked(Control::StartStandardizeSignalBox));
    EXPECT_FALSE(s.standardizeStream[0]);
    chooseStartStream(s, state, files, host, Stream::msPS, false);
    EXPECT_FALSE(host.view().enabled(Control::StartStandardizeMsPSBox));
}

} // namespace
} // namespace spectral
