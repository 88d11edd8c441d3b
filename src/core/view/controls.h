// Every control of the two windows that the analysis writes to or that a reader of the code
// meets, in one table: the name by meaning used in the code, the window (Start: the start window
// with the parameters and the run button; Viewer: the visualization window that draws each
// portion), the widget kind, the caption the control shows at creation (for a read-out without
// a caption of its own, a bracketed description of what it shows), and the control's name in
// the window's layout, which is how the layout tables of the windows refer to it.
#pragma once

#include <cstdint>
#include <string_view>

namespace spectral {

// An opaque declaration with the underlying type fixed, so the lookup functions below can take a
// Stream by value without the stream header. It only compiles if the definition also uses
// std::uint8_t.
enum class Stream : std::uint8_t;

// The window column of the table. In every row, Start goes with a layout name prefixed "Form1."
// and Viewer with "Form2.".
enum class ControlWindow : std::uint8_t { Start, Viewer };
// The kind column of the table. Each row names one of these enumerators bare, because the
// expansion in controls.cpp writes ControlKind::kind. A misspelt kind therefore fails to compile
// instead of giving a wrong entry.
enum class ControlKind : std::uint8_t {
    // Covers more than the plain buttons: StartHaltButton and StartFinishButton have SpeedButton
    // layout names, and ViewerPlayButton is a BitBtn. The kind does not follow the prefix of the
    // layout name.
    Button,
    // The most common kind. Several groups are parallel sets, one per stream or spectrum: the
    // start window's analysis, standardize and stream boxes, and the viewer's curve, align,
    // output, analyses and standardize boxes.
    CheckBox,
    // Used by one row, StartPrintersBox.
    ComboBox,
    // The caption of an edit is the text it holds at creation. For most edits that is a
    // descriptive text; ViewerCepstrumRangeEdit starts with "1000".
    Edit,
    // Also used for read-outs that the analysis overwrites, such as file paths, sizes and times,
    // or the viewer's counts of distinct codes. Their captions are bracketed descriptions rather
    // than text shown at creation.
    Label,
    // Used by the four category panels of the viewer: phon, person, age and gender.
    Memo,
    // Two rows: StartReadingProgress for reading the wave file and ViewerSearchProgress for the
    // windows search.
    ProgressBar,
    // Eleven rows: four in the start window and seven in the viewer. Three of the start window's
    // groups (Filter, CCR bundle, F0 win) have a viewer group with the same caption.
    RadioGroup,
    // One row, StartStatusBar, which the table describes as having three panels.
    StatusBar,
    // Three rows, all in the start window: the signal preview strip, the filter shape drawing and
    // the weighting window drawing.
    Panel,
    // Four rows, two per window, including the viewer's "Windows search" box. A group box here is
    // only a container caption; the radio groups have their own kind.
    GroupBox,
};

// clang-format off
#define SPECTRAL_CONTROLS(X) \
    X(StartRunButton, Start, Button, "Step analysis (Run)", "Form1.Button3") \
    X(StartShowViewerButton, Start, Button, "Visualization window", "Form1.Button4") \
    X(StartHaltButton, Start, Button, "HALT!", "Form1.SpeedButton5") \
    X(StartFinishButton, Start, Button, "Finish", "Form1.SpeedButton4") \
    X(StartBreakReadingButton, Start, Button, "Break reading (at full %)", "Form1.Button5") \
    X(StartPreviewNextButton, Start, Button, "Next", "Form1.Button6") \
    X(StartPreviewContinuousButton, Start, Button, "Continuos", "Form1.Button7") \
    X(StartPreviewExitButton, Start, Button, "Exit", "Form1.Button8") \
    X(StartPreviewBackButton, Start, Button, "Back", "Form1.Button9") \
    X(StartPreviewBeginButton, Start, Button, "Begin", "Form1.Button10") \
    X(StartPreviewHalveButton, Start, Button, "x/2", "Form1.Button11") \
    X(StartPreviewDoubleButton, Start, Button, "2*x", "Form1.Button12") \
    X(StartPreviewBack10Button, Start, Button, "<10", "Form1.Button13") \
    X(StartPreviewForward10Button, Start, Button, "10>", "Form1.Button14") \
    X(StartPreviewRepeatButton, Start, Button, "Repeat", "Form1.Button15") \
    X(StartPreviewBack1Button, Start, Button, "<1", "Form1.Button16") \
    X(StartPreviewForward1Button, Start, Button, ">1", "Form1.Button17") \
    X(StartAnalysisCPCBox, Start, CheckBox, "Time co&nstant PC (cPC)", "Form1.CheckBox1") \
    X(StartAnalysisVPCBox, Start, CheckBox, "Time varyin&g PC (vPC)", "Form1.CheckBox2") \
    X(StartAnalysisMultiMeanBox, Start, CheckBox, "Multi m&ean cPS (mmcPS)", "Form1.CheckBox3") \
    X(StartContinuousBox, Start, CheckBox, "continuous analysis", "Form1.CheckBox7") \
    X(StartStepwiseBox, Start, CheckBox, "stepwise analysis", "Form1.CheckBox8") \
    X(StartShowGraphicsBox, Start, CheckBox, "Show graphics", "Form1.CheckBox10") \
    X(StartAnalysisMsPSBox, Start, CheckBox, "Smoothed &mel PS (msPS)", "Form1.CheckBox11") \
    X(StartAnalysisMPCBox, Start, CheckBox, "&Mel power cepstrum (mPC)", "Form1.CheckBox12") \
    X(StartAnalysisPSBox, Start, CheckBox, "Power &spectrum (PS)", "Form1.CheckBox14") \
    X(StartAnalysisPCBox, Start, CheckBox, "Power &cepstrum (PC)", "Form1.CheckBox15") \
    X(StartAnalysisSPSBox, Start, CheckBox, "Cepstraly sm&oothed PS (sPS)", "Form1.CheckBox16") \
    X(StartAnalysisCPSBox, Start, CheckBox, "&Time constant PS (cPS)", "Form1.CheckBox17") \
    X(StartAnalysisVPSBox, Start, CheckBox, "Time &varying PS (vPS)", "Form1.CheckBox18") \
    X(StartStandardizeSignalBox, Start, CheckBox, "(standardize box of stream 0)", "Form1.CheckBox29") \
    X(StartStandardizePSBox, Start, CheckBox, "(standardize box of stream 1)", "Form1.CheckBox30") \
    X(StartStandardizeSPSBox, Start, CheckBox, "(standardize box of stream 3)", "Form1.CheckBox31") \
    X(StartStandardizeCPSBox, Start, CheckBox, "(standardize box of stream 4)", "Form1.CheckBox32") \
    X(StartStandardizeVPSBox, Start, CheckBox, "(standardize box of stream 5)", "Form1.CheckBox33") \
    X(StartStandardizeMsPSBox, Start, CheckBox, "(standardize box of stream 6)", "Form1.CheckBox34") \
    X(StartStandardizePCBox, Start, CheckBox, "(standardize box of stream 7)", "Form1.CheckBox35") \
    X(StartStandardizeCPCBox, Start, CheckBox, "(standardize box of stream 8)", "Form1.CheckBox36") \
    X(StartStandardizeVPCBox, Start, CheckBox, "(standardize box of stream 9)", "Form1.CheckBox37") \
    X(StartStandardizeMPCBox, Start, CheckBox, "(standardize box of stream 10)", "Form1.CheckBox38") \
    X(StartStandardizeMultiMeanBox, Start, CheckBox, "(standardize box of stream 11)", "Form1.CheckBox39") \
    X(StartHibernateBox, Start, CheckBox, "Hibernate when finished", "Form1.CheckBox60") \
    X(StartPrintersBox, Start, ComboBox, "See printers installed on this comp", "Form1.ComboBoxEx1") \
    X(StartMelBasisEdit, Start, Edit, "mel basis", "Form1.Edit5") \
    X(StartF0MaxEdit, Start, Edit, "&F0Max (Hz)", "Form1.Edit11") \
    X(StartAnalysisModeGroup, Start, GroupBox, "Analysis mode", "Form1.GroupBox1") \
    X(StartPreviewBox, Start, GroupBox, "Signal preview manipulation box", "Form1.GroupBox5") \
    X(StartPreviewFirstLabel, Start, Label, "Signal preview", "Form1.Label46") \
    X(StartStreamsCutOffLabel, Start, Label, "Results recordings cut off!!", "Form1.Label58") \
    X(StartPointerLabel, Start, Label, "(screen coordinates of the pointer)", "Form1.Label60") \
    X(StartPreviewStartLabel, Start, Label, "Start", "Form1.Label65") \
    X(StartPreviewEndLabel, Start, Label, "End", "Form1.Label66") \
    X(StartPreviewStrip, Start, Panel, "(signal preview strip)", "Form1.Panel2") \
    X(StartFilterGroup, Start, RadioGroup, "Filter", "Form1.RadioGroup2") \
    X(StartBundleGroup, Start, RadioGroup, "CCR bundle", "Form1.RadioGroup4") \
    X(StartStreamSignalBox, Start, CheckBox, "0.  Original input window", "Form1.CheckBox5") \
    X(StartStreamPSBox, Start, CheckBox, "1.  Power &spectrum (PS)", "Form1.CheckBox40") \
    X(StartStreamAPSBox, Start, CheckBox, "2.  Spectrum phase  (aPS)", "Form1.CheckBox4") \
    X(StartStreamSPSBox, Start, CheckBox, "3.  Cepstraly &smoothed PS (sPS)", "Form1.CheckBox41") \
    X(StartStreamCPSBox, Start, CheckBox, "4.  Time constant PS (cPS)", "Form1.CheckBox42") \
    X(StartStreamVPSBox, Start, CheckBox, "5.  Time varying PS  (vPS)", "Form1.CheckBox43") \
    X(StartStreamMsPSBox, Start, CheckBox, "6.  Smoothed &mel PS (msPS)", "Form1.CheckBox44") \
    X(StartStreamPCBox, Start, CheckBox, "7.  Power &cepstrum (PC)", "Form1.CheckBox45") \
    X(StartStreamCPCBox, Start, CheckBox, "8.  Time constant PC (cPC)", "Form1.CheckBox46") \
    X(StartStreamVPCBox, Start, CheckBox, "9.  Time varying PC (vPC)", "Form1.CheckBox47") \
    X(StartStreamMPCBox, Start, CheckBox, "10.  Mel power cepstr&um (mPC)", "Form1.CheckBox48") \
    X(StartStreamMultiMeanBox, Start, CheckBox, "11.  Multi mean  (mm cPS or cPC or vPS or vPC)", "Form1.CheckBox49") \
    X(StartSaveStreamsBox, Start, CheckBox, "Save chosen streams", "Form1.CheckBox57") \
    X(StartHalfPointsBox, Start, CheckBox, "Show only a half points", "Form1.CheckBox6") \
    X(StartSamplingRateEdit, Start, Edit, "Sampling rate  (Hz)", "Form1.Edit1") \
    X(StartJumpSamplesEdit, Start, Edit, "nbr of samples/jump", "Form1.Edit2") \
    X(StartWindowWidthEdit, Start, Edit, "Widows width (points, power of 2)", "Form1.Edit9") \
    X(StartJumpMsEdit, Start, Edit, "&Jump (ms)", "Form1.Edit10") \
    X(StartLifterEdit, Start, Edit, "cepstral lifter cut-off treshold", "Form1.Edit12") \
    X(StartRectangleFillingEdit, Start, Edit, "(rectangle filling, beside \"&Rectangle\")", "Form1.Edit15") \
    X(StartGaussSmearEdit, Start, Edit, "Distrib. smear - a number of standard deviations", "Form1.Edit16") \
    X(StartAveragingFramesEdit, Start, Edit, "Constant contribution remove Frame nbr in averaging", "Form1.Edit24") \
    X(StartCathPathLabel, Start, Label, "(category file path)", "Form1.Label3") \
    X(StartWavePathLabel, Start, Label, "(wave file path)", "Form1.Label9") \
    X(StartWaveParametersLabel, Start, Label, "WAV data parameters", "Form1.Label11") \
    X(StartWaveChunkIdCaption, Start, Label, "(wave header caption: ChunkId)", "Form1.Label12") \
    X(StartWaveFileLengthCaption, Start, Label, "(wave header caption: FileLength)", "Form1.Label13") \
    X(StartWaveFormatCaption, Start, Label, "(wave header caption: Format)", "Form1.Label14") \
    X(StartWaveFmtIdCaption, Start, Label, "(wave header caption: FmtId)", "Form1.Label15") \
    X(StartWaveFmtLengthCaption, Start, Label, "(wave header caption: FmtLength)", "Form1.Label16") \
    X(StartWaveFormatTagCaption, Start, Label, "(wave header caption: FormatTag)", "Form1.Label17") \
    X(StartWaveChannelsCaption, Start, Label, "(wave header caption: Channels)", "Form1.Label18") \
    X(StartWaveSampleRateCaption, Start, Label, "(wave header caption: SampleRate)", "Form1.Label19") \
    X(StartWaveBytesPerSecondCaption, Start, Label, "(wave header caption: BytesPerSecond)", "Form1.Label20") \
    X(StartWaveBlockAlignCaption, Start, Label, "(wave header caption: BlockAlign)", "Form1.Label21") \
    X(StartWaveBitsPerSampleCaption, Start, Label, "(wave header caption: BitsPerSample)", "Form1.Label22") \
    X(StartWaveDataIdCaption, Start, Label, "(wave header caption: DataId)", "Form1.Label23") \
    X(StartWaveDataLengthCaption, Start, Label, "(wave header caption: DataLength)", "Form1.Label24") \
    X(StartWaveChunkIdValue, Start, Label, "(wave header value: ChunkId)", "Form1.Label25") \
    X(StartWaveFileLengthValue, Start, Label, "(wave header value: FileLength)", "Form1.Label26") \
    X(StartWaveFormatValue, Start, Label, "(wave header value: Format)", "Form1.Label27") \
    X(StartWaveFmtIdValue, Start, Label, "(wave header value: FmtId)", "Form1.Label28") \
    X(StartWaveFmtLengthValue, Start, Label, "(wave header value: FmtLength)", "Form1.Label29") \
    X(StartWaveFormatTagValue, Start, Label, "(wave header value: FormatTag)", "Form1.Label30") \
    X(StartWaveChannelsValue, Start, Label, "(wave header value: Channels)", "Form1.Label31") \
    X(StartWaveSampleRateValue, Start, Label, "(wave header value: SampleRate)", "Form1.Label32") \
    X(StartWaveBytesPerSecondValue, Start, Label, "(wave header value: BytesPerSecond)", "Form1.Label33") \
    X(StartWaveBlockAlignValue, Start, Label, "(wave header value: BlockAlign)", "Form1.Label34") \
    X(StartWaveBitsPerSampleValue, Start, Label, "(wave header value: BitsPerSample)", "Form1.Label35") \
    X(StartWaveDataIdValue, Start, Label, "(wave header value: DataId)", "Form1.Label36") \
    X(StartWaveDataLengthValue, Start, Label, "(wave header value: DataLength)", "Form1.Label37") \
    X(StartCathSizeLabel, Start, Label, "(category file size)", "Form1.Label43") \
    X(StartWaveSizeLabel, Start, Label, "(wave file size)", "Form1.Label50") \
    X(StartWaveTimeLabel, Start, Label, "(wave file time)", "Form1.Label54") \
    X(StartCathTimeLabel, Start, Label, "(category file time)", "Form1.Label59") \
    X(StartGaussFilePathLabel, Start, Label, "(Gauss search file path)", "Form1.Label61") \
    X(StartGaussFileSizeLabel, Start, Label, "(Gauss search file size)", "Form1.Label62") \
    X(StartGaussFileTimeLabel, Start, Label, "(Gauss search file time)", "Form1.Label63") \
    X(StartTotalMeanLabel, Start, Label, "(total mean of the samples)", "Form1.Label68") \
    X(StartTotalDeviationLabel, Start, Label, "(total standard deviation of the samples)", "Form1.Label70") \
    X(StartResultsPathLabel, Start, Label, "(results file path)", "Form1.Label72") \
    X(StartResultsSizeLabel, Start, Label, "(results file size)", "Form1.Label74") \
    X(StartResultsTimeLabel, Start, Label, "(results file time)", "Form1.Label75") \
    X(StartPromptLabel, Start, Label, "Click start to begin", "Form1.Label90") \
    X(StartReadingPercentLabel, Start, Label, "(reading progress in percent)", "Form1.Label91") \
    X(StartReportPathLabel, Start, Label, "(report file path)", "Form1.Label93") \
    X(StartReportSizeLabel, Start, Label, "(report file size)", "Form1.Label94") \
    X(StartReportTimeLabel, Start, Label, "(report file time)", "Form1.Label95") \
    X(StartReadingProgress, Start, ProgressBar, "(reading progress)", "Form1.ProgressBar1") \
    X(StartF0WindowShapeGroup, Start, RadioGroup, "F0 win", "Form1.RadioGroup3") \
    X(StartWindowShapeGroup, Start, RadioGroup, "recognition windows shape", "Form1.RadioGroup7") \
    X(StartStatusBar, Start, StatusBar, "(status bar, three panels)", "Form1.StatusBar1") \
    X(StartFilterShapeLabel, Start, Label, "filter shape", "Form1.Label57") \
    X(StartFilterShapePanel, Start, Panel, "(filter shape drawing)", "Form1.Panel4") \
    X(StartWindowGraphTitleLabel, Start, Label, "(title of the weighting window drawing)", "Form1.Label5") \
    X(StartWindowGraphPanel, Start, Panel, "(weighting window drawing)", "Form1.Panel6") \
    X(ViewerBackButton, Viewer, Button, "Bac&k", "Form2.Button2") \
    X(ViewerNextButton, Viewer, Button, "&Next", "Form2.Button4") \
    X(ViewerSaveRecordButton, Viewer, Button, "Save &record", "Form2.Button5") \
    X(ViewerSaveHistoryButton, Viewer, Button, "Save &History", "Form2.Button10") \
    X(ViewerSearchButton, Viewer, Button, "Search Windows", "Form2.Button12") \
    X(ViewerSpectrumZoomResetButton, Viewer, Button, "reset", "Form2.Button19") \
    X(ViewerShowGraphsBox, Viewer, CheckBox, "Show g&raphs", "Form2.CheckBox1") \
    X(ViewerStepwiseBox, Viewer, CheckBox, "&Stepwise|continuos perf.", "Form2.CheckBox2") \
    X(ViewerOriginalSignalCurveBox, Viewer, CheckBox, "Original signal", "Form2.CheckBox7") \
    X(ViewerWeightedSignalCurveBox, Viewer, CheckBox, "Weighted signal", "Form2.CheckBox8") \
    X(ViewerPSCurveBox, Viewer, CheckBox, "Power spectrum (PS)", "Form2.CheckBox9") \
    X(ViewerSPSCurveBox, Viewer, CheckBox, "Smoothed PS (sPS)", "Form2.CheckBox10") \
    X(ViewerMsPSCurveBox, Viewer, CheckBox, "Mels from smoothed PS (msPS)", "Form2.CheckBox11") \
    X(ViewerVPSCurveBox, Viewer, CheckBox, "Time centralized PS (vPS)", "Form2.CheckBox12") \
    X(ViewerCPSCurveBox, Viewer, CheckBox, "Spectrum of time constant response (cPS)", "Form2.CheckBox13") \
    X(ViewerPCCurveBox, Viewer, CheckBox, "Power Cepstrum (PC)", "Form2.CheckBox14") \
    X(ViewerMPCCurveBox, Viewer, CheckBox, "Mel PC (mPC)", "Form2.CheckBox15") \
    X(ViewerVPCCurveBox, Viewer, CheckBox, "Time centralized PC (vPC)", "Form2.CheckBox16") \
    X(ViewerCPCCurveBox, Viewer, CheckBox, "PC of a time constant response (cPC)", "Form2.CheckBox17") \
    X(ViewerAlignSPSBox, Viewer, CheckBox, "(align sPS with PS)", "Form2.CheckBox19") \
    X(ViewerAlignMsPSBox, Viewer, CheckBox, "(align msPS with PS)", "Form2.CheckBox20") \
    X(ViewerAlignVPSBox, Viewer, CheckBox, "(align vPS with PS)", "Form2.CheckBox21") \
    X(ViewerAlignCPSBox, Viewer, CheckBox, "(align cPS with PS)", "Form2.CheckBox22") \
    X(ViewerOneSidedBox, Viewer, CheckBox, "One-sided spectra and cepstra graphs", "Form2.CheckBox23") \
    X(ViewerLockDiagnosticBox, Viewer, CheckBox, "Lock Diagnostic Box", "Form2.CheckBox24") \
    X(ViewerAPSCurveBox, Viewer, CheckBox, "Signal spectrum phase (aPS)", "Form2.CheckBox26") \
    X(ViewerAvPSCurveBox, Viewer, CheckBox, "Time centr. spectr. phase (avPS)", "Form2.CheckBox27") \
    X(ViewerAcPSCurveBox, Viewer, CheckBox, "Time mean spectr. phase (acPS)", "Form2.CheckBox28") \
    X(ViewerAPCCurveBox, Viewer, CheckBox, "Signal power cepstr. phase (aPC)", "Form2.CheckBox29") \
    X(ViewerOutputSignalBox, Viewer, CheckBox, "(output box of stream 0)", "Form2.CheckBox31") \
    X(ViewerOutputPSBox, Viewer, CheckBox, "(output box of stream 1)", "Form2.CheckBox32") \
    X(ViewerOutputAPSBox, Viewer, CheckBox, "(output box of stream 2)", "Form2.CheckBox37") \
    X(ViewerOutputSPSBox, Viewer, CheckBox, "(output box of stream 3)", "Form2.CheckBox33") \
    X(ViewerOutputCPSBox, Viewer, CheckBox, "(output box of stream 4)", "Form2.CheckBox36") \
    X(ViewerOutputVPSBox, Viewer, CheckBox, "(output box of stream 5)", "Form2.CheckBox35") \
    X(ViewerOutputMsPSBox, Viewer, CheckBox, "(output box of stream 6)", "Form2.CheckBox34") \
    X(ViewerOutputPCBox, Viewer, CheckBox, "(output box of stream 7)", "Form2.CheckBox41") \
    X(ViewerOutputCPCBox, Viewer, CheckBox, "(output box of stream 8)", "Form2.CheckBox44") \
    X(ViewerOutputVPCBox, Viewer, CheckBox, "(output box of stream 9)", "Form2.CheckBox43") \
    X(ViewerOutputMPCBox, Viewer, CheckBox, "(output box of stream 10)", "Form2.CheckBox42") \
    X(ViewerOutputMultiMeanBox, Viewer, CheckBox, "Multi Mean", "Form2.CheckBox45") \
    X(ViewerOutputAvPSBox, Viewer, CheckBox, "(output box of avPS, always disabled)", "Form2.CheckBox38") \
    X(ViewerOutputAcPSBox, Viewer, CheckBox, "(output box of acPS, always disabled)", "Form2.CheckBox39") \
    X(ViewerOutputAPCBox, Viewer, CheckBox, "(output box of aPC, always disabled)", "Form2.CheckBox40") \
    X(ViewerLockBreakBox, Viewer, CheckBox, "&Lock \"Break\"", "Form2.CheckBox61") \
    X(ViewerAveragingShowBox, Viewer, CheckBox, "Averaging show", "Form2.CheckBox62") \
    X(ViewerAlignMPCBox, Viewer, CheckBox, "(align mPC with PC)", "Form2.CheckBox63") \
    X(ViewerAlignVPCBox, Viewer, CheckBox, "(align vPC with PC)", "Form2.CheckBox64") \
    X(ViewerFindT0Box, Viewer, CheckBox, "Find T0", "Form2.CheckBox66") \
    X(ViewerPrintBestPartProcessBox, Viewer, CheckBox, "Print the best  part addresses - the whole searching process", "Form2.CheckBox69") \
    X(ViewerPrintOnlyBestPartsBox, Viewer, CheckBox, "Print only the best parts data", "Form2.CheckBox70") \
    X(ViewerShowT0AveragingBox, Viewer, CheckBox, "Show T0 during averaging process", "Form2.CheckBox75") \
    X(ViewerSpectrumGraphOffBox, Viewer, CheckBox, "Switch off spectrum graph", "Form2.CheckBox78") \
    X(ViewerStandardizeWeightedBox, Viewer, CheckBox, "(standardize box of the weighted signal)", "Form2.CheckBox83") \
    X(ViewerForceT0PlotBox, Viewer, CheckBox, "Force T0 plot show", "Form2.CheckBox94") \
    X(ViewerAlignCPCBox, Viewer, CheckBox, "(align cPC with PC)", "Form2.CheckBox97") \
    X(ViewerAbsoluteAlignBox, Viewer, CheckBox, "Absolute plots aligning", "Form2.CheckBox98") \
    X(ViewerJumpSamplesEdit, Viewer, Edit, "Number of samples/jump", "Form2.Edit1") \
    X(ViewerLifterEdit, Viewer, Edit, "cepstral lifter cut-off treshold", "Form2.Edit2") \
    X(ViewerStreamCountEdit, Viewer, Edit, "(number of output streams)", "Form2.Edit3") \
    X(ViewerGaussDeviationEdit, Viewer, Edit, "(Gauss deviation numerator)", "Form2.Edit4") \
    X(ViewerWindowWidthEdit, Viewer, Edit, "Widows width (points)", "Form2.Edit5") \
    X(ViewerRectangleFillingEdit, Viewer, Edit, "Rectanle filling", "Form2.Edit7") \
    X(ViewerSearchExamplesEdit, Viewer, Edit, "Nbr of sounds examples", "Form2.Edit8") \
    X(ViewerSearchGaussRangeEdit, Viewer, Edit, "Range of Gauss windows searching", "Form2.Edit9") \
    X(ViewerSearchBestPartRangeEdit, Viewer, Edit, "Best part search range", "Form2.Edit10") \
    X(ViewerSearchAveragingEdit, Viewer, Edit, "Nbr of frames in averaging", "Form2.Edit11") \
    X(ViewerSearchStageEdit, Viewer, Edit, "current stage", "Form2.Edit17") \
    X(ViewerAveragingFramesEdit, Viewer, Edit, "Nbr of frames  in averaging", "Form2.Edit24") \
    X(ViewerDiagnosticGroup, Viewer, GroupBox, "Diagnostic and analyses parameters Box", "Form2.GroupBox1") \
    X(ViewerCategory4NameLabel, Viewer, Label, "age", "Form2.Label5") \
    X(ViewerSearchAveragingLabel, Viewer, Label, "Nbr of frames in averaging", "Form2.Label9") \
    X(ViewerNewPersonGenderLabel, Viewer, Label, "(gender of the latest new person)", "Form2.Label10") \
    X(ViewerAnalysableSamplesLabel, Viewer, Label, "(samples that can be analysed)", "Form2.Label11") \
    X(ViewerNewPersonAgeLabel, Viewer, Label, "(age of the latest new person)", "Form2.Label13") \
    X(ViewerSearchPercentLabel, Viewer, Label, "%", "Form2.Label15") \
    X(ViewerSmallPanelTitleLabel, Viewer, Label, "(title of the filter or weights spectrum panel)", "Form2.Label18") \
    X(ViewerSearchStatusLabel, Viewer, Label, "(search status)", "Form2.Label20") \
    X(ViewerBestPartRangeLabel, Viewer, Label, "Best part search range", "Form2.Label24") \
    X(ViewerStepwiseHintLabel, Viewer, Label, "(how to turn stepwise analysis on or off)", "Form2.Label29") \
    X(ViewerPortionCountLabel, Viewer, Label, "(number of portions)", "Form2.Label30") \
    X(ViewerWeightsMeanLabel, Viewer, Label, "(mean of the window weights)", "Form2.Label32") \
    X(ViewerWeightsDeviationLabel, Viewer, Label, "(standard deviation of the window weights)", "Form2.Label34") \
    X(ViewerAgeCodeCountLabel, Viewer, Label, "(distinct age codes)", "Form2.Label46") \
    X(ViewerGenderCodeCountLabel, Viewer, Label, "(distinct gender codes)", "Form2.Label47") \
    X(ViewerNewAgePortionLabel, Viewer, Label, "(portion of the latest new age code)", "Form2.Label48") \
    X(ViewerNewGenderPortionLabel, Viewer, Label, "(portion of the latest new gender code)", "Form2.Label49") \
    X(ViewerT0Label, Viewer, Label, "(T0 in ms)", "Form2.Label51") \
    X(ViewerSearchStageLabel, Viewer, Label, "current stage", "Form2.Label52") \
    X(ViewerLowQuefrenciesLabel, Viewer, Label, "(low quefrencies of the cepstrum)", "Form2.Label53") \
    X(ViewerPhonCodeCountLabel, Viewer, Label, "(distinct phon codes)", "Form2.Label56") \
    X(ViewerPersonCodeCountLabel, Viewer, Label, "(distinct person codes)", "Form2.Label58") \
    X(ViewerNewPhonPortionLabel, Viewer, Label, "(portion of the latest new phon code)", "Form2.Label59") \
    X(ViewerNewPersonPortionLabel, Viewer, Label, "(portion of the latest new person code)", "Form2.Label60") \
    X(ViewerSampleNumberLabel, Viewer, Label, "(first sample of the portion)", "Form2.Label61") \
    X(ViewerSliceNumberLabel, Viewer, Label, "(portion number)", "Form2.Label63") \
    X(ViewerCategory1NameLabel, Viewer, Label, "phon", "Form2.Label64") \
    X(ViewerPhonLabel, Viewer, Label, "(phon of the current portion)", "Form2.Label65") \
    X(ViewerCategory2NameLabel, Viewer, Label, "person", "Form2.Label66") \
    X(ViewerPersonCountLabel, Viewer, Label, "(distinct persons met)", "Form2.Label67") \
    X(ViewerCategory3NameLabel, Viewer, Label, "gender", "Form2.Label70") \
    X(ViewerPhonPanel, Viewer, Memo, "(phon panel)", "Form2.Memo1") \
    X(ViewerPersonPanel, Viewer, Memo, "(person panel)", "Form2.Memo2") \
    X(ViewerAgePanel, Viewer, Memo, "(age panel)", "Form2.Memo3") \
    X(ViewerGenderPanel, Viewer, Memo, "(gender panel)", "Form2.Memo4") \
    X(ViewerSearchProgress, Viewer, ProgressBar, "(search progress)", "Form2.ProgressBar1") \
    X(ViewerFinishButton, Viewer, Button, "&Finish?", "Form2.Button1") \
    X(ViewerStartWindowButton, Viewer, Button, "Start Window", "Form2.Button3") \
    X(ViewerBreakButton, Viewer, Button, "&Break", "Form2.Button6") \
    X(ViewerRepeatButton, Viewer, Button, "Repeat", "Form2.Button7") \
    X(ViewerRepaintButton, Viewer, Button, "&Repaint frames", "Form2.Button8") \
    X(ViewerGoToButton, Viewer, Button, "Go to", "Form2.Button11") \
    X(ViewerSpectrumZoomInButton, Viewer, Button, "*2", "Form2.Button13") \
    X(ViewerSpectrumZoomOutButton, Viewer, Button, "/2", "Form2.Button14") \
    X(ViewerCepstrumZoomInButton, Viewer, Button, "*2", "Form2.Button15") \
    X(ViewerCepstrumZoomOutButton, Viewer, Button, "/2", "Form2.Button16") \
    X(ViewerScratchButton, Viewer, Button, "Scratch", "Form2.Button17") \
    X(ViewerCepstrumZoomResetButton, Viewer, Button, "RESET", "Form2.Button20") \
    X(ViewerPlayButton, Viewer, Button, "(plays or stops the wave file)", "Form2.BitBtn1") \
    X(ViewerNeperBox, Viewer, CheckBox, "Modul: nepher|decibel", "Form2.CheckBox3") \
    X(ViewerClipSpectraBox, Viewer, CheckBox, "Clip", "Form2.CheckBox4") \
    X(ViewerClipCepstraBox, Viewer, CheckBox, "Clip", "Form2.CheckBox5") \
    X(ViewerBigScaleBox, Viewer, CheckBox, "Big Scale", "Form2.CheckBox6") \
    X(ViewerAlignWeightedBox, Viewer, CheckBox, "(align the weighted signal with the original)", "Form2.CheckBox18") \
    X(ViewerLockOutputBox, Viewer, CheckBox, "Lock output", "Form2.CheckBox25") \
    X(ViewerZeroFirstBinBox, Viewer, CheckBox, "cPS vPS sPS[0]:=0", "Form2.CheckBox30") \
    X(ViewerAnalysisPSBox, Viewer, CheckBox, "(analyses box of PS)", "Form2.CheckBox46") \
    X(ViewerAnalysisSPSBox, Viewer, CheckBox, "(analyses box of sPS)", "Form2.CheckBox47") \
    X(ViewerAnalysisMsPSBox, Viewer, CheckBox, "(analyses box of msPS)", "Form2.CheckBox48") \
    X(ViewerAnalysisVPSBox, Viewer, CheckBox, "(analyses box of vPS)", "Form2.CheckBox49") \
    X(ViewerAnalysisCPSBox, Viewer, CheckBox, "(analyses box of cPS)", "Form2.CheckBox50") \
    X(ViewerAnalysisAPSBox, Viewer, CheckBox, "(analyses box of aPS)", "Form2.CheckBox51") \
    X(ViewerAnalysisAvPSBox, Viewer, CheckBox, "(analyses box of avPS)", "Form2.CheckBox52") \
    X(ViewerAnalysisAcPSBox, Viewer, CheckBox, "(analyses box of acPS)", "Form2.CheckBox53") \
    X(ViewerAnalysisAPCBox, Viewer, CheckBox, "(analyses box of aPC)", "Form2.CheckBox54") \
    X(ViewerAnalysisPCBox, Viewer, CheckBox, "(analyses box of PC)", "Form2.CheckBox55") \
    X(ViewerAnalysisMPCBox, Viewer, CheckBox, "(analyses box of mPC)", "Form2.CheckBox56") \
    X(ViewerAnalysisVPCBox, Viewer, CheckBox, "(analyses box of vPC)", "Form2.CheckBox57") \
    X(ViewerAnalysisCPCBox, Viewer, CheckBox, "(analyses box of cPC)", "Form2.CheckBox58") \
    X(ViewerAnalysisMultiMeanBox, Viewer, CheckBox, "(analyses box of the multi mean)", "Form2.CheckBox59") \
    X(ViewerAnalysisSignalBox, Viewer, CheckBox, "(analyses box of the original window)", "Form2.CheckBox60") \
    X(ViewerFilterDbBox, Viewer, CheckBox, "dB", "Form2.CheckBox65") \
    X(ViewerPrintAllSoundsIndexBox, Viewer, CheckBox, "Print all sounds index", "Form2.CheckBox67") \
    X(ViewerPrintSelectedSoundsIndexesBox, Viewer, CheckBox, "Print selected sounds indexes: begin, center, end", "Form2.CheckBox68") \
    X(ViewerOverwriteReportsBox, Viewer, CheckBox, "Overwrite reports", "Form2.CheckBox71") \
    X(ViewerWindowsGraphOffBox, Viewer, CheckBox, "Switch off windows graph", "Form2.CheckBox72") \
    X(ViewerLockFinishBox, Viewer, CheckBox, "Lock \"finish\"", "Form2.CheckBox73") \
    X(ViewerLockSearchBox, Viewer, CheckBox, "Lock \"Windows Search\"", "Form2.CheckBox74") \
    X(ViewerScratchLockBox, Viewer, CheckBox, "\"Scratch\" lock", "Form2.CheckBox76") \
    X(ViewerScaleWindowsBox, Viewer, CheckBox, "Scale (all but Flat-Top)", "Form2.CheckBox77") \
    X(ViewerStretchXBox, Viewer, CheckBox, "Stretch X-axis", "Form2.CheckBox79") \
    X(ViewerSinusHarmonicsBox, Viewer, CheckBox, "sinus harmonics", "Form2.CheckBox80") \
    X(ViewerForceF0Box, Viewer, CheckBox, "Force F0 calculation", "Form2.CheckBox81") \
    X(ViewerStandardizeSignalBox, Viewer, CheckBox, "(standardize box of the original signal)", "Form2.CheckBox82") \
    X(ViewerStandardizePSBox, Viewer, CheckBox, "(standardize box of PS)", "Form2.CheckBox84") \
    X(ViewerStandardizeSPSBox, Viewer, CheckBox, "(standardize box of sPS)", "Form2.CheckBox85") \
    X(ViewerStandardizeMsPSBox, Viewer, CheckBox, "(standardize box of msPS)", "Form2.CheckBox86") \
    X(ViewerStandardizeVPSBox, Viewer, CheckBox, "(standardize box of vPS)", "Form2.CheckBox87") \
    X(ViewerStandardizeCPSBox, Viewer, CheckBox, "(standardize box of cPS)", "Form2.CheckBox88") \
    X(ViewerStandardizePCBox, Viewer, CheckBox, "(standardize box of PC)", "Form2.CheckBox89") \
    X(ViewerStandardizeMPCBox, Viewer, CheckBox, "(standardize box of mPC)", "Form2.CheckBox90") \
    X(ViewerStandardizeVPCBox, Viewer, CheckBox, "(standardize box of vPC)", "Form2.CheckBox91") \
    X(ViewerStandardizeCPCBox, Viewer, CheckBox, "(standardize box of cPC)", "Form2.CheckBox92") \
    X(ViewerStandardizeMultiMeanBox, Viewer, CheckBox, "(standardize box of the multi mean)", "Form2.CheckBox93") \
    X(ViewerWideCepstraBox, Viewer, CheckBox, "Wide cepstra", "Form2.CheckBox95") \
    X(ViewerT0DashLengthBox, Viewer, CheckBox, "Change T0 dashLength", "Form2.CheckBox96") \
    X(ViewerCepstrumRangeEdit, Viewer, Edit, "1000", "Form2.Edit6") \
    X(ViewerGaussRatioEdit, Viewer, Edit, "Gauss window ratio", "Form2.Edit13") \
    X(ViewerHarmonicsSpacingEdit, Viewer, Edit, "(harmonics space [Hz])", "Form2.Edit14") \
    X(ViewerHarmonicsShiftEdit, Viewer, Edit, "(harmonics shift [Hz])", "Form2.Edit15") \
    X(ViewerHarmonicsCountEdit, Viewer, Edit, "(number of harmonics)", "Form2.Edit16") \
    X(ViewerSearchGroup, Viewer, GroupBox, "Windows search", "Form2.GroupBox3") \
    X(ViewerScaleNoteLabel, Viewer, Label, "*1E-4", "Form2.Label7") \
    X(ViewerJumpSamplesLabel, Viewer, Label, "Number of samples/jump", "Form2.Label8") \
    X(ViewerSampleNumberCaption, Viewer, Label, "sampl. nbr", "Form2.Label12") \
    X(ViewerOfLabel, Viewer, Label, "of", "Form2.Label14") \
    X(ViewerGaussDeviationLabel, Viewer, Label, "=dev*", "Form2.Label16") \
    X(ViewerReadoutLabel, Viewer, Label, "(pointer read-out)", "Form2.Label17") \
    X(ViewerWindowGraphTitleLabel, Viewer, Label, "Weighting window", "Form2.Label19") \
    X(ViewerCoordinatesLabel, Viewer, Label, "(pointer coordinates)", "Form2.Label21") \
    X(ViewerSearchExamplesLabel, Viewer, Label, "Nbr of sounds examples", "Form2.Label22") \
    X(ViewerGaussRangeLabel, Viewer, Label, "Range of Gauss windows searching", "Form2.Label23") \
    X(ViewerAlignHeadLabel, Viewer, Label, "Align with basic drawings, linear regression coefficients", "Form2.Label25") \
    X(ViewerWindowWidthLabel, Viewer, Label, "Widows width (points)", "Form2.Label26") \
    X(ViewerCepstrumRangeLabel, Viewer, Label, "Cepstrum range (click to show|hide)", "Form2.Label27") \
    X(ViewerGaussRatioLabel, Viewer, Label, "Gauss window ratio", "Form2.Label28") \
    X(ViewerRectangleFillingLabel, Viewer, Label, "Rectanle filling", "Form2.Label35") \
    X(ViewerGaussIncLabel, Viewer, Label, "inc", "Form2.Label36") \
    X(ViewerGaussDecLabel, Viewer, Label, "dec", "Form2.Label37") \
    X(ViewerSpectrumZoomLabel, Viewer, Label, "Augmentation", "Form2.Label38") \
    X(ViewerHarmonicsIncLabel, Viewer, Label, "inc(1)", "Form2.Label39") \
    X(ViewerHarmonicsDecLabel, Viewer, Label, "dec(1)", "Form2.Label40") \
    X(ViewerCepstrumZoomLabel, Viewer, Label, "Augmentation", "Form2.Label42") \
    X(ViewerT0Caption, Viewer, Label, "T0 ms", "Form2.Label50") \
    X(ViewerSliceNumberCaption, Viewer, Label, "slice nbr", "Form2.Label62") \
    X(ViewerLifterLabel, Viewer, Label, "cepstral lifter cut-off treshold", "Form2.Label71") \
    X(ViewerAveragingFramesLabel, Viewer, Label, "Nbr of frames  in averaging", "Form2.Label92") \
    X(ViewerTransformGroup, Viewer, RadioGroup, "fast/slow FFT/DCT", "Form2.RadioGroup1") \
    X(ViewerFilterGroup, Viewer, RadioGroup, "Filter", "Form2.RadioGroup2") \
    X(ViewerF0WindowShapeGroup, Viewer, RadioGroup, "F0 win", "Form2.RadioGroup3") \
    X(ViewerBundleGroup, Viewer, RadioGroup, "CCR bundle", "Form2.RadioGroup4") \
    X(ViewerT0LimitGroup, Viewer, RadioGroup, "T0 limit [ms]", "Form2.RadioGroup8") \
    X(ViewerCategorySourceGroup, Viewer, RadioGroup, "Take cathegories from", "Form2.RadioGroup9") \
    X(ViewerWindowShapeGroup, Viewer, RadioGroup, "Windows shape for recognition", "Form2.RadioGroup7")
// clang-format on

enum class Control : std::uint16_t {
// Each row becomes one enumerator in row order, so the value of a control is its row position,
// starting at 0. Inserting or moving a row shifts the value of every later control, and with it
// the table index. The arrays in controls.cpp refer to controls by name, so they follow such a
// change without edits.
#define SPECTRAL_CONTROL_ENUM(name, window, kind, caption, layoutName) name,
    // Expands the whole list. A duplicate name in the list is a compile error here, so names are
    // unique even where captions repeat: "*2" and "Clip" each appear twice, and "Filter" and "CCR
    // bundle" appear in both windows.
    SPECTRAL_CONTROLS(SPECTRAL_CONTROL_ENUM)
#undef SPECTRAL_CONTROL_ENUM
        Count
};

// Equals the number of rows, because Count follows the last expanded enumerator. It sizes the
// table in controls.cpp, so adding a row grows the array with it.
inline constexpr std::size_t controlCount = static_cast<std::size_t>(Control::Count);

// One row of the table. Every string_view points into a string literal written in the macro list;
// literals have static storage, so the views stay valid for the whole program and need no owner.
struct ControlInfo {
    // Produced by stringizing the enumerator, so it always matches the Control name exactly, for
    // example "ViewerSearchButton".
    std::string_view name; // the name by meaning, as in the code
    // Start or Viewer, as given in the row; this agrees with the layout name's prefix.
    ControlWindow window;
    // The widget kind given in the row, which can differ from what the layout name's prefix
    // suggests.
    ControlKind kind;
    // As written in the list, with '&' accelerator marks and escaped quotes kept. For example,
    // ViewerLockBreakBox holds &Lock "Break". Bracketed captions describe read-outs or boxes
    // without a text of their own, such as "(output box of stream 2)".
    std::string_view caption;
    // The window prefix plus the widget's layout name. Only the prefix separates controls in
    // different windows that share a layout name, such as Form1.RadioGroup3 and Form2.RadioGroup3.
    std::string_view layoutName; // e.g. "Form2.Button2"
};

// Returns a reference into a static constant array, so it stays valid for the program's lifetime.
// A value of controlCount or more, such as Control::Count itself, throws std::out_of_range.
const ControlInfo& controlInfo(Control control);

// The start window's box that chooses a stream, and the visualization window's output box of it.
Control startStreamBox(Stream stream);
// For example, Stream::aPS (id 2) gives ViewerOutputAPSBox, layout Form2.CheckBox37, and
// Stream::MultiMean gives the box captioned "Multi Mean". The viewer's output boxes for avPS, acPS
// and aPC belong to no stream, so neither function returns them.
Control outputStreamBox(Stream stream);

// The thirteen fields of a WAV header as the start window lists them, 0 (chunk id) to 12 (data
// length): the caption and the value read from the file.
inline constexpr int waveHeaderFieldCount = 13;
// Field 7 gives StartWaveSampleRateCaption. A field below 0 or above 12 throws std::out_of_range,
// since the int is converted to an unsigned index before at() checks it.
Control waveHeaderCaption(int field);
// Pairs with waveHeaderCaption by index. In the table, each value label's layout number is its
// caption's number plus 13: field 0 pairs Label12 with Label25, and field 12 pairs Label24 with
// Label37.
Control waveHeaderValue(int field);

} // namespace spectral
