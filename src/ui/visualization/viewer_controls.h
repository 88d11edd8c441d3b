// The visualization window's widgets by control, and the few moves every part of the window
// makes on them: a state set through the run's view (which the widget then shows), a handler
// wired to a click, a toggle or an edit left, a command posted to the run's stepping wait.
// The owner builds the widgets; each part wires and reads only its own.
#pragma once

#include "analysis/settings.h"
#include "plot/canvas.h"
#include "windows_view.h"

#include <QColor>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QButtonGroup;
class QWidget;

namespace spectral {

class Host;

// The reference layout's client area.
inline constexpr int viewerLayoutWidth = 1884;
inline constexpr int viewerLayoutHeight = 1001;

class ViewerControls {
public:
    ViewerControls(WindowsView& view, RunState& state) : view(view), state_(state) {}

    WindowsView& view;
    // The host whose dialogs the handlers use; null until the program sets it.
    Host* host = nullptr;
    std::array<QWidget*, controlCount> widgets{};
    std::array<QButtonGroup*, controlCount> groups{};
    // Set while a widget's own change is written into the view, so the view does not write it
    // back to the widget.
    bool syncing = false;

    QWidget* control(Control c) const { return widgets[std::size_t(c)]; }
    template <class Widget> Widget* as(Control c) const { return static_cast<Widget*>(control(c)); }

    // A handler posts its command; the run's stepping wait executes it between portions.
    void post(Command code, std::optional<bool> redrawFrames = std::nullopt);

    void setChecked(Control c, bool on) { view.setChecked(c, on); }
    void setText(Control c, const std::string& text) { view.setText(c, text); }
    void setEnabled(Control c, bool on) { view.setEnabled(c, on); }
    void setVisible(Control c, bool on) { view.setVisible(c, on); }
    bool isChecked(Control c) const { return view.checked(c); }
    std::string text(Control c) const { return view.text(c); }
    // The control's text, or its creation caption while it has none.
    std::string caption(Control c) const;

    // A click (the operator's or the program's) first lands in the view, then runs the handler.
    void onToggle(Control c, std::function<void(bool)> handler);
    void onClick(Control c, std::function<void()> handler);
    void onExit(Control c, std::function<void()> handler);
    // The item a radio group took. The owner's connection, made before any part's, has already
    // written the position into the view.
    void onChoice(Control group, std::function<void(int)> handler);

private:
    RunState& state_;
};

// A whole integer, blanks around it allowed; nullopt for anything else.
std::optional<long long> integerOf(std::string_view text);

inline QColor qcolour(Rgb c) {
    return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
}

} // namespace spectral
