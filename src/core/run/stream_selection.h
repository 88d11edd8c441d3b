// Which analyses the chosen output streams and the shown curves need, and the rules that keep
// the stream, standardize and analysis boxes of the two windows in step. Both windows call these
// from their handlers; the handlers set their widgets without running further handlers, so every
// consequence of a change is carried out here, once.
//
// The settings are the truth: streamChosen, standardizeStream, curves, showGraphs, forceF0 and
// ccrBundle are read, the do... switches are derived, and the view receives the box states.
#pragma once

#include "analysis/settings.h"
#include "view/controls.h"
#include "base/stream.h"

#include <optional>
#include <string>

namespace spectral {

class Host;
class RunView;
struct RunFiles;

enum class SelectionOrigin { StartWindow, Viewer };

// Need derivation. Asks the F0 question when nothing needs the power cepstrum, shows the F0
// notices, writes the switches into both windows' analysis boxes and resizes the per-slot
// averaging tables. From the start window with the results file open it re-registers the streams
// (WhatToSave, with a report section). `forceF0Enabled`: whether "Force F0 calculation" can be
// clicked (it cannot while the outputs are locked).
void evaluateAnalysisNeeds(AnalysisSettings& settings, RunState& state, RunFiles& files,
                           Host& host, SelectionOrigin origin, bool forceF0Enabled = false);

// The start window's box of stream 0..10 was clicked (or set by the program).
void chooseStartStream(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                       Stream stream, bool chosen);
// The start window's multi-mean box (stream 11).
void chooseStartMultiMean(AnalysisSettings& settings, RunState& state, RunFiles& files,
                          Host& host, bool chosen);
// The start window's "CCR bundle" group.
void chooseStartBundle(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                       std::uint8_t bundle);
// A stream's standardization chosen in either window: the start window's standardize box and
// the "$" of the output caption follow (stream 2 has none).
void standardizeFromStart(AnalysisSettings& settings, Host& host, Stream stream, bool checked);
// The output lock on the start window's stream and standardize boxes (multi mean keeps the
// single streams disabled while it is chosen).
void enableStartOutputBoxes(const AnalysisSettings& settings, RunView& view, bool unlocked);
// "Save chosen streams".
void saveChosenStreamsClicked(AnalysisSettings& settings, const RunState& state, Host& host,
                              bool checked);

// The caption of the visualization window's output box of a stream: empty while the box is
// unchecked, otherwise the stream's name with a "$" after its first "." while the stream is
// standardized.
std::string outputBoxCaption(const AnalysisSettings& settings, Stream stream);
// "11. Multi Mean (mmvPS)" and so on, for the current bundle.
std::string multiMeanCaption(const AnalysisSettings& settings);

// The start window's standardize and analysis boxes of a stream; nullopt where it has none.
std::optional<Control> startStandardizeBox(Stream stream);
std::optional<Control> startAnalysisBox(Stream stream);
// The analysis switch the analyses column shows in a stream's row.
bool analysisSwitch(const AnalysisSettings& settings, Stream stream);

} // namespace spectral
