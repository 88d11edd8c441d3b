// A host with no operator: it shows nothing, answers every question the quickest way, never
// waits, and keeps the last message it was given (which explains a refusal).
#pragma once

#include "base/host.h"
#include "view/run_view.h"

#include <string>

namespace spectral {

class SilentHost : public Host {
public:
    void message(std::string_view text) override { lastMessage = std::string(text); }
    Answer ask(std::string_view, Buttons buttons, bool, std::string_view) override {
        return quickestAnswer(buttons);
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view,
                                        std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> openDialog(const FileDialog&) override { return std::nullopt; }
    std::optional<std::string> saveDialog(const FileDialog&) override { return std::nullopt; }
    void processEvents() override {}
    void beep() override {}
    RunView& view() override { return view_; }

    std::string lastMessage;

protected:
    RunView view_;
};

} // namespace spectral
