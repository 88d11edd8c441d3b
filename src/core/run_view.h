// What the analysis writes for the operator to read: labels, edits written back, progress,
// the state changes a run makes to controls, and the plot points of every analysis step.
// Headless the values land in plain storage (tests read them back); the GUI overrides
// changed() and plot() to put them on widgets.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace spectral {

// clang-format off
// Controls are named as in their window ("Form1.Edit9" is Control::Form1_Edit9); one per line,
// kept in order by window and name.
#define SPECTRAL_CONTROLS(X) \
    X(Form1, Button3) /* Step analysis (Run) */ \
    X(Form1, Button4) /* Visualization window */ \
    X(Form1, CheckBox4) /* stream 2 caption */ \
    X(Form1, CheckBox5) /* stream 0 caption */ \
    X(Form1, CheckBox40) /* stream 1 caption */ \
    X(Form1, CheckBox41) /* stream 3 caption */ \
    X(Form1, CheckBox42) /* stream 4 caption */ \
    X(Form1, CheckBox43) /* stream 5 caption */ \
    X(Form1, CheckBox44) /* stream 6 caption */ \
    X(Form1, CheckBox45) /* stream 7 caption */ \
    X(Form1, CheckBox46) /* stream 8 caption */ \
    X(Form1, CheckBox47) /* stream 9 caption */ \
    X(Form1, CheckBox48) /* stream 10 caption */ \
    X(Form1, CheckBox49) /* stream 11 caption */ \
    X(Form1, CheckBox57) /* Save chosen streams */ \
    X(Form1, Edit1) /* sampling rate */ \
    X(Form1, Edit2) /* samples per jump */ \
    X(Form1, Edit9) /* window width */ \
    X(Form1, Edit10) /* jump in ms */ \
    X(Form1, Edit12) /* lifter threshold */ \
    X(Form1, Edit15) /* rectangle filling */ \
    X(Form1, Edit16) \
    X(Form1, Edit24) /* frames in averaging */ \
    X(Form1, Label3) /* category file path */ \
    X(Form1, Label9) /* wave file path */ \
    X(Form1, Label11) /* Wave file parameters:  + path */ \
    X(Form1, Label12) /* wave header captions 12..24, values 25..37 */ \
    X(Form1, Label13) \
    X(Form1, Label14) \
    X(Form1, Label15) \
    X(Form1, Label16) \
    X(Form1, Label17) \
    X(Form1, Label18) \
    X(Form1, Label19) \
    X(Form1, Label20) \
    X(Form1, Label21) \
    X(Form1, Label22) \
    X(Form1, Label23) \
    X(Form1, Label24) \
    X(Form1, Label25) \
    X(Form1, Label26) \
    X(Form1, Label27) \
    X(Form1, Label28) \
    X(Form1, Label29) \
    X(Form1, Label30) \
    X(Form1, Label31) \
    X(Form1, Label32) \
    X(Form1, Label33) \
    X(Form1, Label34) \
    X(Form1, Label35) \
    X(Form1, Label36) \
    X(Form1, Label37) \
    X(Form1, Label43) /* category file size */ \
    X(Form1, Label50) /* wave file size */ \
    X(Form1, Label54) /* wave file time */ \
    X(Form1, Label59) /* category file time */ \
    X(Form1, Label61) /* Gauss search file path */ \
    X(Form1, Label62) /* Gauss search file size */ \
    X(Form1, Label63) /* Gauss search file time */ \
    X(Form1, Label68) /* total mean */ \
    X(Form1, Label72) /* results file path */ \
    X(Form1, Label74) /* results file size */ \
    X(Form1, Label75) /* results file time */ \
    X(Form1, Label70) /* total standard deviation */ \
    X(Form1, Label90) /* run status */ \
    X(Form1, Label91) /* reading percent */ \
    X(Form1, Label93) /* report file path */ \
    X(Form1, Label94) /* report file size */ \
    X(Form1, Label95) /* report file time */ \
    X(Form1, ProgressBar1) /* reading progress */ \
    X(Form1, RadioGroup3) /* F0 window shape */ \
    X(Form1, RadioGroup7) /* window shape */ \
    X(Form1, StatusBar1) /* panel 0 */ \
    X(Form2, Button2) /* Bac&k */ \
    X(Form2, Button4) /* &Next */ \
    X(Form2, Button5) /* Save &record */ \
    X(Form2, Button10) /* Save &History */ \
    X(Form2, Button12) /* Search Windows */ \
    X(Form2, Button19) /* Reset  + spectrum range */ \
    X(Form2, CheckBox1) /* Show g&raphs */ \
    X(Form2, CheckBox2) /* &Stepwise|continuos perf. */ \
    X(Form2, CheckBox9) /* PS curve */ \
    X(Form2, CheckBox10) /* sPS curve */ \
    X(Form2, CheckBox11) /* msPS curve */ \
    X(Form2, CheckBox12) /* vPS curve */ \
    X(Form2, CheckBox13) /* cPS curve */ \
    X(Form2, CheckBox14) /* PC curve */ \
    X(Form2, CheckBox15) /* mPC curve */ \
    X(Form2, CheckBox16) /* vPC curve */ \
    X(Form2, CheckBox17) /* cPC curve */ \
    X(Form2, CheckBox24) /* Lock Diagnostic Box */ \
    X(Form2, CheckBox26) /* aPS curve */ \
    X(Form2, CheckBox27) /* avPS curve */ \
    X(Form2, CheckBox28) /* acPS curve */ \
    X(Form2, CheckBox29) /* aPC curve */ \
    X(Form2, CheckBox31) /* output box of stream 0 */ \
    X(Form2, CheckBox32) /* output box of stream 1 */ \
    X(Form2, CheckBox33) /* output box of stream 3 */ \
    X(Form2, CheckBox34) /* output box of stream 6 */ \
    X(Form2, CheckBox35) /* output box of stream 5 */ \
    X(Form2, CheckBox36) /* output box of stream 4 */ \
    X(Form2, CheckBox37) /* output box of stream 2 */ \
    X(Form2, CheckBox38) /* output box of avPS */ \
    X(Form2, CheckBox39) /* output box of acPS */ \
    X(Form2, CheckBox40) /* output box of aPC */ \
    X(Form2, CheckBox41) /* output box of stream 7 */ \
    X(Form2, CheckBox42) /* output box of stream 10 */ \
    X(Form2, CheckBox43) /* output box of stream 9 */ \
    X(Form2, CheckBox44) /* output box of stream 8 */ \
    X(Form2, CheckBox45) /* output box of stream 11 */ \
    X(Form2, CheckBox61) /* lock Break */ \
    X(Form2, CheckBox62) /* Averaging show */ \
    X(Form2, CheckBox66) /* Find T0 */ \
    X(Form2, CheckBox69) /* print the best part search */ \
    X(Form2, CheckBox70) /* print only the best parts */ \
    X(Form2, CheckBox75) /* Show T0 during averaging process */ \
    X(Form2, Edit1) /* samples per jump */ \
    X(Form2, Edit2) /* lifter threshold */ \
    X(Form2, Edit3) /* number of output streams */ \
    X(Form2, Edit4) /* Gauss deviation index */ \
    X(Form2, Edit5) /* window width */ \
    X(Form2, Edit7) /* rectangle filling */ \
    X(Form2, Edit8) /* search examples per class */ \
    X(Form2, Edit9) /* Gauss range of the search */ \
    X(Form2, Edit10) /* best part range of the search */ \
    X(Form2, Edit11) /* search frames in averaging */ \
    X(Form2, Edit17) /* current stage of the search */ \
    X(Form2, Edit24) /* frames in averaging */ \
    X(Form2, GroupBox1) /* diagnostic and analyses parameters box */ \
    X(Form2, Label5) /* name of category 4 */ \
    X(Form2, Label9) /* caption of the search frames edit */ \
    X(Form2, Label10) /* gender of the latest new person */ \
    X(Form2, Label11) /* portions that can be analysed (of) */ \
    X(Form2, Label13) /* age of the latest new person */ \
    X(Form2, Label15) /* search progress percent */ \
    X(Form2, Label18) /* title of the spectrum-shape graph */ \
    X(Form2, Label20) /* search status */ \
    X(Form2, Label24) /* caption of the best part range */ \
    X(Form2, Label29) /* stepwise hint */ \
    X(Form2, Label30) /* number of portions */ \
    X(Form2, Label32) /* mean of the weights */ \
    X(Form2, Label34) /* standard deviation of the weights */ \
    X(Form2, Label46) /* distinct age codes */ \
    X(Form2, Label47) /* distinct gender codes */ \
    X(Form2, Label48) /* portion of the latest new age code */ \
    X(Form2, Label49) /* portion of the latest new gender code */ \
    X(Form2, Label51) /* T0 ms */ \
    X(Form2, Label52) /* caption of the current stage */ \
    X(Form2, Label53) /* low quefrencies */ \
    X(Form2, Label56) /* distinct phon codes */ \
    X(Form2, Label58) /* distinct person codes */ \
    X(Form2, Label59) /* portion of the latest new phon code */ \
    X(Form2, Label60) /* portion of the latest new person code */ \
    X(Form2, Label61) /* sample number of the portion */ \
    X(Form2, Label63) /* portion (slice) number */ \
    X(Form2, Label64) /* name of category 1 */ \
    X(Form2, Label65) /* phon of the current portion */ \
    X(Form2, Label66) /* name of category 2 */ \
    X(Form2, Label67) /* distinct persons */ \
    X(Form2, Label70) /* name of category 3 */ \
    X(Form2, Memo1) /* phon panel */ \
    X(Form2, Memo2) /* person panel */ \
    X(Form2, Memo3) /* age panel */ \
    X(Form2, Memo4) /* gender panel */ \
    X(Form2, ProgressBar1) /* search progress */ \
    X(Form2, RadioGroup7) /* window shape */
// clang-format on

enum class Control : std::uint16_t {
#define SPECTRAL_CONTROL_ENUM(form, name) form##_##name,
    SPECTRAL_CONTROLS(SPECTRAL_CONTROL_ENUM)
#undef SPECTRAL_CONTROL_ENUM
        Count
};

inline constexpr std::size_t controlCount = static_cast<std::size_t>(Control::Count);

// "Form1.Edit9" for Control::Form1_Edit9.
std::string_view controlName(Control control);

// What a run asks of the windows beyond texts: redraws and focus.
enum class ViewEvent : std::uint8_t {
    PrepareRun,            // position strip and frames of a new run
    RedrawFrames,          // plot frames for the current ranges
    RecomputeCepstrumRange,
    RedrawT0Frame,
    FocusNext,             // give "&Next" the focus
    ShowVisualization,
    ShowStartWindow,
    ShowDataSourcePage, // the start window's "Data source, output file" page
    LockOutputs,
    UnlockOutputs,
};

// Every point at which an analysis step draws something. The values handed over are the
// vector as the step leaves it; the drawing itself (scales, colours) belongs to the plot layer.
enum class PlotPoint : std::uint8_t {
    OriginalSignal,
    WeightedSignal,
    WeightedAligned,
    WindowWeights,
    WeightsSpectrum,
    FilterShape,
    PowerSpectrum,
    SpectrumPhase,
    PowerCepstrum,
    CepstrumPhase,
    LifterMarker,
    T0Marker,
    SmoothedSpectrum,
    MelSmoothedSpectrum,
    MelCepstrum,
    ConstantPC,
    VaryingPC,
    VaryingPS,
    VaryingPhase,
    ConstantPS,
    ConstantPhase,
    T0Strip, // values: position, T0 index
};

class RunView {
public:
    virtual ~RunView() = default;

    void setText(Control control, std::string text);
    // Appends to a multi-line control (the category panels).
    void appendText(Control control, std::string_view text);
    const std::string& text(Control control) const { return texts_[index(control)]; }
    void setEnabled(Control control, bool enabled);
    bool enabled(Control control) const { return !disabled_[index(control)]; }
    void setChecked(Control control, bool checked);
    bool checked(Control control) const { return checked_[index(control)]; }
    void setVisible(Control control, bool visible);
    bool visible(Control control) const { return !hidden_[index(control)]; }
    void setPosition(Control control, int position);
    int position(Control control) const { return positions_[index(control)]; }

    // Read-outs that change every portion (T0, low quefrencies, slice numbers) cost formatting
    // time; a view that shows nothing (batch) turns them off.
    bool showsReadouts() const { return showsReadouts_; }
    void setShowsReadouts(bool on) { showsReadouts_ = on; }

    // A plot point of an analysis step; the values are valid only during the call.
    virtual void plot(PlotPoint, std::span<const double>) {}
    virtual void event(ViewEvent) {}

protected:
    virtual void changed(Control) {}

private:
    static std::size_t index(Control c) { return static_cast<std::size_t>(c); }

    std::array<std::string, controlCount> texts_{};
    std::array<int, controlCount> positions_{};
    std::bitset<controlCount> disabled_{};
    std::bitset<controlCount> hidden_{};
    std::bitset<controlCount> checked_{};
    bool showsReadouts_ = true;
};

} // namespace spectral
