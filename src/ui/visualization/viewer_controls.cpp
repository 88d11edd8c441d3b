/*
 * Implements the helpers every viewer part shares: posting a command into the run state, reading a
 * caption, and connecting checkbox, button, line-edit and radio-group signals to handlers. It also
 * provides a strict whole-integer parser for edit text.
 */
#include "visualization/viewer_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <charconv>

namespace spectral {

void ViewerControls::post(Command code, std::optional<bool> redrawFrames) {
    if (redrawFrames) view.visualization().redrawFrames = *redrawFrames;
    // There is a single command slot, so a command not yet executed is replaced by the newest one.
    state_.command = code;
}

std::string ViewerControls::caption(Control c) const {
    const std::string& t = view.text(c);
    // An empty text falls back to the caption the control was created with.
    return t.empty() ? std::string(controlInfo(c).caption) : t;
}

void ViewerControls::onToggle(Control c, std::function<void(bool)> handler) {
    auto* box = as<QCheckBox>(c);
    // The box is the connection's context, so the connection ends with the widget. syncing is
    // cleared before the handler runs, so the handler's own view changes are written back to their
    // widgets.
    QObject::connect(box, &QCheckBox::toggled, box, [this, c, handler](bool on) {
        syncing = true;
        view.setChecked(c, on);
        syncing = false;
        handler(on);
    });
}

void ViewerControls::onClick(Control c, std::function<void()> handler) {
    auto* button = as<QPushButton>(c);
    QObject::connect(button, &QPushButton::clicked, button, std::move(handler));
}

void ViewerControls::onExit(Control c, std::function<void()> handler) {
    auto* edit = as<QLineEdit>(c);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, std::move(handler));
}

void ViewerControls::onChoice(Control group, std::function<void(int)> handler) {
    QObject::connect(groups[std::size_t(group)], &QButtonGroup::idToggled, control(group),
                     [handler = std::move(handler)](int id, bool on) {
                         // idToggled fires for the item turned off and for the one turned on; only
                         // the latter reaches the handler, once per change.
                         if (on) handler(id);
                     });
}

// Only spaces are trimmed, and one leading '+' is dropped before from_chars parses the text. So "
// +12 " gives 12 and "-5" gives -5, while "12a", an empty string, a lone "+" or a value outside
// long long gives nullopt.
std::optional<long long> integerOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return {};
    return v;
}

} // namespace spectral
