// A host that shows nothing and never waits: the numbers alone are measured.
#pragma once

#include "host.h"
#include "run_view.h"

namespace spectral::bench {

class NullHost : public Host {
public:
    NullHost() { view_.setShowsReadouts(false); }
    void message(std::string_view) override {}
    Answer ask(std::string_view, Buttons, bool, std::string_view) override { return Answer::No; }
    std::optional<std::string> inputBox(std::string_view, std::string_view,
                                        std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::string> openDialog(const FileDialog&) override { return std::nullopt; }
    std::optional<std::string> saveDialog(const FileDialog&) override { return std::nullopt; }
    void processEvents() override {}
    void beep() override {}
    RunView& view() override { return view_; }

private:
    RunView view_;
};

} // namespace spectral::bench
