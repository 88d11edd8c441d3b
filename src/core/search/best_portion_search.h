// The windows search: which weighting window suits vowel analysis best. For every example of
// the selected vowels it finds the portion near the example's centre with the strongest cepstrum
// at T0 (Hamming window), then runs averaging runs ending at that portion over a range of Gauss
// deviations (first pass, Gauss search results file) and over all eight shapes (final pass,
// report). The frames are analysed by the ordinary dispatcher, portion by portion, through the
// stepping gate, so a window shows every frame and stepwise performance waits as in a run.
//
// Conventions a reader trips over:
//  * Example numbers are 0-based. A best portion address is the first sample of its portion.
//  * An averaging run "at" address a analyses the frames that end at a: a - (k-1)*jump, ..., a,
//    with k = averagingFramesMax when a allows it; the values it leaves (T0, cepstrum at T0 and
//    at the fixed T0, vPS spread) are those of its last frame.
//  * The search reads its ranges from the settings (searchGaussIndexRange, searchBestPartRange);
//    the window keeps them in step with its edits through checkGaussRangeText and
//    checkBestPartRangeText.
//  * A break request (RunState::searchBreakRequested) is polled before every analysed frame and
//    every category record; the stage returns at once and the driver ends the search as broken.
#pragma once

#include "analysis/settings.h"
#include "search/example_index.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spectral {

class Host;
class PortionPipeline;
class WindowWeightsCache;
class ReportFile;
struct RunFiles;

enum class BorderColour : std::uint8_t { Olive, Green };

// What the search asks of the overview strip. The visualization window fills these in; without
// a window they stay empty and nothing is drawn.
struct SearchStripHooks {
    // The box around one example, from sample `first` to sample `last`.
    std::function<void(std::int32_t example, BorderColour colour, const std::string& callPath,
                       std::int64_t first, std::int64_t last)>
        markSoundsBorders;
    // The next example box starts again at the strip's left edge.
    std::function<void()> resetBorderCursor;
    // The position marker is made shorter while the best portions are searched.
    std::function<void(bool searchingBestParts)> positionMarker;
    // The strip panel is hidden at each example of an averaging pass.
    std::function<void()> hideStrip;
};

enum class SearchStage : std::uint8_t {
    Idle,
    Waiting, // for the operator's first step in stepwise performance
    Addresses,
    Centres,
    BestPortions,
    GaussPass,
    FinalPass,
    Finished,
};

inline constexpr float lowestSingle = std::numeric_limits<float>::lowest();

// The state of one search run, created by the caller and inspected afterwards.
struct WindowsSearchRun {
    SoundExampleIndex index;
    SearchStripHooks strip;
    SearchStage stage = SearchStage::Idle;
    bool broken = false;

    std::int8_t savedShapeIndex = 0;
    std::uint32_t analysedFrames = 0; // frames of the current averaging pass
    std::uint64_t totalFrames = 0;    // every frame the search analysed, all stages
    // With RunState::portionWorkers in continuous performance, the averaging runs' frames are
    // weighted and transformed ahead in worker threads; the averaging stays in order on the
    // search's thread, whose running sums carry their roundings from one run to the next.
    PortionPipeline* ahead = nullptr;
    std::shared_ptr<WindowWeightsCache> aheadWeights; // the workers' weights, for every example
    std::uint64_t framesAhead = 0; // frames the workers analysed
    std::int32_t exampleNumber = -1;
    std::uint32_t runPosition = 0, runEnd = 0;

    float bestCepstrumAtT0Fixed = lowestSingle, bestVpsStdDev = lowestSingle;
    std::uint16_t t0MaxGaussIndex = 0, vPSstDevMaxGaussIndex = 0;
    float cepstrumAtT0FixedAtBest = 0, cepstrumAtT0AtBest = 0, gaussDeviationAtBest = 0;
    std::uint16_t t0IndexAtBest = 0;

    long double sumT0Index = 0, sumT0IndexSq = 0, sumVpsIndex = 0, sumVpsIndexSq = 0;
    std::uint32_t gaussExamples = 0;
    std::uint16_t meanT0MaxGaussIndex = 0, meanVpsMaxGaussIndex = 0;
    long double stdDevT0MaxGaussIndex = 0, stdDevVpsMaxGaussIndex = 0;
    std::string windowsName;
    std::string status;   // the status text shown, which heads each stage's report section
    int stagePercent = 0; // progress of the analysing stage shown

    // findBestPortions: counters per deviation index low..high of the best part range, and per
    // example the deviation index and cepstrum value of its best portion.
    std::vector<std::uint32_t> iBestHist;
    std::vector<std::int32_t> bestPortionIndexes;
    std::vector<float> bestPortionValues;

    // Per example of the first pass, the two best Gauss indices (the series the statistics
    // summarise).
    std::vector<std::uint16_t> t0MaxGaussIndexes, vpsMaxGaussIndexes;
};

// Captions and texts the search shows and writes.
inline constexpr std::string_view searchIdleCaption = "Search Windows";
inline constexpr std::string_view nextButtonCaption = "&Next";
inline constexpr std::string_view gaussRangeCaption = "Range of Gauss windows searching";
inline constexpr std::string_view bestPartRangeCaption = "Best part search range";
inline constexpr std::string_view searchFramesCaption = "Nbr of frames in averaging";
inline constexpr std::string_view bufferPositionCaption = "Averaging Buffer position";

// The driver: checks the output files, builds the example index, finds the best portions, runs
// the Gauss pass and the final pass, and ends (completed or broken) by restoring the window
// shape and the controls. The outcome is in the report, the Gauss search results file and `run`.
void windowsSearch(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                   WindowsSearchRun& run, std::string callPath);

// The analysis toggles of the two averaging passes (vPS and cPS on for the vPS spread), then
// the output streams rebuilt; the search writes no results records.
void WindowsSearchChecks(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);
// The toggles of the best portion search; the next stepping wait passes once without advancing.
void bestPartCheckBoxes(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host);

// Fills bestPortionAddresses and exampleCategories of run.index, the histogram and its report
// lines. Returns at once on a break request.
void findBestPortions(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                      WindowsSearchRun& run, std::string callPath);

// The two averaging passes over the examples. The Gauss pass tries Hamming and every Gauss
// index of the range and writes the Gauss search results file; the final pass tries all eight
// shapes, Gauss only at the two mean best indices of the Gauss pass, and writes the report.
enum class SearchPass : std::uint8_t { Gauss, Final };

// One averaging pass over every example, ending with the mean best Gauss indices and their
// spreads in `run`. False when it was broken.
bool WSperformer(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                 WindowsSearchRun& run, SearchPass pass, std::string callPath);

// Two integers separated by the first comma, blanks allowed in front of each; a second number
// below 1 is negated (0 stays 0). Throws std::invalid_argument when the text is not such a pair
// or a number does not fit 16 bits.
std::pair<std::int16_t, std::int16_t> parseIntegerPair(std::string_view text);

// What leaving a range field does: the pair in force, the text to write back when it was
// corrected, and whether the field takes the focus back.
struct RangeFieldCheck {
    std::pair<std::int16_t, std::int16_t> range;
    std::optional<std::string> rewritten;
    bool refocus = false;
};
// The Gauss range: both numbers above 0 and low <= high, corrected automatically after a warning.
RangeFieldCheck checkGaussRangeText(std::string_view text, std::string_view caption, Host& host);
// The best part range: low <= high, the two swapped after a warning.
RangeFieldCheck checkBestPartRangeText(std::string_view text, std::string_view caption, Host& host);

} // namespace spectral
