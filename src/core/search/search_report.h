// The text lines the windows search writes into the report and into the Gauss search results
// file: plain text meant for reading and for pasting into a spreadsheet.
//
// Conventions a reader trips over:
//  * Every function returns whole lines ending in CR LF; a "\r\n" inside a literal is a line
//    break that belongs to the text (several heads start or end with an empty line that way).
//  * Right-aligned in w: blanks in front up to w characters, a longer text is never cut. A
//    category character in w is w - 1 blanks and the character; the age is a number.
//  * Example numbers are 0-based, as the search counts them.
#pragma once

#include "analysis/settings.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spectral {


// The name of a window shape in the search tables: the first 15 characters of its caption in
// the visualization window's shape choice, with the first '&' then removed (so the two Blackman
// shapes lose their last letter).
std::string searchShapeName(int shape);
// The shape's caption with its first '&' removed ("Hamming").
std::string searchShapeCaption(int shape);

// --- driver --------------------------------------------------------------------------------
std::string searchBanner(); // the "windowsSearch" rule line
std::string searchTitle();  // "Results of searching for the best weighting window"
// After the first pass, into the Gauss file.
std::string gaussClosingLines(std::string_view timeStamp, std::uint32_t analysedFrames);
// After the first pass, into the report: means and spreads of the two best-index series.
std::string searchSummaryTable(std::uint16_t meanVpsIndex, long double stdDevVpsIndex,
                               std::uint16_t meanT0Index, long double stdDevT0Index,
                               std::uint32_t gaussExamples);
// The rule of every search end, completed or broken.
std::string searchEndRule();
std::string searchFinishedStatus(std::string_view reportPath);
std::string searchFinishLine(std::string_view timeStamp, std::uint32_t analysedFrames);

// --- findBestPortions ----------------------------------------------------------------------
// The notes that explain the table's columns; the long layout explains three more.
std::string bestPartNotes(std::uint16_t jumpPoints, bool onlyBestParts);
// Five head lines; the long layout repeats its candidate block `blocks` times.
std::string bestPartTableHead(bool onlyBestParts, int blocks);
std::string bestPartRowStart(std::int32_t example);
// One analysed candidate (long layout only).
std::string bestPartCandidate(std::int32_t m, std::int64_t candidate, std::uint16_t t0Index,
                              std::uint32_t bestAddress, float cepstrumAtT0, float bestValue);
// The best part of the example, its categories and the row end.
std::string bestPartEnd(std::int32_t bestIndex, std::uint16_t t0Index, std::uint32_t bestAddress,
                        float bestValue, const TCath& categories);
std::string bestPartClosingRule(int blocks);
std::string bestPartHistogram(std::int32_t low, const std::vector<std::uint32_t>& counts);

// --- WSperformer ---------------------------------------------------------------------------
// The texts of the seven visualization-window fields the parameter header lists.
struct SearchFieldTexts {
    std::string windowWidth, rectangleFilling, lifterThreshold, averagingFrames, examples,
        gaussRange, bestPartRange;
};
std::string searchParameterHeader(std::string_view timeStamp, std::string_view wavePath,
                                  std::string_view cathPath, const SearchFieldTexts& fields,
                                  std::uint16_t gaussRatioDivisor);
// The status line that opens the final results.
std::string finalResultsTitle(std::string_view status);
// The explanatory notes, the spreadsheet names and the 17-column head between two rules.
std::string finalResultsNotes(std::uint16_t gaussRatioDivisor);
// The three 135-character lines of the column head.
std::string finalResultsColumnHead();

// The values of one data row.
struct SearchRow {
    std::int32_t example = 0;
    std::uint32_t address = 0;
    TCath categories;
    int shape = 0;
    std::string name;
    double gaussDeviation = 0;
    std::string gaussIndexText; // the Gauss deviation field as shown
    std::uint16_t t0Index = 0, t0FixedIndex = 0;
    float cepstrumAtT0Fixed = 0, cepstrumAtT0 = 0, vpsStdDev = 0;
    std::uint16_t vpsMaxGaussIndex = 0, t0MaxGaussIndex = 0;
};
enum class BestRowKind { StDevBest, T0Best };

// A Gauss run of the first pass.
std::string searchRunRow(const SearchRow& row);
// A Gauss run at one of the two mean indices in the final pass.
std::string searchBestRow(const SearchRow& row, BestRowKind kind);
// What the last run of a shape left, in the final pass.
std::string searchShapeRow(const SearchRow& row);

} // namespace spectral
