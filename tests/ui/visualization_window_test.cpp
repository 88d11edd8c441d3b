// The visualization window offscreen: its handlers through real clicks and edits, the run's
// stepping wait driven by clicks, and every modal dialog answered by a script; a dialog the
// script does not expect fails the test with its text.
#include "analysis/band_filters.h"
#include "batch/batch_run.h"
#include "files/results_reader.h"
#include "files/run_files.h"
#include "qt_canvas.h"
#include "qt_host.h"
#include "scripted_qt_host.h"
#include "run/run_driver.h"
#include "support/test_files.h"
#include "visualization/visualization_window.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <deque>
#include <functional>
#include <map>
#include <regex>

namespace spectral {
namespace {

using testing::scratchFile;

using testing::ScriptedQtHost;

// Declared ahead so that unlockDiagnosticBox can be declared before the rig's full definition;
// both are defined just below.
struct WindowRig;
void unlockDiagnosticBox(WindowRig& rig);

// Holds one window together with the settings, run state and files it works on, and a scripted
// host that answers its dialogs. Members are built in declaration order, so the window is built
// after the three objects it takes by reference, and the host after the window whose view it
// wraps.
struct WindowRig {
    AnalysisSettings settings;
    RunState state;
    RunFiles files;
    // Takes settings, state and files by reference, so a test can change them directly and then
    // see what the window's handlers do to them.
    VisualizationWindow window{settings, state, files};
    // Built from the window's view, so it is declared after the window; it answers message boxes,
    // input prompts and file dialogs from what a test queued with expect, expectInput and files.
    ScriptedQtHost host{window.view()};

    WindowRig() {
        // Connects the window to the scripted host, so its dialogs go to the script.
        window.setHost(host);
        // A 1920 by 1080 screen, which the ScreenCheck cases list among the sizes that draw no
        // notice about a screen smaller than the layout.
        window.screen = {1920, 1080};
    }

    // The cast is unchecked: it is used only for controls that are buttons or check boxes.
    QAbstractButton* button(Control c) { return static_cast<QAbstractButton*>(window.control(c)); }
    QLineEdit* edit(Control c) { return static_cast<QLineEdit*>(window.control(c)); }
    // Reads the text the view holds for a control; this can differ from the widget's own caption,
    // as the search-break test checks on both.
    std::string text(Control c) { return window.view().text(c); }
    bool checked(Control c) { return window.view().checked(c); }
    // Goes through QAbstractButton::click, so the widget's state changes and its signals fire just
    // as for a mouse click.
    void click(Control c) { button(c)->click(); }
    // Types a text and leaves the edit.
    void type(Control c, const std::string& t) {
        // setText alone does not run the window's handler for the edit; the editingFinished signal
        // sent next does, as it would when the operator leaves the edit or presses Enter.
        edit(c)->setText(QString::fromLatin1(t.c_str()));
        emit edit(c)->editingFinished();
    }
    // Sends only a button release at (2, 2) inside the control, which is the event the clickable
    // labels answer; no press is sent.
    void clickLabel(Control c) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window.control(c), &release);
    }
    // The view's visualization state, where the cepstrum ranges and scales, the signal range and
    // the filter-dB flag live.
    VisualizationState& vis() { return window.view().visualization(); }
};

// Queues the lock box's notice before the click that shows it, because a dialog the script does
// not expect fails the test.
void unlockDiagnosticBox(WindowRig& rig) {
    rig.host.expect("After locking you will be offered to restart analysis from scratch");
    rig.click(Control::ViewerLockDiagnosticBox);
}

// Checks the window just after construction: its title, the surface size, captions, default texts
// and which controls begin enabled, disabled, checked or unchecked.
TEST(VisualizationWindow, StartsWithTheLayoutsCaptionsDefaultsAndLocks) {
    WindowRig rig;
    EXPECT_EQ(rig.window.windowTitle(), "Spectrum\\Visualization");
    // The surface is 1884 by 1001 pixels; later tests use 1884 as the full width of an image band.
    EXPECT_EQ(rig.window.surface()->size(), QSize(1884, 1001));
    EXPECT_EQ(rig.button(Control::ViewerStepwiseBox)->text(), "Stepwise/continuos performance");
    EXPECT_EQ(rig.button(Control::ViewerLockBreakBox)->text(), "Lock \"&Break\"");
    EXPECT_EQ(rig.button(Control::ViewerLockSearchBox)->text(), "Lock \"Windows search\"");
    EXPECT_EQ(rig.button(Control::ViewerSearchButton)->text(), "Search Windows");
    EXPECT_EQ(rig.window.control(Control::ViewerBackButton)->toolTip(), "Show previous portion");
    EXPECT_FALSE(rig.window.control(Control::ViewerBackButton)->isEnabled());
    EXPECT_FALSE(rig.window.control(Control::ViewerDiagnosticGroup)->isEnabled());
    EXPECT_FALSE(rig.window.control(Control::ViewerScratchButton)->isEnabled());
    // Controls that begin checked; the control's name is streamed so a failure says which one it
    // was.
    for (Control c :
         {Control::ViewerLockOutputBox, Control::ViewerLockDiagnosticBox,
          Control::ViewerLockSearchBox, Control::ViewerScratchLockBox, Control::ViewerOneSidedBox,
          Control::ViewerAbsoluteAlignBox, Control::ViewerPCCurveBox})
        EXPECT_TRUE(rig.checked(c)) << controlInfo(c).name;
    // Controls that begin unchecked.
    for (Control c : {Control::ViewerAvPSCurveBox, Control::ViewerBigScaleBox,
                      Control::ViewerWideCepstraBox, Control::ViewerForceT0PlotBox})
        EXPECT_FALSE(rig.checked(c)) << controlInfo(c).name;
    EXPECT_EQ(rig.text(Control::ViewerSearchGaussRangeEdit), "1, 200");
    EXPECT_EQ(rig.text(Control::ViewerSearchBestPartRangeEdit), "-20, 20");
    EXPECT_EQ(rig.text(Control::ViewerAveragingFramesEdit), "63");
    // The T0 limit group begins with its third choice (index 2) selected.
    EXPECT_EQ(rig.window.view().position(Control::ViewerT0LimitGroup), 2);
    // The plot panels lie under no control.
    const PlotPanels& p = rig.window.view().panels();
    // For each of the four plot panels, no visible child widget of the surface may overlap its
    // rectangle, so nothing covers the drawn curves.
    for (const PlotArea& a : {p.signal, p.spectrum, p.phase, p.cepstrum}) {
        for (QObject* child : rig.window.surface()->children()) {
            // Only visible widgets count; hidden controls may lie over a panel.
            if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisible()) {
                EXPECT_FALSE(w->geometry().intersects(QRect(a.left, a.top, a.width, a.height)))
                    << w->objectName().toStdString();
            }
        }
    }
}

// Controls hidden at creation stay hidden when the window is shown.
TEST(VisualizationWindow, HiddenControlsStayHiddenOnceShown) {
    // Showing the window must not bring back controls that were hidden when it was built.
    WindowRig rig;
    rig.window.show();
    for (Control c : {Control::ViewerCepstrumRangeEdit, Control::ViewerGaussDeviationEdit,
                      Control::ViewerShowT0AveragingBox, Control::ViewerSearchStatusLabel})
        EXPECT_FALSE(rig.window.control(c)->isVisible()) << controlInfo(c).name;
    // A control that is meant to be visible is checked as well, so the test also fails if the
    // window shows nothing.
    EXPECT_TRUE(rig.window.control(Control::ViewerNextButton)->isVisible());
    rig.window.hide();
}

// A resize that comes while the strip's frame is being drawn (its steps let events run) takes
// effect once that drawing is over: the strip carries one numbering, the new width's.
TEST(VisualizationWindow, AResizeDuringADrawingLeavesTheStripOneNumbering) {
    // Starts at 1680 by 1050, shown, so that the resize below makes the strip narrower.
    WindowRig rig;
    rig.window.resize(1680, 1050);
    rig.window.show();
    QApplication::processEvents();
    const PlotArea& strip = rig.window.view().panels().strip;
    const int widthBefore = strip.width;
    bool resized = false;
    // The host runs this hook whenever it lets events run; the first time it runs while the view
    // is drawing, it resizes the window once.
    rig.host.onEvents = [&] {
        // The resized flag keeps this to a single resize, and the drawing check makes the resize
        // land inside drawFrames.
        if (resized || !rig.window.view().drawing()) return;
        resized = true;
        rig.window.resize(1400, 1050);
    };
    // Draws 128 frames; the drawing lets events run, which calls the hook above.
    rig.window.view().drawFrames(128, true);
    // Cleared so later event processing does not call a lambda that captures this test's locals.
    rig.host.onEvents = nullptr;
    // Fails here if the drawing never let events run while the view was drawing.
    ASSERT_TRUE(resized);
    // Waits up to 20 times 10 ms for the delayed resize to reach the strip.
    for (int i = 0; i < 20 && strip.width == widthBefore; ++i) QTest::qWait(10);
    ASSERT_LT(strip.width, widthBefore);

    // Drawn afresh, the numbering band is what the strip showed.
    const QRect band(0, strip.bottom() + 1, 1884, 21);
    const QImage shown = rig.window.canvas().image().copy(band);
    // Redrawing the T0 frame draws the numbering again for the current width; if the band held a
    // mix of the old and new numberings, it would differ from the fresh drawing.
    rig.window.view().event(ViewEvent::RedrawT0Frame);
    EXPECT_EQ(rig.window.canvas().image().copy(band), shown);
    rig.window.hide();
}

// ClipSpectraBox begins checked, so setting it to true changes nothing and posts no command, while
// setting it to false posts Recompute and clears clipSpectra.
TEST(VisualizationWindow, SettingAControlToItsOwnStateRunsNothing) {
    WindowRig rig;
    rig.state.command = Command::Idle;
    rig.window.view().setChecked(Control::ViewerClipSpectraBox, true);
    EXPECT_EQ(rig.state.command, Command::Idle);
    rig.window.view().setChecked(Control::ViewerClipSpectraBox, false);
    EXPECT_EQ(rig.state.command, Command::Recompute);
    EXPECT_FALSE(rig.vis().clipSpectra);
}

// One screen size and whether a notice about a smaller screen is expected for it.
struct ScreenCase {
    int screenWidth, screenHeight;
    bool notice;
};
class ScreenCheck : public ::testing::TestWithParam<ScreenCase> {};
// The notice is computed for a 1680 by 1050 layout; it is empty unless the screen falls short in
// one of its two sizes.
TEST_P(ScreenCheck, NoticeOnlyOnAScreenSmallerThanTheLayout) {
    const ScreenCase c = GetParam();
    const std::string notice =
        VisualizationWindow::screenNotice(1680, 1050, c.screenWidth, c.screenHeight);
    // The notice must be non-empty exactly when the case expects one.
    EXPECT_EQ(!notice.empty(), c.notice);
    if (c.notice) {
        // The text keeps its own spelling and its carriage-return line breaks, and it quotes the
        // screen's height and width.
        EXPECT_EQ(notice, "At least one parameter of windows height+40 (=1050) or the windows "
                          "width+20 (=1680)\ris smaller than actualal screen parameter, i.e. than "
                          "the screen high (=" +
                              std::to_string(c.screenHeight) +
                              ") or than the screen width (=" + std::to_string(c.screenWidth) +
                              ").\rClick the right top system button to expand the picture to "
                              "full screen");
    }
}
// 1600 by 1200 falls short in width (1600 < 1680), and 1920 by 1000 in height (1000 < 1050), so
// both draw the notice; the other three sizes reach the layout in both sizes.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenCheck,
                         ::testing::Values(ScreenCase{1680, 1050, false},
                                           ScreenCase{1920, 1080, false},
                                           ScreenCase{2560, 1440, false},
                                           ScreenCase{1600, 1200, true},
                                           ScreenCase{1920, 1000, true}));

// A zoom button with the range before the click and the range expected after it.
struct ZoomCase {
    Control button;
    int from, to;
};
class Zoom : public ::testing::TestWithParam<ZoomCase> {};
// Zooming in halves the range and zooming out doubles it, within a lower and an upper limit; the
// case's button picks the spectrum range (in settings) or the cepstrum range (in the visualization
// state).
TEST_P(Zoom, HalvesAndDoublesWithinTheLimits) {
    const ZoomCase c = GetParam();
    WindowRig rig;
    const bool spectrum = c.button == Control::ViewerSpectrumZoomInButton ||
                          c.button == Control::ViewerSpectrumZoomOutButton;
    // Sets the starting range of the panel the button belongs to.
    if (spectrum)
        rig.settings.spectrumRange = std::uint16_t(c.from);
    else
        rig.vis().cepstrumRange = std::uint16_t(c.from);
    rig.click(c.button);
    // Reads the range back from the same place it was set.
    EXPECT_EQ(spectrum ? rig.settings.spectrumRange : rig.vis().cepstrumRange, c.to);
    EXPECT_EQ(rig.state.command, Command::Recompute);
    // A cepstrum zoom also marks the range to be kept, and writes it into the cepstrum range edit.
    if (!spectrum) {
        EXPECT_TRUE(rig.vis().keepCepstrumRange);
        EXPECT_EQ(rig.text(Control::ViewerCepstrumRangeEdit), std::to_string(c.to));
    }
}
// Halving: 3 to 1.5 and 5 to 2.5 both round to the even 2; 2 stays 2 and cepstrum 1 stays 1, the
// lower limits. Doubling: 80 goes to 160, and 40000 stays 40000, the upper limit.
INSTANTIATE_TEST_SUITE_P(
    Ranges, Zoom,
    ::testing::Values(ZoomCase{Control::ViewerSpectrumZoomInButton, 3, 2}, // 1.5 to even
                      ZoomCase{Control::ViewerSpectrumZoomInButton, 2, 2},
                      ZoomCase{Control::ViewerSpectrumZoomInButton, 5, 2}, // 2.5 to even
                      ZoomCase{Control::ViewerSpectrumZoomOutButton, 80, 160},
                      ZoomCase{Control::ViewerSpectrumZoomOutButton, 40000, 40000},
                      ZoomCase{Control::ViewerCepstrumZoomInButton, 1, 1},
                      ZoomCase{Control::ViewerCepstrumZoomInButton, 3, 2},
                      ZoomCase{Control::ViewerCepstrumZoomOutButton, 40000, 40000}));

// Checks the label under the spectrum zoom and the reset button's caption, which carries the
// default range.
TEST(VisualizationWindow, SpectrumZoomWritesTheAugmentation) {
    WindowRig rig;
    rig.click(Control::ViewerSpectrumZoomInButton);
    // After one zoom in from the default 80 the range is 40, and the label shows 80 / 40 as 2.000.
    EXPECT_EQ(rig.text(Control::ViewerSpectrumZoomLabel), "Augmentation 2.000");
    rig.click(Control::ViewerSpectrumZoomResetButton);
    // Reset brings the range back to 80, and the label shows 1 without decimals.
    EXPECT_EQ(rig.settings.spectrumRange, 80);
    EXPECT_EQ(rig.text(Control::ViewerSpectrumZoomLabel), "Augmentation 1");
    EXPECT_EQ(rig.text(Control::ViewerSpectrumZoomResetButton), "Reset 80");
}

// Clicking the PC curve box here turns the power cepstrum curve off while the constant, varying
// and mel curves stay on, as the two assertions check.
TEST(VisualizationWindow, CepstrumRangeWithOnlyTheComponentCurvesIs250) {
    WindowRig rig;
    rig.button(Control::ViewerPCCurveBox)->click();
    ASSERT_FALSE(rig.settings.curves.powerCepstrum);
    ASSERT_TRUE(rig.settings.curves.constantPC && rig.settings.curves.varyingPC &&
                rig.settings.curves.melCepstrum);
    // With only those component curves shown, recomputing the range gives 250, written to the edit
    // and to the reset button.
    rig.window.view().event(ViewEvent::RecomputeCepstrumRange);
    EXPECT_EQ(rig.vis().cepstrumRange, 250);
    EXPECT_EQ(rig.text(Control::ViewerCepstrumRangeEdit), "250");
    EXPECT_EQ(rig.text(Control::ViewerCepstrumZoomResetButton), "Reset 250");
}

// A range typed into the cepstrum edit survives the evaluation the repaint causes, and only that
// one; the evaluation after it goes back to the computed 1000.
TEST(VisualizationWindow, ARepaintKeepsATypedCepstrumRangeOnce) {
    WindowRig rig;
    // A click on the label shows the hidden edit and turns the label into a hint about repainting.
    rig.clickLabel(Control::ViewerCepstrumRangeLabel);
    EXPECT_TRUE(rig.window.view().visible(Control::ViewerCepstrumRangeEdit));
    EXPECT_EQ(rig.text(Control::ViewerCepstrumRangeLabel),
              "Click e.g.\r\n\"&Repaint frames\"\r\nto execute");
    // The typed 777.9 is taken as its integer part, 777, and the edit is rewritten with it.
    rig.type(Control::ViewerCepstrumRangeEdit, "777.9");
    EXPECT_EQ(rig.vis().cepstrumRange, 777);
    EXPECT_EQ(rig.text(Control::ViewerCepstrumRangeEdit), "777");
    rig.click(Control::ViewerRepaintButton);
    EXPECT_EQ(rig.state.command, Command::Recompute);
    // Calls by hand the range evaluation that the posted Recompute leads to in a run.
    rig.window.view().event(ViewEvent::RecomputeCepstrumRange); // the repaint's evaluation
    EXPECT_EQ(rig.vis().cepstrumRange, 777);
    rig.window.view().event(ViewEvent::RecomputeCepstrumRange); // the next one
    EXPECT_EQ(rig.vis().cepstrumRange, 1000);
    // A second click on the label hides the edit again and restores the label's own caption.
    rig.clickLabel(Control::ViewerCepstrumRangeLabel);
    EXPECT_FALSE(rig.window.view().visible(Control::ViewerCepstrumRangeEdit));
    EXPECT_EQ(rig.text(Control::ViewerCepstrumRangeLabel),
              "Cepstrum range\r\n(click to show|hide)");
}

// Wide cepstra plot 15 points, with an x scale of 523 / 15 (about 34.87); unchecking the box goes
// back to the settings' shownPoints and posts Recompute.
TEST(VisualizationWindow, WideCepstraSpanTheLifterThreshold) {
    WindowRig rig;
    rig.click(Control::ViewerWideCepstraBox);
    EXPECT_EQ(rig.vis().cepstrumPlotPoints, 15);
    EXPECT_DOUBLE_EQ(rig.vis().cepstrumXScale, 523.0 / 15);
    rig.click(Control::ViewerWideCepstraBox);
    EXPECT_EQ(rig.vis().cepstrumPlotPoints, rig.settings.shownPoints);
    EXPECT_EQ(rig.state.command, Command::Recompute);
}

// With weighted standardization on and the original signal curve shown, the signal range stays the
// raw 32767 and a scale note is shown; hiding the original switches to the scaled 3.2767 with
// three decimals and hides the note.
TEST(VisualizationWindow, WeightedStandardizedBesideAShownOriginalKeepsTheRawRange) {
    WindowRig rig;
    rig.host.expect("Any change in the outputs streams content");
    // Output boxes begin locked; unlocking draws the notice queued just above.
    rig.click(Control::ViewerLockOutputBox);
    rig.click(Control::ViewerStandardizeWeightedBox);
    EXPECT_DOUBLE_EQ(rig.vis().signalRange, 32767.0);
    EXPECT_TRUE(rig.window.view().visible(Control::ViewerScaleNoteLabel));
    rig.click(Control::ViewerOriginalSignalCurveBox); // original hidden
    EXPECT_DOUBLE_EQ(rig.vis().signalRange, 3.2767);
    EXPECT_EQ(rig.vis().signalDecimals, 3);
    EXPECT_FALSE(rig.window.view().visible(Control::ViewerScaleNoteLabel));
}

// After an output stream changes, the first switch to continuous performance posts AskRestart and
// locks the outputs again; later switches do not ask again.
TEST(VisualizationWindow, TheRestartQuestionIsAskedOnceAfterAnOutputChange) {
    WindowRig rig;
    rig.host.expect("Any change in the outputs streams content");
    rig.click(Control::ViewerLockOutputBox);
    rig.click(Control::ViewerOutputSPSBox);
    // Checking the SPS output box marks the stream at index 3 as chosen.
    EXPECT_TRUE(rig.settings.streamChosen[3]);
    rig.click(Control::ViewerStepwiseBox); // to continuous
    EXPECT_EQ(rig.state.command, Command::AskRestart);
    EXPECT_TRUE(rig.checked(Control::ViewerLockOutputBox));
    // Unchecked, the box's caption names continuous performance first.
    EXPECT_EQ(rig.button(Control::ViewerStepwiseBox)->text(), "Continuos/stepwise performance");
    // The command is reset so that the two switches below can only fail by posting AskRestart
    // themselves.
    rig.state.command = Command::Idle;
    rig.click(Control::ViewerStepwiseBox);
    rig.click(Control::ViewerStepwiseBox);
    EXPECT_NE(rig.state.command, Command::AskRestart);
}

// When the stepping itself unchecks the stepwise box during an automatic continuous refill of the
// averaging, the outputs are left unlocked and autoContinuous is cleared.
TEST(VisualizationWindow, AContinuousRefillAfterBackLeavesTheOutputsUnlocked) {
    WindowRig rig;
    rig.host.expect("Any change in the outputs streams content");
    rig.click(Control::ViewerLockOutputBox);
    rig.state.autoContinuous = true;
    rig.state.averagingRunActive = true;
    // Set through the view, the way the run changes the box, and not through a click.
    rig.window.view().setChecked(Control::ViewerStepwiseBox, false); // as the stepping does
    EXPECT_FALSE(rig.checked(Control::ViewerLockOutputBox));
    EXPECT_FALSE(rig.state.autoContinuous);
}

// Each lock box enables the button it guards; after the restart question the scratch button is
// disabled again whatever the answer, and only Yes posts Restart.
TEST(VisualizationWindow, LocksEnableTheirButtons) {
    WindowRig rig;
    QWidget* scratch = rig.window.control(Control::ViewerScratchButton);
    rig.click(Control::ViewerScratchLockBox);
    EXPECT_TRUE(scratch->isEnabled());
    // Answered No, so Restart must not be posted.
    rig.host.expect("Restart from scratch?", QMessageBox::No);
    rig.click(Control::ViewerScratchButton);
    EXPECT_FALSE(scratch->isEnabled()); // locked again
    EXPECT_NE(rig.state.command, Command::Restart);
    rig.click(Control::ViewerScratchLockBox);
    rig.host.expect("Restart from scratch?", QMessageBox::Yes);
    rig.click(Control::ViewerScratchButton);
    EXPECT_EQ(rig.state.command, Command::Restart);

    // The break lock begins unchecked here, so the first click locks the break button and the
    // second unlocks it.
    rig.click(Control::ViewerLockBreakBox);
    EXPECT_FALSE(rig.window.control(Control::ViewerBreakButton)->isEnabled());
    rig.click(Control::ViewerLockBreakBox);
    rig.click(Control::ViewerBreakButton);
    EXPECT_EQ(rig.state.command, Command::BreakPass);
}

// Each navigation button posts its own command; the command is reset to Idle before every click so
// that each case shows only its own effect.
TEST(VisualizationWindow, NavigationButtonsPostTheirCommands) {
    const std::pair<Control, Command> cases[] = {
        {Control::ViewerNextButton, Command::Next},
        {Control::ViewerSaveRecordButton, Command::SaveRecord},
        {Control::ViewerSaveHistoryButton, Command::SaveHistory},
        {Control::ViewerGoToButton, Command::GoTo},
        {Control::ViewerRepeatButton, Command::Repeat},
        {Control::ViewerRepaintButton, Command::Recompute},
    };
    WindowRig rig;
    for (const auto& [c, code] : cases) {
        rig.state.command = Command::Idle;
        rig.click(c);
        EXPECT_EQ(rig.state.command, code) << controlInfo(c).name;
    }
    // The back button begins disabled, as the startup test checks, so it is enabled before it is
    // clicked.
    rig.window.control(Control::ViewerBackButton)->setEnabled(true);
    rig.click(Control::ViewerBackButton);
    EXPECT_EQ(rig.state.command, Command::Back);
}

// A pair typed into a search range edit, the edit's text afterwards, the pair stored in settings,
// and whether a warning is shown.
struct RangeCase {
    Control edit;
    const char* typed;
    const char* shown; // the edit afterwards
    std::pair<int, int> range;
    bool warned;
};
class RangeEdits : public ::testing::TestWithParam<RangeCase> {};
// Leaving a range edit reads the pair, corrects it where needed, and stores it in the settings
// pair that belongs to the edit.
TEST_P(RangeEdits, LeavingTheEditCorrectsThePair) {
    const RangeCase c = GetParam();
    WindowRig rig;
    // Each edit has its own warning title; it is queued only when the case expects a warning.
    if (c.warned)
        rig.host.expect(c.edit == Control::ViewerSearchGaussRangeEdit
                            ? "Range of Gauss windows searching"
                            : "Best part search range");
    rig.type(c.edit, c.typed);
    // A corrected pair is written back without a space after the comma, while a pair kept as typed
    // keeps its own text.
    EXPECT_EQ(rig.text(c.edit), c.shown);
    const auto range = c.edit == Control::ViewerSearchGaussRangeEdit
                           ? rig.settings.searchGaussIndexRange
                           : rig.settings.searchBestPartRange;
    EXPECT_EQ(range.first, c.range.first);
    EXPECT_EQ(range.second, c.range.second);
}
// Gauss "0, -5" becomes 1,5 with a warning, and "300, 20" is swapped to 20,300; "10, 50" passes
// unchanged. For the best-part edit, "30, 10" is swapped with a warning, and "20, -20" keeps its
// text with no warning while the stored pair is 20, 20.
INSTANTIATE_TEST_SUITE_P(
    Pairs, RangeEdits,
    ::testing::Values(
        RangeCase{Control::ViewerSearchGaussRangeEdit, "0, -5", "1,5", {1, 5}, true},
        RangeCase{Control::ViewerSearchGaussRangeEdit, "300, 20", "20,300", {20, 300}, true},
        RangeCase{Control::ViewerSearchGaussRangeEdit, "10, 50", "10, 50", {10, 50}, false},
        RangeCase{Control::ViewerSearchBestPartRangeEdit, "20, -20", "20, -20", {20, 20}, false},
        RangeCase{Control::ViewerSearchBestPartRangeEdit, "30, 10", "10,30", {10, 30}, true}));

// Without a results file the search button still offers the Gauss search results file first.
TEST(VisualizationWindow, TheSearchButtonOffersTheGaussFileWithoutAResultsFile) {
    // With no results file chosen, the search first offers the Gauss search results file and only
    // then refuses to run; the Gauss path chosen is kept in the state.
    WindowRig rig;
    rig.click(Control::ViewerLockSearchBox);
    const auto gauss = scratchFile("viewer", "noResultsGaussSearch.txt");
    // Removed so that the file dialog's choice draws the notice that the file does not exist.
    std::filesystem::remove(gauss);
    rig.state.gaussPath = gauss;
    // The host answers a file dialog for the "txt" extension with this path.
    rig.host.files["txt"] = gauss.string();
    // The two notices come in this order: first about the Gauss file, then the refusal for lack of
    // a results (*.spc) file.
    rig.host.expect("[WhereSave] File \"" + gauss.string() + "\" does not exists.");
    rig.host.expect("[WindowsSearch] Windows search can not be performed because you have not "
                    "chosen a file for saving spectrum analyses results (*.spc).");
    rig.click(Control::ViewerSearchButton);
    EXPECT_EQ(rig.state.gaussPath, gauss);
    // Closed before removal, since the search may have left it open.
    rig.files.gauss.close();
    std::filesystem::remove(gauss);
}

// When the search button's caption shows that a search is running, a click asks the search to
// break, closes the Gauss file, restores the caption in both the view and the widget, and enables
// Back.
TEST(VisualizationWindow, TheSearchButtonDuringASearchBreaksIt) {
    WindowRig rig;
    rig.click(Control::ViewerLockSearchBox);
    const auto gauss = scratchFile("viewer", "gauss.txt");
    // Opens the Gauss file so that the test can check the click closes it.
    ASSERT_TRUE(rig.files.gauss.create(gauss));
    // Gives the button the caption it carries while a search runs, which is what makes the click a
    // break request.
    rig.window.view().setText(Control::ViewerSearchButton, "Search Windows Break");
    rig.click(Control::ViewerSearchButton);
    EXPECT_EQ(rig.text(Control::ViewerSearchButton), "Search Windows");
    EXPECT_EQ(rig.button(Control::ViewerSearchButton)->text(), "Search Windows");
    EXPECT_TRUE(rig.state.searchBreakRequested);
    EXPECT_FALSE(rig.files.gauss.isOpen());
    EXPECT_TRUE(rig.window.control(Control::ViewerBackButton)->isEnabled());
}

// ---- diagnostic box ----

struct AveragingCase {
    // The text typed into the averaging edit.
    const char* typed;
    // The message expected for it, or an empty string when none is expected.
    const char* message; // empty: none
    // The averaging frame count expected in the settings afterwards.
    int frames;
    // The edit's text expected afterwards.
    const char* shown;
    // The command expected to be posted.
    Command command;
};
class AveragingEdit : public ::testing::TestWithParam<AveragingCase> {};

// The count is taken when the operator leaves the edit or presses Enter.
TEST_P(AveragingEdit, KeepsTheCountWithinOneTo255) {
    // Besides the count, the settings' averagingFramesMax must equal it when multi mean is off.
    const AveragingCase c = GetParam();
    WindowRig rig;
    // A message is queued only when the case's message is not empty.
    if (*c.message) rig.host.expect(c.message);
    rig.state.command = Command::Idle;
    rig.type(Control::ViewerAveragingFramesEdit, c.typed);
    EXPECT_EQ(rig.settings.averagingFrames, c.frames);
    EXPECT_EQ(rig.text(Control::ViewerAveragingFramesEdit), c.shown);
    EXPECT_EQ(rig.state.command, c.command);
    EXPECT_EQ(rig.settings.averagingFramesMax, c.frames);
}
// "300" is clamped to 255 with a message; "1" is accepted with a note about what averaging one
// frame means; "0" leaves the default 63 and keeps "0" in the edit; "x7" and "-" are refused as
// not integers, post FramesChanged instead of ParameterChanged, and also keep the default 63; "40"
// is taken silently.
INSTANTIATE_TEST_SUITE_P(
    Counts, AveragingEdit,
    ::testing::Values(
        AveragingCase{"300", "The \"300\" in the \"Nbr of frames  in averaging\" must be <256!",
                      255, "255", Command::ParameterChanged},
        AveragingCase{"1",
                      "Averaged frames number is=1 so plots of cPS and cPC will be = PS or "
                      "PC, and plots of vPs and of vPC will be = 0",
                      1, "1", Command::ParameterChanged},
        AveragingCase{"0", "The \"0\" in the \"Nbr of frames  in averaging\" must be >0!", 63, "0",
                      Command::ParameterChanged},
        AveragingCase{"x7", "The \"x7\" in the \"Nbr of frames  in averaging\" is not an integer!",
                      63, "x7", Command::FramesChanged},
        AveragingCase{"-", "The \"-\" in the \"Nbr of frames  in averaging\" is not an integer!", 63,
                      "-", Command::FramesChanged},
        AveragingCase{"40", "", 40, "40", Command::ParameterChanged}));

// With multi mean on, averagingFramesMax is the largest per-stream count, not the typed one; with
// it off, it follows the typed count.
TEST(VisualizationWindow, MultiMeanTakesTheLargestSlotCount) {
    WindowRig rig;
    rig.settings.doMultiMean = true;
    for (std::size_t k = 1; k < rig.settings.averagingFramesPerStream.size(); ++k)
        rig.settings.averagingFramesPerStream[k] = std::uint32_t(k == 20 ? 60 : 5 + k % 7);
    rig.type(Control::ViewerAveragingFramesEdit, "35");
    // The typed 35 is below the slot maximum of 60, so 60 wins.
    EXPECT_EQ(rig.settings.averagingFramesMax, 60);
    rig.settings.doMultiMean = false;
    rig.type(Control::ViewerAveragingFramesEdit, "36");
    // Multi mean off: the typed 36 is the maximum.
    EXPECT_EQ(rig.settings.averagingFramesMax, 36);
}

struct FillingCase {
    const char* typed;
    int filling;
};
class RectangleFilling : public ::testing::TestWithParam<FillingCase> {};
// The entry is taken modulo 128 (half the width of 256 implied by the cases) and raised to at
// least 1; both the viewer's and the start window's edits show the result, the weights are marked
// for recomputation, and ParameterChanged is posted.
TEST_P(RectangleFilling, TakesTheEntryModuloHalfTheWidthAtLeastOne) {
    const FillingCase c = GetParam();
    WindowRig rig;
    rig.type(Control::ViewerRectangleFillingEdit, c.typed);
    EXPECT_EQ(rig.settings.rectangleFilling, c.filling);
    EXPECT_EQ(rig.text(Control::ViewerRectangleFillingEdit), std::to_string(c.filling));
    EXPECT_EQ(rig.text(Control::StartRectangleFillingEdit), std::to_string(c.filling));
    EXPECT_TRUE(rig.state.weightsDirty);
    EXPECT_EQ(rig.state.command, Command::ParameterChanged);
}
// 300 mod 128 = 44; 128 mod 128 = 0, raised to 1; 127 stays 127; -3 and the non-number "abc" both
// become 1.
INSTANTIATE_TEST_SUITE_P(Entries, RectangleFilling,
                         ::testing::Values(FillingCase{"300", 44}, FillingCase{"128", 1},
                                           FillingCase{"127", 127}, FillingCase{"-3", 1},
                                           FillingCase{"abc", 1}));

// Choosing the Gauss shape (the group's second radio button) shows the deviation edit, its label
// and the two step labels, enables the ratio edit, retitles the window graph and selects the F0
// window group's second choice; the third shape hides and disables them again.
TEST(VisualizationWindow, TheGaussShapeShowsItsControls) {
    WindowRig rig;
    // The window shape group lies in the diagnostic box, which begins disabled; unlocking it makes
    // the radio clicks reach the handlers.
    unlockDiagnosticBox(rig);
    auto* group = static_cast<QWidget*>(rig.window.control(Control::ViewerWindowShapeGroup));
    // Radio buttons are picked by their order among the group's children.
    auto radio = [&](int k) { return group->findChildren<QRadioButton*>().at(k); };
    const Control gaussControls[] = {Control::ViewerGaussDeviationEdit,
                                     Control::ViewerGaussDeviationLabel,
                                     Control::ViewerGaussIncLabel, Control::ViewerGaussDecLabel};
    radio(1)->click();
    EXPECT_EQ(rig.settings.windowShape, WindowShape::Gauss);
    for (Control c : gaussControls) EXPECT_TRUE(rig.window.view().visible(c));
    EXPECT_EQ(rig.text(Control::ViewerGaussDeviationLabel), "=dev*\r\n200");
    EXPECT_TRUE(rig.window.view().enabled(Control::ViewerGaussRatioEdit));
    EXPECT_EQ(rig.text(Control::ViewerWindowGraphTitleLabel), "Weighting window \"&Gauss\"");
    EXPECT_EQ(rig.window.view().position(Control::ViewerF0WindowShapeGroup), 1);
    radio(2)->click();
    for (Control c : gaussControls) EXPECT_FALSE(rig.window.view().visible(c));
    EXPECT_FALSE(rig.window.view().enabled(Control::ViewerGaussRatioEdit));
    EXPECT_EQ(rig.state.command, Command::ParameterChanged);
}

// The neper scale divides both ranges by 8: the spectrum range goes from 80 to 10 and the cepstrum
// range from 2000 to 250. Unchecking restores 80 and the cepstrum range's base of 2000.
TEST(VisualizationWindow, NepersSwitchBothRanges) {
    WindowRig rig;
    unlockDiagnosticBox(rig);
    // The base and the current range are both set, so that the return to decibels has 2000 to
    // restore.
    rig.vis().cepstrumRangeBase = rig.vis().cepstrumRange = 2000;
    rig.click(Control::ViewerNeperBox);
    EXPECT_TRUE(rig.settings.neperScale);
    EXPECT_EQ(rig.settings.spectrumRange, 10);
    EXPECT_EQ(rig.vis().cepstrumRange, 250);
    EXPECT_EQ(rig.state.command, Command::ScaleChanged);
    rig.click(Control::ViewerNeperBox);
    EXPECT_EQ(rig.settings.spectrumRange, 80);
    EXPECT_EQ(rig.vis().cepstrumRange, 2000);
}

// A standardize box with the spectrum and cepstrum ranges expected once it is checked.
struct StandardizeCase {
    const char* name;
    Control box;
    std::uint16_t spectrumRange, cepstrumRange; // after checking the box
};
class StandardizeRow : public ::testing::TestWithParam<StandardizeCase> {};
// Checking a standardize box sets its panel's ranges, marks the output box of its stream with "$"
// and posts RewindRunOn; unchecking restores the cepstrum range and removes the mark.
TEST_P(StandardizeRow, SetsItsRangesMarksTheCaptionAndReaverages) {
    const StandardizeCase& c = GetParam();
    WindowRig rig;
    rig.host.expect("Any change in the outputs streams content");
    rig.click(Control::ViewerLockOutputBox);
    // Known starting ranges, so the expected values do not depend on the defaults.
    rig.vis().cepstrumRangeBase = rig.vis().cepstrumRange = 1000;
    rig.settings.spectrumRange = rig.settings.spectrumRangeDefault = 80;
    rig.click(c.box);
    EXPECT_EQ(rig.settings.spectrumRange, c.spectrumRange);
    EXPECT_EQ(rig.vis().cepstrumRange, c.cepstrumRange);
    EXPECT_EQ(rig.state.command, Command::RewindRunOn);
    // For PS the reset button also carries the new range, 5.
    if (c.box == Control::ViewerStandardizePSBox) {
        EXPECT_EQ(rig.text(Control::ViewerSpectrumZoomResetButton), "Reset 5");
    }
    // The output box of a chosen stream shows the "$".
    const Control output = c.box == Control::ViewerStandardizePSBox ? Control::ViewerOutputPSBox
                                                                    : Control::ViewerOutputPCBox;
    EXPECT_NE(rig.text(output).find('$'), std::string::npos) << rig.text(output);
    rig.click(c.box);
    EXPECT_EQ(rig.vis().cepstrumRange, 1000);
    EXPECT_EQ(rig.text(output).find('$'), std::string::npos) << rig.text(output);
}
// PS checks give a spectrum range of 5 with a cepstrum range of 200; PC checks keep the spectrum
// at 80 and set the cepstrum to 7. The name generator labels each case PS or PC.
INSTANTIATE_TEST_SUITE_P(
    Rows, StandardizeRow,
    ::testing::Values(StandardizeCase{"PS", Control::ViewerStandardizePSBox, 5, 200},
                      StandardizeCase{"PC", Control::ViewerStandardizePCBox, 80, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Choosing multi mean unchecks the single streams it replaces, checks the stream of the chosen
// bundle, shows the averaging count 31 and the bundle group, and shares standardization with that
// stream.
TEST(VisualizationWindow, MultiMeanTakesThePlaceOfTheSingleStreams) {
    WindowRig rig;
    rig.host.expect("Any change in the outputs streams content");
    rig.click(Control::ViewerLockOutputBox);
    // Bundle 2 stands for vPC, the stream the checks below expect.
    rig.settings.ccrBundle = 2; // vPC
    rig.click(Control::ViewerOutputMultiMeanBox);
    EXPECT_TRUE(rig.settings.chosen(Stream::MultiMean));
    // Each of these single-stream output boxes must be unchecked; the stream's index is streamed
    // on failure.
    for (Stream s : {Stream::Signal, Stream::PS, Stream::msPS, Stream::PC, Stream::mPC})
        EXPECT_FALSE(rig.checked(outputStreamBox(s))) << streamIndex(s);
    EXPECT_TRUE(rig.checked(Control::ViewerOutputVPCBox)); // the bundle's stream
    EXPECT_EQ(rig.text(Control::ViewerAveragingFramesEdit), "31");
    EXPECT_TRUE(rig.window.view().visible(Control::ViewerBundleGroup));
    // Multi mean is standardized with its bundle's stream.
    rig.click(Control::ViewerStandardizeVPCBox);
    EXPECT_TRUE(rig.checked(Control::ViewerStandardizeMultiMeanBox));
    EXPECT_TRUE(rig.settings.standardized(Stream::MultiMean));
    rig.click(Control::ViewerOutputMultiMeanBox);
    EXPECT_FALSE(rig.settings.chosen(Stream::MultiMean));
    EXPECT_FALSE(rig.checked(Control::ViewerStandardizeMultiMeanBox));
    EXPECT_FALSE(rig.window.view().visible(Control::ViewerBundleGroup));
    // Unchecked, the multi mean box shows no caption; checked again it is captioned with the
    // number and name of the bundle's stream.
    EXPECT_EQ(rig.text(Control::ViewerOutputMultiMeanBox), ""); // unchecked, it loses its caption
    rig.click(Control::ViewerOutputMultiMeanBox);
    EXPECT_EQ(rig.text(Control::ViewerOutputMultiMeanBox), "11. Multi Mean (mmvPC)");
}

// Forcing F0 shows a notice, turns the PC analysis on in both the viewer's and the start window's
// boxes, and posts AskRestart.
TEST(VisualizationWindow, ForcingF0SaysSoAndShowsThePCAnalysis) {
    WindowRig rig;
    rig.host.expect("Any change in the outputs streams content");
    rig.click(Control::ViewerLockOutputBox);
    rig.host.expect("Calculation of F0 will be forced from now");
    rig.click(Control::ViewerForceF0Box);
    EXPECT_TRUE(rig.settings.forceF0);
    EXPECT_TRUE(rig.settings.doPC);
    EXPECT_TRUE(rig.checked(Control::ViewerAnalysisPCBox));
    EXPECT_TRUE(rig.checked(Control::StartAnalysisPCBox));
    EXPECT_EQ(rig.state.command, Command::AskRestart);
}

// A non-integer left in the search averaging edit draws a message, posts FramesChanged and keeps
// the focus in the edit.
TEST(VisualizationWindow, LeavingTheSearchAveragingEditWithNoIntegerSaysSoAndStays) {
    WindowRig rig;
    rig.click(Control::ViewerLockSearchBox);
    // The window is shown and made active because the focus check needs a real active window.
    rig.window.show();
    rig.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window));
    rig.host.expect("The \"4x\" in the \"Nbr of frames in averaging\" is not an integer!");
    rig.state.command = Command::Idle;
    rig.type(Control::ViewerSearchAveragingEdit, "4x");
    EXPECT_TRUE(rig.edit(Control::ViewerSearchAveragingEdit)->hasFocus());
    EXPECT_EQ(rig.state.command, Command::FramesChanged);
    // Gives the edit an integer, so that the focus can leave it when the window hides without
    // another message the script does not expect.
    rig.edit(Control::ViewerSearchAveragingEdit)->setText("41"); // lets the focus go
    rig.window.hide();
}

// "dB" draws the filter panel again at once, on its other scale.
TEST(VisualizationWindow, TheDbBoxRedrawsTheFilterPanel) {
    // Unchecking the dB box redraws the filter panel at once, so the panel's pixels change without
    // any command being run.
    WindowRig rig;
    rig.settings.filterChoice = 2; // the 1000 Hz bell
    // Draws the filter panel once on the default scale, to give an image to compare with.
    filtersShape(rig.settings, rig.state, rig.host);
    const PlotArea a = rig.window.view().panels().filterGraph;
    const QRect panel(a.left, a.top, a.width, a.height);
    const QImage before = rig.window.canvas().image().copy(panel);
    rig.click(Control::ViewerFilterDbBox);
    // The box begins checked, so the click turns the dB scale off.
    EXPECT_FALSE(rig.vis().filterDb);
    EXPECT_NE(rig.window.canvas().image().copy(panel), before);
    EXPECT_EQ(rig.text(Control::ViewerSmallPanelTitleLabel), "Filters shape");
}

// Resizing: the overview strip takes the window's width less its left margin and 60 pixels;
// scrolling: the next portion waits even in a continuous run. Both draw the portion again.
TEST(VisualizationWindow, ResizingAndScrollingRedrawInPlace) {
    // After a resize the strip takes the viewport's width less its left margin and 60 pixels,
    // Recompute is posted without a frame redraw, and paging the vertical scroll bar forces a wait
    // and posts Recompute.
    WindowRig rig;
    rig.window.show();
    rig.state.command = Command::Idle;
    rig.window.resize(1400, 900);
    const PlotArea& strip = rig.window.view().panels().strip;
    // The scroll bars settle after the resize, and the viewport with them.
    for (int i = 0; i < 50 && strip.width != rig.window.viewport()->width() - strip.left - 60; ++i)
        QTest::qWait(10);
    EXPECT_EQ(strip.width, rig.window.viewport()->width() - strip.left - 60);
    EXPECT_EQ(rig.state.command, Command::Recompute);
    EXPECT_FALSE(rig.vis().redrawFrames);

    rig.state.command = Command::Idle;
    // Cleared so that only the scroll below can set it.
    rig.state.forceWait = false;
    rig.window.verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_TRUE(rig.state.forceWait);
    EXPECT_EQ(rig.state.command, Command::Recompute);
    rig.window.hide();
}

// The surface shows the window image as it is, whatever part of it is exposed: the whole, or a
// rectangle that starts and ends inside the bands it is painted in.
TEST(VisualizationWindow, SurfaceShowsTheWindowImage) {
    // Rendering the surface over a rectangle must give exactly that rectangle of the window image,
    // for the whole image and for two rectangles that start and end inside the painted bands.
    WindowRig rig;
    rig.window.activate();
    const QImage& image = rig.window.canvas().image();
    for (const QRect& exposed : {image.rect(), QRect(5, 7, 300, 150), QRect(1000, 63, 1, 66)}) {
        SCOPED_TRACE(exposed.y());
        QImage shown(exposed.size(), image.format());
        // Filled with magenta first, so any pixel the render leaves unpainted shows up as a
        // difference.
        shown.fill(Qt::magenta);
        rig.window.surface()->render(&shown, {}, exposed, QWidget::DrawWindowBackground);
        EXPECT_EQ(shown, image.copy(exposed));
    }
}

// The window paints some controls under clips and in bands of its own (to keep the drawing off
// Qt's thread pool); shown on screen, it must look as the application's style draws it.
TEST(VisualizationWindow, ShownAsTheApplicationStyleDrawsIt) {
    // Grabs the shown window, then gives every widget with a style of its own the application
    // style and grabs again; the two images must match.
    WindowRig rig;
    rig.window.activate();
    rig.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rig.window));
    // Repaints before each grab, so that the grab shows the current painting.
    const auto shown = [&] {
        rig.window.repaint();
        return QApplication::primaryScreen()->grabWindow(rig.window.winId()).toImage();
    };
    const QImage banded = shown();
    int restyled = 0;
    for (QWidget* w : rig.window.findChildren<QWidget*>())
        if (w->style() != QApplication::style()) {
            w->setStyle(nullptr);
            ++restyled;
        }
    // At least one widget had its own style, so the comparison is not empty.
    ASSERT_GT(restyled, 0);
    EXPECT_EQ(shown(), banded);
}

// Activation frames each check box in a colour: the pixel just left of the PS curve box, three
// rows down, is blue, while the clip box's frame there is sky blue, RGB 166, 202, 240.
TEST(VisualizationWindow, ActivationFramesTheCheckBoxesInTheirColours) {
    WindowRig rig;
    rig.window.activate();
    const QImage& image = rig.window.canvas().image();
    const QRect ps = rig.window.control(Control::ViewerPSCurveBox)->geometry();
    EXPECT_EQ(QColor(image.pixel(ps.left() - 1, ps.top() + 3)), QColor(Qt::blue));
    // The other boxes have the window's colour: they are framed in sky blue.
    const QRect clip = rig.window.control(Control::ViewerClipSpectraBox)->geometry();
    EXPECT_EQ(QColor(image.pixel(clip.left() - 1, clip.top() + 3)), QColor(166, 202, 240));
}

// The step labels move the Gauss deviation by one: the decrease stops at 0 and the increase from 0
// gives 1, marking the weights for recomputation and posting ParameterChanged.
TEST(VisualizationWindow, GaussStepsStopAtZero) {
    WindowRig rig;
    unlockDiagnosticBox(rig);
    rig.edit(Control::ViewerGaussDeviationEdit)->setText("0");
    rig.clickLabel(Control::ViewerGaussDecLabel);
    EXPECT_EQ(rig.text(Control::ViewerGaussDeviationEdit), "0");
    rig.clickLabel(Control::ViewerGaussIncLabel);
    EXPECT_EQ(rig.text(Control::ViewerGaussDeviationEdit), "1");
    EXPECT_TRUE(rig.state.weightsDirty);
    EXPECT_EQ(rig.state.command, Command::ParameterChanged);
}

// The sinus harmonics box fills the spacing edit with 300, and a non-integer spacing is replaced
// by 65535 after a message. The decrease label never takes the count below 1.
TEST(VisualizationWindow, HarmonicsEditsCorrectTheirEntries) {
    WindowRig rig;
    unlockDiagnosticBox(rig);
    rig.click(Control::ViewerSinusHarmonicsBox);
    EXPECT_EQ(rig.text(Control::ViewerHarmonicsSpacingEdit), "300");
    rig.host.expect("The \"abc\" is not an integer number, correct it!");
    rig.type(Control::ViewerHarmonicsSpacingEdit, "abc");
    EXPECT_EQ(rig.text(Control::ViewerHarmonicsSpacingEdit), "65535");
    EXPECT_EQ(rig.settings.harmonicsSpacing, 65535);

    // A focus-in event goes to the count edit before its step labels are clicked.
    QApplication::sendEvent(rig.window.control(Control::ViewerHarmonicsCountEdit),
                            std::make_unique<QFocusEvent>(QEvent::FocusIn).get());
    // From 1 the decrease stays 1; from 0 it gives 1; from 5 it gives 4.
    for (const auto& [typed, after] :
         {std::pair{"1", "1"}, std::pair{"0", "1"}, std::pair{"5", "4"}}) {
        rig.edit(Control::ViewerHarmonicsCountEdit)->setText(typed);
        rig.clickLabel(Control::ViewerHarmonicsDecLabel);
        EXPECT_EQ(rig.text(Control::ViewerHarmonicsCountEdit), after) << typed;
    }
    EXPECT_EQ(rig.settings.harmonicsCount, 4);
    // One increase from 4 gives 5.
    rig.clickLabel(Control::ViewerHarmonicsIncLabel);
    EXPECT_EQ(rig.settings.harmonicsCount, 5);
}

// ---- pointer read-outs ----

TEST(VisualizationWindow, PointerReadoutsOfThePanels) {
    // Moves the pointer over each panel and reads the label's text: spectrum bin and frequency,
    // cepstrum point and period, T0 on the strip, signal times, and the background, which hides
    // the read-out.
    WindowRig rig;
    WindowsView& view = rig.window.view();
    const PlotPanels& p = view.panels();
    rig.settings.samplingRate = 16000;
    // Two-sided spectra: 255 bin steps over 510 pixels.
    rig.settings.shownPoints = 256;
    view.panels().spectrum.width = 510;
    // Draws 256 frames so that the panel scales are computed for the width and points set above.
    view.drawFrames(256, true);
    const PanelScales& sc = view.scales();
    ASSERT_DOUBLE_EQ(sc.spectrum.pixelsPerX, 2.0);
    // 400 pixels at 2.0 pixels per step is 200 steps from the left edge; the read-out gives bin
    // -56 and -3500 Hz, and 56 times 16000 / 256 = 62.5 Hz is 3500 Hz.
    rig.window.readPointer(p.spectrum.left + 400, p.spectrum.top + 20);
    EXPECT_TRUE(rig.text(Control::ViewerReadoutLabel).starts_with("-56,  -3500Hz, "))
        << rig.text(Control::ViewerReadoutLabel);
    EXPECT_TRUE(view.visible(Control::ViewerReadoutLabel));

    rig.vis().cepstrumXScale = 2.0;
    // 160 pixels at a scale of 2.0 is 80 points; 80 points at 16000 Hz is 5 ms, which is 200 Hz.
    rig.window.readPointer(p.cepstrum.left + 160, p.cepstrum.top + 30);
    const std::string cep = rig.text(Control::ViewerReadoutLabel);
    EXPECT_NE(cep.find("80.000pt.,  5.000ms=200.000Hz. "), std::string::npos) << cep;

    ASSERT_DOUBLE_EQ(sc.t0Strip.pixelsPerY, 0.5703125);
    // 36 / 0.5703125 is about 63.12, and 63.12 samples at 16000 Hz is 3.945 ms; 1000 / 3.945 is
    // about 253.5, shown as 253 Hz.
    rig.window.readPointer(p.strip.left + 20, p.strip.top + 36);
    const std::string t0 = rig.text(Control::ViewerReadoutLabel);
    EXPECT_NE(t0.find("T0 = 3.945ms=253Hz"), std::string::npos) << t0;

    // A run position is set so that the signal read-out has a time to show.
    rig.state.position = 1600;
    // Ten pixels left of the signal panel, the read-out still gives times, and the local time is
    // negative.
    rig.window.readPointer(p.signal.left - 10, p.signal.top + 50);
    const std::string sig = rig.text(Control::ViewerReadoutLabel);
    EXPECT_TRUE(sig.starts_with("Origins time: ")) << sig;
    EXPECT_NE(sig.find(" locals: time=-"), std::string::npos) << sig;

    // A point on the background hides the read-out and restores the window graph's title.
    rig.window.readPointer(1500, 1000); // the background
    EXPECT_FALSE(view.visible(Control::ViewerReadoutLabel));
    EXPECT_EQ(rig.text(Control::ViewerWindowGraphTitleLabel), "Weighting windows shape");
}

// ---- category panels ----

TEST(VisualizationWindow, RenamingACategoryRewritesTheInitFile) {
    // Clicking a category name label asks for a new name, stores it, shows it on the label and
    // rewrites SpectrInit.txt in the program directory; a cancelled prompt keeps the old name yet
    // still writes the file.
    WindowRig rig;
    const auto dir = scratchFile("viewer", "program");
    std::filesystem::create_directories(dir);
    rig.state.programDirectory = dir;
    // The prompt is matched by the text before and after the bar; the answer is "sex".
    rig.host.expectInput("enter new name of the cathegory|Cath. 3 Name", std::string("sex"));
    rig.clickLabel(Control::ViewerCategory3NameLabel);
    EXPECT_EQ(rig.settings.categoryNames[2], "sex");
    EXPECT_EQ(rig.text(Control::ViewerCategory3NameLabel), "sex");
    const std::string init = testing::readBytes(dir / "SpectrInit.txt");
    EXPECT_NE(init.find("sex\r\n"), std::string::npos);

    std::filesystem::remove(dir / "SpectrInit.txt");
    // A null answer stands for Cancel.
    rig.host.expectInput("Cath. 1 Name", std::nullopt); // Cancel
    rig.clickLabel(Control::ViewerCategory1NameLabel);
    EXPECT_EQ(rig.settings.categoryNames[0], "phon");
    // The file was removed just before, so its presence shows that a cancelled rename writes it
    // too.
    EXPECT_TRUE(std::filesystem::exists(dir / "SpectrInit.txt"));
}

// The first toggle makes the category panel taller than its 80 pixels, and the second brings it
// back to 80.
TEST(VisualizationWindow, APanelClickStretchesItAndASecondShrinksIt) {
    WindowRig rig;
    QWidget* memo = rig.window.control(Control::ViewerPhonPanel);
    rig.window.togglePanelHeight(Control::ViewerPhonPanel);
    EXPECT_GT(memo->height(), 80);
    rig.window.togglePanelHeight(Control::ViewerPhonPanel);
    EXPECT_EQ(memo->height(), 80);
}

// New category lines are added to what the panel shows: an operator scrolled down to the last
// lines stays there. Another text (a new run's empty panel) replaces it.
TEST(VisualizationWindow, APanelKeepsItsScrollPositionWhenLinesAreAdded) {
    // Appending lines keeps the panel's scroll bar where the operator left it, here at the bottom,
    // while setting a new text replaces everything.
    WindowRig rig;
    rig.window.show();
    auto* memo = static_cast<QPlainTextEdit*>(rig.window.control(Control::ViewerPhonPanel));
    std::string lines;
    // Twelve lines of the form "i*160, tab, i", enough to make the panel scroll.
    for (int i = 0; i < 12; ++i)
        lines += std::to_string(i * 160) + "\t" + std::to_string(i) + "\r\n";
    rig.window.view().appendText(Control::ViewerPhonPanel, lines);
    // Lets the panel lay out the text, so the scroll bar gets a maximum.
    QApplication::processEvents();
    QScrollBar* bar = memo->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    rig.window.view().appendText(Control::ViewerPhonPanel, "1920\t12\r\n");
    QApplication::processEvents();
    // The view's text uses CR LF line breaks while the widget shows plain newlines, so they are
    // normalized before comparing.
    QString expected = QString::fromLatin1(rig.text(Control::ViewerPhonPanel));
    expected.replace("\r\n", "\n");
    // The last two lines are 11 * 160 = 1760 and 12 * 160 = 1920.
    EXPECT_TRUE(expected.endsWith("1760\t11\n1920\t12\n"));
    EXPECT_EQ(memo->toPlainText().toStdString(), expected.toStdString());
    EXPECT_EQ(bar->value(), scrolled);

    rig.window.view().setText(Control::ViewerPhonPanel, "");
    EXPECT_EQ(memo->toPlainText().toStdString(), "");
    rig.window.hide();
}

// With no wave loaded, Play shows one notice and does not start playing.
TEST(VisualizationWindow, PlayingWithoutASignalSaysSoOnce) {
    WindowRig rig;
    rig.host.expect("No wave signal is loaded");
    rig.click(Control::ViewerPlayButton);
    EXPECT_FALSE(rig.window.playing());
}

// ---- runs driven by clicks ----

struct RunRig : WindowRig {
    // Field initializers run before the constructor body, so each path exists before the files are
    // written there.
    std::filesystem::path wave = scratchFile("viewer", "run.wav");
    std::filesystem::path cath = scratchFile("viewer", "run.cath");
    std::filesystem::path results = scratchFile("viewer", "run.spc");
    std::filesystem::path report = scratchFile("viewer", "runReport.txt");

    // Writes a synthetic recording of two labelled vowels at 16000 Hz with its category file,
    // removes stale results and report files, and points the host's file dialogs and the run state
    // at these paths.
    RunRig() {
        using fixtures::VowelSegment;
        const auto rec = fixtures::synthesize(
            {{'a', 200, 0.3, 'K', 'M', 35}, {'e', 150, 0.3, 'L', 'W', 42}}, 0.05, 16000, 7);
        fixtures::writeWav(wave, rec.samples, 16000);
        fixtures::writeCath(cath, rec.labels);
        std::filesystem::remove(results);
        std::filesystem::remove(report);
        // Each file dialog is answered by the path for its extension.
        host.files = {{"wav", wave.string()},
                      {"cath", cath.string()},
                      {"spc", results.string()},
                      {"txt", report.string()}};
        // The stepwise run waits for a click at each portion; the host's queued clicks answer
        // those waits.
        settings.jumpMs = defaultJumpMs; // the program's, as it starts
        settings.stepwise = true;
        state.wavePath = wave;
        state.cathPath = cath;
        state.resultsPath = results;
        state.reportPath = report;
    }
    // The notices a run's start shows, in order: the missing results file, the missing report, end
    // of file, and the read count of 12000 numbers.
    void startExpected() {
        host.expect("does not exists."); // the results file
        host.expect("does not exists."); // the report
        host.expect("End of file encountered!");
        host.expect("End of the file reading! It was read 12000 numbers.");
    }
    // The notices at the end of a run, answering No to starting again so that the analyser
    // returns.
    void finishExpected() {
        host.expect("Any change in the outputs streams content will start analysis");
        host.expect("Analyses are finished.");
        host.expect("start the analyses once more", QMessageBox::No);
    }
    // Reads back the slice number of every record in the results file, in file order.
    std::vector<std::uint32_t> slices() {
        ResultsReader reader(results);
        std::vector<std::uint32_t> out;
        ResultsRecord r;
        for (std::uint64_t i = 0; i < reader.portionCount(); ++i) {
            reader.read(i, r);
            out.push_back(r.slice);
        }
        return out;
    }
};

// Each queued click answers one wait. After the first portion, five Next reach portion 6, two Back
// go to 4 and Repeat stays on 4, then GoTo jumps to sample 3200 and the last step breaks the run.
TEST(VisualizationRun, StepwiseClicksWriteThePortionsTheCommandsLeadTo) {
    RunRig rig;
    // Makes a step that clicks the given control.
    auto click = [&](Control c) { return [&rig, c] { rig.click(c); }; };
    for (int k = 0; k < 5; ++k) rig.host.clicks.push_back(click(Control::ViewerNextButton));
    rig.host.clicks.push_back(click(Control::ViewerBackButton));
    rig.host.clicks.push_back(click(Control::ViewerBackButton));
    rig.host.clicks.push_back(click(Control::ViewerRepeatButton));
    rig.host.clicks.push_back([&rig] {
        // Portion 6, back twice, gives 4; Repeat keeps 4.
        EXPECT_EQ(rig.text(Control::ViewerSliceNumberLabel), "4"); // two back, then repeated
        rig.click(Control::ViewerGoToButton);
    });
    rig.host.clicks.push_back([&rig] {
        EXPECT_EQ(rig.text(Control::ViewerSampleNumberLabel), "3200");
        // Sample 3200 lies in portion 21, as 3200 / 160 + 1 = 21, the same step of 160 samples
        // that puts sample 6400 at portion 41 in a later test.
        EXPECT_EQ(rig.text(Control::ViewerSliceNumberLabel), "21");
        // The jump ended the refill Back began: the T0 and lifter markers are drawn again.
        EXPECT_FALSE(rig.state.averagingRunActive);
        EXPECT_TRUE(rig.checked(Control::ViewerShowGraphsBox));
        // A click on the break lock here unlocks the break button before it is clicked.
        rig.click(Control::ViewerLockBreakBox); // the run locked "Break"
        rig.click(Control::ViewerBreakButton);
    });
    rig.startExpected();
    // The GoTo prompt is answered with 3200.
    rig.host.expectInput("Jump to a sample with a number", std::string("3200"));
    rig.host.expect("You should repeat a signal analyses from scratch");
    // The jump from portion 6 to 21 leaves a gap, so the run warns that the portion does not
    // follow the previous one.
    rig.host.expect("The analysed portion (nbr 21) does not follow immediately the previous one "
                    "(nbr 6).");
    rig.finishExpected();
    // Sets the break lock through the view before the run starts.
    rig.window.view().setChecked(Control::ViewerLockBreakBox, true);
    // Runs the analysis; it returns only after the break and the answered end notices.
    spectrAnalyser(rig.settings, rig.state, rig.files, rig.host, "");
    EXPECT_TRUE(rig.host.clicks.empty());
    // The results hold portions 1 to 6 once each and then 21: Back and Repeat add no records.
    EXPECT_EQ(rig.slices(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 21}));
    // The category panels hold the first portion's line under their headers.
    const std::string phon = rig.text(Control::ViewerPhonPanel);
    EXPECT_TRUE(phon.starts_with("Phon description sign set\r\n")) << phon;
    // The phon panel holds sample 0, portion 1 and the first vowel's line with code 35.
    EXPECT_NE(phon.find("0\t1\t1\t#\t35\r\n"), std::string::npos) << phon;
}

// The stepwise box's caption and the hint beside it say which performance the box stands for,
// after every change of its state: by the operator, by a curve toggle's rewind, at the pass end.
TEST(VisualizationRun, TheStepwiseCaptionAndHintFollowTheBox) {
    // Checks the stepwise box's caption and hint at each wait, during event processing in the run,
    // and at its end, and lists every mismatch with the moment it was seen.
    RunRig rig;
    std::vector<std::string> mismatches;
    // Mismatches are collected rather than failed at once, since the check also runs from the
    // onEvents hook; the list is compared once at the end.
    const auto check = [&rig, &mismatches](const char* when) {
        const bool on = rig.button(Control::ViewerStepwiseBox)->isChecked();
        const std::string caption = on ? "Stepwise/continuos performance"
                                       : "Continuos/stepwise performance";
        if (rig.button(Control::ViewerStepwiseBox)->text().toStdString() != caption)
            mismatches.push_back(std::string(when) + ": caption " +
                                 rig.button(Control::ViewerStepwiseBox)->text().toStdString());
        const std::string hint = rig.text(Control::ViewerStepwiseHintLabel);
        // An empty hint is allowed; a hint that is shown must quote the caption in double quotes.
        if (!hint.empty() && hint.find("\"" + caption + "\"") == std::string::npos)
            mismatches.push_back(std::string(when) + ": hint " + hint);
    };
    rig.host.clicks.push_back([&] {
        check("first portion");
        rig.click(Control::ViewerNextButton);
    });
    rig.host.clicks.push_back([&] {
        check("second portion");
        // A curve toggle rewinds the run and runs on, which changes the box without an operator
        // click.
        rig.click(Control::ViewerPSCurveBox); // rewinds and runs on
    });
    rig.host.clicks.push_back([&] {
        check("after the rewind");
        rig.click(Control::ViewerLockBreakBox);
        rig.click(Control::ViewerBreakButton);
    });
    rig.startExpected();
    rig.finishExpected();
    // Checks at every event pass during the run as well.
    rig.host.onEvents = [&] { check("during the run"); };
    rig.window.view().setChecked(Control::ViewerLockBreakBox, true);
    spectrAnalyser(rig.settings, rig.state, rig.files, rig.host, "");
    // Cleared so that no check runs after the run's locals are gone.
    rig.host.onEvents = nullptr;
    check("pass end");
    EXPECT_EQ(mismatches, std::vector<std::string>{});
}

// The diagnostic box's edits take a number of several digits typed during a stepwise run: the
// keystrokes go where the operator's keyboard goes, and the value applies when the operator
// presses Enter.
struct TypedCase {
    // Names the case in the test output.
    const char* name;
    // The diagnostic box edit to type into.
    Control edit;
    // The keys typed, one character each.
    const char* typed;
    // Messages the typed value draws, queued after the start notices.
    std::vector<std::string> messages;
    // Reads from the settings the value the edit sets.
    std::function<long long(const AnalysisSettings&)> value;
    // The value expected in the settings and shown in the edit.
    long long expected;
};
class DiagnosticEdit : public ::testing::TestWithParam<TypedCase> {};

// During a stepwise run, the keys go to whatever widget has the focus, one per wait, and Enter
// applies the value; the value read at the first later wait and the edit's text must both be the
// expected value.
TEST_P(DiagnosticEdit, TakesWhatWasTypedDuringAStepwiseRun) {
    const TypedCase& c = GetParam();
    RunRig rig;
    rig.window.show();
    rig.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window));
    unlockDiagnosticBox(rig);
    // The focus widget is read at each step, so each key goes where the keyboard focus is at that
    // moment.
    const auto keyboard = [] { return QApplication::focusWidget(); };
    // The first wait puts the focus in the edit and selects its text, so the typed digits replace
    // it.
    rig.host.clicks.push_back([&rig, &c] {
        rig.edit(c.edit)->setFocus();
        rig.edit(c.edit)->selectAll();
    });
    for (const char* k = c.typed; *k; ++k)
        rig.host.clicks.push_back([keyboard, k] {
            if (QWidget* w = keyboard()) QTest::keyClick(w, *k);
        });
    rig.host.clicks.push_back([keyboard] {
        if (QWidget* w = keyboard()) QTest::keyClick(w, Qt::Key_Return);
    });
    // -1 marks that no value has been read yet.
    long long applied = -1;
    // Five break steps, so that waits after the Enter still find a step; each breaks the run, and
    // only the first reads the value.
    for (int k = 0; k < 5; ++k)
        rig.host.clicks.push_back([&rig, &c, &applied] {
            if (applied < 0) applied = c.value(rig.settings);
            // Unlocks the break button only if it is still locked, since a second click would lock
            // it again.
            if (rig.checked(Control::ViewerLockBreakBox)) rig.click(Control::ViewerLockBreakBox);
            rig.click(Control::ViewerBreakButton);
        });
    rig.startExpected();
    for (const auto& m : c.messages) rig.host.expect(m);
    rig.finishExpected();
    rig.window.view().setChecked(Control::ViewerLockBreakBox, true);
    spectrAnalyser(rig.settings, rig.state, rig.files, rig.host, "");
    // If the run ended before any break step read the value, it is read after the run.
    if (applied < 0) applied = c.value(rig.settings);
    EXPECT_EQ(applied, c.expected);
    EXPECT_EQ(rig.text(c.edit), std::to_string(c.expected));
    rig.window.hide();
}

// Two digits "25" are taken as 25; "300" draws the limit message and becomes 255; the lifter edit
// takes 20.
INSTANTIATE_TEST_SUITE_P(
    Digits, DiagnosticEdit,
    ::testing::Values(
        TypedCase{"AveragingOf25", Control::ViewerAveragingFramesEdit, "25", {},
                  [](const AnalysisSettings& s) { return (long long)s.averagingFrames; }, 25},
        TypedCase{"AveragingOf300", Control::ViewerAveragingFramesEdit, "300",
                  {"The \"300\" in the \"Nbr of frames  in averaging\" must be <256!"},
                  [](const AnalysisSettings& s) { return (long long)s.averagingFrames; }, 255},
        TypedCase{"LifterOf20", Control::ViewerLifterEdit, "20", {},
                  [](const AnalysisSettings& s) { return (long long)s.lifterThreshold; }, 20}),
    [](const auto& info) { return std::string(info.param.name); });

// What the screen shows of the surface is the window image: a portion drawn after the first is
// repainted where it changed, however little of the surface that is.
TEST(VisualizationRun, TheScreenShowsEachPortionAsDrawn) {
    // At each wait, the screen grab over the spectrum panel must match the window image pixel for
    // pixel, for the first portion and for the second, which changes only part of the surface.
    RunRig rig;
    rig.window.show();
    const auto screenMatchesImage = [&rig](const char* when) {
        // Only the spectrum panel is compared.
        const PlotArea& panel = rig.window.view().panels().spectrum;
        int compared = 0, differing = 0;
        // The curves reach the screen at most every 40 ms; a loaded machine may take longer.
        for (int attempt = 0; attempt < 40; ++attempt) {
            QTest::qWait(50);
            const QImage shot = rig.window.windowHandle()
                                    ->screen()
                                    ->grabWindow(rig.window.winId())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
            const QImage& image = rig.window.canvas().image();
            compared = differing = 0;
            for (int y = panel.top; y < panel.bottom(); ++y)
                for (int x = panel.left; x < panel.right(); ++x) {
                    // Maps a surface point to window coordinates, the coordinates of the grab.
                    const QPoint at = rig.window.surface()->mapTo(&rig.window, QPoint(x, y));
                    // Points outside the grab are skipped, so they count neither as compared nor
                    // as differing.
                    if (!shot.valid(at)) continue;
                    ++compared;
                    differing += shot.pixel(at) != image.pixel(x, y);
                }
            if (differing == 0) break;
        }
        // More than half of the panel must have been compared, so a grab that misses the panel
        // fails.
        EXPECT_GT(compared, panel.width * panel.height / 2) << when;
        EXPECT_EQ(differing, 0) << when;
    };
    rig.host.clicks.push_back([&] {
        screenMatchesImage("first portion");
        rig.click(Control::ViewerNextButton);
    });
    rig.host.clicks.push_back([&] {
        screenMatchesImage("second portion");
        rig.click(Control::ViewerLockBreakBox);
        rig.click(Control::ViewerBreakButton);
    });
    rig.startExpected();
    rig.finishExpected();
    rig.window.view().setChecked(Control::ViewerLockBreakBox, true);
    spectrAnalyser(rig.settings, rig.state, rig.files, rig.host, "");
    // Both queued steps must have been used.
    EXPECT_TRUE(rig.host.clicks.empty());
}

// The search button at a stepwise wait: the windows search runs over the run's recording with
// small ranges, writes its findings to the report and to the Gauss search results file, and the
// run then goes on stepping.
TEST(VisualizationRun, TheSearchButtonRunsAWindowsSearchOnTheRecording) {
    // At a stepwise wait the operator sets small search ranges and starts the windows search; the
    // search runs inside that click, so the waits it brings are answered by the same step in its
    // searching branch.
    RunRig rig;
    const std::filesystem::path gaussFile = scratchFile("viewer", "runGaussSearch.txt");
    std::filesystem::remove(gaussFile);
    // searched records that the search was started; searching is true only while the search click
    // is running.
    bool searched = false, searching = false;
    int streamsBeforeTheSearch = 0;
    // The operator at each wait: starts the search with small ranges, lets it run on
    // continuously, and breaks the run once it is over (the search runs inside the click).
    auto operatorStep = [&] {
        // During the search, each wait switches to continuous performance, or clicks Next once it
        // is continuous.
        if (searching) {
            // The search chose its own streams: going continuous asks for a restart.
            if (rig.settings.stepwise && rig.state.outputsChanged)
                rig.host.expectFirst("Would you like to start analyses from scratch?",
                                     QMessageBox::No);
            rig.click(rig.settings.stepwise ? Control::ViewerStepwiseBox
                                            : Control::ViewerNextButton);
        } else if (!searched) {
            searched = true;
            // Kept to compare with the results header's stream count after the run.
            streamsBeforeTheSearch = rig.state.nbrOfStreams;
            rig.click(Control::ViewerLockSearchBox);
            // One example per label, Gauss indices 20 to 22, best-part offsets -1 to 1, and 3
            // averaged frames.
            rig.type(Control::ViewerSearchExamplesEdit, "1");
            rig.type(Control::ViewerSearchGaussRangeEdit, "20, 22");
            rig.type(Control::ViewerSearchBestPartRangeEdit, "-1, 1");
            rig.type(Control::ViewerSearchAveragingEdit, "3");
            rig.host.files["txt"] = gaussFile.string(); // the save dialog of the Gauss file
            // Queued in front, in reverse of the order shown: the missing Gauss file notice is
            // shown first, then the search's end.
            rig.host.expectFirst("Searching for optimal window finished.");
            rig.host.expectFirst("does not exists."); // the Gauss file's, before the search
            searching = true;
            rig.click(Control::ViewerSearchButton);
            // The click returns once the search is over.
            searching = false;
        } else {
            // After the search, the next wait breaks the run.
            rig.click(Control::ViewerLockBreakBox);
            rig.click(Control::ViewerBreakButton);
        }
    };
    // 40 steps leave enough waits for the search's own waits and the break.
    for (int k = 0; k < 40; ++k) rig.host.clicks.push_back(operatorStep);
    rig.startExpected();
    rig.finishExpected();
    rig.window.view().setChecked(Control::ViewerLockBreakBox, true);
    // The streams chosen before the run, to check that the run chooses them again after the
    // search.
    const auto streamsOfTheRun = rig.settings.streamChosen;
    spectrAnalyser(rig.settings, rig.state, rig.files, rig.host, "");
    EXPECT_TRUE(searched);
    EXPECT_FALSE(rig.state.windowsSearchRunning);
    // The run's streams are chosen again, and its results file holds its records whole under a
    // header that describes them.
    EXPECT_EQ(rig.settings.streamChosen, streamsOfTheRun);
    ResultsReader results(rig.results);
    EXPECT_GE(results.portionCount(), 1u);
    // The results header counts the streams the run had before the search.
    EXPECT_EQ(results.header().streamCount, streamsBeforeTheSearch);
    // The Gauss pass went over both vowels' best portions with the three widths typed.
    const std::string gauss = testing::readBytes(gaussFile);
    // Each vowel's row begins with its example number, sample position, label and codes, then 1,
    // Gauss, a number, and one of the indices 20, 21 and 22.
    for (const char* example : {"0 +2912 +a +K +M +35", "1 +8832 +e +L +W +42"})
        for (const char* index : {"20", "21", "22"}) {
            // " +" allows any run of spaces between the fields; the row must start a line.
            const std::regex row(std::string("\n +") + example + " +1 +Gauss +[0-9.]+ +" + index +
                                 " ");
            EXPECT_TRUE(std::regex_search(gauss, row)) << example << " " << index << "\n" << gauss;
        }
    const std::string report = testing::readBytes(rig.report);
    EXPECT_NE(report.find("Windows Search finished, find results in the report"),
              std::string::npos);
}

// The data records of a results file: everything after its eight header records.
std::string dataRecords(const std::filesystem::path& path) {
    // The record size is the file size divided by the number of records, header records included,
    // so records must all be the same size. For example, 100 portions in a file of 10800 bytes
    // give 100 bytes a record, and the first 800 bytes are dropped.
    ResultsReader reader(path);
    const std::string bytes = testing::readBytes(path);
    const std::size_t recordSize = bytes.size() / (reader.portionCount() + 8);
    return bytes.substr(8 * recordSize);
}

// A continuous run with graphs waits for no click, fills the person read-outs for the second
// speaker, and writes the same data records as the batch run on the same recording and averaging.
TEST(VisualizationRun, AContinuousRunWithGraphsWritesTheRecordsOfTheBatch) {
    RunRig rig;
    rig.startExpected();
    rig.finishExpected();
    // The stepwise box begins checked, as in RunRig, so the click makes the run continuous.
    rig.click(Control::ViewerStepwiseBox); // continuous performance, graphs stay on
    ASSERT_FALSE(rig.settings.stepwise);
    ASSERT_TRUE(rig.settings.showGraphs);
    spectrAnalyser(rig.settings, rig.state, rig.files, rig.host, "");
    // No waits: the run went on without any click.
    EXPECT_EQ(rig.host.waits, 0);
    // The second person, met at the centre of portion 41, fills the person read-outs.
    EXPECT_EQ(rig.text(Control::ViewerPersonCodeCountLabel), "2");
    EXPECT_EQ(rig.text(Control::ViewerPersonCountLabel), "2");
    // The second person's portion 41, gender W and age 42 come from the second vowel's codes.
    EXPECT_EQ(rig.text(Control::ViewerNewPersonPortionLabel), "41");
    EXPECT_EQ(rig.text(Control::ViewerNewPersonGenderLabel), "W");
    EXPECT_EQ(rig.text(Control::ViewerNewPersonAgeLabel), "42");
    // The person panel line carries sample 6400, portion 41, person 2 and code L.
    EXPECT_NE(rig.text(Control::ViewerPersonPanel).find("6400\t41\t2\tL\r\n"), std::string::npos)
        << rig.text(Control::ViewerPersonPanel);

    BatchOptions options;
    // The batch run uses the averaging the window's run used.
    options.averaging = rig.settings.averagingFrames;
    options.output = scratchFile("viewer", "batch.spc");
    options.cath = rig.cath;
    // force is set in the options before the run.
    options.force = true;
    const BatchFileResult batch = runBatchFile(options, rig.wave);
    ASSERT_TRUE(batch.ok) << batch.error;
    const std::string gui = dataRecords(rig.results);
    EXPECT_GT(gui.size(), 0u);
    // Only the data records are compared, since the header records may differ between the two
    // runs.
    EXPECT_TRUE(gui == dataRecords(*options.output)) << "the records differ";
}

} // namespace
} // namespace spectral
