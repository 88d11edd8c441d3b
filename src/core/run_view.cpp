/*
 * Each setter stores the value in the control's slot, then calls changed(control) so a GUI
 * subclass can push it to its widget.
 */
#include "run_view.h"

#include <utility>

namespace spectral {

void RunView::setText(Control control, std::string text) {
    texts_[index(control)] = std::move(text);
    changed(control);
}

void RunView::appendText(Control control, std::string_view text) {
    texts_[index(control)] += text;
    changed(control);
}

void RunView::setEnabled(Control control, bool enabled) {
    // Stored inverted, so default-initialized bitsets leave every control enabled and visible.
    disabled_[index(control)] = !enabled;
    changed(control);
}

void RunView::setChecked(Control control, bool checked) {
    checked_[index(control)] = checked;
    changed(control);
}

void RunView::setVisible(Control control, bool visible) {
    hidden_[index(control)] = !visible;
    changed(control);
}

void RunView::setPosition(Control control, int position) {
    positions_[index(control)] = position;
    changed(control);
}

} // namespace spectral
