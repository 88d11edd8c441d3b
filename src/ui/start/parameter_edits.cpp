/*
 * Takes the operator's analysis parameters from the start window's edits, radio groups and filter
 * group, checks each typed text, writes the accepted value into the shared settings and run state,
 * and shows the value in force again. The two build methods create the widgets, register them with
 * the view and connect each edit's signal to its handler. initialState then fills the edits and
 * makes the width's buffers, weights and filter shape, which the shape, filling and filter
 * handlers recompute into later. Most handlers also copy the result to the visualization window's
 * matching control, so both windows show the same count, filling or shape.
 */
#include "start/parameter_edits.h"
#include "start/start_layout.h"

#include "analysis/band_filters.h"
#include "analysis/weighting_windows.h"
#include "base/format.h"
#include "base/host.h"
#include "windows_view.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace spectral {

namespace {

// Serves as the averaging row's label and is quoted inside that edit's messages.
constexpr std::string_view averagingLabelCaption =
    "Constant contribution remove Frame nbr in averaging";

// Captions of the filter radio buttons; a button's id is its index here, and id 0 is the
// unfiltered choice.
const char* const filterItems[] = {"no", "300", "1000", "4000", "summ"};

// "12a" reads as 12: only the leading digits count, none gives 0.
long long leadingDigits(std::string_view text) {
    long long value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // Example: " 42x" skips the space, reads 4 then 42, and stops at 'x'.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping once past a million keeps the value far from overflow on a long digit run;
        // callers clamp it further.
        if (value > 1000000) break;
    }
    return value;
}

// A real number as typed: the locale's decimal separator, and the other one as well, since a
// comma and a point are both common in the operators' locales.
std::optional<double> realNumber(const QString& text) {
    bool ok = false;
    // The system locale is tried first; if it fails, the C locale reads the text with every comma
    // turned into a point.
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) v = QLocale::c().toDouble(QString(text.trimmed()).replace(',', '.'), &ok);
    // Infinite and NaN results are refused along with unreadable text.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

} // namespace

ParameterEdits::ParameterEdits(AnalysisSettings& settings, RunState& state, Host& host,
                               WindowsView& view, std::function<void()> fitFilterPanel)
    : s_(settings), state_(state), host_(host), view_(view),
      fitFilterPanel_(std::move(fitFilterPanel)) {}

void ParameterEdits::buildParametersPage(QWidget* page) {
    // One row per edit: the control it is registered as, its label, an optional style sheet and
    // tooltip (an empty string means none), and whether it takes input.
    struct Row {
        Control edit;
        const char* label;
        const char* style;
        const char* hint;
        bool enabled;
    };
    const Row rows[] = {
        {Control::StartWindowWidthEdit, "Widows width (points, power of 2)", "background: red",
         "Windows width reading", true},
        {Control::StartJumpMsEdit, "&Jump (ms)", "background: aqua",
         "O ile milisekund (przeliczanych na liczbę próbek) przesuwa się okno analizy", true},
        {Control::StartJumpSamplesEdit, "nbr of samples/jump", "",
         "The parameter \"jump\" derivate", false},
        {Control::StartSamplingRateEdit, "Sampling rate  (Hz)", "",
         "Read out from disc.\r\nReading from a port, not implemented.", false},
        {Control::StartF0MaxEdit, "&F0Max (Hz)", "",
         "Najwyższa F0: ustala tylko, ile próbek pokazuje oscylogram (4 punkty na okres Fmax); "
         "nie ma wpływu na FFT",
         false},
        {Control::StartLifterEdit, "cepstral lifter cut-off treshold", "", "", true},
        {Control::StartMelBasisEdit, "mel basis", "background: yellow", "", true},
        {Control::StartAveragingFramesEdit, averagingLabelCaption.data(), "", "", true},
    };
    // Rows are 34 pixels apart from y = 12, so the eighth row sits at y = 250.
    int y = 12;
    for (const Row& r : rows) {
        auto* l = new QLabel(r.label, page);
        l->setGeometry(10, y + 2, 330, 20);
        auto* e = new QLineEdit(page);
        e->setGeometry(350, y, 110, 24);
        if (*r.style) e->setStyleSheet(r.style);
        if (*r.hint) e->setToolTip(toQt(r.hint));
        e->setEnabled(r.enabled);
        view_.attach(r.edit, e);
        y += 34;
    }
    // These defaults are only shown in the edits; the settings change once their handlers accept
    // an entry.
    view_.setText(Control::StartLifterEdit, "15");
    view_.setText(Control::StartMelBasisEdit, "700");

    auto* filter = new QGroupBox("Filter", page);
    filter->setGeometry(500, 10, 180, 170);
    filter->setToolTip("Performs filtering in spectrum domain (applies to spectrum module).\r"
                       "Gain: a bell curve over the logarithm of the frequency, centred at 300, "
                       "1000 or 4000 Hz, or the normalised sum of the three.\r"
                       "With a filter on and a number of averaged frames chosen, the changes of "
                       "vPS can be watched in stepwise mode.");
    auto* group = new QButtonGroup(filter);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(filterItems[i], filter);
        b->setGeometry(12, 22 + 28 * i, 150, 24);
        group->addButton(b, i);
    }
    // The group opens on "no", matching a run state without filtering.
    group->button(0)->setChecked(true);
    view_.attachGroup(Control::StartFilterGroup, filter, group);
    // The clicked id is the index into filterItems, which filterClicked stores as the filter
    // choice.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { filterClicked(id); });

    auto edit = [this](Control c) { return static_cast<QLineEdit*>(view_.widget(c)); };
    // Width, jump, lifter and filling act only when editing finishes. Mel basis and averaging are
    // checked on every keystroke through textEdited, which user typing emits but setText does not.
    // The jump samples edit reacts to any text change.
    connect(edit(Control::StartWindowWidthEdit), &QLineEdit::editingFinished, this,
            [this] { widthEntered(); });
    connect(edit(Control::StartJumpMsEdit), &QLineEdit::editingFinished, this,
            [this] { jumpEntered(); });
    connect(edit(Control::StartJumpSamplesEdit), &QLineEdit::textChanged, this,
            [this] { jumpSamplesChanged(); });
    connect(edit(Control::StartLifterEdit), &QLineEdit::editingFinished, this,
            [this] { lifterEntered(); });
    connect(edit(Control::StartMelBasisEdit), &QLineEdit::textEdited, this,
            [this] { melBasisChanged(); });
    connect(edit(Control::StartMelBasisEdit), &QLineEdit::editingFinished, this,
            [this] { melBasisLeft(); });
    connect(edit(Control::StartAveragingFramesEdit), &QLineEdit::textEdited, this,
            [this] { averagingChanged(); });
    connect(edit(Control::StartAveragingFramesEdit), &QLineEdit::editingFinished, this,
            [this] { averagingLeft(); });
    // A change to the F0 maximum only beeps; initialState sets its text with signals blocked, so
    // filling it in stays silent.
    connect(edit(Control::StartF0MaxEdit), &QLineEdit::textChanged, this, [this] { host_.beep(); });
}

void ParameterEdits::buildShapes(QWidget* page) {
    auto* shape = new QGroupBox("recognition windows shape", page);
    shape->setGeometry(330, 10, 260, 270);
    auto* shapes = new QButtonGroup(shape);
    auto* f0win = new QGroupBox("F0 win", page);
    f0win->setGeometry(720, 10, 90, 270);
    auto* f0shapes = new QButtonGroup(f0win);
    // Each of the eight shape buttons gets an unlabelled twin in the F0 group with the same id, so
    // one index positions both groups.
    for (int i = 0; i < 8; ++i) {
        auto* b = new QRadioButton(windowShapeItems[i], shape);
        b->setGeometry(12, 24 + 30 * i, 170, 24);
        shapes->addButton(b, i);
        auto* f = new QRadioButton(f0win);
        f->setGeometry(12, 24 + 30 * i, 40, 24);
        f0shapes->addButton(f, i);
    }
    shapes->button(0)->setChecked(true);
    f0shapes->button(0)->setChecked(true);
    // The F0 group is shown but disabled; shapeClicked and showChoices keep it on the chosen
    // shape.
    f0win->setEnabled(false);
    view_.attachGroup(Control::StartWindowShapeGroup, shape, shapes);
    view_.attachGroup(Control::StartF0WindowShapeGroup, f0win, f0shapes);
    connect(shapes, &QButtonGroup::idClicked, this, [this](int id) { shapeClicked(id); });

    // The Gauss smear is read-only here and sits level with the second shape button.
    auto* gauss = new QLineEdit("1.00", page);
    gauss->setGeometry(600, 10 + 24 + 30, 60, 24);
    gauss->setReadOnly(true);
    view_.attach(Control::StartGaussSmearEdit, gauss);
    auto* smear = new QLabel("Distrib. smear - a number of standard deviations", page);
    smear->setGeometry(330, 290, 380, 20);
    auto* filling = new QLineEdit(page);
    // The filling edit sits level with the eighth shape button.
    filling->setGeometry(600, 10 + 24 + 30 * 7, 60, 24);
    view_.attach(Control::StartRectangleFillingEdit, filling);
    connect(filling, &QLineEdit::editingFinished, this, [this] { rectangleFillingEntered(); });
}

void ParameterEdits::initialState() {
    // The count is the one the averaging edit shows (not 1 until the first edit), so that a run
    // without an edit averages over what the operator sees.
    view_.setText(Control::StartAveragingFramesEdit, std::to_string(s_.averagingFrames));
    // Records the averaging text as shown so it matches the edit from the start.
    s_.startAveragingEntry = view_.text(Control::StartAveragingFramesEdit);
    // The width's buffers, tables and weights exist from the start: the shape, filling and
    // filter handlers recompute into them before any run.
    setWindowWidth(s_, state_, host_, std::to_string(s_.windowWidth));
    filtersShape(s_, state_, host_);
    view_.setText(Control::StartSamplingRateEdit, fmt::fixed(s_.samplingRate, 7, 1));
    try {
        // A rate whose jump exceeds the sample limit leaves the jump as it was; the ms edit below
        // then shows that jump.
        setJumpFromRate(s_, host_, s_.samplingRate);
    } catch (const std::out_of_range&) {
    }
    view_.setText(Control::StartJumpMsEdit, fmt::fixed(s_.jumpMs, 7, 1));
    view_.setText(Control::StartWindowWidthEdit, std::to_string(s_.windowWidth));
    {
        // Blocks textChanged so the F0 maximum's beep handler does not fire while its initial
        // value is written.
        const QSignalBlocker quiet(view_.widget(Control::StartF0MaxEdit));
        view_.setText(Control::StartF0MaxEdit, fmt::fixed(s_.f0Max, 7, 1));
    }
    view_.setText(Control::StartRectangleFillingEdit, std::to_string(s_.rectangleFilling));
    view_.setEnabled(Control::StartF0WindowShapeGroup, false);
    // The F0 group takes the chosen shape's index even though it stays disabled.
    view_.setPosition(Control::StartF0WindowShapeGroup, int(s_.windowShape));
}

void ParameterEdits::showChoices() {
    view_.setText(Control::StartAveragingFramesEdit, std::to_string(s_.averagingFrames));
    view_.setText(Control::StartWindowWidthEdit, std::to_string(s_.windowWidth));
    view_.setPosition(Control::StartWindowShapeGroup, int(s_.windowShape));
    // Both groups take the same index, because their button ids match one for one.
    view_.setPosition(Control::StartF0WindowShapeGroup, int(s_.windowShape));
}

void ParameterEdits::takeUpWidth() {
    try {
        // Only a parsable width up to 65535 that differs from the width in force is applied; a bad
        // text is dropped silently here, unlike in widthEntered.
        const auto width = parseInteger(view_.text(Control::StartWindowWidthEdit));
        if (width && *width <= 65535 && *width != s_.windowWidth)
            setWindowWidth(s_, state_, host_, std::to_string(*width));
    } catch (const std::invalid_argument&) {
    }
    // Shows the filling, which can differ once a new width has been applied.
    view_.setText(Control::StartRectangleFillingEdit, std::to_string(s_.rectangleFilling));
}

void ParameterEdits::redrawFilter() {
    filtersShape(s_, state_, host_);
}

void ParameterEdits::widthEntered() {
    const std::string text = view_.text(Control::StartWindowWidthEdit);
    // Leaving the edit without a change does not rebuild the width's buffers and weights.
    if (text == std::to_string(s_.windowWidth)) return;
    try {
        // setWindowWidth rejects a bad text by throwing; the edit then returns to the width in
        // force and the filling edits stay as they were.
        setWindowWidth(s_, state_, host_, text);
        // Marks the window weights for recomputation after a width change.
        state_.weightsDirty = true;
    } catch (const std::exception&) {
        host_.message("There is something wrong with the \"" + text + "\". correct it");
        view_.setText(Control::StartWindowWidthEdit, std::to_string(s_.windowWidth));
        return;
    }
    // The width can change the filling, so both windows show the filling in force.
    view_.setText(Control::StartRectangleFillingEdit, std::to_string(s_.rectangleFilling));
    view_.setText(Control::ViewerRectangleFillingEdit, std::to_string(s_.rectangleFilling));
}

void ParameterEdits::jumpEntered() {
    const std::string text = view_.text(Control::StartJumpMsEdit);
    auto value = realNumber(toQt(text));
    if (!value) {
        host_.message("Text \"" + text +
                      "\" is not a number!\r\nCorrect it (may be you have used point instead of "
                      "comma (or vice versa, depending on locales)).\r\nWe take 5 as default");
        // An unreadable entry is replaced by 5 ms, written with three decimals before it is used.
        value = 5.0;
        view_.setText(Control::StartJumpMsEdit, fmt::fixed(*value, 7, 3));
    }
    // Portions must move on: a jump under one sample becomes one sample.
    const double oneSample = 1000.0 / s_.samplingRate;
    // Example at 16000 Hz: one sample is 0.0625 ms; a typed 0.02 gives 0.32, rounding to 0
    // samples, so the jump becomes 0.0625 ms; a typed 5 gives 80 samples and stays 5.
    const bool tooShort = *value <= 0 || std::nearbyint(s_.samplingRate / 1000.0 * *value) < 1;
    const double jumpBefore = s_.jumpMs;
    s_.jumpMs = tooShort ? oneSample : *value;
    // Taken before the jump is converted so that a changed sample count can be detected below.
    const std::string samplesBefore = view_.text(Control::StartJumpSamplesEdit);
    try {
        setJumpFromRate(s_, host_, s_.samplingRate);
    } catch (const std::out_of_range&) {
        // The jump in force stays, and the edit shows it.
        s_.jumpMs = jumpBefore;
        host_.message("The jump \"" + text + "\" ms would be " +
                      fmt::fixed(std::nearbyint(s_.samplingRate / 1000.0 * *value), 15, 0) +
                      " samples at " + fmt::fixed(s_.samplingRate, 7, 1) +
                      " Hz, but at most 65535 samples, i.e. " +
                      fmt::fixed(65535000.0L / s_.samplingRate, 15, 4) + " ms, fit. Correct it.");
        // The edit shows the old jump rebuilt from its point count, in ms with four decimals.
        view_.setText(Control::StartJumpMsEdit,
                      fmt::fixed(s_.jumpPoints * 1000.0L / s_.samplingRate, 7, 4));
        return;
    }
    // The shown ms value is rebuilt from the whole sample count, so a typed 5.01 at 16000 Hz
    // (80.16 samples) shows as 5.0000.
    view_.setText(Control::StartJumpMsEdit,
                  fmt::fixed(s_.jumpPoints * 1000.0L / s_.samplingRate, 7, 4));
    // The samples edit rewrites the jump once more, with 3 decimals, when its text changed.
    if (view_.text(Control::StartJumpSamplesEdit) != samplesBefore) jumpSamplesChanged();
}

void ParameterEdits::jumpSamplesChanged() {
    const std::string text = view_.text(Control::StartJumpSamplesEdit);
    // Only the ms edit is rewritten here; the settings' jump is not changed. Example: 80 samples
    // at 16000 Hz shows 5.000.
    if (const auto points = parseInteger(text))
        view_.setText(Control::StartJumpMsEdit,
                      fmt::fixed(*points * 1000.0L / s_.samplingRate, 7, 3));
    else
        view_.setText(Control::StartJumpSamplesEdit, std::to_string(s_.jumpPoints));
}

void ParameterEdits::lifterEntered() {
    const std::string text = view_.text(Control::StartLifterEdit);
    // Only the leading digits count, capped at 65535, so "20k" becomes 20 and empty text becomes
    // 0; setLifterThreshold returns the text it stored.
    const std::string written =
        setLifterThreshold(s_, std::to_string(std::min(leadingDigits(text), 65535LL)));
    s_.typed.lifterThreshold = written;
    view_.setText(Control::StartLifterEdit, written);
    // Asks the run to recompute with the new threshold.
    state_.command = Command::Recompute;
}

void ParameterEdits::melBasisChanged() {
    const std::string text = view_.text(Control::StartMelBasisEdit);
    const auto value = realNumber(toQt(text));
    if (!value) {
        // The message comes on every keystroke that leaves the text unreadable, including an
        // emptied edit.
        host_.message(text + " is not a number!");
        // The basis in force is shown again; an emptied edit stays empty for the next number.
        if (!text.empty()) melBasisLeft();
        return;
    }
    // The basis is stored as soon as the text reads as a number, keystroke by keystroke.
    s_.melBasis = static_cast<float>(*value);
}

void ParameterEdits::melBasisLeft() {
    // Rewrites the edit with the basis in force, so a half-typed or rejected text is replaced when
    // the edit is left.
    view_.setText(Control::StartMelBasisEdit, fmt::general(s_.melBasis, 7, 0));
}

// After each message the edit shows the count in force, so what it shows is what a run uses and
// a text is told about once.
void ParameterEdits::averagingChanged() {
    const std::string text = view_.text(Control::StartAveragingFramesEdit);
    // The raw text is recorded before any check, and the visualization window's averaging edit is
    // enabled whatever the outcome.
    s_.startAveragingEntry = text;
    view_.setEnabled(Control::ViewerAveragingFramesEdit, true);
    const auto frames = parseInteger(text);
    const std::string quoted =
        "The \"" + text + "\" in the \"" + std::string(averagingLabelCaption);
    // Example: "300" is clamped to 255; "12" is taken; "0" or "-3" are refused. Empty, "-" and "+"
    // pass silently as the start of a number.
    if (frames && *frames >= 256) {
        // The visualization window's edit holds at most 255, and says so in the same words.
        host_.message(quoted + "\" must be <256!");
        setAveragingFrames(255);
    } else if (frames && *frames >= 1) {
        setAveragingFrames(static_cast<std::int32_t>(*frames));
    } else if (frames) {
        host_.message(quoted + "\" must be >0!");
        showAveragingFrames();
    } else if (!text.empty() && text != "-" && text != "+") {
        host_.message(quoted + "\" is not an integer!");
        showAveragingFrames();
    }
}

void ParameterEdits::averagingLeft() {
    const std::string text = view_.text(Control::StartAveragingFramesEdit);
    // Leaving the edit with no integer, including empty text or a lone sign, brings a message, the
    // count in force and focus back to the edit.
    if (!parseInteger(text)) {
        host_.message("The \"" + text + "\" in the \"" + std::string(averagingLabelCaption) +
                      "\" is not an integer!");
        showAveragingFrames();
        view_.widget(Control::StartAveragingFramesEdit)->setFocus();
    }
}

void ParameterEdits::setAveragingFrames(std::int32_t frames) {
    s_.averagingFrames = frames;
    // Only stream 0's per-stream count is set here; the other streams keep theirs.
    s_.averagingFramesPerStream[0] = std::uint32_t(s_.averagingFrames);
    s_.typed.averagingFrames = std::to_string(s_.averagingFrames);
    view_.setText(Control::ViewerAveragingFramesEdit, s_.typed.averagingFrames);
    // The start edit is rewritten only when it differs, e.g. after a clamp to 255, so text that
    // already matches is left untouched while typing.
    if (view_.text(Control::StartAveragingFramesEdit) != s_.typed.averagingFrames)
        showAveragingFrames();
}

void ParameterEdits::showAveragingFrames() {
    view_.setText(Control::StartAveragingFramesEdit, std::to_string(s_.averagingFrames));
    s_.startAveragingEntry = view_.text(Control::StartAveragingFramesEdit);
}

void ParameterEdits::rectangleFillingEntered() {
    const std::string text = view_.text(Control::StartRectangleFillingEdit);
    const auto value = parseInteger(text);
    if (!value) {
        host_.message(text + " is not an integer!, try again.");
        return;
    }
    // Reduces the value modulo the half width. Example with half width 256: 300 gives 44, 256
    // gives 0 and becomes 1, and -10 gives -10 and becomes 246.
    long long filling = *value % s_.halfWidth;
    if (filling <= 0) filling = filling < 0 ? filling + s_.halfWidth : 1;
    s_.rectangleFilling = static_cast<std::uint16_t>(filling);
    // The accepted filling is stored as the setting, as the entry and as typed text, and shown in
    // both windows.
    s_.rectangleFillingEntry = s_.rectangleFilling;
    s_.typed.rectangleFilling = std::to_string(filling);
    view_.setText(Control::StartRectangleFillingEdit, s_.typed.rectangleFilling);
    view_.setText(Control::ViewerRectangleFillingEdit, s_.typed.rectangleFilling);
    // The window weights depend on the filling, so they are recomputed at once.
    windowWeights(s_, state_, host_);
}

void ParameterEdits::shapeClicked(int index) {
    s_.windowShape = static_cast<WindowShape>(index);
    for (Control c : {Control::ViewerWindowShapeGroup, Control::StartF0WindowShapeGroup})
        view_.setPosition(c, index);
    // The Gauss deviation's point count is taken from its typed text when that text is an integer;
    // otherwise the previous count stays.
    const auto numerator = parseInteger(s_.typed.gaussDeviation);
    if (numerator) s_.gaussDeviationPoints = static_cast<std::int32_t>(*numerator);
    // The deviation is the point count divided by the settings' ratio divisor.
    s_.gaussDeviation = double(s_.gaussDeviationPoints) / s_.gaussRatioDivisor;
    windowWeights(s_, state_, host_);
}

void ParameterEdits::filterClicked(int index) {
    // Called before the choice is stored and drawn, so the filter drawing has its width first.
    fitFilterPanel_();
    s_.filterChoice = static_cast<std::uint8_t>(index);
    // Every choice but "no" (id 0) filters the spectrum modulus.
    state_.filteredModulus = index != 0;
    filtersShape(s_, state_, host_);
}

} // namespace spectral
