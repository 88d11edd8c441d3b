#include "windows_view.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>

namespace spectral {

namespace {

// Captions carry "&" accelerators; labels show them literally unless they have a buddy.
QString qtText(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The stored values start as the widget was built (stored while attaching, so no store writes
// back), and the operator's own changes reach the store before any handler of the
// window runs (these connections come first).
void WindowsView::attach(Control control, QWidget* w) {
    attaching_ = true;
    RunView::setEnabled(control, !w->testAttribute(Qt::WA_Disabled));
    RunView::setVisible(control, !w->isHidden());
    std::string text;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        text = button->text().toStdString();
        RunView::setChecked(control, button->isChecked());
        QObject::connect(button, &QAbstractButton::toggled, button,
                         [this, control](bool on) { RunView::setChecked(control, on); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        text = edit->text().toStdString();
        // An operator's keystroke signals textEdited before textChanged. The edit's text is read
        // when each arrives: a handler of the first may have written the edit anew.
        for (auto signal : {&QLineEdit::textEdited, &QLineEdit::textChanged})
            QObject::connect(edit, signal, edit, [this, control, edit](const QString&) {
                RunView::setText(control, edit->text().toStdString());
            });
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text().toStdString();
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        text = box->title().toStdString();
    }
    RunView::setText(control, text);
    attaching_ = false;
    widgets_[index(control)] = w;
}

void WindowsView::attachGroup(Control control, QWidget* frame, QButtonGroup* buttons) {
    attach(control, frame);
    attaching_ = true;
    RunView::setPosition(control, buttons->checkedId());
    attaching_ = false;
    groups_[index(control)] = buttons;
    QObject::connect(buttons, &QButtonGroup::idToggled, frame, [this, control](int id, bool on) {
        if (on) RunView::setPosition(control, id);
    });
}

QWidget* WindowsView::widget(Control control) const {
    return widgets_[index(control)].data();
}

void WindowsView::event(ViewEvent e) {
    PlottingView::event(e);
    for (auto& listener : eventListeners) listener(e);
}

void WindowsView::plot(PlotPoint point, std::span<const double> values) {
    PlottingView::plot(point, values);
    for (auto& listener : plotListeners) listener(point, values);
}

void WindowsView::changed(Control control) {
    if (attaching_) return;
    QWidget* w = widget(control);
    if (!w) {
        for (auto& listener : controlListeners) listener(control);
        return;
    }
    const QSignalBlocker blockWidget(w);
    w->setEnabled(enabled(control));
    w->setVisible(visible(control));
    const QString text = qtText(this->text(control));
    if (auto* group = groups_[index(control)]) {
        const QSignalBlocker blockGroup(group);
        if (auto* button = group->button(position(control))) button->setChecked(true);
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->isCheckable()) button->setChecked(checked(control));
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != text) edit->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        bar->setValue(position(control));
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        if (!text.isEmpty()) box->setTitle(text);
    }
}

} // namespace spectral
