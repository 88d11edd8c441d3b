#include "view/run_view.h"

#include <utility>

namespace spectral {

// A control set to the state it already has changes nothing, so nothing is told.
void RunView::setText(Control control, std::string text) {
    // A text still to be formatted counts as another text.
    auto& format = unformatted_[index(control)];
    const bool replacesUnformatted = format != nullptr;
    format = nullptr;
    if (!replacesUnformatted && texts_[index(control)] == text) return;
    texts_[index(control)] = std::move(text);
    changed(control);
}

void RunView::setTextWhenRead(Control control, std::function<std::string()> format) {
    unformatted_[index(control)] = std::move(format);
    changed(control);
}

void RunView::appendText(Control control, std::string_view text) {
    this->text(control); // a text still to be formatted is formatted first
    texts_[index(control)] += text;
    changed(control);
}

void RunView::setEnabled(Control control, bool enabled) {
    if (disabled_[index(control)] == !enabled) return;
    disabled_[index(control)] = !enabled;
    changed(control);
}

void RunView::setChecked(Control control, bool checked) {
    if (checked_[index(control)] == checked) return;
    checked_[index(control)] = checked;
    changed(control);
}

void RunView::setVisible(Control control, bool visible) {
    if (hidden_[index(control)] == !visible) return;
    hidden_[index(control)] = !visible;
    changed(control);
}

void RunView::setPosition(Control control, int position) {
    if (positions_[index(control)] == position) return;
    positions_[index(control)] = position;
    changed(control);
}

} // namespace spectral
