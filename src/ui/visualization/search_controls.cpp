/*
 * Wires the windows-search group's controls to AnalysisSettings and starts or breaks the search
 * over the whole recording. Toggles write their flag at once. The Gauss and best-part range edits
 * and the averaging edit apply their text when editing finishes, while the examples edit applies
 * and saves the init file at each change. onSearchButton decides between starting and breaking by
 * the search button's caption. Because the search's waits pass through the window's event loop, a
 * later click can reach that handler while windowsSearch is still running.
 */
#include "visualization/search_controls.h"

#include "base/format.h"
#include "base/host.h"
#include "files/file_choice.h"
#include "files/run_files.h"
#include "screen_text.h"
#include "search/best_portion_search.h"

#include <QLineEdit>

#include <limits>

namespace spectral {

SearchControls::SearchControls(ViewerControls& controls, AnalysisSettings& settings,
                               RunState& state, RunFiles& files, std::function<void()> saveInit)
    : controls_(controls), settings_(settings), state_(state), files_(files),
      saveInit_(std::move(saveInit)) {
    controls_.onClick(Control::ViewerSearchButton, [this] { onSearchButton(); });
    controls_.onToggle(Control::ViewerLockSearchBox, [this](bool on) { onLock(on); });
    // The only-best-parts switch is shown only while the process is printed; its own setting is
    // left unchanged when it is hidden.
    controls_.onToggle(Control::ViewerPrintBestPartProcessBox, [this](bool on) {
        settings_.printBestPartProcess = on;
        controls_.setVisible(Control::ViewerPrintOnlyBestPartsBox, on);
    });
    controls_.onToggle(Control::ViewerPrintOnlyBestPartsBox,
                       [this](bool on) { settings_.printOnlyBestParts = on; });
    controls_.onToggle(Control::ViewerOverwriteReportsBox,
                       [this](bool on) { settings_.overwriteReports = on; });
    controls_.onToggle(Control::ViewerPrintAllSoundsIndexBox,
                       [this](bool on) { settings_.printAllSoundsIndex = on; });
    controls_.onToggle(Control::ViewerPrintSelectedSoundsIndexesBox,
                       [this](bool on) { settings_.printSelectedSoundsIndexes = on; });
    controls_.onExit(Control::ViewerSearchGaussRangeEdit,
                     [this] { onRangeEditExit(Control::ViewerSearchGaussRangeEdit); });
    controls_.onExit(Control::ViewerSearchBestPartRangeEdit,
                     [this] { onRangeEditExit(Control::ViewerSearchBestPartRangeEdit); });
    // Wired to textChanged, so every keystroke is stored and the init file written. The per-class
    // count changes only for a whole integer from 0 to 32000: "40" gives 40, while "-3" or "4a"
    // keep the previous count.
    QObject::connect(
        controls_.as<QLineEdit>(Control::ViewerSearchExamplesEdit), &QLineEdit::textChanged,
        controls_.control(Control::ViewerSearchExamplesEdit), [this](const QString& t) {
            settings_.searchExamplesText = fromQt(t);
            if (auto v = integerOf(settings_.searchExamplesText); v && *v >= 0 && *v <= 32000)
                settings_.searchExamplesPerClass = std::uint16_t(*v);
            saveInit_();
        });
    // The diagnostic box's and the search group's edits take their value when the operator
    // leaves them or presses Enter: applied at each keystroke, the first digit would rewind the
    // run and take the focus away before the next one is typed.
    controls_.onExit(Control::ViewerSearchAveragingEdit, [this] {
        // Edits made while the search runs are ignored entirely.
        if (state_.windowsSearchRunning) return;
        const std::string s = controls_.text(Control::ViewerSearchAveragingEdit);
        // The typed text is kept as typed, even when it is rejected below.
        settings_.typed.searchAveragingFrames = s;
        const std::string what = "The \"" + s + "\" in the \"" +
                                 controls_.caption(Control::ViewerSearchAveragingLabel) + "\"";
        if (auto v = integerOf(s)) {
            if (*v < 1) {
                if (controls_.host) controls_.host->message(what + " must be >0!");
            } else {
                // Values above 255 are capped: "300" gives 255. The value also goes to the general
                // averaging frames, the first stream's count and the averaging-frames edit.
                settings_.searchAveragingFrames = int(std::min<long long>(*v, 255));
                settings_.averagingFrames = settings_.searchAveragingFrames;
                settings_.averagingFramesPerStream[0] = std::uint32_t(settings_.averagingFrames);
                controls_.setText(Control::ViewerAveragingFramesEdit,
                                  std::to_string(settings_.averagingFrames));
            }
        } else {
            if (controls_.host) controls_.host->message(what + " is not an integer!");
            // Focus returns to the edit so the operator can correct it.
            controls_.control(Control::ViewerSearchAveragingEdit)->setFocus();
        }
        // Reached on every path, including rejected input. For "0", a message is shown,
        // averagingFrames keeps its old value, and that old value is still copied to
        // averagingFramesMax with FramesChanged posted.
        settings_.averagingFramesMax = std::uint16_t(settings_.averagingFrames);
        controls_.post(Command::FramesChanged);
    });
}

void SearchControls::showJump() {
    // The jump is converted to milliseconds and rounded half to even; for example, 441 points at
    // 44100 Hz gives 10 ms, and 22050 points gives 500 ms.
    controls_.setText(Control::ViewerBestPartRangeLabel,
                      "Best part search range [" +
                          std::to_string(fmt::roundHalfEven(settings_.jumpPoints * 1000.0 /
                                                            settings_.samplingRate)) +
                          "ms]");
}

// ---- creation --------------------------------------------------------------------------------

void SearchControls::onSearchButton() {
    // Any caption other than the idle one counts as a search in progress, and this click then
    // breaks it.
    const bool running = controls_.caption(Control::ViewerSearchButton) != searchIdleCaption;
    state_.stripPageStart = std::numeric_limits<std::int32_t>::max();
    // The same list is enabled when breaking and disabled when starting, so these settings cannot
    // be edited during a search.
    for (Control c :
         {Control::ViewerSearchExamplesEdit, Control::ViewerSearchGaussRangeEdit,
          Control::ViewerSearchBestPartRangeEdit, Control::ViewerSearchAveragingEdit,
          Control::ViewerSearchStageEdit, Control::ViewerBackButton,
          Control::ViewerPrintSelectedSoundsIndexesBox, Control::ViewerPrintBestPartProcessBox,
          Control::ViewerPrintOnlyBestPartsBox, Control::ViewerOverwriteReportsBox})
        controls_.setEnabled(c, running);
    if (running) {
        controls_.setEnabled(Control::ViewerAveragingShowBox, true);
        controls_.setText(Control::ViewerSearchButton, std::string(searchIdleCaption));
        controls_.setEnabled(Control::ViewerSearchBestPartRangeEdit, true);
        // The break is only requested here; the running search reads the flag. The Gauss file is
        // flushed and closed if it is open.
        state_.searchBreakRequested = true;
        if (files_.gauss.isOpen()) {
            files_.gauss.flush();
            files_.gauss.close();
        }
    } else if (controls_.host) {
        controls_.setChecked(Control::ViewerAveragingShowBox, true);
        controls_.setEnabled(Control::ViewerAveragingShowBox, false);
        controls_.setEnabled(Control::ViewerSearchBestPartRangeEdit, false);
        // Unchecking the lock runs onLock(false), which enables the group and checks stepwise.
        // Checking it again runs onLock(true), so the group ends locked while stepwise stays
        // checked.
        controls_.setChecked(Control::ViewerLockSearchBox, false);
        controls_.view.event(ViewEvent::FocusNext);
        controls_.setChecked(Control::ViewerLockSearchBox, true);
        controls_.setVisible(Control::ViewerShowT0AveragingBox, true);
        controls_.setChecked(Control::ViewerShowT0AveragingBox, true);
        // Half the window width minus one, by integer division: a width of 512 or 513 gives 255.
        settings_.rectangleFilling = std::uint16_t(settings_.windowWidth / 2 - 1);
        controls_.setText(Control::ViewerRectangleFillingEdit,
                          std::to_string(settings_.rectangleFilling));
        state_.searchBreakRequested = false;
        // A run is started without the Gauss search results file; the search asks for it when
        // it is first needed (it closes the file when it ends), whichever other files the run
        // has: the search tells for itself what else it misses.
        if (!files_.gauss.isOpen()) openGaussFile(settings_, state_, files_, *controls_.host);
        // The search runs over the whole signal; its stepping waits pass through this window's
        // event loop.
        WindowsSearchRun run;
        run.strip = controls_.view.stripHooks();
        // The search runs synchronously inside this handler; the lines after it run only once
        // windowsSearch returns.
        windowsSearch(settings_, state_, files_, *controls_.host, run, ">Button12Click");
        controls_.setEnabled(Control::ViewerLockBreakBox, true);
    }
    // Reached on every path, so Back ends enabled even though the start branch's list disabled it.
    controls_.setEnabled(Control::ViewerBackButton, true);
}

// The whole search group, its edits and its switches are enabled exactly while the box is
// unchecked. Unlocking also checks stepwise and moves the focus on.
void SearchControls::onLock(bool locked) {
    for (Control c : {Control::ViewerSearchGroup, Control::ViewerSearchExamplesEdit,
                      Control::ViewerSearchGaussRangeEdit, Control::ViewerSearchBestPartRangeEdit,
                      Control::ViewerSearchAveragingEdit, Control::ViewerSearchStageEdit,
                      Control::ViewerLockBreakBox, Control::ViewerPrintSelectedSoundsIndexesBox,
                      Control::ViewerPrintBestPartProcessBox, Control::ViewerPrintOnlyBestPartsBox,
                      Control::ViewerOverwriteReportsBox})
        controls_.setEnabled(c, !locked);
    if (!locked) {
        controls_.setChecked(Control::ViewerStepwiseBox, true);
        controls_.view.event(ViewEvent::FocusNext);
    }
}

// Shared by both range edits: the control picks the checker and the label whose caption names the
// field in messages. Without a host, the stored range is left unchanged.
void SearchControls::onRangeEditExit(Control c) {
    if (!controls_.host) return;
    const bool gauss = c == Control::ViewerSearchGaussRangeEdit;
    const Control label =
        gauss ? Control::ViewerGaussRangeLabel : Control::ViewerBestPartRangeLabel;
    const std::string t = controls_.text(c);
    const RangeFieldCheck check =
        gauss ? checkGaussRangeText(t, controls_.caption(label), *controls_.host)
              : checkBestPartRangeText(t, controls_.caption(label), *controls_.host);
    (gauss ? settings_.searchGaussIndexRange : settings_.searchBestPartRange) = check.range;
    if (check.rewritten) controls_.setText(c, *check.rewritten);
    (gauss ? settings_.typed.searchGaussRange : settings_.typed.searchBestPartRange) =
        controls_.text(c);
    if (check.refocus) controls_.control(c)->setFocus();
}

} // namespace spectral
