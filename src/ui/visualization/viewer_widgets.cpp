/*
 * Builds the viewer window's widgets and lays them out on the surface. buildViewerWidgets makes
 * one Qt widget per control of the Viewer window, chosen by the control's kind, and fills each
 * radio group's box with buttons held in a QButtonGroup. placeControls then parents and positions
 * widgets from the places and mirrorRows tables, hides the ones left unplaced, and sets alignment,
 * fonts, colours and word wrap. The mirror rows read geometry that the places loop has already
 * set, so that loop has to run first.
 */
#include "visualization/viewer_widgets.h"
#include "visualization/viewer_layout.h"

#include "screen_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <array>

namespace spectral {

namespace {

// Control::Count marks "no control" in the layout tables. A place with this parent goes straight
// on the surface, and a mirror-row column holding it gets no widget.
constexpr Control none = Control::Count;

void placeControls(ViewerControls& controls, QWidget& surface) {
    std::array<bool, controlCount> placed{};
    // A control without a widget is skipped and stays unmarked. The final sweep ignores it too,
    // because it checks the widget before the mark.
    auto put = [&](Control c, QWidget* parent, QRect r) {
        QWidget* w = controls.control(c);
        if (!w) return;
        w->setParent(parent);
        w->setGeometry(r);
        placed[std::size_t(c)] = true;
    };
    for (const Place& p : places) {
        // Coordinates are relative to the parent, which is the surface or another control's widget
        // such as a group box.
        QWidget* parent = p.parent == none ? &surface : controls.control(p.parent);
        put(p.control, parent, QRect(p.x, p.y, p.w, p.h));
    }
    for (const MirrorRow& row : mirrorRows) {
        // Needs the toggle's widget, and the position the places loop gave it.
        const QRect at = controls.control(row.toggle)->geometry();
        // The mirror boxes sit 2 pixels below the toggle's top, in columns at x 826, 846 and 866.
        // A toggle at y 100 puts them at y 102. The output column is skipped when the output is
        // the toggle itself.
        const int y = at.y() + 2;
        if (row.output != none && row.output != row.toggle)
            put(row.output, &surface, QRect(826, y, 14, 13));
        if (row.analyses != none) put(row.analyses, &surface, QRect(846, y, 14, 13));
        if (row.standardize != none) put(row.standardize, &surface, QRect(866, y, 14, 13));
    }
    // An unplaced widget is still parented to the surface, hidden, so the surface owns every
    // widget.
    for (std::size_t i = 0; i < controlCount; ++i)
        if (controls.widgets[i] && !placed[i])
            controls.widgets[i]->setParent(&surface), controls.widgets[i]->hide();
    // Group frames behind their neighbours, the cepstrum range caption over its edit.
    controls.control(Control::ViewerDiagnosticGroup)->lower();
    controls.control(Control::ViewerSearchGroup)->lower();
    for (Control c : {Control::ViewerWeightsMeanLabel, Control::ViewerWeightsDeviationLabel})
        static_cast<QLabel*>(controls.control(c))->setAlignment(Qt::AlignLeft);
    for (Control c : {Control::ViewerSampleNumberLabel, Control::ViewerAnalysableSamplesLabel,
                      Control::ViewerSliceNumberLabel, Control::ViewerPortionCountLabel,
                      Control::ViewerPhonLabel, Control::ViewerPersonCountLabel,
                      Control::ViewerNewPersonGenderLabel, Control::ViewerNewPersonAgeLabel}) {
        auto* l = static_cast<QLabel*>(controls.control(c));
        l->setAlignment(Qt::AlignRight);
        QFont courier("Liberation Mono");
        courier.setPixelSize(11);
        l->setFont(courier);
    }
    // Each curve toggle's caption is drawn in its curve's colour.
    for (const CurveColour& cc : curveColours) {
        QPalette pal = controls.control(cc.toggle)->palette();
        pal.setColor(QPalette::WindowText, qcolour(cc.colour));
        controls.control(cc.toggle)->setPalette(pal);
    }
    QFont small = controls.control(Control::ViewerAlignHeadLabel)->font();
    small.setPixelSize(10);
    controls.control(Control::ViewerAlignHeadLabel)->setFont(small);
    for (Control c : {Control::ViewerStepwiseHintLabel, Control::ViewerSearchStatusLabel,
                      Control::ViewerLifterLabel, Control::ViewerAveragingFramesLabel,
                      Control::ViewerJumpSamplesLabel, Control::ViewerWindowWidthLabel})
        static_cast<QLabel*>(controls.control(c))->setWordWrap(true);
}

} // namespace

void buildViewerWidgets(ViewerControls& controls, QWidget& surface) {
    for (std::size_t i = 0; i < controlCount; ++i) {
        const ControlInfo& info = controlInfo(Control(i));
        // Controls of other windows keep a null widget.
        if (info.window != ControlWindow::Viewer) continue;
        // A caption beginning with "(" is shown empty, and the widget starts with no text.
        const QString caption = toQt(info.caption.starts_with("(") ? "" : info.caption);
        QWidget* w = nullptr;
        switch (info.kind) {
        case ControlKind::Button:
            w = new QPushButton(caption);
            break;
        case ControlKind::CheckBox:
            w = new QCheckBox(caption);
            break;
        case ControlKind::Edit:
            w = new QLineEdit(caption);
            break;
        case ControlKind::Label:
            w = new QLabel(caption);
            break;
        case ControlKind::Memo: {
            auto* memo = new QPlainTextEdit;
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            QFont courier("Liberation Mono");
            courier.setPixelSize(11);
            memo->setFont(courier);
            w = memo;
            break;
        }
        case ControlKind::ProgressBar:
            w = new QProgressBar;
            break;
        // A radio group is a plain group box; its buttons are added after the widget loop.
        case ControlKind::RadioGroup:
        case ControlKind::GroupBox:
            w = new QGroupBox(caption);
            break;
        // Status bars and panels are shown as bare labels.
        case ControlKind::StatusBar:
        case ControlKind::Panel:
            w = new QLabel;
            break;
        case ControlKind::ComboBox:
            w = new QComboBox;
            break;
        }
        w->setObjectName(toQt(info.name));
        controls.widgets[i] = w;
    }
    for (const RadioItems& r : radioItems) {
        auto* box = static_cast<QGroupBox*>(controls.control(r.group));
        auto* group = new QButtonGroup(box);
        controls.groups[std::size_t(r.group)] = group;
        // Rows is the ceiling of items over columns: 5 items in 2 columns give 3 rows, and items
        // fill each column top to bottom.
        const int rows = int((r.items.size() + r.columns - 1) / r.columns);
        for (std::size_t k = 0; k < r.items.size(); ++k) {
            auto* b = new QRadioButton(toQt(r.items[k]), box);
            const int col = int(k) / rows, row = int(k) % rows;
            // Columns are 40 pixels apart only when there are several. With 3 rows, k=3 lands at
            // col 1, row 0, so x 46 and y 16. The button id is the item index, which a group's
            // position selects.
            b->setGeometry(6 + col * 40 * (r.columns > 1), 16 + row * 19, 165, 17);
            group->addButton(b, int(k));
        }
    }
    // Placement runs only once every widget and radio button exists.
    placeControls(controls, surface);
}

} // namespace spectral
