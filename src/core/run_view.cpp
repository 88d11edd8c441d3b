#include "run_view.h"

#include <utility>

namespace spectral {

namespace {
constexpr std::array<std::string_view, controlCount> controlNames = {
#define SPECTRAL_CONTROL_NAME(form, name) #form "." #name,
    SPECTRAL_CONTROLS(SPECTRAL_CONTROL_NAME)
#undef SPECTRAL_CONTROL_NAME
};
} // namespace

std::string_view controlName(Control control) {
    return controlNames[static_cast<std::size_t>(control)];
}

void RunView::setText(Control control, std::string text) {
    texts_[index(control)] = std::move(text);
    changed(control);
}

void RunView::appendText(Control control, std::string_view text) {
    texts_[index(control)] += text;
    changed(control);
}

void RunView::setEnabled(Control control, bool enabled) {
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
