// The one seam between the analysis core and the outside world: message boxes, questions,
// file dialogs, the processing of pending window messages, the beep, and the view that
// receives read-outs and plot requests. The GUI, the batch tool and the tests each provide one.
//
// Every text shown through it lives as a string literal beside the code that raises it, and is
// kept exactly as users and stored reports know it, spelling included ("occured", "treshold",
// "Widows"): other programs and people compare these texts, so they are never corrected.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace spectral {

class RunView;

enum class Buttons { Ok, YesNo, AbortRetry, AbortRetryIgnore, YesAbortRetry, AbortIgnore };
enum class Answer { Ok, Yes, No, Abort, Retry, Ignore };

struct FileDialog {
    std::string title;
    std::string fileName;
    std::string initialDir;
    std::string defaultExt;
    std::string filter;
};

// "The program will be halted": main() catches it and exits; tests catch it too.
class ProgramHalt : public std::runtime_error {
public:
    explicit ProgramHalt(const std::string& why) : std::runtime_error(why) {}
};

// The answer that ends a question soonest: what a host without an operator gives.
inline Answer quickestAnswer(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    default:
        return Answer::Abort;
    }
}

class Host {
public:
    virtual ~Host() = default;

    virtual void message(std::string_view text) = 0;
    virtual Answer ask(std::string_view text, Buttons buttons, bool warning = true,
                       std::string_view title = {}) = 0;
    virtual std::optional<std::string> inputBox(std::string_view title, std::string_view prompt,
                                                std::string_view defaultText) = 0;
    // nullopt means the operator cancelled the dialog.
    virtual std::optional<std::string> openDialog(const FileDialog& dialog) = 0;
    virtual std::optional<std::string> saveDialog(const FileDialog& dialog) = 0;
    // Every point where a long loop lets the operator's clicks through.
    virtual void processEvents() = 0;
    // The stepping wait: like processEvents, but may sleep until an event arrives.
    virtual void waitForEvents() { processEvents(); }
    virtual void beep() = 0;
    virtual RunView& view() = 0;
    // "Hibernate when finished": suspend the machine where the platform offers it.
    virtual void suspendSystem() {}
    // The operator looks through the recording before its samples are loaded: the data start at
    // `dataOffset` and are `dataBytes` long. A host without a window shows nothing.
    virtual void signalPreview(const std::filesystem::path& /*wave*/,
                               const std::filesystem::path& /*cath*/, std::uint64_t /*dataOffset*/,
                               std::uint32_t /*dataBytes*/, std::uint16_t /*windowWidth*/) {}
};

} // namespace spectral
