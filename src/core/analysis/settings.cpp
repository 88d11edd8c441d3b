/*
 * Keeps the settings and run state consistent when the operator types a width, lifter threshold or
 * hop, and sizes every width-dependent buffer. A width change goes through setWindowWidth: it
 * validates and rounds the entry to a power of 2, calls allocateWidthBuffers to set halfWidth,
 * widthSquared and the vector sizes, and only then builds the transform tables, weights and mel
 * bands for the new width. deriveAnalysisNeeds turns chosen streams and shown curves into the
 * do-switches, closing them over the steps each one depends on. assignStreamSlots numbers the
 * chosen streams, and streamCells maps those numbers to rows of streamArray.
 */
#include "analysis/settings.h"

#include "analysis/fft.h"
#include "analysis/mel.h"
#include "analysis/weighting_windows.h"
#include "base/format.h"
#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace spectral {

namespace {

// Only spaces and tabs are stripped; an all-blank entry becomes empty, which parseInteger rejects.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string lifterMs(const AnalysisSettings& s) {
    // Lifter points as milliseconds: 15 points at 16000 Hz give 0.9375 ms.
    return fmt::fixed(s.lifterThreshold * 1000.0L / s.samplingRate, 3, 3);
}

void fillSlotCounts(AnalysisSettings& s) {
    // Slot 0 follows the operator's count, slot 1 is fixed at 7, and slots 2..20 get 3k frames (6
    // up to 60).
    s.averagingFramesPerStream[0] = static_cast<std::uint32_t>(s.averagingFrames);
    s.averagingFramesPerStream[1] = 7;
    for (int k = 2; k <= multiMeanSlots; ++k) s.averagingFramesPerStream[k] = 3u * k;
}

} // namespace

std::optional<long long> parseInteger(std::string_view text) {
    text = trimmed(text);
    // std::from_chars accepts a minus sign but no plus, so a leading '+' is dropped first. "12a"
    // fails because parsing must end at the text's end; overflow fails through the returned error.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

AnalysisSettings::AnalysisSettings() {
    // Fills the slot counts so a fresh settings record already averages 35 frames in slot 0.
    fillSlotCounts(*this);
}

RunState::RunState() {
    // Every stream starts without a slot, so streamCells returns an empty span until
    // assignStreamSlots runs.
    streamSlot.fill(unchosenSlot);
}

void Slide::clear() {
    for (auto* v : {&signal, &weightedSignal, &powerSpectr, &slideAngle, &powerCepstr,
                    &smoothedSpectr, &melSmoothSpectr, &melCepstr, &cPCarr, &vPCarr, &vPSarr})
        std::fill(v->begin(), v->end(), 0.0f);
    for (auto& v : cPSarr) std::fill(v.begin(), v.end(), 0.0f);
}

std::span<float> streamCells(RunState& state, int slotEntry, std::uint16_t halfWidth) {
    const std::uint8_t slot = state.streamSlot[slotEntry];
    // Each slot's row holds halfWidth+1 floats: with halfWidth 128, slot 2 starts at cell 258. A
    // row lying past the end of streamArray is refused rather than read.
    const std::size_t rowLength = std::size_t(halfWidth) + 1;
    if (slot == unchosenSlot || slot >= state.nbrOfStreams ||
        state.streamArray.size() < (slot + 1) * rowLength)
        return {};
    return {state.streamArray.data() + slot * rowLength, rowLength};
}

std::optional<std::uint16_t> nearestPowerOfTwo(long long entry) {
    if (entry <= 0 || entry > 65535) return std::nullopt;
    // Rounds in the log domain, so the boundary is the geometric midpoint: 362 gives 256 and 363
    // gives 512. Entries above about 46341 round to 65536 and are refused.
    const double exponent = std::nearbyint(std::log(double(entry)) / std::log(2.0));
    const double power = std::nearbyint(std::pow(2.0, exponent));
    if (power > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(power);
}

void setWindowWidth(AnalysisSettings& s, RunState& state, Host& host, std::string_view text) {
    RunView& view = host.view();
    s.spectrumRange = s.spectrumRangeDefault = 80;
    view.setText(Control::ViewerSpectrumZoomResetButton, "Reset 80");
    if (s.startAveragingEntry) {
        // The start window's averaging edit, when it holds a usable count.
        const auto frames = parseInteger(*s.startAveragingEntry);
        // Counts outside 1..255, or text that is not an integer, leave averagingFrames unchanged.
        if (frames && *frames >= 1 && *frames <= 255) s.averagingFrames = static_cast<int>(*frames);
    }

    const auto entry = parseInteger(text);
    const auto width = entry ? nearestPowerOfTwo(*entry) : std::nullopt;
    // A one-point window has no shape and no cepstrum; it is refused like an invalid entry.
    if (!width || *width < 2)
        throw std::invalid_argument("invalid window width: " + std::string(text));

    const std::uint16_t oldWidth = s.windowWidth;
    s.windowWidth = *width;
    s.typed.windowWidth = std::to_string(*width);
    view.setText(Control::StartWindowWidthEdit, s.typed.windowWidth);
    view.setText(Control::ViewerWindowWidthEdit, std::to_string(*width));
    state.command = Command::Recompute;

    // The message appears only when the width really changed; typing the same width again stays
    // silent.
    if (s.windowWidth != oldWidth)
        host.message("You have changed windows width, may be, windows jump should be changed. "
                     "Now it is =" +
                     std::to_string(s.jumpPoints) + " points, while windows width is=" +
                     std::to_string(s.windowWidth) + " points" + "\r\nCheck also lifter " +
                     "treshold point, it is now=" + std::to_string(s.lifterThreshold) + " i.e. " +
                     lifterMs(s) + "ms. Change it, if necessary, with \"" +
                     std::string(lifterLabelCaption) + "\".");
    // This compares the threshold before allocateWidthBuffers clips it to n-1, so the message
    // quotes the value as typed.
    if (s.windowWidth < s.lifterThreshold)
        host.message("There is no possibility to evaluate the F0 frequency due to setting of "
                     "lifter treshold at " +
                     std::to_string(s.lifterThreshold) + " point, i.e. " + lifterMs(s) +
                     " ms when rate=" + std::to_string(fmt::roundHalfEven(s.samplingRate)) +
                     "Hz\r\nYou can change the treshold with the \"" +
                     std::string(lifterLabelCaption) +
                     "\" edit window; you should divide it by sampling rate to obtain the "
                     "liftering treshold time");

    // Must come before the tables, weights and mel bands below, which are built for the new
    // halfWidth, widthSquared and vector sizes.
    allocateWidthBuffers(s, state, host);
    // 16000 Hz over 256 points gives 62.5 Hz per bin.
    s.freqResolution = s.samplingRate / s.windowWidth;
    fftTables(s, state);
    // The defaults 128/200 give 0.64.
    s.gaussDeviation = double(s.gaussDeviationPoints) / s.gaussRatioDivisor;
    // N = 256 gives 127; the smallest width, 2, gives 0.
    s.rectangleFilling = static_cast<std::uint16_t>(s.windowWidth / 2 - 1);
    view.setText(Control::ViewerRectangleFillingEdit, std::to_string(s.rectangleFilling));
    windowWeights(s, state, host);
    melBandTable(s, state);
    // Taken after any clipping, so the fixed T0 index is always below the width.
    state.t0FixedIndex = s.lifterThreshold;
    s.cepstrumShownPoints =
        static_cast<std::uint16_t>(s.wideCepstra ? s.lifterThreshold : s.shownPoints);
}

std::string setLifterThreshold(AnalysisSettings& s, std::string_view text) {
    const auto entry = parseInteger(text);
    if (entry && *entry >= 0 && *entry <= std::numeric_limits<std::uint16_t>::max()) {
        long long v = *entry;
        // Clipped into 1..halfWidth-1: with halfWidth 128, 500 becomes 127 and 0 becomes 1. Text
        // that is not an integer, or is outside 0..65535, keeps the old threshold, and the
        // returned text then restores the edit.
        if (v > s.halfWidth - 1) v = s.halfWidth - 1;
        if (v == 0) v = 1;
        s.lifterThreshold = static_cast<std::uint16_t>(v);
    }
    return std::to_string(s.lifterThreshold);
}

void setJumpFromRate(AnalysisSettings& s, Host& host, double rate) {
    // 16000 Hz with 10 ms gives 160 points. A NaN or negative result fails the range test and
    // throws, while 0 is accepted here.
    const double points = std::nearbyint(rate / 1000.0 * s.jumpMs);
    if (!(points >= 0 && points <= std::numeric_limits<std::uint16_t>::max()))
        throw std::out_of_range("jump of " + std::to_string(points) + " samples");
    s.jumpPoints = static_cast<std::uint16_t>(points);
    host.view().setText(Control::StartJumpSamplesEdit, std::to_string(s.jumpPoints));
    host.view().setText(Control::ViewerJumpSamplesEdit, std::to_string(s.jumpPoints));
}

std::optional<std::string> jumpProblem(const AnalysisSettings& s, double rate) {
    const double points = std::nearbyint(rate / 1000.0 * s.jumpMs);
    const std::string jump =
        " (jump " + fmt::fixed(s.jumpMs, 6, 4) + " ms at " + fmt::fixed(rate, 7, 1) + " Hz)";
    // Written as !(points >= 1) so a NaN hop is refused along with 0. Example: 0.03 ms at 16000 Hz
    // rounds 0.48 down to 0.
    if (!(points >= 1))
        return "The jump between portions is 0 samples" + jump +
               ". Set a jump of at least one sample and start the analysis again.";
    if (points > std::numeric_limits<std::uint16_t>::max())
        return "The jump between portions would be " +
               std::to_string(std::llround(std::min(points, 1e18))) + " samples" +
               jump + ", but at most 65535 samples fit. Set a shorter jump and start the " +
               "analysis again.";
    return std::nullopt;
}

void allocateWidthBuffers(AnalysisSettings& s, RunState& state, Host& host) {
    const std::uint32_t n = s.windowWidth;
    s.halfWidth = static_cast<std::uint16_t>(n / 2);
    // 256 gives 65536.
    s.widthSquared = n * n;
    s.shownPoints = s.showHalfPoints ? s.halfWidth : n;
    s.melBandCount = s.halfWidth;
    const std::size_t bins = std::size_t(s.halfWidth) + 1;

    state.melBin.assign(bins, 0);
    state.melFreq.assign(bins, 0.0);
    // resize, not assign, keeps the gains of the surviving bins; only newly added bins start at 0.
    state.filterGain.resize(bins, 0.0); // existing gains stay until the filter is next drawn

    for (auto* v :
         {&state.weights, &state.frameRe, &state.frameIm, &state.rawPortion, &state.powerSpectrum,
          &state.phase, &state.cepstrumRe, &state.cepstrumIm, &state.cosTable, &state.sinTable,
          &state.pcCopy, &state.componentVector, &state.melScratch, &state.alignScratch})
        v->assign(n, 0.0);
    state.bitReversal.assign(n, 0);

    // One row of halfWidth+1 cells per chosen stream, every cell the largest float until a stream
    // writes it, so nbrOfStreams must be set before this call for the rows to exist.
    state.streamArray.assign(state.nbrOfStreams * bins, std::numeric_limits<float>::max());

    Slide& slide = state.slide;
    for (auto* v : {&slide.signal, &slide.weightedSignal, &slide.powerSpectr, &slide.slideAngle,
                    &slide.powerCepstr, &slide.smoothedSpectr, &slide.melSmoothSpectr,
                    &slide.melCepstr, &slide.cPCarr, &slide.vPCarr, &slide.vPSarr})
        v->assign(n, 0.0f);
    slide.cPSarr.assign(multiMeanSlots + 1, std::vector<float>(n, 0.0f));

    fillSlotCounts(s);
    // One running sum, history and count per averaging slot: 21 with the default 20 extra slots.
    const int slots = s.streamSlotCount + 1;
    state.meanSum.assign(slots, std::vector<double>(n, 0.0));
    state.history.assign(slots, History{});
    state.historyCount.assign(slots, 0);
    state.historyRow.assign(slots, 0);
    for (int slot = 0; slot < slots; ++slot) {
        state.historyCount[slot] = s.averagingFramesPerStream[slot];
        // Each slot's history has one row per averaged frame, each halfWidth+1 values long.
        state.history[slot].reset(s.averagingFramesPerStream[slot], std::uint32_t(bins));
    }
    s.averagingFramesMax = static_cast<std::uint16_t>(
        s.doMultiMean ? *std::max_element(s.averagingFramesPerStream.begin(),
                                          s.averagingFramesPerStream.end())
                      : s.averagingFramesPerStream[0]);

    // A threshold at or beyond the new width drops to n-1 and both lifter edits are rewritten; 15
    // with width 8 becomes 7.
    if (s.lifterThreshold >= n) {
        s.lifterThreshold = static_cast<std::uint16_t>(n - 1);
        host.view().setText(Control::StartLifterEdit, std::to_string(s.lifterThreshold));
        host.view().setText(Control::ViewerLifterEdit, std::to_string(s.lifterThreshold));
    }
}

void deriveAnalysisNeeds(AnalysisSettings& s) {
    const auto& c = s.curves;
    const bool shown = s.showGraphs;
    const auto& stream = s.streamChosen;
    // Stream ids: 1 PS, 2 aPS, 3 SPS, 4 CPS, 5 VPS, 6 MsPS, 7 PC, 8 CPC, 9 VPC, 10 MPC, 11
    // multi-mean.
    s.doPS = stream[1] || (shown && c.powerSpectrum);
    s.doAPS = stream[2] || (shown && c.spectrumPhase);
    s.doCPS = stream[4] || (shown && (c.constantPS || c.alignConstantPS));
    s.doVPS = stream[5] || (shown && (c.varyingPS || c.alignVaryingPS));
    s.doMsPS = stream[6] || (shown && (c.melSmoothedSpectrum || c.alignMelSmoothed));
    s.doPC = stream[7] || (shown && c.powerCepstrum);
    s.doCPC = stream[8] || (shown && (c.constantPC || c.alignConstantPC));
    s.doVPC = stream[9] || (shown && (c.varyingPC || c.alignVaryingPC));
    s.doMPC = stream[10] || (shown && (c.melCepstrum || c.alignMelCepstrum));
    s.doSPS = stream[3] || (shown && (c.smoothedSpectrum || c.alignSmoothed));
    s.doMultiMean = stream[11];

    // The dependency closure runs in order, and each line reads switches raised by the lines
    // above. Choosing only MsPS raises SPS and MPC here, PC through them, and finally PS. VPS
    // raises VPC before CPC reads it.
    s.doSPS = s.doSPS || s.doMPC || s.doMsPS;
    s.doMPC = s.doMPC || s.doMsPS;
    s.doVPC = s.doVPC || s.doVPS;
    s.doCPC = s.doCPC || s.doVPC || s.doCPS;
    s.doPC = s.doPC || s.doCPC || s.doMPC || s.doSPS || s.doVPS || s.doMultiMean || s.forceF0;
    s.doPS = s.doPS || s.doPC || s.doAPS;
}

void assignStreamSlots(const AnalysisSettings& s, RunState& state) {
    state.nbrOfStreams = 0;
    // Chosen ids get consecutive slots in id order: choosing only ids 1 and 7 gives slots 0 and 1
    // and nbrOfStreams 2.
    for (int id = 0; id <= 10; ++id)
        if (s.streamChosen[id]) state.streamSlot[id] = state.nbrOfStreams++;
    // The 20 sub-streams get slots only when multi-mean is chosen and the power cepstrum is
    // computed.
    if (s.chosen(Stream::MultiMean) && s.doPC)
        for (int k = 1; k <= multiMeanSlots; ++k) state.streamSlot[10 + k] = state.nbrOfStreams++;
}

} // namespace spectral
