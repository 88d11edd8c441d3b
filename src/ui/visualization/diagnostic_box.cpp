/*
 * Connects the visualization window's parameter controls to the analysis settings: harmonics
 * generator, averaging frames, rectangle filling, lifter, window width, hop, Gauss deviation and
 * ratio, window shape, filter and category source. Most edits are read when the focus leaves them.
 * Their text is checked as an integer, clamped, written back to the edit and often to the matching
 * start-window edit, and then a Command is posted to the run. The event filter makes the inc/dec
 * labels clickable and records in selectedHarmonic_ which harmonics edit last had the focus; the
 * harmonics step then changes that edit. weightsDirty is set wherever the window weights depend on
 * the new value.
 */
#include "visualization/diagnostic_box.h"

#include "base/host.h"
#include "screen_text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QWidget>

namespace spectral {

namespace {

// The order is spacing, shift, count; harmonicsIndex and storeHarmonic map positions 0, 1, 2 to
// these settings.
const Control harmonicsEdits[3] = {Control::ViewerHarmonicsSpacingEdit,
                                   Control::ViewerHarmonicsShiftEdit,
                                   Control::ViewerHarmonicsCountEdit};

// The Base role is the background of an entry widget.
void paintBase(QWidget* w, QColor colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    w->setPalette(pal);
}

} // namespace

DiagnosticBox::DiagnosticBox(ViewerControls& controls, AnalysisSettings& settings, RunState& state,
                             std::function<void()> jumpChanged)
    : controls_(controls), settings_(settings), state_(state),
      jumpChanged_(std::move(jumpChanged)) {
    controls_.onToggle(Control::ViewerSinusHarmonicsBox, [this](bool on) {
        settings_.sinusHarmonics = on;
        const Control edits[] = {Control::ViewerHarmonicsSpacingEdit,
                                 Control::ViewerHarmonicsShiftEdit,
                                 Control::ViewerHarmonicsCountEdit};
        const std::uint16_t values[] = {settings_.harmonicsSpacing, settings_.harmonicsShift,
                                        settings_.harmonicsCount};
        const char* idle[] = {"space", "biass", "harm nbr"};
        for (int k = 0; k < 3; ++k) {
            // When on, the edits show the stored values and accept input; when off, they show
            // placeholder words and are disabled, while the settings keep the values.
            controls_.setText(edits[k], on ? std::to_string(values[k]) : idle[k]);
            controls_.setEnabled(edits[k], on);
        }
        controls_.post(Command::ParameterChanged);
    });
    controls_.onExit(Control::ViewerAveragingFramesEdit, [this] {
        const std::string t = controls_.text(Control::ViewerAveragingFramesEdit);
        // A non-integer shows a message, takes the focus back to the edit and posts FramesChanged
        // without changing the count.
        if (integerOf(t)) {
            onAveragingFramesEntered();
            return;
        }
        if (controls_.host)
            controls_.host->message("The \"" + t + "\" in the \"" +
                                    controls_.caption(Control::ViewerAveragingFramesLabel) +
                                    "\" is not an integer!");
        controls_.control(Control::ViewerAveragingFramesEdit)->setFocus();
        controls_.post(Command::FramesChanged);
    });
    controls_.onExit(Control::ViewerRectangleFillingEdit, [this] { onRectangleFillingExit(); });
    controls_.onExit(Control::ViewerLifterEdit, [this] {
        settings_.typed.lifterThreshold = controls_.text(Control::ViewerLifterEdit);
        // The lifter setter returns the text to show, and that text replaces what was typed.
        const std::string back = setLifterThreshold(settings_, settings_.typed.lifterThreshold);
        controls_.setText(Control::ViewerLifterEdit, back);
        controls_.post(Command::Recompute, false);
    });
    controls_.onExit(Control::ViewerWindowWidthEdit, [this] {
        settings_.typed.windowWidth = controls_.text(Control::ViewerWindowWidthEdit);
        if (controls_.host) {
            try {
                // averagingRunActive is set only when the width is accepted; Recompute is posted
                // either way.
                setWindowWidth(settings_, state_, *controls_.host, settings_.typed.windowWidth);
                state_.averagingRunActive = true;
            } catch (const std::exception&) {
                // A refused width is dropped without a message; the edit keeps the text.
            }
        }
        controls_.post(Command::Recompute, true);
    });
    controls_.onExit(Control::ViewerJumpSamplesEdit, [this] {
        const std::string t = controls_.text(Control::ViewerJumpSamplesEdit);
        const auto v = integerOf(t);
        if (!v) {
            if (controls_.host)
                controls_.host->message("Error in " +
                                        controls_.caption(Control::ViewerJumpSamplesLabel) +
                                        ". The " + t + " is not an integer");
            return;
        }
        // The stepping needs a hop of 1 to 65535 samples.
        settings_.jumpPoints = std::uint16_t(std::clamp<long long>(*v, 1, 65535));
        controls_.setText(Control::ViewerJumpSamplesEdit, std::to_string(settings_.jumpPoints));
        controls_.setText(Control::StartJumpSamplesEdit, std::to_string(settings_.jumpPoints));
        jumpChanged_();
    });
    controls_.onExit(Control::ViewerGaussRatioEdit, [this] {
        const auto v = integerOf(controls_.text(Control::ViewerGaussRatioEdit));
        const auto dev = integerOf(controls_.text(Control::ViewerGaussDeviationEdit));
        // Both edits must parse. The message names the deviation text when the ratio parsed,
        // otherwise the ratio text. ParameterChanged is posted whether or not the values were
        // stored.
        if (!v || !dev) {
            if (controls_.host)
                controls_.host->message("'" +
                                        (v ? controls_.text(Control::ViewerGaussDeviationEdit)
                                           : controls_.text(Control::ViewerGaussRatioEdit)) +
                                        "' is not a valid integer value");
        } else {
            // The divisor must be at least 1.
            settings_.gaussRatioDivisor = std::uint16_t(std::clamp<long long>(*v, 1, 65535));
            settings_.gaussDeviationPoints = std::int32_t(*dev);
            // For example, a deviation of 30 with a divisor of 4 gives 7.5.
            settings_.gaussDeviation = double(*dev) / settings_.gaussRatioDivisor;
            state_.weightsDirty = true;
            controls_.setText(Control::ViewerGaussDeviationLabel,
                              "=dev*\r\n" + std::to_string(settings_.gaussRatioDivisor));
        }
        controls_.post(Command::ParameterChanged);
    });
    // The inc/dec labels answer a click; the harmonics edit with the focus is the one they step.
    for (Control c : {Control::ViewerGaussIncLabel, Control::ViewerGaussDecLabel,
                      Control::ViewerHarmonicsIncLabel, Control::ViewerHarmonicsDecLabel,
                      Control::ViewerHarmonicsSpacingEdit, Control::ViewerHarmonicsShiftEdit,
                      Control::ViewerHarmonicsCountEdit})
        controls_.control(c)->installEventFilter(this);
    for (Control c : harmonicsEdits) {
        controls_.onExit(c, [this, c] { onHarmonicsExit(c); });
    }
    controls_.onExit(Control::ViewerGaussDeviationEdit, [this] {
        // The deviation edit only stores its typed text and marks the weights dirty; the numeric
        // values are set by the ratio edit's handler.
        settings_.typed.gaussDeviation = controls_.text(Control::ViewerGaussDeviationEdit);
        state_.weightsDirty = true;
        controls_.post(Command::ParameterChanged);
    });
    controls_.onChoice(Control::ViewerWindowShapeGroup, [this](int id) { onWindowShape(id); });
    controls_.onChoice(Control::ViewerFilterGroup, [this](int id) {
        // The button id is stored as the filter choice, and the small panel is titled for the
        // filter shape.
        settings_.filterChoice = std::uint8_t(id);
        controls_.setVisible(Control::ViewerSmallPanelTitleLabel, true);
        controls_.setText(Control::ViewerSmallPanelTitleLabel, "Filter shape");
        controls_.post(Command::ParameterChanged);
    });
    controls_.onChoice(Control::ViewerCategorySourceGroup,
                       [this](int id) { settings_.categoriesFromCenter = std::uint8_t(id); });
}

void DiagnosticBox::onWindowShape(int index) {
    settings_.windowShape = WindowShape(index);
    // The chosen shape is mirrored into the viewer's F0 group and both start-window shape groups.
    controls_.view.setPosition(Control::ViewerF0WindowShapeGroup, index);
    controls_.view.setPosition(Control::StartWindowShapeGroup, index);
    controls_.view.setPosition(Control::StartF0WindowShapeGroup, index);
    const bool gauss = settings_.windowShape == WindowShape::Gauss;
    for (Control c : {Control::ViewerGaussDeviationLabel, Control::ViewerGaussIncLabel,
                      Control::ViewerGaussDecLabel, Control::ViewerGaussDeviationEdit})
        controls_.setVisible(c, gauss);
    if (gauss)
        controls_.setText(Control::ViewerGaussDeviationLabel,
                          "=dev*\r\n" + std::to_string(settings_.gaussRatioDivisor));
    controls_.setVisible(Control::ViewerWindowGraphTitleLabel, true);
    // The title label is shown either way, but its text follows the shape only while the windows
    // graph is on.
    if (!controls_.isChecked(Control::ViewerWindowsGraphOffBox)) {
        // groups is indexed by the Control value, and the button is looked up by the same id that
        // was chosen.
        const auto* b =
            controls_.groups[std::size_t(Control::ViewerWindowShapeGroup)]->button(index);
        controls_.setText(Control::ViewerWindowGraphTitleLabel,
                          "Weighting window \"" + fromQt(b->text()) + "\"");
    }
    // The ratio edit is usable only for the Gauss window.
    controls_.setEnabled(Control::ViewerGaussRatioEdit, gauss);
    state_.weightsDirty = true;
    controls_.post(Command::ParameterChanged);
}

bool DiagnosticBox::eventFilter(QObject* watched, QEvent* event) {
    // A focus change on a harmonics edit selects it and then falls through to return false, so the
    // edit still takes the focus.
    if (event->type() == QEvent::FocusIn)
        for (Control c : harmonicsEdits)
            if (watched == controls_.control(c)) selectHarmonicsEdit(c);
    if (event->type() != QEvent::MouseButtonRelease) return false;
    if (watched == controls_.control(Control::ViewerGaussIncLabel) ||
        watched == controls_.control(Control::ViewerGaussDecLabel)) {
        onGaussStep(watched == controls_.control(Control::ViewerGaussIncLabel));
        return true;
    }
    if (watched == controls_.control(Control::ViewerHarmonicsIncLabel) ||
        watched == controls_.control(Control::ViewerHarmonicsDecLabel)) {
        onHarmonicsStep(watched == controls_.control(Control::ViewerHarmonicsIncLabel));
        return true;
    }
    return false;
}

void DiagnosticBox::onAveragingFramesEntered() {
    const std::string t = controls_.text(Control::ViewerAveragingFramesEdit);
    settings_.typed.averagingFrames = t;
    const std::string what = "The \"" + t + "\" in the \"" +
                             controls_.caption(Control::ViewerAveragingFramesLabel) + "\"";
    if (const auto v = integerOf(t)) {
        // Slot 0 and averagingFramesMax are still refreshed below from the unchanged count.
        if (*v <= 0) {
            // The count stays in force: the averaging needs 1 to 255 frames.
            if (controls_.host) controls_.host->message(what + " must be >0!");
        } else {
            // For example, 300 shows a message and is stored as 255, with the edit rewritten to
            // "255".
            if (*v >= 256) {
                if (controls_.host) controls_.host->message(what + " must be <256!");
                settings_.averagingFrames = 255;
                controls_.setText(Control::ViewerAveragingFramesEdit, "255");
            } else {
                settings_.averagingFrames = std::int32_t(*v);
            }
            // Slot 0 of averagingFramesPerStream takes the count entered here.
            settings_.averagingFramesPerStream[0] = std::uint32_t(settings_.averagingFrames);
            controls_.setText(Control::StartAveragingFramesEdit,
                              controls_.text(Control::ViewerAveragingFramesEdit));
            const CurveToggles& c = settings_.curves;
            // With a single frame, the varying and constant curves add nothing, so the user is
            // warned when any of them is shown.
            if (settings_.averagingFrames == 1 &&
                (c.varyingPS || c.constantPS || c.varyingPC || c.constantPC) && controls_.host)
                controls_.host->message(
                    "Averaged frames number is=1 so plots of cPS and cPC will be = PS "
                    "or PC, and plots of vPs and of vPC will be = 0");
        }
    }
    // With multi-mean on, the maximum covers slots 0 through streamSlotCount inclusive. For
    // example, a count of 10 and slots [10, 40, 5] with streamSlotCount 2 give 40; otherwise it is
    // the single count.
    std::uint32_t most = std::uint32_t(settings_.averagingFrames);
    if (settings_.doMultiMean)
        for (std::size_t k = 0;
             k <= settings_.streamSlotCount && k < settings_.averagingFramesPerStream.size(); ++k)
            most = std::max(most, settings_.averagingFramesPerStream[k]);
    settings_.averagingFramesMax = std::uint16_t(most);
    controls_.post(Command::ParameterChanged);
}

void DiagnosticBox::onRectangleFillingExit() {
    state_.weightsDirty = true;
    const std::string t = controls_.text(Control::ViewerRectangleFillingEdit);
    settings_.typed.rectangleFilling = t;
    const auto v = integerOf(t);
    const int half = settings_.windowWidth / 2;
    // A text that is no integer, or a negative one, keeps the filling at its least, 1.
    long long f = v && *v >= 0 ? *v % half : 1;
    if (f < 1) f = 1;
    settings_.rectangleFilling = std::uint16_t(f);
    settings_.rectangleFillingEntry = std::int32_t(f);
    controls_.setText(Control::ViewerRectangleFillingEdit, std::to_string(f));
    controls_.setText(Control::StartRectangleFillingEdit, std::to_string(f));
    settings_.typed.rectangleFilling = std::to_string(f);
    controls_.post(Command::ParameterChanged);
}

void DiagnosticBox::onGaussStep(bool up) {
    const auto v = integerOf(controls_.text(Control::ViewerGaussDeviationEdit));
    if (!v || *v < 0) {
        // A numerator that is no count starts again from 0.
        controls_.setText(Control::ViewerGaussDeviationEdit, "0");
    } else {
        // Up stops at 65535 and down stops at 0; only the edit's text changes here.
        const long long next = up ? std::min<long long>(*v + 1, 65535) : (*v > 0 ? *v - 1 : 0);
        controls_.setText(Control::ViewerGaussDeviationEdit, std::to_string(next));
    }
    state_.weightsDirty = true;
    controls_.post(Command::ParameterChanged);
}

int DiagnosticBox::harmonicsIndex(Control c) const {
    for (int k = 0; k < 3; ++k)
        if (harmonicsEdits[k] == c) return k;
    // A control that is not a harmonics edit maps to the spacing slot.
    return 0;
}

void DiagnosticBox::storeHarmonic(Control c, long long value) {
    // The value is narrowed to 16 bits; both callers keep it within 0..65535.
    const auto v = std::uint16_t(value);
    switch (harmonicsIndex(c)) {
    case 0:
        settings_.harmonicsSpacing = v;
        break;
    case 1:
        settings_.harmonicsShift = v;
        break;
    default:
        settings_.harmonicsCount = v;
        break;
    }
    controls_.setText(c, std::to_string(value));
}

void DiagnosticBox::selectHarmonicsEdit(Control selected) {
    selectedHarmonic_ = selected;
    for (Control c : harmonicsEdits)
        paintBase(controls_.control(c), c == selected ? QColor(Qt::red) : QColor(Qt::green));
}

void DiagnosticBox::onHarmonicsExit(Control c) {
    const std::string t = controls_.text(c);
    auto v = integerOf(t);
    // A bad entry shows a message, is replaced by 65535 and takes the focus back.
    if (!v || *v < 0 || *v > 65535) {
        if (controls_.host)
            controls_.host->message("The \"" + t + "\" is not an integer number, correct it!");
        v = 65535;
        controls_.control(c)->setFocus();
    }
    // The generator needs at least one harmonic.
    if (c == Control::ViewerHarmonicsCountEdit && *v < 1) v = 1;
    storeHarmonic(c, *v);
    controls_.post(Command::ParameterChanged);
}

void DiagnosticBox::onHarmonicsStep(bool up) {
    const Control c = selectedHarmonic_;
    // Text that is not an integer steps from 0.
    const long long v = integerOf(controls_.text(c)).value_or(0);
    long long next = v;
    // Up stops at 65535. Down stops at 1 for the count and at 0 for spacing and shift.
    if (up)
        next = v < 65535 ? v + 1 : v;
    else if (c == Control::ViewerHarmonicsCountEdit)
        next = v <= 1 ? 1 : v - 1;
    else
        next = v > 0 ? v - 1 : 0; // a spacing or shift of 0 stays 0
    storeHarmonic(c, next);
    controls_.post(Command::ParameterChanged);
}

} // namespace spectral
