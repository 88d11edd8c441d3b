/*
 * Sets up the visualization window's four category name labels and four coloured category panels,
 * and turns a mouse click on them into a rename or a height change. The constructor styles each
 * widget and installs this object as their event filter, and initialState then writes the names
 * from the settings and each panel's header. eventFilter sorts each mouse release by the widget it
 * came from. A rename asks the host for the new text, shows it on the label and calls saveInit so
 * that the init file keeps it.
 */
#include "visualization/category_panels.h"

#include "base/host.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>

namespace spectral {

namespace {

// The panels' header lines, kept however the categories are renamed.
const std::pair<Control, const char*> panelHeaders[] = {
    {Control::ViewerPhonPanel, "Phon description sign set\r\nEvent   Slice   PhonNbr Phon    ASCII "
                               "\r\n====================================\r\n"},
    {Control::ViewerPersonPanel, "Person description sign set.\r\nEvent  Slice  PersonNbr Person  "
                                 "\r\n================================\r\n"},
    {Control::ViewerAgePanel, "Age description sign set\r\nEvent   Slice   AgeNbr Age    ASCII "
                              "\r\n====================================\r\n"},
    {Control::ViewerGenderPanel, "Gender description sign set.\r\nEvent  Slice  GenderNbr Gender  "
                                 "\r\n================================\r\n"},
};

// Index k is category k+1 and matches settings_.categoryNames[k]; eventFilter and renameCategory
// both depend on this order.
const Control categoryNameLabels[4] = {
    Control::ViewerCategory1NameLabel, Control::ViewerCategory2NameLabel,
    Control::ViewerCategory3NameLabel, Control::ViewerCategory4NameLabel};

} // namespace

CategoryPanels::CategoryPanels(ViewerControls& controls, AnalysisSettings& settings,
                               std::function<void()> saveInit)
    : controls_(controls), settings_(settings), saveInit_(std::move(saveInit)) {
    for (Control c : categoryNameLabels) {
        auto* l = controls_.as<QLabel>(c);
        l->setWordWrap(true);
        l->setCursor(Qt::PointingHandCursor);
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, QColor(51, 153, 255));
        l->setPalette(pal);
        // The filter sits on the label itself, so its release events reach eventFilter before the
        // label sees them.
        l->installEventFilter(this);
    }
    const std::pair<Control, QColor> memoColours[] = {
        {Control::ViewerPhonPanel, QColor(128, 255, 255)},
        {Control::ViewerPersonPanel, QColor(128, 128, 255)},
        {Control::ViewerAgePanel, QColor(255, 128, 0)},
        {Control::ViewerGenderPanel, QColor(255, 128, 255)}};
    for (const auto& [c, col] : memoColours) {
        auto* memo = controls_.as<QPlainTextEdit>(c);
        QPalette pal = memo->palette();
        pal.setColor(QPalette::Base, col);
        memo->setPalette(pal);
        // A QPlainTextEdit gets its mouse events on its viewport, so the filter goes there, and
        // eventFilter compares against the viewport too.
        memo->viewport()->installEventFilter(this);
    }
}

void CategoryPanels::initialState() {
    for (int k = 0; k < 4; ++k)
        controls_.setText(categoryNameLabels[k], settings_.categoryNames[k]);
    for (const auto& [c, header] : panelHeaders) controls_.setText(c, header);
}

bool CategoryPanels::eventFilter(QObject* watched, QEvent* event) {
    // Every event other than a release passes through untouched.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    for (int k = 0; k < 4; ++k)
        if (watched == controls_.control(categoryNameLabels[k])) {
            renameCategory(k + 1);
            return true;
        }
    for (const auto& [c, header] : panelHeaders)
        if (watched == controls_.as<QPlainTextEdit>(c)->viewport()) togglePanelHeight(c);
    return false;
}

void CategoryPanels::togglePanelHeight(Control panel) {
    QWidget* w = controls_.control(panel);
    // 80 pixels is the collapsed height, and any other height counts as stretched, so clicks
    // alternate between the two.
    if (w->height() == 80) {
        int allowance = 0;
        // The allowance is the screen height the work area lacks, e.g. 1080 - 1040 = 40; with
        // viewerLayoutHeight 900 and the panel at y 500, the new height is 900 - 500 - 40 = 360,
        // and never less than 80.
        if (QScreen* s = QGuiApplication::primaryScreen())
            allowance = s->size().height() - s->availableGeometry().height();
        w->resize(w->width(), std::max(80, viewerLayoutHeight - w->y() - allowance));
        // Only the phon and person panels are raised above their siblings when stretched.
        if (panel == Control::ViewerPhonPanel || panel == Control::ViewerPersonPanel) w->raise();
    } else {
        w->resize(w->width(), 80);
    }
}

void CategoryPanels::renameCategory(int category) {
    Host* host = controls_.host;
    // With no host, or an index outside 1..4, the name stays and the init file is not written.
    if (!host || category < 1 || category > 4) return;
    std::string& name = settings_.categoryNames[std::size_t(category - 1)];
    // The current name is offered as the default answer.
    const auto answer = host->inputBox("enter new name of the cathegory",
                                       "Cath. " + std::to_string(category) + " Name", name);
    // Cancel keeps the name; either way the init file is written again.
    name = (answer ? *answer : name).substr(0, 255);
    controls_.setText(categoryNameLabels[category - 1], name);
    saveInit_();
}

} // namespace spectral
