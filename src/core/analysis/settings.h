// The two records every analysis step works on: AnalysisSettings (what the operator chose) and
// RunState (everything that lives from one portion and one pass to the next), plus the
// operations that keep the settings consistent when the window width or the hop changes.
//
// Conventions a reader trips over:
//  * Work vectors hold windowWidth doubles, 0-based. Spectra and cepstra are symmetric:
//    entry N-k mirrors entry k; output streams carry entries 0..N/2.
//  * signal[0] is always 0; the samples occupy 1..sampleCount, then zero padding, so the
//    portion at position p is signal[p .. p+N-1].
//  * dB = 4.34294482 * ln P, nepers = 0.5 * ln P, with P = |DFT|^2 / N^2.
#pragma once

#include "analysis/fast_transforms.h"
#include "analysis/short_back_transform.h"
#include "base/stream.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace spectral {

class Host;

inline constexpr int multiMeanSlots = 20;    // streamSlotCount: extra averaging slots
inline constexpr int streamSlotEntries = 31; // ids 0..10, then multi-mean sub-streams 11..30
inline constexpr std::uint8_t unchosenSlot = 255;

// What a window handler asks of a run that waits between portions. The values are the codes the
// windows post (letters for the operator's commands).
enum class Command : std::uint16_t {
    Analyse = 0,              // go on with the next portion
    Idle = 1,                 // nothing posted: keep waiting
    Proceed = 2,              // go on without moving (the search's first wait)
    Back = 'B',               // one portion back
    BreakPass = 'C',          // end the pass
    AskRestart = 'E',         // ask whether to start from scratch
    FramesChanged = 'F',      // the averaging count changed
    GoTo = 'G',               // ask for a sample number and jump there
    SaveHistory = 'H',        // write the averaging history to the report
    Next = 'N',               // one portion on
    Recompute = 'R',          // redo the current portion after a width change
    SaveRecord = 'S',         // write the current portion's slide to the report
    RewindRunOn = 'T',        // rebuild the averages, then run on continuously
    ShownPointsChanged = 'V', // half or all points shown
    Restart = 'Y',            // start from scratch (after asking)
    ScaleChanged = 'e',       // a plot scale changed
    Repeat = 'r',             // analyse the current portion again
    ParameterChanged = 't',   // an analysis parameter changed: rebuild the averages
};

enum class WindowShape : std::uint8_t {
    Hamming = 0,
    Gauss = 1,
    Hann = 2,
    FlatTop = 3,
    KeiserBessel = 4,
    BlackmanHarris = 5,
    BlackmanNutall = 6,
    Rectangle = 7,
};

// The curve toggles and display boxes of the visualization window that the analysis steps
// consult at their plot points. They change only what is drawn, never a computed vector.
struct CurveToggles {
    bool originalSignal = false;         // ViewerOriginalSignalCurveBox
    bool weightedSignal = false;         // ViewerWeightedSignalCurveBox
    bool powerSpectrum = false;          // ViewerPSCurveBox
    bool spectrumPhase = false;          // ViewerAPSCurveBox
    bool powerCepstrum = false;          // ViewerPCCurveBox
    bool cepstrumPhase = false;          // ViewerAPCCurveBox
    bool smoothedSpectrum = false;       // ViewerSPSCurveBox
    bool melSmoothedSpectrum = false;    // ViewerMsPSCurveBox
    bool melCepstrum = false;            // ViewerMPCCurveBox
    bool constantPC = false;             // ViewerCPCCurveBox
    bool varyingPC = false;              // ViewerVPCCurveBox
    bool varyingPS = false;              // ViewerVPSCurveBox
    bool varyingPhase = false;           // ViewerAvPSCurveBox
    bool constantPS = false;             // ViewerCPSCurveBox
    bool constantPhase = false;          // ViewerAcPSCurveBox
    bool alignSmoothed = false;          // ViewerAlignSPSBox
    bool alignMelSmoothed = false;       // ViewerAlignMsPSBox
    bool alignVaryingPS = false;         // ViewerAlignVPSBox
    bool alignConstantPS = false;        // ViewerAlignCPSBox
    bool alignMelCepstrum = false;       // ViewerAlignMPCBox
    bool alignVaryingPC = false;         // ViewerAlignVPCBox
    bool alignConstantPC = false;        // ViewerAlignCPCBox
    bool oneSided = false;               // ViewerOneSidedBox "One-sided spectra and cepstra graphs"
    bool absoluteAlign = false;          // ViewerAbsoluteAlignBox "Absolute plots aligning"
    bool switchOffSpectrumGraph = false; // ViewerSpectrumGraphOffBox
    bool forceT0Plot = false;            // ViewerForceT0PlotBox "Force T0 plot show"
    bool standardizeWeighted = false;    // ViewerStandardizeWeightedBox (weighted-signal row)
};

struct AnalysisSettings {
    std::uint16_t windowWidth = 256;
    std::uint16_t halfWidth = 128;
    std::uint32_t widthSquared = 65536;
    std::uint32_t shownPoints = 128;
    std::uint16_t cepstrumShownPoints = 128;
    bool showHalfPoints = true; // StartHalfPointsBox "Show only a half points"

    double samplingRate = 16000.0;
    double freqResolution = 16000.0 / 256;
    double jumpMs = 0.0;
    std::uint16_t jumpPoints = 0;
    double f0Max = 600.0;
    float melBasis = 700.0f;
    std::uint16_t melBandCount = 128;
    std::uint16_t lifterThreshold = 15;

    std::int32_t averagingFrames = 35;
    std::uint8_t streamSlotCount = multiMeanSlots;
    std::array<std::uint32_t, multiMeanSlots + 1> averagingFramesPerStream{};
    std::uint16_t averagingFramesMax = 35;

    WindowShape windowShape = WindowShape::Hamming;
    std::int32_t gaussDeviationPoints = 128;
    std::uint16_t gaussRatioDivisor = 200;
    double gaussDeviation = 0.64;
    std::uint16_t rectangleFilling = 127;
    // The rectangle filling as entered (ViewerRectangleFillingEdit); the weights refresh takes it
    // modulo halfWidth. Negative: no entry, keep rectangleFilling.
    std::int32_t rectangleFillingEntry = -1;

    std::uint8_t filterChoice = 0; // 0 no, 1 "300", 2 "1000", 3 "4000", 4 "summ"
    bool zeroFirstBin = true;
    bool neperScale = false;
    std::uint16_t spectrumRange = 80;
    std::uint16_t spectrumRangeDefault = 80;
    bool findT0Enabled = true;
    bool wideCepstra = false;
    std::uint8_t categoriesFromCenter = 1;
    bool stepwise = true;
    bool showGraphs = true;
    bool averagingShow = true;
    bool lockDiagnosticBox = true;
    std::uint8_t ccrBundle = 0; // 0 vPS, 1 cPS, 2 vPC, 3 cPC

    // Analysis switches, derived from the chosen streams and the shown curves.
    bool doPS = true;
    bool doAPS = false;
    bool doPC = true;
    bool doSPS = true;
    bool doMsPS = true;
    bool doMPC = true;
    bool doCPS = true;
    bool doVPS = true;
    bool doCPC = true;
    bool doVPC = true;
    bool doMultiMean = false;
    bool forceF0 = false;

    std::array<bool, streamCount> streamChosen = defaultStreamChoice();
    std::array<bool, streamCount> standardizeStream{};
    bool chosen(Stream stream) const { return streamChosen[streamIndex(stream)]; }
    void choose(Stream stream, bool on) { streamChosen[streamIndex(stream)] = on; }
    bool standardized(Stream stream) const { return standardizeStream[streamIndex(stream)]; }
    bool saveChosenStreams = true;
    bool hibernateWhenFinished = false;

    bool sinusHarmonics = false;
    std::uint16_t harmonicsSpacing = 300; // Hz
    std::uint16_t harmonicsShift = 1000;  // Hz
    std::uint16_t harmonicsCount = 10;

    CurveToggles curves;

    // Entries as typed, where the core takes a value from its text or a report echoes it
    // verbatim. The window handlers keep them current; empty means no entry, and the value's own
    // digits stand for it (entryText).
    struct TypedEntries {
        std::string windowWidth; // either window's width edit
        std::string rectangleFilling;
        std::string lifterThreshold;
        std::string averagingFrames; // the visualization window's averaging edit
        std::string gaussDeviation;  // the Gauss deviation numerator
        std::string searchGaussRange;
        std::string searchBestPartRange;
        std::string searchAveragingFrames;
    } typed;
    // The start window's averaging edit while it is enabled (a width change takes a usable count
    // from it); nullopt while the edit is disabled.
    std::optional<std::string> startAveragingEntry;

    // Names of the four category fields (phon, person, gender, age by default).
    std::array<std::string, 4> categoryNames{"phon", "person", "gender", "age"};

    // "Nbr of sounds examples" of the windows search: the text as typed (the init file keeps
    // it verbatim) and its value once it has been read as a number.
    std::string searchExamplesText = "20";
    std::uint16_t searchExamplesPerClass = 20;
    // Windows search (the visualization window's "Windows search" group).
    std::pair<std::int16_t, std::int16_t> searchGaussIndexRange{1, 200};
    std::pair<std::int16_t, std::int16_t> searchBestPartRange{-20, 20};
    std::int32_t searchAveragingFrames =
        41; // ViewerSearchAveragingEdit "Nbr of frames in averaging"
    bool printBestPartProcess = true;
    bool printOnlyBestParts = true;
    bool overwriteReports = true;
    bool printAllSoundsIndex = false;
    bool printSelectedSoundsIndexes = true;

    AnalysisSettings();
};

// Stored contributions of one averaging slot: rows x (halfWidth+1) 80-bit values.
struct History {
    std::uint32_t rows = 0;
    std::uint32_t rowLength = 0;
    std::vector<long double> values;

    long double* row(std::uint32_t r) { return values.data() + std::size_t(r) * rowLength; }
    const long double* row(std::uint32_t r) const {
        return values.data() + std::size_t(r) * rowLength;
    }
    void reset(std::uint32_t newRows, std::uint32_t newRowLength) {
        rows = newRows;
        rowLength = newRowLength;
        values.assign(std::size_t(newRows) * newRowLength, 0.0L);
    }
};

// One record of the category file: the labels of one sample.
struct TCath {
    char TcPhon = 0;
    char TcPerson = 0;
    char TcGender = 0;
    std::uint8_t TcAge = 0;
};

// The per-portion fields of the results file's data record; the stream cells are streamArray.
struct OutputRecord {
    std::uint32_t out_sliceNbr = 0;
    char phon = 0;
    char person = 0;
    char gender = 0;
    std::uint8_t age = 0;
    float pF0 = 0; // F0 of the portion, or the last one found
};

// One portion's vectors as a slide captures them (written to the report on request).
struct Slide {
    std::vector<float> signal, weightedSignal, powerSpectr, slideAngle, powerCepstr, smoothedSpectr,
        melSmoothSpectr, melCepstr, cPCarr, vPCarr, vPSarr;
    std::vector<std::vector<float>> cPSarr; // one per averaging slot
    TCath categories;

    void clear();
};

struct RunState {
    std::vector<std::int16_t> signal;
    std::uint32_t sampleCount = 0;
    long double signalMean = 0;
    long double signalStdDev = 0;
    bool readingBreak = false;

    std::int32_t position = 0;
    std::uint32_t endPosition = 0;
    std::int32_t cathRecordCount = 0;
    std::uint32_t portionNbr = 0;
    std::uint32_t savedCount = 0;
    std::uint32_t lastSavedPortion = 0;
    Command command = Command::Idle;
    bool weightsDirty = false;
    bool weightsStale = false; // settings refreshed, weights not yet (workers weighted for us)
    bool averagingRunActive = false;
    // Nobody reads this portion's T0 and averaging components (a search frame before the last
    // of its averaging run, nothing shown): only the running sums move on.
    bool frameResultsUnread = false;
    bool exampleStarted = false;
    bool saveRecordRequested = false;
    // Portions whose slide is written without an operator's click (the batch tool's --slides).
    std::vector<std::uint32_t> requestedSlides;
    bool windowsSearchRunning = false;
    bool searchBreakRequested = false; // the search button pressed while the search runs
    bool bordersRedrawRequested = false;
    bool forceWait = false;
    bool repeatRequested = false;

    std::vector<double> weights, frameRe, frameIm, rawPortion, powerSpectrum, phase, cepstrumRe,
        cepstrumIm, pcCopy, componentVector, cosTable, sinTable;
    std::vector<std::uint16_t> bitReversal;
    std::uint16_t fftStages = 0;
    std::vector<double> filterGain;
    std::vector<std::uint16_t> melBin;
    std::vector<double> melFreq;
    std::vector<double> melScratch;   // melWarp's result vector, sized with the width
    std::vector<double> alignScratch; // the regression-aligned plot's curve

    std::vector<std::vector<double>> meanSum; // one per slot
    std::vector<History> history;             // one per slot
    std::vector<std::uint32_t> historyCount, historyRow;

    std::uint16_t t0Index = 0;
    double f0Hz = 0;
    float cepstrumAtT0 = 0;
    std::uint16_t t0FixedIndex = 0;
    float cepstrumAtT0Fixed = 0;
    float vpsStdDev = 0;
    TCath categoryRecord; // labels of the current portion

    // Category codes met since the program started (never cleared: they span every run).
    std::bitset<256> metPhonSet, metPersonSet, metGenderSet, metAgeSet;
    std::uint8_t metPhonCount = 0, metPersonCount = 0, metGenderCount = 0, metAgeCount = 0;

    // Chosen files of the run and which outputs are open.
    std::filesystem::path wavePath, cathPath, resultsPath, reportPath, gaussPath;
    // Where the program (and its init file) lives.
    std::filesystem::path programDirectory;
    long double weightsMean = 0;

    // Which spectrum-modulus routine the pass uses (chosen at each pass start).
    bool filteredModulus = false;

    // Output streams: slot map and the current record's stream cells.
    bool resultsFileOpen = false;
    std::uint8_t nbrOfStreams = 0;
    std::array<std::uint8_t, streamSlotEntries> streamSlot{};
    std::vector<std::string> streamNames; // per slot
    std::vector<float> streamArray;       // nbrOfStreams rows of halfWidth+1 values
    OutputRecord outputRecord;
    // Codes of the output and standardize boxes (also stored in the init file) and whether the
    // influence codes of the stream descriptors have been worked out in this program's life.
    std::uint16_t outputCode = 0;
    std::uint16_t standardizeCode = 0;
    bool influenceCodesReady = false;

    // Run bookkeeping of the driver and the visualization window's stepping state.
    std::int32_t finalPosition = 0;
    bool outputsChanged = false;
    bool runFinished = false;
    // An "F0 will NOT be evaluated" notice was shown and no "WILL be evaluated" since.
    bool f0OffNotice = false;
    bool autoContinuous = false;
    std::uint16_t markerBackOffset = 0;
    std::int32_t stripPageStart = 0;
    std::uint16_t t0DashLength = 5;

    Slide slide;
    FastTransformTables fast;
    ShortCosineTable shortCosines;
    // Run every transform through fftInPlace itself (the reference the fast paths are tested
    // against) and compute every vector, read or not.
    bool referenceTransforms = false;
    // Threads that analyse a continuous pass's portions, the pass's own included (0 or 1: the
    // pass's own thread alone).
    unsigned portionWorkers = 0;

    RunState();
};

// The typed entry, or the value's digits when nothing was typed.
template <typename Value> std::string entryText(const std::string& typed, Value value) {
    if constexpr (std::is_convertible_v<Value, std::string>)
        return typed.empty() ? std::string(value) : typed;
    else
        return typed.empty() ? std::to_string(value) : typed;
}

// Label captions that messages quote.
inline constexpr std::string_view lifterLabelCaption = "cepstral lifter cut-off treshold";

// A curve is drawn when graphs are shown and its toggle is on.
inline bool wantsPlot(const AnalysisSettings& settings, bool toggle) {
    return settings.showGraphs && toggle;
}

// The cells of a stream's slot in the current output record; empty when the stream has no slot.
std::span<float> streamCells(RunState& state, int slotEntry, std::uint16_t halfWidth);

// An integer typed into an edit (blanks around it and a leading "+" allowed); nullopt for
// anything else.
std::optional<long long> parseInteger(std::string_view text);

// Round(2^Round(log2 entry)); nullopt when the entry or its power of 2 exceeds 65535 or is < 1.
std::optional<std::uint16_t> nearestPowerOfTwo(long long entry);

// Applies a width typed into one of the two width edits. Throws std::invalid_argument (and
// changes nothing) on a non-integer, non-positive or too large entry.
void setWindowWidth(AnalysisSettings& settings, RunState& state, Host& host, std::string_view text);

// Reads and clips the lifter threshold typed into an edit; returns the text to write back.
std::string setLifterThreshold(AnalysisSettings& settings, std::string_view text);

// The hop the programs start with where the settings have none (jumpMs 0 gives no hop).
inline constexpr double defaultJumpMs = 10.0;

// jumpPoints := Round(rate/1000 * jumpMs); throws std::out_of_range when it does not fit 16 bits.
void setJumpFromRate(AnalysisSettings& settings, Host& host, double rate);

// Why jumpMs gives no usable hop at `rate` (0 samples, or more than 16 bits hold), in words for
// the operator; nullopt when the hop is usable. A run checks it as soon as the WAV's rate is
// known, before any output file is opened.
std::optional<std::string> jumpProblem(const AnalysisSettings& settings, double rate);

// Sizes every width-dependent buffer for the current windowWidth.
void allocateWidthBuffers(AnalysisSettings& settings, RunState& state, Host& host);

// The analysis switches the chosen streams and shown curves need (steps without questions).
void deriveAnalysisNeeds(AnalysisSettings& settings);

// Slot numbers of the chosen streams: ids 0..10 in order, then the 20 multi-mean sub-streams.
void assignStreamSlots(const AnalysisSettings& settings, RunState& state);

} // namespace spectral
