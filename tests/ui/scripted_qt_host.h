// The one host of the window tests: it answers the dialogs a test expects, in order, by their
// text (message and input boxes) or title (file dialogs; or by their suffix from `files`), runs
// the operator's clicks at the run's stepping waits, and fails the test on any dialog nobody
// expected, naming its text. It never sleeps and never opens a modal loop.
#pragma once

#include "qt_host.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace spectral::testing {

class ScriptedQtHost : public QtHost {
public:
    using QtHost::QtHost;

    ~ScriptedQtHost() override {
        for (const Reply& r : replies) ADD_FAILURE() << "expected dialog never shown: " << r.contains;
    }

    struct Reply {
        std::string contains;             // a piece of the box's text, or of the dialog's title
        int button = QMessageBox::Ok;     // message boxes: the button pressed
        std::optional<std::string> typed; // input boxes: the text typed, nullopt = Cancel
        bool fileDialog = false;
        std::optional<std::string> chosen; // file dialogs: the file chosen, nullopt = Cancel
    };
    std::deque<Reply> replies;
    // File dialogs no reply names: the file chosen by the dialog's default suffix.
    std::map<std::string, std::string> files;
    // What the operator does at each stepping wait, in order.
    std::deque<std::function<void()>> clicks;
    // Runs at every point where the core lets events through, after the events; it drives the
    // run when no click is queued.
    std::function<void()> onEvents;
    std::vector<std::string> shown; // every box's text and dialog's title, in order
    bool waiting = false;           // true while the run waits for the operator
    int waits = 0;

    ScriptedQtHost& expect(std::string contains, int button = QMessageBox::Ok) {
        replies.push_back({std::move(contains), button, std::nullopt, false, std::nullopt});
        return *this;
    }
    // A box shown before every one expected so far.
    ScriptedQtHost& expectFirst(std::string contains, int button = QMessageBox::Ok) {
        replies.push_front({std::move(contains), button, std::nullopt, false, std::nullopt});
        return *this;
    }
    ScriptedQtHost& expectInput(std::string contains, std::optional<std::string> typed) {
        replies.push_back({std::move(contains), QMessageBox::Ok, std::move(typed), false,
                           std::nullopt});
        return *this;
    }
    ScriptedQtHost& expectFile(std::string title, std::optional<std::string> file) {
        replies.push_back({std::move(title), QMessageBox::Ok, std::nullopt, true, std::move(file)});
        return *this;
    }
    std::size_t pending() const { return replies.size(); }

    void processEvents() override {
        QtHost::processEvents();
        if (onEvents) onEvents();
    }
    void waitForEvents() override {
        ++waits;
        if (!clicks.empty()) {
            auto click = std::move(clicks.front());
            clicks.pop_front();
            click();
            processEvents();
            return;
        }
        if (!onEvents) {
            ADD_FAILURE() << "the run waits for a click the test does not make";
            throw ProgramHalt("no click left");
        }
        waiting = true;
        processEvents();
        waiting = false;
    }

protected:
    // The next reply when it answers a dialog of this kind showing `text`; nullopt (and the test
    // failed) otherwise.
    std::optional<Reply> take(const std::string& text, bool fileDialog) {
        shown.push_back(text);
        if (replies.empty() || replies.front().fileDialog != fileDialog ||
            text.find(replies.front().contains) == std::string::npos)
            return std::nullopt;
        Reply r = replies.front();
        replies.pop_front();
        return r;
    }
    int execMessageBox(QMessageBox& box) override {
        const std::string text = box.text().toStdString();
        if (const auto r = take(text, false)) return r->button;
        ADD_FAILURE() << "unexpected dialog: \"" << text << "\""
                      << (replies.empty() ? "" : ", expected one with \"" +
                                                     replies.front().contains + "\"");
        return QMessageBox::Abort | QMessageBox::No | QMessageBox::Ok;
    }
    bool execInputDialog(QInputDialog& dialog) override {
        const std::string text = (dialog.windowTitle() + "|" + dialog.labelText()).toStdString();
        const auto r = take(text, false);
        if (!r) {
            ADD_FAILURE() << "unexpected input box: \"" << text << "\"";
            return false;
        }
        if (r->typed) dialog.setTextValue(QString::fromStdString(*r->typed));
        return r->typed.has_value();
    }
    bool execFileDialog(QFileDialog& dialog) override {
        const std::string title = dialog.windowTitle().toStdString();
        std::optional<std::string> chosen;
        if (const auto r = take(title, true)) {
            chosen = r->chosen;
        } else if (const auto it = files.find(dialog.defaultSuffix().toStdString());
                   it != files.end()) {
            chosen = it->second;
        } else {
            ADD_FAILURE() << "unexpected file dialog: \"" << title << "\"";
            return false;
        }
        if (!chosen) return false;
        dialog.selectFile(QString::fromStdString(*chosen));
        return true;
    }
};

} // namespace spectral::testing
