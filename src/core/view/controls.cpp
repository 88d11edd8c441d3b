/*
 * Builds one lookup table from the control list, with each control's name, window, kind, caption
 * and layout name, and maps each stream and each WAV header field to its controls through fixed
 * arrays. Every lookup indexes its array with at(), so an index past the end throws
 * std::out_of_range instead of reading another control's entry.
 */
#include "view/controls.h"

#include "base/stream.h"

#include <array>

namespace spectral {

namespace {

// The same macro list that numbers the Control enum fills this array, so row i describes the
// control whose value is i. The #name in the row turns the enumerator into its text, for example
// "StartRunButton".
constexpr std::array<ControlInfo, controlCount> table = {{
#define SPECTRAL_CONTROL_INFO(name, window, kind, caption, layoutName)                             \
    {#name, ControlWindow::window, ControlKind::kind, caption, layoutName},
    SPECTRAL_CONTROLS(SPECTRAL_CONTROL_INFO)
#undef SPECTRAL_CONTROL_INFO
}};

// Ordered by Stream id, from 0 (Signal) to 11 (MultiMean). Stream::vPS, id 5, picks
// StartStreamVPSBox.
constexpr std::array<Control, streamCount> startBoxes = {
    Control::StartStreamSignalBox, Control::StartStreamPSBox,  Control::StartStreamAPSBox,
    Control::StartStreamSPSBox,    Control::StartStreamCPSBox, Control::StartStreamVPSBox,
    Control::StartStreamMsPSBox,   Control::StartStreamPCBox,  Control::StartStreamCPCBox,
    Control::StartStreamVPCBox,    Control::StartStreamMPCBox, Control::StartStreamMultiMeanBox,
};
// Same order as startBoxes. The layout numbers of these boxes do not run in stream order (aPS is
// CheckBox37, sPS is CheckBox33), so the mapping has to go by name.
constexpr std::array<Control, streamCount> outputBoxes = {
    Control::ViewerOutputSignalBox, Control::ViewerOutputPSBox,  Control::ViewerOutputAPSBox,
    Control::ViewerOutputSPSBox,    Control::ViewerOutputCPSBox, Control::ViewerOutputVPSBox,
    Control::ViewerOutputMsPSBox,   Control::ViewerOutputPCBox,  Control::ViewerOutputCPCBox,
    Control::ViewerOutputVPCBox,    Control::ViewerOutputMPCBox, Control::ViewerOutputMultiMeanBox,
};
// Index 0 is the chunk id and 12 the data length. headerValues keeps the same order, so one index
// gives a caption and its value.
constexpr std::array<Control, waveHeaderFieldCount> headerCaptions = {
    Control::StartWaveChunkIdCaption,        Control::StartWaveFileLengthCaption,
    Control::StartWaveFormatCaption,         Control::StartWaveFmtIdCaption,
    Control::StartWaveFmtLengthCaption,      Control::StartWaveFormatTagCaption,
    Control::StartWaveChannelsCaption,       Control::StartWaveSampleRateCaption,
    Control::StartWaveBytesPerSecondCaption, Control::StartWaveBlockAlignCaption,
    Control::StartWaveBitsPerSampleCaption,  Control::StartWaveDataIdCaption,
    Control::StartWaveDataLengthCaption,
};
constexpr std::array<Control, waveHeaderFieldCount> headerValues = {
    Control::StartWaveChunkIdValue,        Control::StartWaveFileLengthValue,
    Control::StartWaveFormatValue,         Control::StartWaveFmtIdValue,
    Control::StartWaveFmtLengthValue,      Control::StartWaveFormatTagValue,
    Control::StartWaveChannelsValue,       Control::StartWaveSampleRateValue,
    Control::StartWaveBytesPerSecondValue, Control::StartWaveBlockAlignValue,
    Control::StartWaveBitsPerSampleValue,  Control::StartWaveDataIdValue,
    Control::StartWaveDataLengthValue,
};

} // namespace

const ControlInfo& controlInfo(Control control) {
    return table.at(static_cast<std::size_t>(control));
}

Control startStreamBox(Stream stream) {
    return startBoxes.at(streamIndex(stream));
}

Control outputStreamBox(Stream stream) {
    return outputBoxes.at(streamIndex(stream));
}

// A negative field converts to a huge size_t, so it throws just like any field above 12.
Control waveHeaderCaption(int field) {
    return headerCaptions.at(static_cast<std::size_t>(field));
}

Control waveHeaderValue(int field) {
    return headerValues.at(static_cast<std::size_t>(field));
}

} // namespace spectral
