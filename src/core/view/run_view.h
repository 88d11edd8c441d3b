// What the analysis writes for the operator to read: labels, edits written back, progress,
// the state changes a run makes to controls, and the plot points of every analysis step.
// Headless the values land in plain storage (tests read them back); the GUI overrides
// changed() and plot() to put them on widgets.
#pragma once

#include "view/controls.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace spectral {

// What a run asks of the windows beyond texts: redraws and focus.
enum class ViewEvent : std::uint8_t {
    PrepareRun,   // position strip and frames of a new run
    RedrawFrames, // plot frames for the current ranges
    RecomputeCepstrumRange,
    RedrawT0Frame,
    FocusNext, // give "&Next" the focus
    FocusPreviewExit, // give the signal preview's "Exit" the focus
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
    // A text formatted only when it is first read: a continuous run rewrites some read-outs
    // every portion, and a window shows a few dozen of them a second.
    void setTextWhenRead(Control control, std::function<std::string()> format);
    // Appends to a multi-line control (the category panels).
    void appendText(Control control, std::string_view text);
    const std::string& text(Control control) const {
        if (auto& format = unformatted_[index(control)]) {
            texts_[index(control)] = format();
            format = nullptr;
        }
        return texts_[index(control)];
    }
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

    mutable std::array<std::string, controlCount> texts_{};
    mutable std::array<std::function<std::string()>, controlCount> unformatted_{};
    std::array<int, controlCount> positions_{};
    std::bitset<controlCount> disabled_{};
    std::bitset<controlCount> hidden_{};
    std::bitset<controlCount> checked_{};
    bool showsReadouts_ = true;
};

} // namespace spectral
