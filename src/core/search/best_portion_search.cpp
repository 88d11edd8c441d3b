/*
 * Runs the window search: from the operator's start through the example index, each example's best
 * portion, a Gauss pass and a final pass, and the restoration of the interrupted run.
 * windowsSearch first checks that the results, report and Gauss files are open, then saves the
 * run's outputs and position and calls searchStages, which runs the stages in order. In
 * findBestPortions each example's candidate frames around its centre are scored by the cepstrum
 * value at T0, and the highest one gives that example's address. Each WSperformer pass then makes
 * averaging runs that end at those addresses for each window shape. The Gauss pass tries every
 * index of the Gauss range; the final pass tries only the two mean best indices of the Gauss pass.
 * WindowsSearchRun carries the index, sums, means and progress between the stages, and RunState
 * carries the command and break flags that the stepping gate and the dispatcher share.
 */
#include "search/best_portion_search.h"

#include "files/report.h"
#include "files/results_file.h"
#include "files/run_files.h"
#include "files/streams.h"
#include "base/format.h"
#include "base/host.h"
#include "run/dispatcher.h"
#include "run/portion_pipeline.h"
#include "run/stepping.h"
#include "view/run_view.h"
#include "search/search_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <stdexcept>

namespace spectral {

namespace {

// Fill value for address slots that findBestPortions adds when the index holds more examples than
// addresses. Each of those slots is overwritten by recordBestPortion before any pass reads it.
constexpr std::uint32_t noAddress = 0xFFFFFFFF;

// Rows of the visualization window that the two toggle procedures set: curve toggle, output
// box (and its stream, -1 for the phase rows without one), state for the best portion search
// and for the averaging passes.
struct ToggleRow {
    bool CurveToggles::*curve;
    Control curveBox;
    int stream;
    Control outputBox;
    bool bestPart;
    bool averagingPasses;
};

// The best portion search draws the power spectrum and cepstrum and the varying and constant
// cepstrum. The averaging passes also draw the varying and constant power spectrum. The smoothed,
// mel and phase rows are off in both.
constexpr ToggleRow toggleRows[] = {
    {&CurveToggles::powerSpectrum, Control::ViewerPSCurveBox, 1, Control::ViewerOutputPSBox, true,
     true},
    {&CurveToggles::smoothedSpectrum, Control::ViewerSPSCurveBox, 3, Control::ViewerOutputSPSBox,
     false, false},
    {&CurveToggles::melSmoothedSpectrum, Control::ViewerMsPSCurveBox, 6,
     Control::ViewerOutputMsPSBox, false, false},
    {&CurveToggles::varyingPS, Control::ViewerVPSCurveBox, 5, Control::ViewerOutputVPSBox, false,
     true},
    {&CurveToggles::constantPS, Control::ViewerCPSCurveBox, 4, Control::ViewerOutputCPSBox, false,
     true},
    {&CurveToggles::powerCepstrum, Control::ViewerPCCurveBox, 7, Control::ViewerOutputPCBox, true,
     true},
    {&CurveToggles::melCepstrum, Control::ViewerMPCCurveBox, 10, Control::ViewerOutputMPCBox, false,
     false},
    {&CurveToggles::varyingPC, Control::ViewerVPCCurveBox, 9, Control::ViewerOutputVPCBox, true,
     true},
    {&CurveToggles::constantPC, Control::ViewerCPCCurveBox, 8, Control::ViewerOutputCPCBox, true,
     true},
    {&CurveToggles::spectrumPhase, Control::ViewerAPSCurveBox, 2, Control::ViewerOutputAPSBox,
     false, false},
    {&CurveToggles::varyingPhase, Control::ViewerAvPSCurveBox, -1, Control::ViewerOutputAvPSBox,
     false, false},
    {&CurveToggles::constantPhase, Control::ViewerAcPSCurveBox, -1, Control::ViewerOutputAcPSBox,
     false, false},
    {&CurveToggles::cepstrumPhase, Control::ViewerAPCCurveBox, -1, Control::ViewerOutputAPCBox,
     false, false},
};

// Failures of the search's own arithmetic and allocation. Anything else (the program halting,
// an interruption from the host) passes through.
template <class Body, class OnFailure> void guarded(Body&& body, OnFailure&& onFailure) {
    try {
        body();
    } catch (const std::logic_error&) {
        onFailure();
    } catch (const std::range_error&) {
        onFailure();
    } catch (const std::overflow_error&) {
        onFailure();
    } catch (const std::bad_alloc&) {
        onFailure();
    }
}

void setStatus(Host& host, WindowsSearchRun& run, std::string text) {
    // Kept in the run as well as shown: findBestPortions writes it to the report and WSperformer
    // uses it as the results title.
    run.status = std::move(text);
    host.view().setText(Control::ViewerSearchStatusLabel, run.status);
}

void setProgress(Host& host, WindowsSearchRun& run, long long percent) {
    // The percent is cast to int without a range check; callers pass rounded values from 0 to 100.
    run.stagePercent = static_cast<int>(percent);
    host.view().setPosition(Control::ViewerSearchProgress, static_cast<int>(percent));
    host.view().setText(Control::ViewerSearchPercentLabel, std::to_string(percent) + "%");
}

void writeIfOpen(ReportFile& out, std::string_view text) {
    if (out.isOpen()) out.write(text);
}

void writeReport(RunFiles& files, std::string_view text) {
    writeIfOpen(files.report, text);
}

std::string reportLine(std::string text) {
    return text + "\r\n";
}

std::string stepHint(std::string_view purpose) {
    return "Click e.g.\r\n\"" + std::string(nextButtonCaption) + "\"\r\nor\r\n\"" +
           std::string(stepwiseCaption) + "\"\r\n" + std::string(purpose);
}

// The stepping gate on one of the search's counters with a step of 1: continuous performance
// moves the counter on, stepwise performance waits for the operator's command. A Break posted
// meanwhile becomes a search break: the gate alone would return at once for ever without moving
// the counter.
template <class Counter>
void gate(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host, Counter& counter) {
    // A cursor at the counter's value with step 1. In continuous performance waitForCommand moves
    // position on by one, so the counter read back below is one higher.
    StepCursor cursor{static_cast<std::int64_t>(counter), 1, 0};
    if (waitForCommand(s, state, files, host, cursor)) {
        state.command = Command::Idle;
        state.searchBreakRequested = true;
    }
    // Written back even after a Break, so the counter holds whatever the cursor reached.
    counter = static_cast<Counter>(cursor.position);
}

// One frame through the dispatcher. `limitPortion` is the portion number at which the
// dispatcher ends an averaging run (0: none).
void analyseFrame(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                  WindowsSearchRun& run, std::uint32_t position, std::uint32_t limitPortion,
                  const std::string& callPath) {
    // The dispatcher reads savedCount as the end portion of an averaging run. It is swapped in for
    // this frame only and restored afterwards, so the interrupted run's count is kept.
    const std::uint32_t savedCount = state.savedCount;
    state.savedCount = limitPortion;
    analysisPerformer(s, state, files, host, true, static_cast<std::int32_t>(position), callPath,
                      run.ahead);
    state.savedCount = savedCount;
    // Counts every analysed frame of the search, whatever its purpose.
    ++run.totalFrames;
}

void selectShape(AnalysisSettings& s, RunState& state, Host& host, int shape) {
    // The shape number is cast straight to WindowShape: 0 is the shape findBestPortions applies,
    // and the passes count up from it.
    s.windowShape = static_cast<WindowShape>(shape);
    // Flags the weights as dirty because the shape changed.
    state.weightsDirty = true;
    RunView& view = host.view();
    view.setPosition(Control::ViewerWindowShapeGroup, shape);
    view.setPosition(Control::StartWindowShapeGroup, shape);
    view.setPosition(Control::StartF0WindowShapeGroup, shape);
}

void applySearchToggles(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                        bool averagingPasses, std::string_view caller) {
    RunView& view = host.view();
    for (const ToggleRow& row : toggleRows) {
        // One table serves both callers: the averaging column for WindowsSearchChecks and the
        // bestPart column for bestPartCheckBoxes.
        const bool on = averagingPasses ? row.averagingPasses : row.bestPart;
        s.curves.*row.curve = on;
        view.setChecked(row.curveBox, on);
        // Phase rows with stream -1 have a curve and a box but no stream slot.
        if (row.stream >= 0) s.streamChosen[std::size_t(row.stream)] = on;
        view.setChecked(row.outputBox, on);
    }
    view.setChecked(Control::ViewerOutputMultiMeanBox, false);
    // T0 is always found, because both the candidate scoring and the Gauss scoring read the
    // cepstrum value at T0.
    s.findT0Enabled = true;
    view.setChecked(Control::ViewerFindT0Box, true);
    view.setVisible(Control::ViewerShowT0AveragingBox, true);
    s.choose(Stream::MultiMean, false);
    view.setChecked(Control::StartStreamMultiMeanBox, false);
    s.saveChosenStreams = false;
    view.setChecked(Control::StartSaveStreamsBox, false);
    // Runs after every choice above so that the derived needs see the final toggles, and before
    // averagingFramesMax is set from averagingFrames.
    deriveAnalysisNeeds(s);
    // Without the multi mean the longest average is the main one.
    s.averagingFramesMax = static_cast<std::uint16_t>(s.averagingFrames);
    // A failure in WhatToSave is reported with the caller's name and then ignored, so the search
    // goes on with the toggles already set.
    guarded([&] { WhatToSave(s, state, files, host, ParametersSection::Omitted); },
            [&] {
                host.message(
                    "Some error happened in te \"WhatToSave\" procedure called from the \"" +
                    std::string(caller) + "\" procedure");
            });
}

std::string pairText(std::pair<std::int16_t, std::int16_t> range) {
    return std::to_string(range.first) + ", " + std::to_string(range.second);
}

// Integer of a range field: leading blanks, an optional sign, digits, nothing after them.
std::optional<std::int64_t> fieldInteger(std::string_view text) {
    // Example: "  -12" skips two blanks, takes the sign, and returns -12. "12a", "" and "-" return
    // nothing.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // The limit lets "-2147483648" through while stopping long digit strings before the int64
        // can overflow. The positive 2147483648 is rejected below.
        if (value > 2147483648LL) return std::nullopt;
    }
    value = negative ? -value : value;
    if (value > 2147483647LL) return std::nullopt;
    return value;
}

bool fitsShort(std::int64_t value) {
    // The 16-bit range of the int16_t pair the settings hold.
    return value >= -32768 && value <= 32767;
}

// The field's two numbers as the window reads them: the second first (made positive), a number
// that does not parse or does not fit 16 bits counting as 0 and stopping the reading.
struct FieldPair {
    std::int32_t first = 0, second = 0;
    bool parsed = false;
};

FieldPair readFieldPair(std::string_view text) {
    FieldPair pair;
    // Only the first comma splits. For "3,4,5" the text after it is "4,5", which fails to parse,
    // so the pair is unparsed with both numbers 0.
    const std::size_t comma = text.find(',');
    // Without a comma the whole text is the second number and the first is empty. "5" gives second
    // 5 and first 0, and the pair is not parsed.
    const std::string_view after = comma == std::string_view::npos ? text : text.substr(comma + 1);
    const std::string_view before =
        comma == std::string_view::npos ? std::string_view() : text.substr(0, comma);
    auto second = fieldInteger(after);
    // Values below 1 are negated: "3,-7" reads 3 and 7, and 0 stays 0.
    if (second && *second < 1) *second = -*second;
    // Failing here leaves both numbers 0; failing on the first number below keeps the second.
    if (!second || !fitsShort(*second)) return pair;
    pair.second = static_cast<std::int32_t>(*second);
    const auto first = fieldInteger(before);
    if (!first || !fitsShort(*first)) return pair;
    pair.first = static_cast<std::int32_t>(*first);
    pair.parsed = true;
    return pair;
}

std::string notAPairMessage(std::string_view caption) {
    // Text shown to the operator as it stands.
    return "check and correct he \"" + std::string(caption) +
           "\" text. It is not a pair of some integer numbers\r\nCorrect it";
}

std::string correctionMessage(std::string_view caption, std::string_view rule) {
    return "The \"" + std::string(caption) + "\" contains improper values, " + std::string(rule) +
           "\r\nNow they will be corrected automatically.\r\nCheck them and correct manually if "
           "necessary";
}

std::pair<std::int16_t, std::int16_t> fittedPair(std::int32_t first, std::int32_t second) {
    // Clamping matters only when a correction negated -32768. For example, "-32768,5" in the Gauss
    // check becomes first 32768 and then swaps to 5,32768, which is stored as 5,32767.
    auto clamp = [](std::int32_t v) {
        return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
    };
    return {clamp(first), clamp(second)};
}

void flushOutputs(RunFiles& files) {
    if (files.report.isOpen()) files.report.flush();
}

// The averaging run of one (example, shape, index): the frames that end at the example's best
// portion. False when a break was requested.
bool averagingRun(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                  WindowsSearchRun& run, std::int32_t example, std::uint32_t address,
                  const std::string& callPath) {
    // Trace with jump 100, averagingFramesMax 10 and address 5000: the run starts at 4000, and
    // frames are analysed at 4100, 4200 and so on up to 5000, which is ten frames unless the
    // dispatcher clears averagingRunActive first.
    const std::uint32_t jump = s.jumpPoints;
    RunView& view = host.view();
    state.averagingRunActive = true;
    run.runPosition = address;
    run.runEnd = address;
    if (address == 0) host.message("n=0!. WSperformer, Gauss window loop");
    const std::uint64_t back = std::uint64_t(s.averagingFramesMax) * jump;
    // When the frames reach back past the file start, the run starts at the first hop position
    // instead. For address 550 with jump 100, the run starts at 50 and frames land at 150 to 550.
    if (back < run.runPosition)
        run.runPosition -= static_cast<std::uint32_t>(back);
    else
        run.runPosition %= jump;
    // An address inside the first hop leaves no frame to analyse, and the function returns with
    // averagingRunActive still set.
    if (run.runEnd < jump) return true;
    // With averagingFramesMax 0 the start equals the end, and nothing is analysed.
    if (run.runEnd - jump < run.runPosition) {
        state.averagingRunActive = false;
        return true;
    }
    // The dispatcher ends the run when it meets the portion that starts at runEnd.
    const std::uint32_t endPortion = run.runEnd / jump + 1;
    // Only the last frame's T0 and components are scored; the others are drawn when a window
    // shows them, and otherwise only move the running sums on.
    struct ComponentsRead {
        RunState& state;
        // The destructor clears the flag on every way out of the loop, including a break or an
        // exception, so the next frame's results are not taken as unread.
        ~ComponentsRead() { state.frameResultsUnread = false; }
    } componentsRead{state};
    // Stepwise performance waits here before each frame. The gate's counter is only a frame tally;
    // the position moves by the line below.
    do {
        gate(s, state, files, host, run.analysedFrames);
        if (state.searchBreakRequested) return false;
        // Moves only while the dispatcher keeps the run active. Once it ends the run, the loop
        // stops after this frame.
        if (state.averagingRunActive) run.runPosition += jump;
        if (view.showsReadouts())
            view.setText(Control::ViewerSearchAveragingEdit,
                         std::to_string((run.runEnd - run.runPosition) / jump));
        if (state.bordersRedrawRequested) {
            if (run.strip.markSoundsBorders)
                run.strip.markSoundsBorders(
                    example, BorderColour::Green, callPath,
                    std::int64_t(address) - std::int64_t(jump) * s.averagingFrames, address);
            state.bordersRedrawRequested = false;
        }
        // Only the last frame's results are marked as read when readouts are hidden; with readouts
        // shown no frame is marked unread.
        state.frameResultsUnread = !view.showsReadouts() && run.runPosition != run.runEnd;
        analyseFrame(s, state, files, host, run, run.runPosition, endPortion, callPath);
    } while (state.averagingRunActive && run.runPosition < run.runEnd);
    return true;
}

// The frames averagingRun analyses for one window, in its order, as it finds them in
// continuous performance.
void planAveragingRun(const AnalysisSettings& s, std::uint32_t address, AheadFrame window,
                      std::vector<AheadFrame>& plan) {
    // Repeats averagingRun's start and stop arithmetic so the planned positions match the ones the
    // dispatcher will be asked for. A change to one must be made in both.
    const std::uint32_t jump = s.jumpPoints;
    const std::uint64_t back = std::uint64_t(s.averagingFramesMax) * jump;
    std::uint32_t position = back < address ? address - static_cast<std::uint32_t>(back)
                                            : address % jump;
    // The same two early exits as averagingRun: no frames are planned.
    if (address < jump || address - jump < position) return;
    const std::uint32_t endPortion = address / jump + 1;
    do {
        // With address 5000, jump 100 and 10 frames, this plans 4100 through 5000, and the loop
        // stops when the position's portion is 51.
        position += jump;
        window.position = static_cast<std::int32_t>(position);
        // The window is copied, so each planned frame keeps its own position while sharing the
        // shape and index.
        plan.push_back(window);
    } while (position / jump + 1 != endPortion && position < address);
}

void brokenEnd(Host& host) {
    // Shown once per broken search, by windowsSearch.
    host.message(" Widows searching broken on demand; click once more the command \"" +
                 std::string(searchIdleCaption) + "\" to do it again from scratch");
}

} // namespace

std::pair<std::int16_t, std::int16_t> parseIntegerPair(std::string_view text) {
    // The same reading as the range checks, but without corrections: any unparsed text throws.
    const FieldPair pair = readFieldPair(text);
    if (!pair.parsed)
        throw std::invalid_argument("\"" + std::string(text) + "\" is not a pair of integers");
    // The casts are exact, because readFieldPair stores only numbers that passed fitsShort.
    return {static_cast<std::int16_t>(pair.first), static_cast<std::int16_t>(pair.second)};
}

// Unlike the best part check, both numbers must be positive. An unparsed text still goes on to the
// correction with zeros, so garbage ends as "1,1".
RangeFieldCheck checkGaussRangeText(std::string_view text, std::string_view caption, Host& host) {
    RangeFieldCheck check;
    const FieldPair pair = readFieldPair(text);
    if (!pair.parsed) {
        host.message(notAPairMessage(caption));
        check.refocus = true;
    }
    std::int32_t first = pair.first, second = pair.second;
    if (first <= 0 || second <= 0 || second < first) {
        host.message(
            correctionMessage(caption, "they should be>0 and the first must be > second one"));
        // Example: "0,-5" reads first 0 and second 5. The first becomes 1, and the rewritten text
        // is "1,5".
        if (first <= 0) first = first == 0 ? 1 : -first;
        if (second <= 0) second = second == 0 ? 1 : -second;
        // "8,3" is swapped to "3,8", so the stored range always ascends.
        if (second < first) std::swap(first, second);
        // The rewritten text is set only when a correction was made. An unparsed but otherwise
        // valid pair leaves it empty.
        check.rewritten = std::to_string(first) + "," + std::to_string(second);
        check.refocus = true;
    }
    // The range is filled even when the text was unparsed, so the caller always gets a range,
    // zeros included.
    check.range = fittedPair(first, second);
    return check;
}

RangeFieldCheck checkBestPartRangeText(std::string_view text, std::string_view caption,
                                       Host& host) {
    // Negative first numbers are allowed here, as hop offsets before a sound's centre. The second
    // number is never negative, because readFieldPair makes it positive.
    RangeFieldCheck check;
    const FieldPair pair = readFieldPair(text);
    if (!pair.parsed) {
        host.message(notAPairMessage(caption));
        check.refocus = true;
    }
    std::int32_t first = pair.first, second = pair.second;
    // Example: "5,-3" reads 5 and 3 and becomes "3,5".
    if (second < first) {
        host.message(correctionMessage(caption, "the first must be > second one"));
        std::swap(first, second);
        check.rewritten = std::to_string(first) + "," + std::to_string(second);
    }
    check.range = fittedPair(first, second);
    return check;
}

void bestPartCheckBoxes(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    applySearchToggles(s, state, files, host, false, "bestPartCheckBoxes");
    // Lets the dispatcher proceed once the toggles are set.
    state.command = Command::Proceed;
}

void WindowsSearchChecks(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host) {
    writeReport(files,
                reportLine("WindowsSearchChecks procedure. Started at " + fmt::timeStampNow()));
    applySearchToggles(s, state, files, host, true, "WindowsSearchChecks");
    writeReport(files,
                reportLine("WindowsSearchChecks procedure. Finished at " + fmt::timeStampNow()));
}

namespace {

// The best candidate of one example so far: the highest cepstrum value at T0.
struct BestPortion {
    // Starts as the example's centre in findBestPortions, so an example with no analysable
    // candidate keeps its centre.
    std::uint32_t address = 0;
    std::int32_t index = 0; // candidate's distance from the centre, in hops
    // lowestSingle lets the first scored candidate win unless its value is no higher.
    float value = lowestSingle;
};

void scoreCandidate(BestPortion& best, float value, std::uint32_t address, std::int32_t index) {
    // A strict comparison: on equal values the earlier, lower offset stays best.
    if (value <= best.value) return;
    best.value = value;
    best.address = address;
    best.index = index;
}

// Analyses the candidates of one example, from `low` hops before its centre to `high` after,
// within the example. `row` collects the candidates' report text when they are printed. False
// when a break was requested.
bool scoreCandidates(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                     WindowsSearchRun& run, std::int32_t example, bool printCandidates,
                     std::string& row, BestPortion& best, const std::string& callPath) {
    RunView& view = host.view();
    const SoundExampleIndex& index = run.index;
    // The index vectors are indexed without a bounds check; the example comes from
    // findBestPortions' loop over totNbrOfEx.
    const std::uint32_t centre = index.exampleCentres[std::size_t(example)];
    const std::uint32_t begin = index.exampleBegins[std::size_t(example)];
    const std::uint32_t end = index.exampleEnds[std::size_t(example)];
    const std::int64_t jump = s.jumpPoints;
    const std::int64_t width = s.windowWidth;
    // The offset is counted in int32 so that stepping past an int16 bound of the range cannot
    // wrap.
    std::int32_t m = s.searchBestPartRange.first;
    while (m <= s.searchBestPartRange.second) {
        if (state.searchBreakRequested) return false;
        if (state.bordersRedrawRequested) {
            if (run.strip.markSoundsBorders)
                run.strip.markSoundsBorders(example, BorderColour::Green, callPath, begin, end);
            state.bordersRedrawRequested = false;
        }
        if (view.showsReadouts()) view.setText(Control::ViewerSearchStageEdit, std::to_string(m));
        // Example: centre 8000, jump 160, m -3 gives 7520. A result below 0 is clamped to 0.
        const std::int64_t candidate = std::max<std::int64_t>(0, centre + std::int64_t(m) * jump);
        // Candidates before the example's start are skipped without the gate, so stepwise
        // performance does not stop on them.
        if (candidate < begin) {
            ++m;
            continue;
        }
        // A window must end inside the example. With end 9000 and width 512 the last candidate is
        // at most 8488, and since later offsets only move right the loop ends.
        if (std::int64_t(end) - width < candidate) break;
        // The limit 0 means the dispatcher starts no averaging run; a single frame is scored.
        analyseFrame(s, state, files, host, run, std::uint32_t(candidate), 0, callPath);
        // The cepstrum value and t0Index are read from the state the dispatcher has just left.
        scoreCandidate(best, state.cepstrumAtT0, std::uint32_t(candidate), m);
        if (printCandidates)
            row += bestPartCandidate(m, candidate, state.t0Index, best.address, state.cepstrumAtT0,
                                     best.value);
        // Advances m by one in continuous performance, or waits for the operator's command in
        // stepwise performance.
        gate(s, state, files, host, m);
    }
    return true;
}

// Keeps an example's best portion and counts its distance in the histogram.
void recordBestPortion(WindowsSearchRun& run, std::int32_t example, const BestPortion& best,
                       const TCath& categories, std::int32_t low, std::int32_t high) {
    // Overwrites the slot recordBestPortion fills for this example, including noAddress slots
    // added by findBestPortions.
    run.index.bestPortionAddresses[std::size_t(example)] = best.address;
    run.index.exampleCategories[std::size_t(example)] = categories;
    run.bestPortionIndexes[std::size_t(example)] = best.index;
    // Histogram slot for low -5: offset -2 lands in slot 3.
    run.bestPortionValues[std::size_t(example)] = best.value;
    // An example without an analysable candidate keeps the index 0, which a range without 0 has
    // no counter for: it is not counted.
    if (best.index >= low && best.index <= high) ++run.iBestHist[std::size_t(best.index - low)];
}

// The categories kept for each best portion must be those the category file holds there.
void checkBestPortionCategories(RunFiles& files, Host& host, const SoundExampleIndex& index) {
    // Checks only the four category fields compared below, for every example, after all best
    // portions are recorded.
    for (std::size_t example = 0; example < index.totNbrOfEx; ++example) {
        TCath again;
        files.categories.read(index.bestPortionAddresses[example], again);
        const TCath& kept = index.exampleCategories[example];
        if (again.TcPhon != kept.TcPhon || again.TcPerson != kept.TcPerson ||
            again.TcGender != kept.TcGender || again.TcAge != kept.TcAge)
            host.message("Procedure \"findBestPortions\", program error, cathegory discrepancy!");
    }
}

} // namespace

// The callPath is taken by value and extended, so the caller's path string is not changed.
void findBestPortions(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                      WindowsSearchRun& run, std::string callPath) {
    callPath += ">findBestPortions";
    RunView& view = host.view();
    SoundExampleIndex& index = run.index;
    if (run.strip.positionMarker) run.strip.positionMarker(true);
    view.setEnabled(Control::ViewerPrintBestPartProcessBox, false);
    view.setEnabled(Control::ViewerPrintOnlyBestPartsBox, false);
    writeReport(files, reportLine("\r\n" + run.status));
    writeReport(files, reportLine("findBestPortions procedure.Start at " + fmt::timeStampNow()));
    // Candidates are scored with shape 0. The shape is set again after bestPartCheckBoxes.
    selectShape(s, state, host, 0);
    writeReport(files, reportLine("The \"" + searchShapeCaption(0) + "\" window was applied"));
    bestPartCheckBoxes(s, state, files, host);
    selectShape(s, state, host, 0);

    // The range as the operator typed it, written back to the edit whether the search finishes or
    // breaks.
    const std::string keptRangeText =
        entryText(s.typed.searchBestPartRange, pairText(s.searchBestPartRange));
    const auto [low, high] = s.searchBestPartRange;
    // One histogram counter per offset in the range. An inverted range gives no counters, and no
    // candidate is scored.
    const int blocks = std::max(0, int(high) - int(low) + 1);
    run.iBestHist.assign(std::size_t(blocks), 0);
    const bool print = s.printBestPartProcess;
    const bool longLayout = !s.printOnlyBestParts;
    if (print) {
        writeReport(files, bestPartNotes(s.jumpPoints, s.printOnlyBestParts));
        writeReport(files, bestPartTableHead(s.printOnlyBestParts, blocks));
    }
    setProgress(host, run, 0);
    if (run.strip.resetBorderCursor) run.strip.resetBorderCursor();

    // Addresses from earlier searches are kept, and only missing slots are added. Indexes and
    // values are reset for every example.
    const std::uint16_t total = index.totNbrOfEx;
    if (index.bestPortionAddresses.size() < total)
        index.bestPortionAddresses.resize(total, noAddress);
    if (index.exampleCategories.size() < total) index.exampleCategories.resize(total);
    run.bestPortionIndexes.assign(total, 0);
    run.bestPortionValues.assign(total, lowestSingle);

    for (std::int32_t example = 0; example < total; ++example) {
        if (run.strip.markSoundsBorders)
            run.strip.markSoundsBorders(example, BorderColour::Olive, callPath,
                                        index.exampleBegins[std::size_t(example)],
                                        index.exampleEnds[std::size_t(example)]);
        std::string row = print ? bestPartRowStart(example) : std::string();
        view.setText(Control::ViewerSearchStageLabel,
                     "Current slice distan- ce from center of a sound [ms]");
        BestPortion best;
        // The centre is the fallback address that is kept, with its categories read, when no
        // candidate was analysed.
        best.address = index.exampleCentres[std::size_t(example)];
        // On a break the range text and the partial row are written and the procedure returns.
        // Only a search that reaches every example runs the histogram, the category check and the
        // closing lines below.
        if (!scoreCandidates(s, state, files, host, run, example, print && longLayout, row, best,
                             callPath)) {
            view.setText(Control::ViewerSearchBestPartRangeEdit, keptRangeText);
            if (print) writeReport(files, row);
            return;
        }
        TCath categories;
        // The categories are read from the category file at the chosen address and kept with it,
        // so the passes report the categories of the portion analysed.
        files.categories.read(best.address, categories);
        recordBestPortion(run, example, best, categories, low, high);
        if (print)
            writeReport(files, row + bestPartEnd(best.index, state.t0Index, best.address,
                                                 best.value, categories));
        // Example: with 3 examples the progress shows 33, 67 and 100.
        setProgress(host, run, fmt::roundHalfEven((example + 1) * 100.0L / total));
    }

    view.setText(Control::ViewerSearchBestPartRangeEdit, keptRangeText);
    view.setText(Control::ViewerBestPartRangeLabel, std::string(bestPartRangeCaption));
    if (print) writeReport(files, bestPartClosingRule(longLayout ? blocks : 0));
    view.setEnabled(Control::ViewerPrintBestPartProcessBox, true);
    view.setEnabled(Control::ViewerPrintOnlyBestPartsBox, true);
    // The histogram is written whether or not the process rows were printed.
    writeReport(files, bestPartHistogram(low, run.iBestHist));
    // Runs after every example is recorded, re-reading each address.
    checkBestPortionCategories(files, host, index);
    writeReport(files,
                reportLine("findBestPortions procedure. Finished at " + fmt::timeStampNow()));
    flushOutputs(files);
    view.setEnabled(Control::ViewerPrintBestPartProcessBox, true);
    view.setEnabled(Control::ViewerPrintOnlyBestPartsBox, true);
    if (run.strip.positionMarker) run.strip.positionMarker(false);
    view.setEnabled(Control::ViewerSearchBestPartRangeEdit, false);
}

namespace {

// The entries of the search's parameters as the operator typed them.
SearchFieldTexts searchFieldTexts(const AnalysisSettings& s) {
    return {
        entryText(s.typed.windowWidth, s.windowWidth),
        entryText(s.typed.rectangleFilling, s.rectangleFilling),
        entryText(s.typed.lifterThreshold, s.lifterThreshold),
        entryText(s.typed.averagingFrames, s.averagingFrames),
        s.searchExamplesText,
        entryText(s.typed.searchGaussRange, pairText(s.searchGaussIndexRange)),
        entryText(s.typed.searchBestPartRange, pairText(s.searchBestPartRange)),
    };
}

// The example and the values of the averaging run just done, as a row of the results.
SearchRow searchRow(const AnalysisSettings& s, const RunState& state, const WindowsSearchRun& run,
                    std::int32_t example, int shape, std::string name) {
    // The index vectors are read with at(), so an example beyond them throws std::out_of_range,
    // which guarded in WSperformer reports.
    SearchRow r;
    r.example = example;
    r.address = run.index.bestPortionAddresses.at(std::size_t(example));
    r.categories = run.index.exampleCategories.at(std::size_t(example));
    r.shape = shape;
    r.name = std::move(name);
    r.gaussDeviation = s.gaussDeviation;
    // Reads the typed text that setGaussIndex sets, so a Gauss row shows the index it was made
    // with.
    r.gaussIndexText = entryText(s.typed.gaussDeviation, s.gaussDeviationPoints);
    r.t0Index = state.t0Index;
    r.t0FixedIndex = state.t0FixedIndex;
    r.cepstrumAtT0Fixed = state.cepstrumAtT0Fixed;
    r.cepstrumAtT0 = state.cepstrumAtT0;
    r.vpsStdDev = state.vpsStdDev;
    r.vpsMaxGaussIndex = run.vPSstDevMaxGaussIndex;
    r.t0MaxGaussIndex = run.t0MaxGaussIndex;
    return r;
}

// The Gauss indices a pass tries: the whole range in the Gauss pass, in the final pass only the
// two mean best indices of the Gauss pass.
bool triesGaussIndex(const WindowsSearchRun& run, SearchPass pass, std::int32_t j) {
    // In the final pass this relies on the means summariseGaussIndices left after the Gauss pass.
    // Other shapes do not consult it.
    return pass == SearchPass::Gauss || j == run.meanVpsMaxGaussIndex ||
           j == run.meanT0MaxGaussIndex;
}

void setGaussIndex(AnalysisSettings& s, RunState& state, Host& host, std::int32_t j) {
    s.gaussDeviationPoints = j;
    state.weightsDirty = true;
    // The typed text is updated with the value so the entry and the report rows agree.
    s.typed.gaussDeviation = std::to_string(j);
    host.view().setText(Control::ViewerGaussDeviationEdit, s.typed.gaussDeviation);
}

// Compares the averaging run of Gauss index j with the best ones of this example so far: the
// highest cepstrum value at the fixed T0 and the highest vPS spread.
void scoreGaussIndex(WindowsSearchRun& run, const AnalysisSettings& s, const RunState& state,
                     std::int32_t j) {
    // A strict comparison with j ascending, so among equal values the lowest index wins.
    // searchShape resets both bests per example and shape.
    if (state.cepstrumAtT0Fixed > run.bestCepstrumAtT0Fixed) {
        run.bestCepstrumAtT0Fixed = state.cepstrumAtT0Fixed;
        // The values at the best fixed-T0 cepstrum are saved so closeGaussScoring can put them
        // back after the later indices overwrite the state.
        run.cepstrumAtT0FixedAtBest = state.cepstrumAtT0Fixed;
        run.t0MaxGaussIndex = static_cast<std::uint16_t>(j);
        run.gaussDeviationAtBest = static_cast<float>(s.gaussDeviation);
        run.t0IndexAtBest = state.t0Index;
        run.cepstrumAtT0AtBest = state.cepstrumAtT0;
    }
    if (state.vpsStdDev > run.bestVpsStdDev) {
        run.bestVpsStdDev = state.vpsStdDev;
        run.vPSstDevMaxGaussIndex = static_cast<std::uint16_t>(j);
    }
}

// After the Gauss indices of one example: its best values stand for the Gauss shape, and its two
// best indices join the sums (and, in the Gauss pass, the series) the means are taken over.
void closeGaussScoring(WindowsSearchRun& run, AnalysisSettings& s, RunState& state,
                       SearchPass pass) {
    // The state is left holding the best run's values rather than the last index's, so the final
    // pass's Gauss shape row reports the best one.
    s.gaussDeviation = run.gaussDeviationAtBest;
    state.t0Index = run.t0IndexAtBest;
    state.cepstrumAtT0 = run.cepstrumAtT0AtBest;
    state.cepstrumAtT0Fixed = run.cepstrumAtT0FixedAtBest;
    state.vpsStdDev = run.bestVpsStdDev;
    // The squares are summed alongside the values, so summariseGaussIndices can take the spread
    // without keeping every index.
    const long double t0 = run.t0MaxGaussIndex, vps = run.vPSstDevMaxGaussIndex;
    run.sumT0Index += t0;
    run.sumT0IndexSq += t0 * t0;
    run.sumVpsIndex += vps;
    run.sumVpsIndexSq += vps * vps;
    ++run.gaussExamples;
    // Only the Gauss pass keeps the per-example series; the final pass adds only to the sums.
    if (pass == SearchPass::Gauss) {
        run.t0MaxGaussIndexes.push_back(run.t0MaxGaussIndex);
        run.vpsMaxGaussIndexes.push_back(run.vPSstDevMaxGaussIndex);
    }
}

// The row of one Gauss index: every index in the Gauss pass; in the final pass the index of the
// best vPS spread or of the best cepstrum at T0.
std::string gaussIndexRow(const AnalysisSettings& s, const RunState& state, WindowsSearchRun& run,
                          SearchPass pass, std::int32_t example, int shape, std::int32_t j) {
    run.windowsName = searchShapeName(shape);
    if (pass == SearchPass::Gauss)
        return searchRunRow(searchRow(s, state, run, example, shape, run.windowsName));
    // If both means equal j, the row is labelled as the stDev best.
    const bool stDevBest = j == run.meanVpsMaxGaussIndex;
    run.windowsName += stDevBest ? "StDevBest" : "T0best";
    return searchBestRow(searchRow(s, state, run, example, shape, run.windowsName),
                         stDevBest ? BestRowKind::StDevBest : BestRowKind::T0Best);
}

// Mean (rounded) and spread of the best Gauss indices over the examples; a pass without
// examples has no series to summarise, so both stay 0.
void summariseGaussIndices(WindowsSearchRun& run) {
    // Example: best indices 4, 6 and 6 give sum 16 and sum of squares 88. The average 5.333 gives
    // mean 5, and the spread is sqrt(29.333 - 28.444), about 0.943.
    const long double n = run.gaussExamples;
    auto summarise = [n](long double sum, long double sumSq, std::uint16_t& mean,
                         long double& stdDev) {
        if (n == 0) {
            mean = 0;
            stdDev = 0;
            return;
        }
        const long double average = sum / n;
        // Half-even rounding: an average of 2.5 gives 2.
        mean = static_cast<std::uint16_t>(fmt::roundHalfEven(average));
        // Equal indices leave a rounding residue below zero, not a negative variance.
        stdDev = std::sqrt(std::max(0.0L, sumSq / n - average * average));
    };
    // Called at the end of each pass, so after the final pass the means and spreads describe that
    // pass rather than the Gauss pass.
    summarise(run.sumT0Index, run.sumT0IndexSq, run.meanT0MaxGaussIndex, run.stdDevT0MaxGaussIndex);
    summarise(run.sumVpsIndex, run.sumVpsIndexSq, run.meanVpsMaxGaussIndex,
              run.stdDevVpsMaxGaussIndex);
}

// The averaging runs of one shape on one example (one per tried Gauss index for the Gauss shape)
// and their rows. False when a break was requested.
bool searchShape(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                 WindowsSearchRun& run, SearchPass pass, std::int32_t example, int shape,
                 ReportFile& out, const std::string& callPath) {
    // The address is read with at(), so an index without a best portion throws into guarded in
    // WSperformer.
    const bool gauss = shape == int(WindowShape::Gauss);
    const std::uint32_t address = run.index.bestPortionAddresses.at(std::size_t(example));
    selectShape(s, state, host, shape);
    // For any other shape the loop runs once, with j equal to the shape number and not used as a
    // Gauss index.
    const std::int32_t low = gauss ? s.searchGaussIndexRange.first : shape;
    const std::int32_t high = gauss ? s.searchGaussIndexRange.second : shape;
    // Each example and shape starts from the lowest value, so scoreGaussIndex's first run always
    // becomes the best.
    run.bestCepstrumAtT0Fixed = run.bestVpsStdDev = lowestSingle;
    for (std::int32_t j = low; j <= high; ++j) {
        if (gauss && !triesGaussIndex(run, pass, j)) continue;
        if (gauss) setGaussIndex(s, state, host, j);
        // Lets the window handle input before each averaging run, which is where a Break can be
        // posted.
        host.processEvents();
        if (!averagingRun(s, state, files, host, run, example, address, callPath)) return false;
        if (!gauss) continue;
        scoreGaussIndex(run, s, state, j);
        writeIfOpen(out, gaussIndexRow(s, state, run, pass, example, shape, j));
    }
    if (gauss) {
        closeGaussScoring(run, s, state, pass);
        // A blank line closes each example's block of Gauss rows in the Gauss file.
        if (files.gauss.isOpen()) files.gauss.write("\r\n");
    }
    // The final pass adds one row per shape, after the Gauss scoring has restored the best values.
    if (pass == SearchPass::Final)
        writeIfOpen(
            out, searchShapeRow(searchRow(s, state, run, example, shape, searchShapeName(shape))));
    return true;
}

// Waits for the next example (stepwise) and runs every shape of the pass on it. False when a
// break was requested.
bool searchNextExample(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                       WindowsSearchRun& run, SearchPass pass, ReportFile& out,
                       std::int32_t& lastGated, const std::string& callPath) {
    if (run.strip.hideStrip) run.strip.hideStrip();
    host.processEvents();
    // A command that does not move on (a repaint, the restart question) repeats the example in
    // hand; before the first one there is none, so the wait goes on.
    do {
        // exampleNumber starts at -1, so in continuous performance the first gate moves it to 0.
        gate(s, state, files, host, run.exampleNumber);
        if (state.searchBreakRequested) return false;
    } while (run.exampleNumber < 0);
    // Set before any frame of the example is analysed.
    state.exampleStarted = true;
    const std::int32_t example = run.exampleNumber;
    lastGated = example;
    const std::uint32_t address = run.index.bestPortionAddresses.at(std::size_t(example));
    if (run.strip.markSoundsBorders)
        run.strip.markSoundsBorders(
            example, BorderColour::Olive, callPath,
            std::int64_t(address) - std::int64_t(s.jumpPoints) * s.averagingFrames, address);
    const int lastShape =
        pass == SearchPass::Gauss ? int(WindowShape::Gauss) : int(WindowShape::Rectangle);
    std::optional<PortionPipeline> ahead;
    // Frames are prepared ahead only in continuous performance with more than one worker, since
    // stepwise performance could change settings between frames.
    if (state.portionWorkers > 1 && !s.stepwise) {
        std::vector<AheadFrame> plan;
        // Same shapes, indices and filter, in the same order, as searchShape will run them, so the
        // planned frames come in the order the dispatcher asks for them.
        for (int shape = 0; shape <= lastShape; ++shape) {
            const bool gauss = shape == int(WindowShape::Gauss);
            const std::int32_t low = gauss ? s.searchGaussIndexRange.first : shape;
            const std::int32_t high = gauss ? s.searchGaussIndexRange.second : shape;
            for (std::int32_t j = low; j <= high; ++j)
                if (!gauss || triesGaussIndex(run, pass, j))
                    planAveragingRun(s, address, {0, static_cast<WindowShape>(shape), j}, plan);
        }
        // The weights cache is created once and kept in the run, so every example's pipeline
        // shares it.
        if (!run.aheadWeights) run.aheadWeights = std::make_shared<WindowWeightsCache>();
        ahead.emplace(state.portionWorkers, std::move(plan), run.aheadWeights.get());
        run.ahead = &*ahead;
    }
    // Declared after ahead, so it is destroyed first: run.ahead is cleared before the pipeline it
    // points to is destroyed.
    struct Detach { // also when a shape throws
        WindowsSearchRun& run;
        std::optional<PortionPipeline>& ahead;
        ~Detach() {
            // The frames the pipeline handed out are added to the run's count before the pipeline
            // goes.
            if (ahead) run.framesAhead += std::uint64_t(ahead->taken());
            run.ahead = nullptr;
        }
    } detach{run, ahead};
    for (int shape = 0; shape <= lastShape; ++shape)
        if (!searchShape(s, state, files, host, run, pass, example, shape, out, callPath))
            return false;
    const float progressStep = 100.0f / float(run.index.totNbrOfEx);
    // Example: with 4 examples the third (number 2) shows 50.
    setProgress(host, run, fmt::roundHalfEven(float(example) * progressStep));
    if (pass == SearchPass::Final) writeIfOpen(out, "\r\n");
    flushOutputs(files);
    return true;
}

} // namespace

bool WSperformer(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                 WindowsSearchRun& run, SearchPass pass, std::string callPath) {
    callPath += ">WSperformer";
    RunView& view = host.view();
    // Gauss pass rows go to the Gauss file, final pass rows to the report.
    ReportFile& out = pass == SearchPass::Gauss ? files.gauss : files.report;
    WindowsSearchChecks(s, state, files, host);
    // Sets stripPageStart to the largest int32.
    state.stripPageStart = std::numeric_limits<std::int32_t>::max();
    writeReport(files, reportLine("WSperformer procedure. Started at " + fmt::timeStampNow()));
    writeIfOpen(out, searchParameterHeader(fmt::timeStampNow(), state.wavePath.string(),
                                           state.cathPath.string(), searchFieldTexts(s),
                                           s.gaussRatioDivisor));
    writeIfOpen(out, finalResultsTitle(run.status));
    writeReport(files, reportLine("Start at " + fmt::timeStampNow()));
    writeIfOpen(out, finalResultsNotes(s.gaussRatioDivisor));

    // The sums are reset per pass, so the final pass's means do not mix with the Gauss pass's.
    run.sumT0Index = run.sumT0IndexSq = run.sumVpsIndex = run.sumVpsIndexSq = 0;
    run.gaussExamples = 0;
    if (pass == SearchPass::Gauss) {
        run.t0MaxGaussIndexes.clear();
        run.vpsMaxGaussIndexes.clear();
    }
    view.setEnabled(Control::ViewerSearchGaussRangeEdit, false);
    state.command = Command::Idle;
    setProgress(host, run, 0);
    view.setText(Control::ViewerSearchAveragingLabel, std::string(bufferPositionCaption));
    run.analysedFrames = 0;
    if (run.strip.resetBorderCursor) run.strip.resetBorderCursor();
    const std::uint16_t total = run.index.totNbrOfEx;

    // One below the first example, so the first gate in searchNextExample moves to example 0.
    run.exampleNumber = -1;
    std::int32_t lastGated = -1;
    bool failed = false;
    // With no examples the loop never runs and the means stay 0. A caught failure ends the loop
    // but the pass still returns true.
    while (!failed && run.exampleNumber < std::int32_t(total) - 1) {
        bool completed = true;
        // Each example runs under guarded, so an arithmetic or allocation failure is reported with
        // the example numbers instead of escaping the search.
        guarded(
            [&] {
                completed =
                    searchNextExample(s, state, files, host, run, pass, out, lastGated, callPath);
            },
            [&] {
                host.message(
                    "Some error happened in the while loop in the procedure WPperformer at k=" +
                    std::to_string(run.exampleNumber) + " or tempus=" + std::to_string(lastGated) +
                    "Check, whether the \"" + std::string(gaussRangeCaption) +
                    "\" contains proper, >0 values.Check tharelly counting of totNbrOfEx (=" +
                    std::to_string(total) + "), and RAM allocation. Turn to the author");
                failed = true;
            });
        // A break returns at once, without summarising the indices.
        if (!completed) return false;
    }
    summariseGaussIndices(run);
    writeReport(files, reportLine("WSperformer procedure. Finished at " + fmt::timeStampNow()));
    return true;
}

namespace {

// The stages of a search from the example index to the final pass. False when one was broken
// (by the operator or by data beyond the index's limits).
bool searchStages(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                  WindowsSearchRun& run, const std::string& callPath) {
    RunView& view = host.view();
    SoundExampleIndex& index = run.index;
    // The category data may exceed the index's fixed limits (register length, 255 persons,
    // 65535 examples): the search then ends as broken, after saying why.
    auto indexStep = [&](auto&& step) {
        // FindAddresses and FindCenters are expected to report limits that the index cannot hold
        // as std::out_of_range, which is shown and ends the search as broken.
        try {
            step();
        } catch (const std::out_of_range& e) {
            host.message(e.what());
            return false;
        }
        // A step that completed still breaks the search if a Break arrived during it.
        return !state.searchBreakRequested;
    };

    run.stage = SearchStage::Addresses;
    setStatus(host, run, "Windows Search - find adresses of selected sounds\r\nWait");
    host.processEvents();
    host.beep();
    // The beeps bracket the address stage.
    const bool addressed =
        indexStep([&] { FindAddresses(s, state, files, host, index, run.status); });
    host.beep();
    if (!addressed) return false;

    run.stage = SearchStage::Centres;
    setStatus(host, run,
              "Windows Search - find adresses of centers of realizations of selected "
              "sounds\r\nWait");
    host.processEvents();
    const bool centred = indexStep([&] { FindCenters(s, state, files, host, index, run.status); });
    host.beep();
    view.event(ViewEvent::FocusNext);
    if (!centred) return false;

    // Best portions must exist before either pass, because both read every example's address.
    run.stage = SearchStage::BestPortions;
    setStatus(host, run, "Finding best portions in sounds\r\n" + stepHint("to continue searching"));
    host.processEvents();
    findBestPortions(s, state, files, host, run, callPath);
    host.beep();
    // findBestPortions returns no result, so a break is seen through the flag.
    if (state.searchBreakRequested) return false;

    run.stage = SearchStage::GaussPass;
    setStatus(host, run, "Windows Search Checks");
    host.processEvents();
    setStatus(host, run,
              "Gauss Windows Search only\r\nUncheck the \"" + std::string(stepwiseCaption) +
                  "\"\r\nWait...");
    host.processEvents();
    // The Gauss pass must run before the final pass, which tries only the mean indices it leaves.
    if (!WSperformer(s, state, files, host, run, SearchPass::Gauss, callPath)) return false;

    run.stage = SearchStage::FinalPass;
    setStatus(host, run, "All Windows Search\r\nWait");
    host.processEvents();
    // The Gauss file is closed with the count of frames analysed so far.
    if (files.gauss.isOpen())
        files.gauss.write(gaussClosingLines(fmt::timeStampNow(), run.analysedFrames));
    // The summary uses the Gauss pass's means and spreads, read before the final pass overwrites
    // them.
    writeReport(files, searchSummaryTable(run.meanVpsMaxGaussIndex, run.stdDevVpsMaxGaussIndex,
                                          run.meanT0MaxGaussIndex, run.stdDevT0MaxGaussIndex,
                                          run.gaussExamples));
    if (!WSperformer(s, state, files, host, run, SearchPass::Final, callPath)) return false;
    view.setText(Control::ViewerSearchAveragingLabel, std::string(searchFramesCaption));
    return true;
}

// The run's output choices and where its results file stood when a search began.
struct RunOutputs {
    std::array<bool, streamCount> chosen;
    std::array<bool, streamCount> standardized;
    bool saveChosenStreams;
    // Position of the results file in words, used to cut away what the search writes.
    std::uint64_t resultsWords;
};

// The run's streams chosen again, in both windows, with their slot map, and the results file cut
// back to where the search found it.
void restoreRunOutputs(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                       const RunOutputs& run) {
    RunView& view = host.view();
    s.streamChosen = run.chosen;
    s.standardizeStream = run.standardized;
    s.saveChosenStreams = run.saveChosenStreams;
    for (int id = 0; id < streamCount; ++id) {
        const auto stream = static_cast<Stream>(id);
        view.setChecked(outputStreamBox(stream), run.chosen[id]);
        view.setChecked(startStreamBox(stream), run.chosen[id]);
    }
    view.setChecked(Control::StartSaveStreamsBox, run.saveChosenStreams);
    deriveAnalysisNeeds(s);
    registerStreams(s, state, host);
    // Removes everything written after the search began, including the stream header the search
    // wrote.
    files.results.truncateAt(run.resultsWords);
}

} // namespace

void windowsSearch(AnalysisSettings& s, RunState& state, RunFiles& files, Host& host,
                   WindowsSearchRun& run, std::string callPath) {
    RunView& view = host.view();
    {
        // Messages for all three missing files are gathered so one message names each of them.
        std::string missing;
        if (!files.results.isOpen())
            missing += "Windows search can not be performed because you have not chosen a file "
                       "for saving spectrum analyses results (*.spc).\r\n";
        if (!files.report.isOpen())
            missing += "Windows search can not be performed because you have not chosen file for "
                       "saving report (*Report.txt).\r\n";
        if (!files.gauss.isOpen())
            missing += "Windows search can not be performed because you have not chosen file for "
                       "saving gauss windows analyses results (*Gaus.txt).";
        if (!missing.empty()) {
            std::string text = "[WindowsSearch] " + missing;
            // The message is cut to 255 characters before the exit note is added.
            if (text.size() > 255) text.resize(255);
            host.message(text + "Procedure will be exited now");
            return;
        }
    }
    // The search chooses streams of its own and writes their header where the results file
    // stands; the run's records and the layout they were written in outlive it, whether it
    // finishes or is broken.
    const RunOutputs runOutputs{s.streamChosen, s.standardizeStream, s.saveChosenStreams,
                                files.results.positionWords()};
    // The search analyses its own portions; the run it interrupts goes on where it was.
    const std::int32_t runPosition = state.position;
    // The dispatcher's savedCount is also changed by analyseFrame during the search, so it is
    // saved here.
    const std::uint32_t runSavedCount = state.savedCount;
    const std::uint32_t runPortion = state.portionNbr;

    // A waiting stage, until the operator starts the search at the gate below.
    run.stage = SearchStage::Waiting;
    view.setEnabled(Control::ViewerSearchBestPartRangeEdit, true);
    view.setEnabled(Control::ViewerLockDiagnosticBox, false);
    view.setVisible(Control::ViewerSearchStatusLabel, true);
    setStatus(host, run, stepHint("to start searching"));
    host.processEvents();
    host.beep();
    std::int64_t scratch = 0;
    // The flag is cleared first, so a Break left from an earlier search does not count.
    state.searchBreakRequested = false;
    // A throwaway counter: only the wait for the operator's start matters.
    gate(s, state, files, host, scratch);
    // Broken before it started: the search ends as broken, with nothing searched.
    const bool brokenAtStart = state.searchBreakRequested;
    // The shape is saved before the search changes it, and restored after the search ends.
    run.savedShapeIndex = static_cast<std::int8_t>(s.windowShape);
    // Recreates both files at their own paths, clearing earlier contents.
    if (s.overwriteReports) {
        files.report.create(std::filesystem::path(files.report.path()));
        files.gauss.create(std::filesystem::path(files.gauss.path()));
    }
    writeReport(files, searchBanner());

    view.setEnabled(Control::ViewerSearchExamplesEdit, false);
    // Example: a typed 0 becomes 1 and 300 becomes 255. The value fits the uint16 max and the
    // dispatcher's limit.
    const std::int32_t frames = std::clamp<std::int32_t>(s.searchAveragingFrames, 1, 255);
    s.typed.averagingFrames = entryText(s.typed.searchAveragingFrames, frames);
    view.setText(Control::ViewerAveragingFramesEdit, s.typed.averagingFrames);
    s.averagingFrames = frames;
    s.averagingFramesPerStream[0] = static_cast<std::uint32_t>(frames);
    s.averagingFramesMax = static_cast<std::uint16_t>(frames);
    view.setEnabled(Control::ViewerSearchAveragingEdit, false);
    // Text that does not parse or lies outside 0 to 65535 leaves the previous count per class.
    if (const auto examples = fieldInteger(s.searchExamplesText);
        examples && *examples >= 0 && *examples <= 65535)
        s.searchExamplesPerClass = static_cast<std::uint16_t>(*examples);
    writeReport(files, searchTitle());

    // Set for the whole search, including a search broken at start.
    state.windowsSearchRunning = true;
    view.setText(Control::ViewerSearchButton, std::string(searchIdleCaption) + " Break");

    // The stages are skipped when broken at start. Either way, everything below runs, so the files
    // are closed and the run restored.
    const bool broken = brokenAtStart || !searchStages(s, state, files, host, run, callPath);
    run.broken = broken;
    // The broken flag is kept in the run for the caller.
    if (broken) brokenEnd(host);

    writeReport(files, searchEndRule());
    // The Gauss file is given its end rule and flushed here, and closed below, so a later search
    // needs it chosen again.
    if (files.gauss.isOpen()) {
        files.gauss.write(searchEndRule());
        files.gauss.flush();
    }
    view.setText(Control::ViewerSearchButton, std::string(searchIdleCaption));
    state.windowsSearchRunning = false;
    const std::string reportPath = files.report.path().string();
    setStatus(host, run, searchFinishedStatus(reportPath));
    writeReport(files, reportLine(searchFinishedStatus(reportPath)));
    for (Control c : {Control::ViewerSearchExamplesEdit, Control::ViewerSearchGaussRangeEdit,
                      Control::ViewerSearchAveragingEdit})
        view.setEnabled(c, true);
    writeReport(files, searchFinishLine(fmt::timeStampNow(), run.analysedFrames));
    flushOutputs(files);
    // Restores the shape saved before the search.
    selectShape(s, state, host, run.savedShapeIndex);
    host.beep();
    if (s.hibernateWhenFinished) host.suspendSystem();
    host.message("Searching for optimal window finished. Find results in the report, i.e. in \"" +
                 reportPath + "\"\r\nCheck settings and continue with analyses");
    // Stepwise performance is forced on after every search, finished or broken.
    s.stepwise = true;
    view.setChecked(Control::ViewerStepwiseBox, true);
    view.setText(Control::ViewerSearchAveragingEdit,
                 entryText(s.typed.averagingFrames, s.averagingFrames));
    view.setVisible(Control::ViewerShowT0AveragingBox, false);
    view.setEnabled(Control::ViewerAveragingShowBox, true);
    if (files.gauss.isOpen()) {
        files.gauss.flush();
        files.gauss.close();
    }
    for (Control c : {Control::ViewerLockBreakBox, Control::ViewerSearchBestPartRangeEdit,
                      Control::ViewerLockDiagnosticBox})
        view.setEnabled(c, true);

    // The outputs are restored after the files are flushed and closed, so the truncation below the
    // last write cuts only the search's part of the results file.
    restoreRunOutputs(s, state, files, host, runOutputs);
    // The interrupted run resumes at the position, count and portion it had before the search.
    state.position = runPosition;
    state.savedCount = runSavedCount;
    state.portionNbr = runPortion;
    run.stage = SearchStage::Finished;
}

} // namespace spectral
