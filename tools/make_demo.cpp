// make-demo: writes the two-person vowel demo (demo.wav + demo.cath) into a directory.
#include "vowel_synth.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using spectral::fixtures::demoRecording;

// Exit status 1 means that creating the directory, synthesising or writing failed, and 2 means the
// command line was rejected; --help and success return 0.
constexpr int exitWriteFailure = 1;
constexpr int exitBadOption = 2;
constexpr double maxSeconds = 3600.0; // keeps memory within a few hundred MB

constexpr std::string_view usage =
    "Usage: make-demo --out DIR [--seconds S] [--rate HZ]\n"
    "Writes DIR/demo.wav (16-bit mono PCM) and DIR/demo.cath (one 4-byte label per sample):\n"
    "vowels a e i o u y spoken in turns by person A (female, ~210 Hz) and person B (male,\n"
    "~120 Hz), separated by short silences.\n"
    "\n"
    "Options:\n"
    "  --out DIR      output directory, created if missing (required)\n"
    "  --seconds S    length of the recording in seconds, 1 to 3600 (default 20); longer\n"
    "                 recordings repeat the vowels more often\n"
    "  --rate HZ      sampling rate in Hz, 4000 to 192000 (default 16000)\n"
    "  --help         show this text\n";

// Parsed command line: seconds and rate keep these defaults unless their option is given, and a
// repeated option keeps its last value.
struct Options {
    fs::path out;
    double seconds = 20.0;
    int rate = 16000;
};

struct BadOption : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Accepts only text that strtod consumes completely into a finite value, so "20s", "inf", "nan"
// and out-of-range values such as "1e999" give nullopt. The empty check is needed because strtod
// on "" returns 0 with end already at the terminator.
std::optional<double> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // errno must be cleared first, because strtod only sets it on failure.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Returns nullopt when --help was asked for.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options opts;
    bool haveOut = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // --help takes effect only when it comes before any bad argument, since the loop throws at
        // the first error.
        if (arg == "--help" || arg == "-h") return std::nullopt;
        if (arg != "--out" && arg != "--seconds" && arg != "--rate")
            throw BadOption("unknown option '" + arg + "' (see --help)");
        // Every accepted option takes the next argument as its value, even one that starts with
        // "--".
        if (i + 1 >= argc) throw BadOption("option " + arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--out") {
            if (value.empty()) throw BadOption("--out needs a directory");
            opts.out = value;
            haveOut = true;
        } else if (arg == "--seconds") {
            const auto v = parseNumber(value);
            if (!v || *v < 1.0 || *v > maxSeconds)
                throw BadOption("--seconds must be a number from 1 to 3600, not '" + value + "'");
            opts.seconds = *v;
        } else {
            const auto v = parseNumber(value);
            // The whole-number check runs on the parsed double, so "16000.0" and "1.6e4" are
            // accepted while "16000.5" is not.
            if (!v || *v != std::floor(*v) || *v < 4000 || *v > 192000)
                throw BadOption("--rate must be a whole number from 4000 to 192000, not '" + value +
                                "'");
            opts.rate = static_cast<int>(*v);
        }
    }
    if (!haveOut) throw BadOption("missing --out DIR (see --help)");
    return opts;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<Options> opts;
    try {
        opts = parseOptions(argc, argv);
    } catch (const BadOption& e) {
        std::cerr << "make-demo: " << e.what() << '\n';
        return exitBadOption;
    }
    // nullopt here means --help: the usage goes to stdout with status 0.
    if (!opts) {
        std::cout << usage;
        return 0;
    }

    try {
        std::error_code ec;
        // Uses the error_code overload; a directory that already exists is not an error.
        fs::create_directories(opts->out, ec);
        if (ec)
            throw std::runtime_error("cannot create directory \"" + opts->out.string() +
                                     "\": " + ec.message());

        // With the defaults, 20 s at 16000 Hz give 40 vowels and 320000 samples, so demo.wav is
        // 640044 bytes and demo.cath is 1280000 bytes.
        const auto rec = demoRecording(opts->rate, opts->seconds);
        const fs::path wav = opts->out / "demo.wav";
        const fs::path cath = opts->out / "demo.cath";
        spectral::fixtures::writeWav(wav, rec.samples, rec.sampleRate);
        spectral::fixtures::writeCath(cath, rec.labels);
        // file_size can throw filesystem_error, which the catch below also turns into exit status
        // 1.
        for (const fs::path& p : {wav, cath})
            std::cout << p.string() << ": " << fs::file_size(p) << " bytes, " << rec.samples.size()
                      << " samples\n";
    } catch (const std::exception& e) {
        std::cerr << "make-demo: " << e.what() << '\n';
        return exitWriteFailure;
    }
    return 0;
}
