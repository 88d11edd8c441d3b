/*
 * Decides which output streams a run stores, names them, and encodes those choices for the results
 * file header. registerStreams assigns the slots, falls back to the PC stream when none is chosen,
 * fills the stream array with the fill pattern and records each slot's name. packOriginalWindow
 * then writes the windowed signal into slot 0 as pairs of 16-bit samples, followed by an end
 * marker. Entries 0..10 are single streams; entries above 10 are multi-mean sub-streams that share
 * the MultiMean choice and the bundle held in the low two bits of ccrBundle.
 */
#include "files/streams.h"

#include "base/host.h"
#include "view/run_view.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace spectral {

namespace {

// The table is indexed by the two-bit bundle number; bundleCaption and the multi-mean names read
// it.
constexpr std::array<std::string_view, 4> bundles = {"vPS", "cPS", "vPC", "cPC"};

// There is one rigid/weak pair per influence row; influenceCodes looks the pair up using the row
// that influenceRow gives, and row 11 serves every multi-mean entry.
constexpr std::array<InfluenceCodes, influenceRows> influenceTable = {{
    {0x0001, 0x0001},
    {0x0003, 0x0003},
    {0x0007, 0x0007},
    {0x210F, 0x210F},
    {0x211F, 0x201F},
    {0x2127, 0x2127},
    {0x2147, 0x2147},
    {0x0107, 0x0107},
    {0x231F, 0x021C},
    {0x0507, 0x0507},
    {0x0907, 0x0907},
    {0x231F, 0x021C},
}};

std::uint8_t bundleOf(const AnalysisSettings& s) {
    return static_cast<std::uint8_t>(s.ccrBundle & 3u);
}

std::int16_t roundedSample(double value) {
    // clamp passes NaN through, and no integer would come from it, so NaN is mapped to 0 first.
    if (std::isnan(value)) return 0;
    // The nearest integer, ties to even, without a library call a sample: far below 2^51, adding
    // and taking away 1.5 * 2^52 rounds a value so. Clamping first gives what clamping the
    // rounded value would.
    const double clamped = std::clamp(value, -32768.0, 32767.0);
    // Under round-to-nearest, 2.5 gives 2, 3.5 gives 4 and 40000 gives 32767.
    return static_cast<std::int16_t>((clamped + 0x1.8p52) - 0x1.8p52);
}

} // namespace

std::string_view bundleCaption(std::uint8_t bundle) {
    // Masking keeps any byte within the four captions; 5 gives "cPS".
    return bundles[bundle & 3u];
}

bool streamEntryChosen(const AnalysisSettings& s, int entry) {
    // Each entry up to 10 has its own flag. All entries above 10 are chosen together, and only
    // when both MultiMean and doPC are set.
    if (entry <= 10) return s.streamChosen[entry];
    return s.chosen(Stream::MultiMean) && s.doPC;
}

bool multiMeanStandardized(const AnalysisSettings& s) {
    return s.chosen(Stream::MultiMean) && s.standardized(bundleStream(bundleOf(s)));
}

bool entryStandardized(const AnalysisSettings& s, int entry) {
    // Entry 2 is never reported as standardized, whatever its flag says.
    if (entry == 2) return false;
    if (entry <= 10) return s.standardizeStream[entry];
    return multiMeanStandardized(s);
}

std::string markStandardization(std::string_view caption, bool standardized) {
    std::string name;
    name.reserve(caption.size() + 1);
    for (char c : caption)
        if (c != '&') name += c;
    const auto dot = name.find('.');
    if (dot == std::string::npos) return name; // nowhere to put the mark
    // 0-based index of position p+2; a caption that ends before it carries the mark at its end.
    const std::size_t at = dot + 2;
    const bool reaches = at < name.size();
    // A caption counts as marked when it has a '$' at dot+2, or, when it is too short to reach
    // that position, a '$' as its last character.
    const bool marked = reaches ? name[at] == '$' : name.size() > dot + 1 && name.back() == '$';
    // For example, "5." (dot at 1) becomes "5.$" when standardized, and a later unstandardized
    // call removes the trailing '$', so repeated calls do not stack marks. "3. PS" becomes "3.
    // $PS".
    if (standardized && !marked)
        name.insert(std::min(at, name.size()), 1, '$');
    else if (!standardized && marked)
        name.erase(reaches ? at : name.size() - 1, 1);
    return name;
}

std::string streamName(const AnalysisSettings& s, int entry) {
    if (entry <= 10)
        return markStandardization(streamTraits(Stream(entry)).caption,
                                   entryStandardized(s, entry));
    // Bundle 0 and entry 12 give "11. Multi Mean (mmvPS)_12", which the mark turns into "11.
    // $Multi Mean (mmvPS)_12" when standardized.
    const std::string caption = "11. Multi Mean (mm" + std::string(bundleCaption(bundleOf(s))) +
                                ")_" + std::to_string(entry);
    return markStandardization(caption, multiMeanStandardized(s));
}

std::string streamTag(int entry) {
    if (entry >= 0 && entry <= 10) return std::string(streamTraits(Stream(entry)).tag);
    // Any entry outside 0..10 gets "mm" and its number, so 11 gives "mm11".
    return "mm" + std::to_string(entry);
}

std::uint8_t streamDomain(const AnalysisSettings& s, int entry) {
    if (entry <= 10) return streamTraits(Stream(entry)).domain;
    // The vPS and cPS bundles (0 and 1) give domain 3, spectrum; the vPC and cPC bundles (2 and 3)
    // give 4, cepstrum.
    return bundleOf(s) < 2 ? 3 : 4;
}

int plannedStreamCount(const AnalysisSettings& s) {
    int count = 0;
    for (int entry = 0; entry < streamSlotEntries; ++entry)
        if (streamEntryChosen(s, entry)) ++count;
    // The count is never 0, matching registerStreams, which forces the PC stream on when nothing
    // is chosen.
    return count == 0 ? 1 : count;
}

void registerStreams(AnalysisSettings& s, RunState& state, Host& host) {
    RunView& view = host.view();
    assignStreamSlots(s, state);
    if (state.nbrOfStreams == 0) {
        host.message("There was no out stream chosen, so the PC out will be arbitrary chosen.\rYou "
                     "can change it after unlocking the output settings");
        s.choose(Stream::PC, true);
        view.setChecked(outputStreamBox(Stream::PC), true);
        assignStreamSlots(s, state);
    }
    const std::size_t n = state.nbrOfStreams;
    view.setText(Control::ViewerStreamCountEdit, std::to_string(n));
    const std::size_t cells = n * (std::size_t(s.windowWidth) / 2 + 1);
    // The cells hold float bit patterns, and each one starts as the streamFillBits pattern.
    state.streamArray.assign(cells, std::bit_cast<float>(streamFillBits));
    state.streamNames.resize(n);

    std::size_t stored = 0;
    for (int entry = 0; entry < streamSlotEntries; ++entry) {
        if (!streamEntryChosen(s, entry)) continue;
        const std::uint8_t slot = state.streamSlot[entry];
        // An entry whose slot lies outside the n assigned slots is skipped, and the check below
        // counts it as missing.
        if (slot >= n) continue;
        std::string name = streamName(s, entry);
        const bool standardized = entryStandardized(s, entry);
        if (entry <= 10) {
            view.setText(startStreamBox(Stream(entry)), name);
            // The output box keeps the name up to and including the first '.', for example "3." or
            // "3.$".
            view.setText(outputStreamBox(Stream(entry)),
                         name.substr(0, name.find('.') + 1) + (standardized ? "$" : ""));
        } else {
            view.setText(startStreamBox(Stream::MultiMean),
                         "11. Multi Mean (mm" + std::string(bundleCaption(bundleOf(s))) + ")");
            view.setText(outputStreamBox(Stream::MultiMean),
                         standardized ? "11.$Multi Mean" : "11.Multi Mean");
        }
        state.streamNames[slot] = std::move(name);
        ++stored;
    }
    // Each chosen entry with a valid slot stores one name; a different total means the slot
    // assignment and the choices disagree.
    if (stored != n)
        host.message("[WhatToSave], Error: Strings counters differ, nbrOfStreams=" +
                     std::to_string(n) + " but ic=" + std::to_string(stored));
}

void packOriginalWindow(const AnalysisSettings& s, RunState& state,
                        std::span<const double> samples) {
    if (!s.chosen(Stream::Signal) || !state.resultsFileOpen) return;
    const std::span<float> cells = streamCells(state, 0, s.halfWidth);
    const std::size_t half = s.windowWidth / 2;
    // W/2 cells are needed for the pairs plus one for the end marker, so W=1024 needs 513.
    if (cells.size() < half + 1) return;
    // An odd last sample is dropped, and with fewer than W samples the cells from pairs up to
    // half-1 are not written in this call.
    const std::size_t pairs = std::min(half, samples.size() / 2);
    std::size_t j = 0;
#if defined(__SSE2__)
    // Four cells at a time, each pair of samples as two 16-bit words, the first in the low half:
    // the same rounding (clamp, then add and take away 1.5 * 2^52; the sum's low 32 bits are the
    // integer), NaN as 0, and a signed pack that the clamp keeps from saturating.
    const __m128d low = _mm_set1_pd(-32768.0), high = _mm_set1_pd(32767.0);
    const __m128d shift = _mm_set1_pd(0x1.8p52);
    const auto rounded = [&](const double* at) {
        const __m128d v = _mm_loadu_pd(at);
        const __m128d sum = _mm_add_pd(_mm_min_pd(_mm_max_pd(v, low), high), shift);
        // The AND with the ordered-compare mask zeroes the NaN lanes, just as roundedSample
        // returns 0 for NaN.
        return _mm_and_si128(_mm_castpd_si128(sum), _mm_castpd_si128(_mm_cmpord_pd(v, v)));
    };
    const auto lowWords = [](__m128i a, __m128i b) { // the low 32 bits of a's and b's lanes
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b),
                                               _MM_SHUFFLE(2, 0, 2, 0)));
    };
    // Each pass packs eight samples into four cells, samples 0..7 into cells 0..3 on the first
    // pass; the scalar loop below handles the remaining pairs.
    for (; j + 4 <= pairs; j += 4) {
        const double* at = samples.data() + 2 * j;
        const __m128i first = lowWords(rounded(at), rounded(at + 2));
        const __m128i second = lowWords(rounded(at + 4), rounded(at + 6));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cells.data() + j),
                         _mm_packs_epi32(first, second));
    }
#endif
    for (; j < pairs; ++j) {
        const auto low = static_cast<std::uint16_t>(roundedSample(samples[2 * j]));
        const auto high = static_cast<std::uint16_t>(roundedSample(samples[2 * j + 1]));
        // Samples -1 and 2 give a low half of 0xFFFF and a high half of 0x0002, which are stored
        // as the bit pattern 0x0002FFFF.
        cells[j] = std::bit_cast<float>(std::uint32_t(low) | (std::uint32_t(high) << 16));
    }
    // The marker goes into cell W/2 whether or not every pair was written.
    cells[half] = std::bit_cast<float>(originalWindowEndMarker);
}

void packOriginalWindow(const AnalysisSettings& s, RunState& state) {
    const std::size_t n = std::min<std::size_t>(s.windowWidth, state.frameRe.size());
    packOriginalWindow(s, state, std::span<const double>(state.frameRe.data(), n));
}

std::uint16_t outputCodeOf(const AnalysisSettings& s) {
    std::uint32_t code = 0;
    for (int id = 0; id < streamCount; ++id)
        if (s.streamChosen[id]) code |= 1u << streamTraits(Stream(id)).codeBit;
    // The bundle takes bits 13 and 14, above the per-stream bits, and only the low 16 bits are
    // kept.
    code |= std::uint32_t(bundleOf(s)) << 13;
    return static_cast<std::uint16_t>(code);
}

std::uint16_t standardizeCodeOf(const AnalysisSettings& s) {
    std::uint32_t code = 0;
    for (int id = 0; id <= 10; ++id)
        if (entryStandardized(s, id)) code |= 1u << streamTraits(Stream(id)).codeBit;
    if (s.curves.standardizeWeighted) code |= 1u << 1;
    if (multiMeanStandardized(s)) code |= 1u << 12;
    if (s.zeroFirstBin) code |= 1u << 13;
    return static_cast<std::uint16_t>(code);
}

InfluenceCodes influenceCodes(int k, std::uint8_t ccrBundle) {
    // at throws std::out_of_range for k outside 0..11.
    InfluenceCodes codes = influenceTable.at(static_cast<std::size_t>(k));
    if (k == 11) {
        // Row 11 adds the bundle times 0x2000 to both codes: bundle 2 turns 0x231F into 0x631F and
        // 0x021C into 0x421C.
        const auto term = static_cast<std::uint16_t>((ccrBundle & 3u) * 0x2000u);
        codes.rigid = static_cast<std::uint16_t>(codes.rigid + term);
        codes.weak = static_cast<std::uint16_t>(codes.weak + term);
    }
    return codes;
}

int influenceRow(int entry) {
    if (entry <= 10) return streamTraits(Stream(entry)).influenceRow;
    return 11;
}

} // namespace spectral
