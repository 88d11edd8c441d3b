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

// Controls are named as in their window ("Form1.Edit9" is Control::Form1_Edit9).
#define SPECTRAL_CONTROLS(X)                                                                       \
    X(Form1, Button3) /* "Step analysis (Run)" */                                                  \
    X(Form1, Edit1)   /* sampling rate */                                                          \
    X(Form1, Edit2)   /* samples per jump */                                                       \
    X(Form1, Edit9)   /* window width */                                                           \
    X(Form1, Edit10)  /* jump in ms */                                                             \
    X(Form1, Edit12)  /* lifter threshold */                                                       \
    X(Form1, Edit15)  /* rectangle filling */                                                      \
    X(Form1, Edit24)  /* frames in averaging */                                                    \
    X(Form1, Label11) /* "Wave file parameters: " + path */                                        \
    X(Form1, Label12)                                                                              \
    X(Form1, Label13) X(Form1, Label14) X(Form1, Label15) X(Form1, Label16) X(Form1, Label17)      \
        X(Form1, Label18) X(Form1, Label19) X(Form1, Label20) X(Form1, Label21) X(Form1, Label22)  \
            X(Form1, Label23) X(Form1, Label24) X(Form1, Label25) X(Form1, Label26)                \
                X(Form1, Label27) X(Form1, Label28) X(Form1, Label29) X(Form1, Label30)            \
                    X(Form1, Label31) X(Form1, Label32) X(Form1, Label33) X(Form1, Label34)        \
                        X(Form1, Label35) X(Form1, Label36) X(Form1, Label37)                      \
                            X(Form1, Label68) /* total mean */                                     \
        X(Form1, Label70)                     /* total standard deviation */                       \
        X(Form1, Label91)                     /* reading percent */                                \
        X(Form1, ProgressBar1)                /* reading progress */                               \
        X(Form1, StatusBar1)                  /* panel 0 */                                        \
        X(Form2, Button2)                     /* "Bac&k" */                                        \
        X(Form2, Button19)                    /* "Reset " + spectrum range */                      \
        X(Form2, Edit1)                       /* samples per jump */                               \
        X(Form2, Edit2)                       /* lifter threshold */                               \
        X(Form2, Edit5)                       /* window width */                                   \
        X(Form2, Edit7)                       /* rectangle filling */                              \
        X(Form2, Label18)                     /* title of the spectrum-shape graph */              \
        X(Form2, Label32)                     /* mean of the weights */                            \
        X(Form2, Label34)                     /* standard deviation of the weights */              \
        X(Form2, Label51)                     /* T0 ms */                                          \
        X(Form2, Label53)                     /* low quefrencies */                                \
        X(Form2, Label61)                     /* sample number of the portion */                   \
        X(Form2, Label63)                     /* portion (slice) number */

enum class Control : std::uint16_t {
#define SPECTRAL_CONTROL_ENUM(form, name) form##_##name,
    SPECTRAL_CONTROLS(SPECTRAL_CONTROL_ENUM)
#undef SPECTRAL_CONTROL_ENUM
        Count
};

inline constexpr std::size_t controlCount = static_cast<std::size_t>(Control::Count);

// "Form1.Edit9" for Control::Form1_Edit9.
std::string_view controlName(Control control);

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
    void setPosition(Control control, int position);
    int position(Control control) const { return positions_[index(control)]; }

    // Read-outs that change every portion (T0, low quefrencies, slice numbers) cost formatting
    // time; a view that shows nothing (batch) turns them off.
    bool showsReadouts() const { return showsReadouts_; }
    void setShowsReadouts(bool on) { showsReadouts_ = on; }

    // A plot point of an analysis step; the values are valid only during the call.
    virtual void plot(PlotPoint, std::span<const double>) {}

protected:
    virtual void changed(Control) {}

private:
    static std::size_t index(Control c) { return static_cast<std::size_t>(c); }

    std::array<std::string, controlCount> texts_{};
    std::array<int, controlCount> positions_{};
    std::bitset<controlCount> disabled_{};
    bool showsReadouts_ = true;
};

} // namespace spectral
