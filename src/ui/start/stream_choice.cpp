/*
 * Builds the start window's analysis boxes and the outputs page's stream, standardize, save and
 * CCR bundle controls. Each widget is attached to the WindowsView under its Control, so other code
 * reaches it by that id. Toggling a box calls the core selection functions with the shared
 * settings, run state, files and host that the constructor holds. initialState and showChoices act
 * on the boxes through the view, so the build methods must run before them.
 */
#include "start/stream_choice.h"
#include "start/start_layout.h"

#include "files/streams.h"
#include "run/stream_selection.h"
#include "windows_view.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace spectral {

namespace {

// Id of the multi mean stream. While it is chosen, streams 0 to 10 are locked and the CCR bundle
// group shows. Its standardize box is never enabled here.
constexpr int multiMeanId = 11;
// Captions of the bundle radios. A caption's index is also the button id, and that id is passed on
// as the bundle value.
const char* const bundleItems[] = {"vPS", "cPS", "vPC", "cPC"};

} // namespace

// Only references are stored, so all five objects must outlive this one.
StreamChoice::StreamChoice(AnalysisSettings& settings, RunState& state, RunFiles& files, Host& host,
                           WindowsView& view)
    : s_(settings), state_(state), files_(files), host_(host), view_(view) {}

// The ten boxes are disabled because they only show which analyses the chosen streams need. Rows
// start at y 22 and step 28, so the tenth lands at 22 + 9·28 = 274, inside the 320-high group.
void StreamChoice::buildAnalysesBoxes(QWidget* page) {
    auto* perform = new QGroupBox("Perform analysis", page);
    perform->setGeometry(10, 10, 300, 320);
    const Control boxes[] = {Control::StartAnalysisPSBox,  Control::StartAnalysisPCBox,
                             Control::StartAnalysisSPSBox, Control::StartAnalysisCPSBox,
                             Control::StartAnalysisVPSBox, Control::StartAnalysisMsPSBox,
                             Control::StartAnalysisMPCBox, Control::StartAnalysisCPCBox,
                             Control::StartAnalysisVPCBox, Control::StartAnalysisMultiMeanBox};
    int y = 22;
    for (Control c : boxes) {
        auto* b = new QCheckBox(toQt(creationCaption(c)), perform);
        b->setGeometry(12, y, 270, 24);
        b->setEnabled(false);
        view_.attach(c, b);
        y += 28;
    }
}

void StreamChoice::buildOutputsPage(QWidget* page) {
    auto* head = new QLabel("Streams to save:", page);
    head->setGeometry(10, 6, 300, 20);
    head->setToolTip("Numbers in names are streams IDs used in automatization of results "
                     "processing in  dependent programs");
    auto* stdHead = new QLabel("Standardize vectors", page);
    stdHead->setGeometry(420, 6, 200, 20);
    stdHead->setToolTip("Visual data are not standardized!");
    // There is one row per stream id, at y = 30 + 28·id; stream 3, for example, sits at y 114.
    for (int id = 0; id < streamCount; ++id) {
        const auto st = static_cast<Stream>(id);
        auto* box = new QCheckBox(toQt(creationCaption(startStreamBox(st))), page);
        box->setGeometry(10, 30 + 28 * id, 400, 24);
        // The box is checked before its handler is connected, so the initial state does not run
        // the selection rules.
        box->setChecked(s_.streamChosen[id]);
        view_.attach(startStreamBox(st), box);
        connect(box, &QAbstractButton::toggled, this,
                [this, st](bool on) { chooseStartStream(s_, state_, files_, host_, st, on); });
        if (auto stdBox = startStandardizeBox(st)) {
            auto* b = new QCheckBox(page);
            b->setGeometry(430, 30 + 28 * id, 24, 24);
            // A standardize box is enabled only while its stream is chosen, except for stream 0
            // and the multi mean. For those two it is always disabled.
            b->setEnabled(id != multiMeanId && id != 0 ? s_.streamChosen[id] : false);
            view_.attach(*stdBox, b);
            connect(b, &QAbstractButton::toggled, this,
                    [this, st](bool on) { standardizeFromStart(s_, host_, st, on); });
        }
    }
    auto* save = new QCheckBox(toQt(creationCaption(Control::StartSaveStreamsBox)), page);
    save->setGeometry(10, 30 + 28 * streamCount + 10, 300, 24);
    // The box starts checked and is connected afterwards, so no handler runs for the initial
    // state.
    save->setChecked(true);
    save->setToolTip("It switches off records of results to output streams,\r\nhowever does not "
                     "switch off other output check boxes.\r\nIt allows for easy return to a "
                     "chosen set of strams sent to the output");
    view_.attach(Control::StartSaveStreamsBox, save);
    connect(save, &QAbstractButton::toggled, this,
            [this](bool on) { saveChosenStreamsClicked(s_, state_, host_, on); });

    auto* bundle = new QGroupBox("CCR bundle", page);
    bundle->setGeometry(480, 30, 150, 140);
    auto* group = new QButtonGroup(bundle);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(bundleItems[i], bundle);
        b->setGeometry(12, 22 + 28 * i, 100, 24);
        group->addButton(b, i);
    }
    // Button 0 is preset before the idClicked connection. The group stays hidden until showChoices
    // finds the multi mean chosen.
    group->button(0)->setChecked(true);
    bundle->hide();
    view_.attachGroup(Control::StartBundleGroup, bundle, group);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        chooseStartBundle(s_, state_, files_, host_, static_cast<std::uint8_t>(id));
    });
}

// Starts with the PC and SPS analysis boxes ticked. The signal's standardize box follows whether
// the signal stream is chosen.
void StreamChoice::initialState() {
    view_.setChecked(Control::StartAnalysisPCBox, true);
    view_.setChecked(Control::StartAnalysisSPSBox, true);
    view_.setEnabled(Control::StartStandardizeMultiMeanBox, false);
    view_.setEnabled(Control::StartStandardizeSignalBox, s_.chosen(Stream::Signal));
}

void StreamChoice::showChoices() {
    for (int id = 0; id < streamCount; ++id) {
        const auto st = static_cast<Stream>(id);
        view_.setChecked(startStreamBox(st), s_.streamChosen[id]);
        view_.setChecked(outputStreamBox(st), s_.streamChosen[id]);
        if (auto box = startStandardizeBox(st)) {
            view_.setChecked(*box, s_.standardizeStream[id]);
            // The multi mean's standardize box keeps the enabled state it was built with.
            if (id != multiMeanId) view_.setEnabled(*box, s_.streamChosen[id]);
        }
        if (auto box = startAnalysisBox(st)) view_.setChecked(*box, analysisSwitch(s_, st));
    }
    const bool multiMean = s_.streamChosen[multiMeanId];
    // While the multi mean is chosen, streams 0 to 10 are disabled and its box shows the multi
    // mean caption instead of its own.
    for (int id = 0; id <= 10; ++id)
        view_.setEnabled(startStreamBox(static_cast<Stream>(id)), !multiMean);
    view_.setText(Control::StartStreamMultiMeanBox,
                  multiMean ? multiMeanCaption(s_)
                            : creationCaption(Control::StartStreamMultiMeanBox));
    view_.setPosition(Control::StartBundleGroup, s_.ccrBundle);
    view_.setVisible(Control::StartBundleGroup, multiMean);
}

// The start window is passed as the origin, so the core knows which window's selection it is
// evaluating.
void StreamChoice::evaluateNeeds() {
    evaluateAnalysisNeeds(s_, state_, files_, host_, SelectionOrigin::StartWindow);
}

} // namespace spectral
