/*
 * Runs one pass over the signal. TakePortions analyses each portion and writes its record once. It
 * then calls processCommands, which wraps the pass's position, hop and saved count in a StepCursor
 * and passes it to waitForCommand. In continuous mode waitForCommand advances by one hop. In
 * stepwise mode, or while forceWait is set, it loops on host events until the command in
 * state.command resolves to Analyse, applying each command to the cursor, settings and view on the
 * way. Several commands rewrite state.command into another command, which the next loop turn
 * carries out. BreakPass ends the pass.
 */
#include "run/stepping.h"

#include "analysis/cepstrum.h"
#include "files/run_files.h"
#include "files/slides.h"
#include "base/host.h"
#include "run/dispatcher.h"
#include "run/portion_pipeline.h"
#include "view/run_view.h"

#include <charconv>
#include <limits>
#include <optional>

namespace spectral {

namespace {

// The setting and the viewer's stepwise box always change together, so the box never shows a mode
// the run is not in.
void setStepwise(AnalysisSettings& s, Host& host, bool on) {
    s.stepwise = on;
    host.view().setChecked(Control::ViewerStepwiseBox, on);
}

// Only ever turns graphs on; nothing here turns them off.
void checkShowGraphs(AnalysisSettings& s, Host& host) {
    s.showGraphs = true;
    host.view().setChecked(Control::ViewerShowGraphsBox, true);
}

// Back by averagingFramesMax steps so the averages are rebuilt before the current portion.
void rewind(const AnalysisSettings& s, StepCursor& cursor) {
    // Example: step 10 and averagingFramesMax 31 give back = 310; position 500 becomes 190, while
    // position 200 (or exactly 310) clamps to 0, so the position never goes negative.
    const std::int64_t back = cursor.step * s.averagingFramesMax;
    cursor.position = back < cursor.position ? cursor.position - back : 0;
}

// Trims spaces only, not tabs, then requires the whole remainder to be a base-10 integer: " 1200 "
// gives 1200, while "12a", an empty text or an out-of-range value gives nullopt. A leading '-'
// parses, and goTo rejects it.
std::optional<std::int64_t> parseSampleNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
    return value;
}

// Stepwise is switched on first, so the run halts at the new position; the input box offers the
// current position as its default.
void goTo(AnalysisSettings& s, RunState& state, Host& host, StepCursor& cursor) {
    setStepwise(s, host, true);
    const auto answer = host.inputBox("Jump to a sample with a number", "the sample number",
                                      std::to_string(cursor.position));
    const auto value = answer ? parseSampleNumber(*answer) : std::nullopt;
    // On a cancelled box, an unreadable or negative number, or the same position, nothing moves,
    // but stepwise mode stays on.
    if (!value || *value < 0 || *value == cursor.position) return;
    std::int64_t v = *value;
    // On a signal no longer than a window plus one sample the bound is negative: position 0.
    const std::int64_t bound =
        std::max<std::int64_t>(std::int64_t(state.sampleCount) - s.windowWidth - 1, 0);
    // Example: 10000 samples and a 512-sample window give a bound of 9487; asking for 9600 jumps
    // to 9487 and tells the operator so.
    if (v > bound) {
        v = bound;
        host.message("Command can not exceede number_of_data-windows_width, i.e. " +
                     std::to_string(v) + ". Jump to this number will be performed");
    }
    cursor.position = v;
    // Re-bases the saved count to whole hops before the new position: v = 1000 with step 160 gives
    // 6.
    cursor.savedCount = static_cast<std::uint32_t>(v / cursor.step);
    // A refill under way (after Back) could never catch up with a jump: the jump ends it, or the
    // T0 and lifter markers would stay hidden from here on.
    if (state.averagingRunActive) endRefill(s, state, host);
    // Shown after every jump that actually moves, because the averages now mix portions from both
    // sides of the gap.
    host.message("You should repeat a signal analyses from scratch because of introduced here "
                 "discontinuity");
}

// The reset happens only on Yes. It zeroes the position, the saved count and the last saved
// portion, empties an open results file and re-registers its streams without the parameters
// section. The frames are redrawn whatever the answer.
void restartFromScratch(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                        StepCursor& cursor) {
    if (host.ask("Would you like to start analyses from scratch?", Buttons::YesNo, true) ==
        Answer::Yes) {
        cursor.position = 0;
        cursor.savedCount = 0;
        state.lastSavedPortion = 0;
        if (files.results.isOpen()) {
            files.results.rewriteEmpty();
            WhatToSave(s, state, files, host, ParametersSection::Omitted);
        }
        host.message("Analyses will start from scratch!");
    }
    host.view().event(ViewEvent::RedrawFrames);
}

} // namespace

bool waitForCommand(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                    StepCursor& cursor) {
    const std::int64_t step = cursor.step;
    RunView& view = host.view();
    // Continuous path: advance one hop and let pending events run, so a handler can post a command
    // that the next wait picks up. It never breaks.
    if (!s.stepwise && !state.forceWait) {
        cursor.position += step;
        host.processEvents();
        return false;
    }
    // Cleared on every stepwise wait; only the Repeat command sets it again.
    state.repeatRequested = false;
    for (;;) {
        // With nothing posted the loop blocks; otherwise it only drains events. The loop exits
        // when a case leaves Analyse behind, or at BreakPass.
        if (state.command == Command::Idle)
            host.waitForEvents();
        else
            host.processEvents();
        switch (state.command) {
        case Command::Analyse:
            // A plain Analyse moves on one hop; the check after the switch then ends the wait.
            cursor.position += step;
            break;
        case Command::Proceed:
            // Ends the wait without moving the position.
            state.command = Command::Analyse;
            break;
        case Command::Back:
            // Steps back one hop and starts an averaging refill that runs on by itself. The marker
            // offset is 2 × (dash length + 2); a dash of 5 gives 14. During a windows search the
            // refill starts even before the first hop, without moving. At the start of a pass,
            // Back is only disabled and the command is left as it is.
            if (cursor.position >= step || state.windowsSearchRunning) {
                state.averagingRunActive = true;
                state.autoContinuous = true;
                state.markerBackOffset = static_cast<std::uint16_t>(2 * (state.t0DashLength + 2));
                if (cursor.position >= step) cursor.position -= step;
                if (cursor.position <= 0) view.setEnabled(Control::ViewerBackButton, false);
                state.command = Command::Analyse;
            } else {
                view.setEnabled(Control::ViewerBackButton, false);
            }
            break;
        case Command::BreakPass:
            // Returns without clearing the command; TakePortions leaves its loop on this result.
            return true;
        case Command::AskRestart:
            restartFromScratch(s, state, files, host, cursor);
            state.command = Command::Analyse;
            break;
        case Command::FramesChanged:
            state.command = Command::Analyse;
            break;
        case Command::GoTo:
            goTo(s, state, host, cursor);
            state.command = Command::Analyse;
            break;
        case Command::SaveHistory:
            // Only carried out while the report file is open; otherwise the command stays pending.
            if (files.report.isOpen()) {
                saveHistory(s, state, files, host);
                state.command = Command::Analyse;
            }
            break;
        case Command::Next:
            // Moves on one hop and re-enables Back, since a portion now lies behind.
            cursor.position += step;
            view.setEnabled(Control::ViewerBackButton, true);
            state.command = Command::Analyse;
            break;
        case Command::Recompute:
            // Redraws the current portion with graphs in stepwise mode and gives focus to "&Next",
            // then ends the wait without moving.
            checkShowGraphs(s, host);
            setStepwise(s, host, true);
            view.event(ViewEvent::RecomputeCepstrumRange);
            view.event(ViewEvent::RedrawFrames);
            state.forceWait = false;
            showLowQuefrencies(s, state, host);
            view.event(ViewEvent::FocusNext);
            state.command = Command::Analyse;
            break;
        case Command::SaveRecord:
            // Chains to Repeat on the next loop turn; TakePortions saves the slide after the next
            // analysis sees the flag.
            state.saveRecordRequested = true;
            state.command = Command::Repeat;
            break;
        case Command::RewindRunOn:
            // Rewinds so the averages can refill, then turns graphs on and switches to continuous
            // mode, so the pass runs on by itself from the earlier position.
            rewind(s, cursor);
            state.averagingRunActive = true;
            state.autoContinuous = true;
            checkShowGraphs(s, host);
            setStepwise(s, host, false);
            view.event(ViewEvent::RecomputeCepstrumRange);
            view.event(ViewEvent::RedrawFrames);
            state.command = Command::Analyse;
            view.event(ViewEvent::RedrawT0Frame);
            break;
        case Command::ShownPointsChanged:
            // Half or full window width, then chains to Recompute to redraw.
            s.shownPoints = s.showHalfPoints ? s.halfWidth : s.windowWidth;
            state.command = Command::Recompute;
            break;
        case Command::Restart:
            // Chains to AskRestart for the dialog. The strip page start is pushed to the int32
            // maximum, and the refill and Back are switched off first.
            state.command = Command::AskRestart;
            state.stripPageStart = std::numeric_limits<std::int32_t>::max();
            state.averagingRunActive = false;
            view.setEnabled(Control::ViewerBackButton, false);
            view.event(ViewEvent::RedrawFrames);
            state.forceWait = false;
            view.event(ViewEvent::FocusNext);
            break;
        case Command::ScaleChanged:
            // Redraws, then chains to ParameterChanged so the averages are rebuilt under the new
            // scale.
            view.event(ViewEvent::RedrawFrames);
            state.command = Command::ParameterChanged;
            break;
        case Command::Repeat:
            state.repeatRequested = true;
            setStepwise(s, host, true);
            state.command = Command::Analyse;
            break;
        case Command::ParameterChanged:
            // Rewinds and refills so the averages reflect the new parameters. Graphs turn on
            // unless the diagnostic box is locked, and the run goes continuous unless a windows
            // search is running.
            rewind(s, cursor);
            state.averagingRunActive = true;
            if (!s.lockDiagnosticBox) checkShowGraphs(s, host);
            if (!state.windowsSearchRunning) setStepwise(s, host, false);
            state.command = Command::Analyse;
            break;
        case Command::Idle:
            break; // nothing posted yet: keep waiting
        }
        // Resetting to Idle makes the next wait block until a handler posts a new command.
        if (state.command == Command::Analyse) {
            state.command = Command::Idle;
            break;
        }
    }
    host.processEvents();
    return false;
}

bool processCommands(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    // The int32 pass position is widened for the cursor; the hop is jumpPoints.
    StepCursor cursor{state.position, s.jumpPoints, state.savedCount};
    const bool breakPass = waitForCommand(s, state, files, host, cursor);
    // Narrowed back to the pass's int32 position.
    state.position = static_cast<std::int32_t>(cursor.position);
    state.savedCount = cursor.savedCount;
    return breakPass;
}

void TakePortions(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                  std::string callPath) {
    // The call path is passed by value, so the suffix stays local to this pass.
    callPath += ">TakePortions";
    state.repeatRequested = false;
    state.position = 0;
    bool first = true;
    // A pass that runs on by itself can have its portions analysed ahead.
    std::optional<PortionPipeline> ahead;
    // The pipeline is built only for a continuous pass, outside a windows search and with more
    // than one worker. It is sized to the last reachable position, min(record count, endPosition).
    if (state.portionWorkers > 1 && !state.windowsSearchRunning && !s.stepwise)
        ahead.emplace(state.portionWorkers,
                      static_cast<std::int32_t>(std::min<std::int64_t>(
                          state.cathRecordCount, std::int64_t(state.endPosition))));
    // The record count is the one taken when the pass was prepared.
    while (state.position <= state.cathRecordCount &&
           std::uint32_t(state.position) <= state.endPosition) {
        // first is true only for the first portion of the pass.
        analysisPerformer(s, state, files, host, first, state.position, callPath,
                          ahead ? &*ahead : nullptr);
        first = false;
        host.processEvents();
        // A portion is written only while the saved count lags its number. Example: count 4 and
        // portion 5 write a record and set both counters to 5; a portion reached again after Back
        // writes nothing.
        if (state.savedCount < state.portionNbr) {
            outRecordToFile(s, state, files, host);
            if (state.lastSavedPortion + 1 != state.portionNbr)
                host.message("There is something wrong with program. The analysed portion (nbr " +
                             std::to_string(state.portionNbr) +
                             ") does not follow immediately the previous one (nbr " +
                             std::to_string(state.lastSavedPortion) + ").");
            ++state.savedCount;
            state.lastSavedPortion = state.portionNbr;
        }
        if (host.view().showsReadouts())
            host.view().setText(Control::ViewerStepwiseHintLabel,
                                s.stepwise ? "Uncheck \"" +
                                                 std::string(stepwiseBoxCaption(true)) +
                                                 "\"\r\nto turn off stepwise analysis"
                                           : "Check \"" +
                                                 std::string(stepwiseBoxCaption(false)) +
                                                 "\"\r\nto turn on stepwise analysis");
        if (state.saveRecordRequested) saveSlide(s, state, files, host);
        // A break steps the last saved portion number back by one before the loop ends.
        if (processCommands(s, state, files, host)) {
            --state.lastSavedPortion;
            break;
        }
    }
    // Kept so callers can read where the pass stopped.
    state.finalPosition = state.position;
}

} // namespace spectral
