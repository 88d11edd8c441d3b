// A Host for tests: records every text it is shown, answers questions and dialogs from a
// script in order, and fails the test on a prompt nobody scripted.
#pragma once

#include "base/host.h"
#include "view/run_view.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace spectral::testing {

class ScriptedHost : public Host {
public:
    enum class Prompt { Ask, Input, Open, Save };

    struct Step {
        Prompt prompt;
        std::string contains;             // the prompt's text (or dialog title) must contain this
        Answer answer = Answer::Ok;       // for Ask
        std::optional<std::string> reply; // for Input, Open, Save; nullopt = cancelled
    };

    ~ScriptedHost() override;

    ScriptedHost& expectAsk(std::string contains, Answer answer);
    ScriptedHost& expectInput(std::string contains, std::optional<std::string> reply);
    ScriptedHost& expectOpen(std::string contains, std::optional<std::string> reply);
    ScriptedHost& expectSave(std::string contains, std::optional<std::string> reply);

    void message(std::string_view text) override;
    Answer ask(std::string_view text, Buttons buttons, bool warning,
               std::string_view title) override;
    std::optional<std::string> inputBox(std::string_view title, std::string_view prompt,
                                        std::string_view defaultText) override;
    std::optional<std::string> openDialog(const FileDialog& dialog) override;
    std::optional<std::string> saveDialog(const FileDialog& dialog) override;
    void processEvents() override;
    void beep() override { ++beeps; }
    RunView& view() override { return view_; }

    // Every text shown, messages and questions alike, in order.
    std::vector<std::string> shown;
    // Every file dialog opened, in order.
    std::vector<FileDialog> dialogs;
    // Called at every processEvents(): a test posts commands from here.
    std::function<void()> onProcessEvents;
    int processEventsCalls = 0;
    int beeps = 0;

    bool wasShown(std::string_view text) const;
    std::size_t pendingSteps() const { return script_.size(); }

private:
    std::optional<Step> take(Prompt prompt, std::string_view text);

    std::deque<Step> script_;
    RunView view_;
};

} // namespace spectral::testing
