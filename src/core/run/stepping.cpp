#include "run/stepping.h"

#include "analysis/cepstrum.h"
#include "run/dispatcher.h"
#include "files/run_files.h"
#include "files/slides.h"
#include "host.h"
#include "run_view.h"

#include <charconv>
#include <limits>

namespace spectral {

namespace {

void setStepwise(AnalysisSettings& s, Host& host, bool on) {
    s.stepwise = on;
    host.view().setChecked(Control::ViewerStepwiseBox, on);
}

void checkShowGraphs(AnalysisSettings& s, Host& host) {
    s.showGraphs = true;
    host.view().setChecked(Control::ViewerShowGraphsBox, true);
}

// Back by averagingFramesMax portions so the averages are rebuilt before the current portion.
void rewind(const AnalysisSettings& s, RunState& state) {
    const std::int64_t back = std::int64_t(s.jumpPoints) * s.averagingFramesMax;
    state.position = back < state.position ? static_cast<std::int32_t>(state.position - back) : 0;
}

std::optional<std::int64_t> parseSampleNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
    return value;
}

void goTo(AnalysisSettings& s, RunState& state, Host& host) {
    setStepwise(s, host, true);
    const auto answer = host.inputBox("Jump to a sample with a number", "the sample number",
                                      std::to_string(state.position));
    const auto value = answer ? parseSampleNumber(*answer) : std::nullopt;
    if (!value || *value < 0 || *value == state.position) return;
    std::int64_t v = *value;
    // On a signal no longer than a window plus one sample the bound is negative: position 0.
    const std::int64_t bound =
        std::max<std::int64_t>(std::int64_t(state.sampleCount) - s.windowWidth - 1, 0);
    if (v > bound) {
        v = bound;
        host.message("Command can not exceede number_of_data-windows_width, i.e. " +
                     std::to_string(v) + ". Jump to this number will be performed");
    }
    state.position = static_cast<std::int32_t>(v);
    state.savedCount = static_cast<std::uint32_t>(v / s.jumpPoints);
    host.message("You should repeat a signal analyses from scratch because of introduced here "
                 "discontinuity");
}

void restartFromScratch(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    if (host.ask("Would you like to start analyses from scratch?", Buttons::YesNo, true) ==
        Answer::Yes) {
        state.position = 0;
        state.savedCount = 0;
        state.lastSavedPortion = 0;
        if (files.results.isOpen()) {
            files.results.rewriteEmpty();
            WhatToSave(s, state, files, host, true);
        }
        host.message("Analyses will start from scratch!");
    }
    host.view().event(ViewEvent::RedrawFrames);
}

} // namespace

bool processCommands(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    const std::int32_t jump = s.jumpPoints;
    RunView& view = host.view();
    if (!s.stepwise && !state.forceWait) {
        state.position += jump;
        host.processEvents();
        return false;
    }
    state.repeatRequested = false;
    for (;;) {
        if (state.command == command::idle) host.waitForEvents();
        else host.processEvents();
        switch (state.command) {
        case command::analyse:
            state.position += jump;
            break;
        case command::proceed:
            state.command = command::analyse;
            break;
        case command::back:
            if (state.position >= jump || state.windowsSearchRunning) {
                state.averagingRunActive = true;
                state.autoContinuous = true;
                state.markerBackOffset = static_cast<std::uint16_t>(2 * (state.t0DashLength + 2));
                if (state.position >= jump) state.position -= jump;
                if (state.position <= 0) view.setEnabled(Control::ViewerBackButton, false);
                state.command = command::analyse;
            } else {
                view.setEnabled(Control::ViewerBackButton, false);
            }
            break;
        case command::breakPass:
            return true;
        case command::askRestart:
            restartFromScratch(s, state, files, host);
            state.command = command::analyse;
            break;
        case command::framesChanged:
            state.command = command::analyse;
            break;
        case command::goTo:
            goTo(s, state, host);
            state.command = command::analyse;
            break;
        case command::saveHistory:
            if (files.report.isOpen()) {
                saveHistory(s, state, files, host);
                state.command = command::analyse;
            }
            break;
        case command::next:
            state.position += jump;
            view.setEnabled(Control::ViewerBackButton, true);
            state.command = command::analyse;
            break;
        case command::recompute:
            checkShowGraphs(s, host);
            setStepwise(s, host, true);
            view.event(ViewEvent::RecomputeCepstrumRange);
            view.event(ViewEvent::RedrawFrames);
            state.forceWait = false;
            showLowQuefrencies(s, state, host);
            view.event(ViewEvent::FocusNext);
            state.command = command::analyse;
            break;
        case command::saveRecord:
            state.saveRecordRequested = true;
            state.command = command::repeat;
            break;
        case command::rewindRunOn:
            rewind(s, state);
            state.averagingRunActive = true;
            state.autoContinuous = true;
            checkShowGraphs(s, host);
            setStepwise(s, host, false);
            view.event(ViewEvent::RecomputeCepstrumRange);
            view.event(ViewEvent::RedrawFrames);
            state.command = command::analyse;
            view.event(ViewEvent::RedrawT0Frame);
            break;
        case command::shownPointsChanged:
            s.shownPoints = s.showHalfPoints ? s.halfWidth : s.windowWidth;
            state.command = command::recompute;
            break;
        case command::restart:
            state.command = command::askRestart;
            state.stripPageStart = std::numeric_limits<std::int32_t>::max();
            state.averagingRunActive = false;
            view.setEnabled(Control::ViewerBackButton, false);
            view.event(ViewEvent::RedrawFrames);
            state.forceWait = false;
            view.event(ViewEvent::FocusNext);
            break;
        case command::scaleChanged:
            view.event(ViewEvent::RedrawFrames);
            state.command = command::parameterChanged;
            break;
        case command::repeat:
            state.repeatRequested = true;
            setStepwise(s, host, true);
            state.command = command::analyse;
            break;
        case command::parameterChanged:
            rewind(s, state);
            state.averagingRunActive = true;
            if (!s.lockDiagnosticBox) checkShowGraphs(s, host);
            if (!state.windowsSearchRunning) setStepwise(s, host, false);
            state.command = command::analyse;
            break;
        default:
            break; // idle: keep waiting
        }
        if (state.command == command::analyse) {
            state.command = command::idle;
            break;
        }
    }
    host.processEvents();
    return false;
}

void TakePortions(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                  std::string callPath) {
    callPath += ">TakePortions";
    state.repeatRequested = false;
    state.position = 0;
    bool first = true;
    while (state.position <= files.categories.categoryRecordCount() &&
           std::uint32_t(state.position) <= state.endPosition) {
        if (!analysisPerformer(s, state, files, host, first, state.position, callPath)) break;
        first = false;
        host.processEvents();
        if (state.savedCount < state.portionNbr) {
            outRecordToFile(s, state, files, host, int(state.portionNbr) + 100);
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
                                s.stepwise ? "Uncheck \"" + std::string(stepwiseCaption) +
                                                 "\"\r\nto turn off stepwise analysis"
                                           : "Check \"" + std::string(stepwiseCaption) +
                                                 "\"\r\nto turn on stepwise analysis");
        if (state.saveRecordRequested) saveSlide(s, state, files, host);
        if (processCommands(s, state, files, host)) {
            --state.lastSavedPortion;
            break;
        }
    }
    state.finalPosition = state.position;
}

} // namespace spectral
