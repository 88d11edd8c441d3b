/*
 * Each prompt method records what it shows, then take() pops the next scripted step and checks its
 * kind and text, so steps must be scripted in the order the code under test raises prompts. A
 * mismatch or an empty script adds a non-fatal gtest failure and is treated as a cancel. Steps
 * still queued when the host is destroyed also fail the test.
 */
#include "support/scripted_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace spectral::testing {

namespace {
const char* promptName(ScriptedHost::Prompt p) {
    switch (p) {
    case ScriptedHost::Prompt::Ask:
        return "question";
    case ScriptedHost::Prompt::Input:
        return "input box";
    case ScriptedHost::Prompt::Open:
        return "open dialog";
    case ScriptedHost::Prompt::Save:
        return "save dialog";
    }
    return "prompt";
}
} // namespace

// Runs when the test's host goes out of scope and adds one failure for each step the code never
// reached.
ScriptedHost::~ScriptedHost() {
    for (const auto& step : script_)
        ADD_FAILURE() << "scripted " << promptName(step.prompt) << " containing \"" << step.contains
                      << "\" was never shown";
}

// Ask steps carry an answer and the other kinds carry a reply. Each expect method returns *this,
// so a test can chain the steps in order.
ScriptedHost& ScriptedHost::expectAsk(std::string contains, Answer answer) {
    script_.push_back({Prompt::Ask, std::move(contains), answer, std::nullopt});
    return *this;
}
ScriptedHost& ScriptedHost::expectInput(std::string contains, std::optional<std::string> reply) {
    script_.push_back({Prompt::Input, std::move(contains), Answer::Ok, std::move(reply)});
    return *this;
}
ScriptedHost& ScriptedHost::expectOpen(std::string contains, std::optional<std::string> reply) {
    script_.push_back({Prompt::Open, std::move(contains), Answer::Ok, std::move(reply)});
    return *this;
}
ScriptedHost& ScriptedHost::expectSave(std::string contains, std::optional<std::string> reply) {
    script_.push_back({Prompt::Save, std::move(contains), Answer::Ok, std::move(reply)});
    return *this;
}

// The front step is popped even when it does not match, so later prompts are compared with the
// steps after it. Matching is by substring: a step containing "width" matches any text of the
// right kind that includes that word.
std::optional<ScriptedHost::Step> ScriptedHost::take(Prompt prompt, std::string_view text) {
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected " << promptName(prompt) << ": \"" << text << "\"";
        return std::nullopt;
    }
    Step step = script_.front();
    script_.pop_front();
    if (step.prompt != prompt || text.find(step.contains) == std::string_view::npos) {
        ADD_FAILURE() << "expected " << promptName(step.prompt) << " containing \"" << step.contains
                      << "\", got " << promptName(prompt) << ": \"" << text << "\"";
        return std::nullopt;
    }
    return step;
}

void ScriptedHost::message(std::string_view text) {
    shown.emplace_back(text);
}

// The warning flag and the title are neither recorded nor matched.
Answer ScriptedHost::ask(std::string_view text, Buttons buttons, bool, std::string_view) {
    shown.emplace_back(text);
    auto step = take(Prompt::Ask, text);
    if (step) return step->answer;
    // Unscripted: the answer that ends things soonest, so a failing test does not loop.
    return quickestAnswer(buttons);
}

std::optional<std::string> ScriptedHost::inputBox(std::string_view title, std::string_view prompt,
                                                  std::string_view) {
    // Title and prompt are joined by a newline, so a step can match text in either part. The
    // default text is ignored.
    std::string text = std::string(title) + "\n" + std::string(prompt);
    shown.push_back(text);
    auto step = take(Prompt::Input, text);
    return step ? step->reply : std::nullopt;
}

std::optional<std::string> ScriptedHost::openDialog(const FileDialog& dialog) {
    dialogs.push_back(dialog);
    // Dialogs are matched on their title alone. Because Open and Save steps share one queue, the
    // kind must also agree.
    auto step = take(Prompt::Open, dialog.title);
    return step ? step->reply : std::nullopt;
}

std::optional<std::string> ScriptedHost::saveDialog(const FileDialog& dialog) {
    dialogs.push_back(dialog);
    auto step = take(Prompt::Save, dialog.title);
    return step ? step->reply : std::nullopt;
}

void ScriptedHost::processEvents() {
    // A stepwise wait nobody posts a command to would spin for ever.
    if (++processEventsCalls > 20'000'000) throw std::runtime_error("the run waits for ever");
    if (onProcessEvents) onProcessEvents();
}

bool ScriptedHost::wasShown(std::string_view text) const {
    // Uses whole-string equality, unlike the substring match of scripted steps. An input box is
    // recorded as title, newline, prompt, so that joined form must be passed here.
    return std::any_of(shown.begin(), shown.end(), [&](const std::string& s) { return s == text; });
}

} // namespace spectral::testing
