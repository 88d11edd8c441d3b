/*
 * Splits each portion's power cepstrum into a time-constant part (a moving average over the last c
 * portions) and a time-varying part (the current cepstrum minus that average), and turns both back
 * into spectra by liftering. For each slot, constantContributionRemove must run first in a
 * portion: it updates that slot's history and running sum S in RunState, and cPCproc, vPCproc,
 * vPSproc and cPSproc then read S. The four procs share state.componentVector as scratch, so each
 * one overwrites the result of the one before. averagingComponents drives slot 0 and, when stream
 * 11 is chosen, the multi-mean slots, each with its own history and sum.
 */
#include "analysis/averaging.h"

#include "analysis/cepstrum.h"
#include "analysis/fft.h"
#include "analysis/power_and_phase.h"
#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <cmath>

namespace spectral {

namespace {

constexpr std::string_view averagingTabCaption = "&Parameters"; // the page holding the edit
constexpr std::string_view averagingLabelCaption =
    "Constant contribution remove Frame nbr in averaging";

std::uint32_t slotCount(const AnalysisSettings& s, int slot) {
    // A count of 0 cannot come from the edits; treat it as 1 rather than divide by it.
    return std::max<std::uint32_t>(s.averagingFramesPerStream[slot], 1);
}

// Mirrors entries 1..N/2-1 of v into N-1..N/2+1.
void mirror(double* v, std::uint32_t n) {
    // Example with n = 8: k runs 5, 6, 7 and takes v[3], v[2], v[1]. Entries 0 and n/2 are left as
    // they are.
    for (std::uint32_t k = n / 2 + 1; k < n; ++k) v[k] = v[n - k];
}

// Standardization happens in componentVector before the copy, so the stream gets the standardized
// vector. The caller's later plots, alignment and slide copy read that same standardized data.
void finishComponent(const AnalysisSettings& s, RunState& state, bool outputChosen, int streamEntry,
                     bool standardize) {
    std::span<double> v{state.componentVector.data(), s.windowWidth};
    if (standardize) standardizeVector(v);
    if (outputChosen)
        copyToStream(state, s.saveChosenStreams, v, streamCells(state, streamEntry, s.halfWidth));
}

// vPS and cPS: liftered back to the spectral domain from componentVector.
void componentSpectrum(const AnalysisSettings& s, RunState& state, bool phaseShown) {
    const std::uint32_t n = s.windowWidth;
    double* v = state.componentVector.data();
    double* im = state.pcCopy.data();
    lifter(s, v);
    realBackTransform(s, state, v, im);
    if (phaseShown || state.referenceTransforms)
        for (std::uint32_t k = 0; k < n; ++k)
            state.phase[k] =
                v[k] == 0 ? 0.0
                          : static_cast<double>(atanl(static_cast<long double>(im[k]) / v[k]));
}

} // namespace

// Only shows a message and never stops the run, so callers that index rows must check the count
// themselves, as constantContributionRemove does.
void checkHistoryLength(Host& host, std::string_view tag, std::uint32_t count,
                        const History& history) {
    if (history.rows == count) return;
    host.message("The averaging range value, i.e. the \"" + std::string(averagingTabCaption) +
                 "\\" + std::string(averagingLabelCaption) + "\" value, now equal \"" +
                 std::to_string(count) + "\", should not differ from \"" +
                 std::to_string(history.rows) + "\"!\r\nProgram error, called from \"" +
                 std::string(tag) + "\"." +
                 (history.rows < count ? "The \"history\" array is too small"
                                       : "The \"history\" array is too big") +
                 ". The averaging process will not be executed properly!");
}

// Rows are addressed by portion index modulo the count. Example: old 4, new 2, portion 10 gives
// rOld 2 and rNew 0. With j = 0, row 2 goes to row 0; with j = 1, row 1 goes to row 1. Each
// contribution keeps its distance j behind portion i.
void historyActualize(Host& host, std::uint32_t portionIndex, std::uint32_t oldCount,
                      std::uint32_t newCount, std::vector<double>& meanSum, History& history) {
    checkHistoryLength(host, "historyActualize, 1.", oldCount, history);
    const std::uint32_t length = history.rowLength;
    // Taking the smaller of the count and the real rows stops the rescale and copy from reading
    // past a history whose size already disagrees.
    const std::uint32_t oldRows = std::min(oldCount, history.rows);
    for (std::uint32_t row = 0; row < oldRows; ++row) {
        long double* h = history.row(row);
        // A row holding PC/old becomes PC/new, so the sum stays a mean over the new count. For
        // example, going from 4 rows to 2 doubles every stored value.
        for (std::uint32_t k = 0; k < length; ++k) h[k] = oldCount * h[k] / newCount;
    }
    // Moving the history into old keeps the old rows readable while history is re-dimensioned to
    // newCount rows.
    History old = std::move(history);
    history.reset(newCount, length);
    if (oldRows > 0) {
        const std::int64_t rOld = portionIndex % oldRows, rNew = portionIndex % newCount;
        const std::uint32_t kept = std::min(oldRows, newCount);
        for (std::uint32_t j = 0; j < kept; ++j) {
            // The double modulo keeps the index non-negative, because % on a negative int64 gives
            // a negative result. The signed 64-bit type stops rNew - j from wrapping the way an
            // unsigned value would.
            const std::int64_t to = ((rNew - j) % newCount + newCount) % newCount;
            const std::int64_t from = ((rOld - j) % oldRows + oldRows) % oldRows;
            std::copy_n(old.row(std::uint32_t(from)), length, history.row(std::uint32_t(to)));
        }
    }
    // S is re-summed over the whole row length from the kept rows, so it matches the new history
    // exactly.
    for (std::uint32_t k = 0; k < length; ++k) {
        long double sum = 0;
        for (std::uint32_t row = 0; row < newCount; ++row) sum += history.row(row)[k];
        meanSum[k] = static_cast<double>(sum);
    }
}

// Replaces the oldest share of the mean with x/c in row i mod c, so S stays the sum of the last c
// shares. Example: c = 3, i = 7 gives r = 1; the share stored three portions earlier is subtracted
// and portion 7's share is added. When the count changed, the history is re-dimensioned before the
// row is touched.
void constantContributionRemove(const AnalysisSettings& s, RunState& state, Host& host, int slot,
                                const double* x, std::uint32_t i) {
    const std::uint32_t c = slotCount(s, slot);
    History& h = state.history[slot];
    std::vector<double>& sum = state.meanSum[slot];
    checkHistoryLength(host, "constantContributionRemove 1.", state.historyCount[slot], h);
    const std::uint32_t r = i % c;
    state.historyRow[slot] = r;
    if (c != state.historyCount[slot]) {
        historyActualize(host, i, state.historyCount[slot], c, sum, h);
        state.historyCount[slot] = c;
    }
    checkHistoryLength(host, "constantContributionRemove 2.", c, h);
    if (h.rows != c) return; // the message above told the operator; never index past the rows
    long double* row = h.row(r);
    const std::uint32_t half = s.halfWidth;
    double* S = sum.data();
    // Only bins 0..half are averaged. The upper half of S is rebuilt by mirror from them instead
    // of being accumulated.
    for (std::uint32_t k = 0; k <= half; ++k) {
        S[k] = static_cast<double>(S[k] - row[k]);
        row[k] = static_cast<long double>(x[k]) / c;
        S[k] = static_cast<double>(S[k] + row[k]);
    }
    mirror(S, s.windowWidth);
}

// cPC is S itself. Every slot can write to its stream, but only slot 0 is plotted, aligned and
// copied to the slide.
void cPCproc(const AnalysisSettings& s, RunState& state, Host& host, bool outputChosen, int slot,
             int streamEntry) {
    const std::uint32_t n = s.windowWidth;
    std::copy_n(state.meanSum[slot].data(), n, state.componentVector.data());
    finishComponent(s, state, outputChosen, streamEntry, s.standardized(Stream::cPC));
    if (slot == 0) {
        std::span<const double> v{state.componentVector.data(), n};
        if (wantsPlot(s, s.curves.constantPC)) host.view().plot(PlotPoint::ConstantPC, v);
        alignWithReference(s, state, host, v, {state.cepstrumRe.data(), n},
                           s.curves.alignConstantPC, PlotPoint::ConstantPC);
        copyToSlide(state, v, state.slide.cPCarr);
    }
    host.processEvents();
}

void vPCproc(const AnalysisSettings& s, RunState& state, Host& host, bool outputChosen, int slot,
             int streamEntry, const double* x) {
    const std::uint32_t n = s.windowWidth, half = s.halfWidth;
    double* v = state.componentVector.data();
    const double* S = state.meanSum[slot].data();
    // Only the lower half is subtracted; mirror completes the vector from it.
    for (std::uint32_t j = 0; j <= half; ++j) v[j] = x[j] - S[j];
    mirror(v, n);
    finishComponent(s, state, outputChosen, streamEntry, s.standardized(Stream::vPC));
    if (slot == 0) {
        std::span<const double> vv{v, n};
        if (wantsPlot(s, s.curves.varyingPC)) host.view().plot(PlotPoint::VaryingPC, vv);
        alignWithReference(s, state, host, vv, {state.cepstrumRe.data(), n},
                           s.curves.alignVaryingPC, PlotPoint::VaryingPC);
        copyToSlide(state, vv, state.slide.vPCarr);
    }
    host.processEvents();
}

// vPS is the liftered spectrum of X - S. When the short transform fills the stream cells, nothing
// else is done for this slot.
void vPSproc(const AnalysisSettings& s, RunState& state, Host& host, bool outputChosen, int slot,
             int streamEntry, const double* x) {
    const std::uint32_t n = s.windowWidth;
    double* v = state.componentVector.data();
    const double* S = state.meanSum[slot].data();
    // Subtracts over all n entries. This relies on constantContributionRemove having mirrored S.
    for (std::uint32_t k = 0; k < n; ++k) v[k] = x[k] - S[k];
    if (lifteredSpectrumToCells(s, state, v, outputChosen, streamEntry,
                                s.standardized(Stream::vPS))) {
        host.processEvents();
        return;
    }
    const bool phaseShown = slot == 0 && wantsPlot(s, s.curves.varyingPhase);
    // If the fast path liftered v and then declined, liftering again here changes nothing, because
    // lifter only zeroes entries.
    componentSpectrum(s, state, phaseShown);
    std::span<double> vps{v, n};
    if (s.standardized(Stream::vPS)) standardizeVector(vps);
    if (slot == 0) {
        if (wantsPlot(s, s.curves.varyingPS)) host.view().plot(PlotPoint::VaryingPS, vps);
        if (phaseShown) host.view().plot(PlotPoint::VaryingPhase, {state.phase.data(), n});
        // A one-sided view aligns only the first n/2 points, for example 256 of 512.
        const std::uint32_t points = s.curves.oneSided ? n / 2 : n;
        alignWithReference(s, state, host, vps.first(points), {state.powerSpectrum.data(), points},
                           s.curves.alignVaryingPS, PlotPoint::VaryingPS);
    }
    // The slide shows slot 0's vPS (the main stream); its dynamics line must describe that one.
    // Only a slide and the windows search read it.
    if (slot == 0 && (state.saveRecordRequested || state.windowsSearchRunning))
        state.vpsStdDev = static_cast<float>(meanAndDeviation(vps).deviation);
    if (outputChosen)
        copyToStream(state, s.saveChosenStreams, vps, streamCells(state, streamEntry, s.halfWidth));
    if (slot == 0) copyToSlide(state, vps, state.slide.vPSarr);
    host.processEvents();
}

void cPSproc(const AnalysisSettings& s, RunState& state, Host& host, bool outputChosen, int slot,
             int streamEntry) {
    const std::uint32_t n = s.windowWidth;
    double* v = state.componentVector.data();
    std::copy_n(state.meanSum[slot].data(), n, v);
    if (lifteredSpectrumToCells(s, state, v, outputChosen, streamEntry,
                                s.standardized(Stream::cPS))) {
        host.processEvents();
        return;
    }
    const bool phaseShown = slot == 0 && wantsPlot(s, s.curves.constantPhase);
    componentSpectrum(s, state, phaseShown);
    std::span<double> cps{v, n};
    if (s.standardized(Stream::cPS)) standardizeVector(cps);
    if (slot == 0) {
        if (wantsPlot(s, s.curves.constantPS)) host.view().plot(PlotPoint::ConstantPS, cps);
        if (phaseShown) host.view().plot(PlotPoint::ConstantPhase, {state.phase.data(), n});
        const std::uint32_t points = s.curves.oneSided ? n / 2 : n;
        alignWithReference(s, state, host, cps.first(points), {state.powerSpectrum.data(), points},
                           s.curves.alignConstantPS, PlotPoint::ConstantPS);
    }
    if (outputChosen)
        copyToStream(state, s.saveChosenStreams, cps, streamCells(state, streamEntry, s.halfWidth));
    // Unlike the other three components, cPS has a slide array for each slot, so every slot is
    // copied.
    copyToSlide(state, cps, state.slide.cPSarr[slot]);
    host.processEvents();
}

// The portion index is position / jumpPoints; it is 0 when jumpPoints is 0, so no division by zero
// happens. For example, position 4410 with jumpPoints 441 gives i = 10. Histories move on every
// portion, even when frame results go unread, so the average stays continuous; only the four procs
// are skipped. A save-record request forces all four to run.
void averagingComponents(const AnalysisSettings& s, RunState& state, Host& host, const double* x,
                         std::int32_t position) {
    const std::uint32_t i = s.jumpPoints ? std::uint32_t(position) / s.jumpPoints : 0;
    const bool all = state.saveRecordRequested;
    const auto& chosen = s.streamChosen;

    const bool read = !state.frameResultsUnread;
    constantContributionRemove(s, state, host, 0, x, i);
    // For slot 0, the stream entries are 8 for cPC, 9 for vPC, 5 for vPS and 4 for cPS.
    if (read && (s.doCPC || all)) cPCproc(s, state, host, chosen[8], 0, 8);
    if (read && (s.doVPC || all)) vPCproc(s, state, host, chosen[9], 0, 9, x);
    if (read && (s.doVPS || all)) vPSproc(s, state, host, chosen[5], 0, 5, x);
    if (read && (s.doCPS || all)) cPSproc(s, state, host, chosen[4], 0, 4);
    host.processEvents();

    // The multi-mean slots run only when stream 11 is chosen and doPC is set.
    if (!(chosen[11] && s.doPC)) return;
    for (int slot = 1; slot <= multiMeanSlots; ++slot) {
        constantContributionRemove(s, state, host, slot, x, i);
        if (!read) continue;
        // Multi-mean slot k writes to entry 10 + k, and its output is always treated as chosen.
        const int entry = 10 + slot;
        // ccrBundle picks the one component that the multi-mean slots compute. Any other value
        // computes none, although the histories still move.
        switch (s.ccrBundle) {
        case 0:
            if (s.doVPS || all) vPSproc(s, state, host, true, slot, entry, x);
            break;
        case 1:
            if (s.doCPS || all) cPSproc(s, state, host, true, slot, entry);
            break;
        case 2:
            if (s.doVPC || all) vPCproc(s, state, host, true, slot, entry, x);
            break;
        case 3:
            if (s.doCPC || all) cPCproc(s, state, host, true, slot, entry);
            break;
        default:
            break;
        }
        host.processEvents();
    }
}

} // namespace spectral
