// make-cath: the category file (.cath) of a WAV recording from its TextGrid, HTK, TIMIT or
// tab-separated labels.
#include "labels/category_labels.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace spectral;

constexpr std::string_view usage =
    R"(Usage: make-cath [options] FILE.wav [LABELS] [FILE.wav [LABELS] ...]

Writes the category file of each WAV (one 4-byte record per sample: phon, person, gender, age)
from its labels: a Praat TextGrid (long or short text format, UTF-8 or UTF-16), an HTK label
file (.lab, times in 100 ns units), a TIMIT-style .phn (sample numbers) or a tab-separated
"start end label" file in seconds (.tsv or .txt; a heading line is allowed). Without LABELS the
first of NAME.TextGrid, NAME.lab, NAME.phn, NAME.tsv beside the WAV is read.

A boundary at time t falls on sample round(t x rate), ties to even, computed exactly on the
decimal time the file holds; an interval from t1 to t2 labels samples round(t1 x rate) up to
round(t2 x rate) - 1. The sample count and rate come from the WAV header.

Options (default in brackets):
  --format F         textgrid, htk, timit or tsv [from the extension]
  --tier NAME|N      the TextGrid interval tier of the phonemes, by name or 1-based number
                     [the first interval tier]
  --map FILE         codes of the phon labels: one "LABEL CODE" a line, the code after the
                     last blank; a code is one character or \xNN. A one-character label is its
                     own code unless mapped; every other label ("aa", "sil") needs an entry
  --unlabelled C     the phon code of stretches no labelled interval covers [#]
  --person C         the person code of every sample [#]
  --person-tier T    the person codes from this TextGrid tier (--person where unlabelled)
  --person-map FILE  codes of the person labels
  --gender C         the gender code of every sample [#]
  --gender-tier T    the gender codes from this TextGrid tier (--gender where unlabelled)
  --gender-map FILE  codes of the gender labels
  --age N            the age of every sample, 0..255 [0]
  --age-tier T       the ages from this TextGrid tier, numbers 0..255 (--age where unlabelled)
  --output FILE      the category file, one WAV only [the WAV's directory and stem + .cath]
  --output-dir DIR   where the category files go [beside each WAV]
  --force            overwrite existing category files [off]
  --help             this text

Overlapping intervals, an interval past the end of the recording, an unknown tier, a malformed
file and labels without a code (all of them listed) each fail the file with one line; no
category file is left behind (it is written under a temporary name and renamed).
Exit status: 0 when every file was written, 1 when some failed, 2 on a bad command line.
)";

// Thrown only for a bad command line. main turns it into exit status 2, while failures of single
// files give status 1.
struct UsageError {
    std::string message;
};

// Holds one WAV and the labels argument that directly follows it. labels stays empty when the next
// argument was another WAV or the list ended, and makeCath then searches beside the WAV.
struct Job {
    fs::path wave;
    std::optional<fs::path> labels;
};

// A single instance is filled by parseArguments and shared read-only by every job, so the format
// and recipe apply to all WAVs alike.
struct Options {
    std::vector<Job> jobs;
    std::optional<LabelFormat> format;
    CathRecipe recipe;
    std::optional<fs::path> output, outputDir;
    bool force = false;
    bool help = false;
};

// Compares the extension case-insensitively, so "a.WAV" counts. The cast to unsigned char keeps
// tolower defined for bytes above 127. Only this test decides whether a plain argument starts a
// new job.
bool isWave(const fs::path& file) {
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".wav";
}

std::uint8_t codeOption(std::string_view option, const std::string& text) {
    const auto code = parseCode(text);
    if (!code)
        throw UsageError{std::string(option) + ": \"" + text + "\" is not one character or \\xNN"};
    return *code;
}

// A bad map file stops the whole run with status 2 before any WAV is read, instead of failing each
// file in turn.
CodeMap mapOption(const std::string& file) {
    try {
        return readCodeMap(file);
    } catch (const LabelError& e) {
        throw UsageError{e.what()};
    }
}

// Options and files may be interleaved, and a repeated option overrides its earlier value.
Options parseArguments(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument as this option's value by advancing i, so the loop skips it.
        // An option at the end with no value is a usage error.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
            return argv[++i];
        };
        // Chooses the person or gender source by the option's prefix. It is called only for the
        // --person* and --gender* options.
        auto category = [&](const std::string& option) -> CategorySource& {
            return option.starts_with("--person") ? o.recipe.person : o.recipe.gender;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--format") {
            const std::string name = value();
            o.format = labelFormatNamed(name);
            if (!o.format)
                throw UsageError{"--format: \"" + name + "\" is not textgrid, htk, timit or tsv"};
        } else if (arg == "--tier") {
            o.recipe.phonTier = value();
        } else if (arg == "--map") {
            o.recipe.phonMap = mapOption(value());
        } else if (arg == "--unlabelled") {
            o.recipe.unlabelled = codeOption(arg, value());
        } else if (arg == "--person" || arg == "--gender") {
            category(arg).constant = codeOption(arg, value());
        } else if (arg == "--person-tier" || arg == "--gender-tier") {
            category(arg).tier = value();
        } else if (arg == "--person-map" || arg == "--gender-map") {
            category(arg).map = mapOption(value());
        } else if (arg == "--age") {
            const std::string text = value();
            const auto age = roundedSample(text, 1);
            // The digit check rejects any text with a character outside 0-9, such as "4.2", "+7"
            // or "-0", whatever roundedSample makes of it.
            if (!age || *age < 0 || *age > 255 ||
                text.find_first_not_of("0123456789") != std::string::npos)
                throw UsageError{"--age: \"" + text + "\" is not a number 0..255"};
            o.recipe.age.constant = static_cast<std::uint8_t>(*age);
        } else if (arg == "--age-tier") {
            o.recipe.age.tier = value();
        } else if (arg == "--output") {
            o.output = value();
        } else if (arg == "--output-dir") {
            o.outputDir = value();
        } else if (arg == "--force") {
            o.force = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else if (isWave(arg)) {
            o.jobs.push_back({arg, std::nullopt});
        } else if (!o.jobs.empty() && !o.jobs.back().labels) {
            o.jobs.back().labels = arg;
        } else {
            throw UsageError{arg + " follows no WAV file (give FILE.wav before its labels)"};
        }
    }
    // --help skips every check that follows, so "make-cath --help" with no WAV still prints the
    // usage.
    if (o.help) return o;
    if (o.jobs.empty()) throw UsageError{"no WAV file given"};
    if (o.output && o.jobs.size() > 1)
        throw UsageError{"--output takes one WAV file only; use --output-dir"};
    if (o.output && o.outputDir) throw UsageError{"--output and --output-dir exclude each other"};
    return o;
}

// Tries the extensions in this order and returns the first regular file found. Both spellings of
// TextGrid are tried for case-sensitive file systems. A status error counts as "not there".
fs::path labelsBeside(const fs::path& wave) {
    for (const char* extension : {".TextGrid", ".textgrid", ".lab", ".phn", ".tsv"}) {
        fs::path candidate = wave;
        candidate.replace_extension(extension);
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    throw LabelError(wave.string() + ": no labels beside it (NAME.TextGrid, .lab, .phn or .tsv); "
                                     "give the labels file after the WAV");
}

// Checks the labels, the format and the target before reading the WAV, so a file that would be
// refused fails without touching the recording.
void makeCath(const Options& o, const Job& job) {
    const fs::path labels = job.labels ? *job.labels : labelsBeside(job.wave);
    // An explicit --format overrides the extension for every job.
    const auto format = o.format ? o.format : labelFormatOf(labels);
    if (!format)
        throw LabelError(labels.string() + ": unknown label format (give --format textgrid, htk, "
                                           "timit or tsv)");
    fs::path target = job.wave;
    target.replace_extension(".cath");
    // --output replaces the directory-based target; parseArguments rejects the two together.
    if (o.outputDir) target = *o.outputDir / target.filename();
    if (o.output) target = *o.output;
    std::error_code error;
    // If existence cannot be checked, the error_code makes the check report false, and the write
    // goes ahead.
    if (fs::exists(target, error) && !o.force)
        throw LabelError(target.string() + " exists (use --force to overwrite)");
    const WaveSize wave = readWaveSize(job.wave);
    // The label file is read with the rate from the WAV header, so the header has to be read
    // first.
    const auto tiers = readLabelFile(labels, *format, wave.rate);
    std::vector<TCath> records;
    try {
        records = buildCategoryRecords(tiers, o.recipe, wave.samples, wave.rate);
    } catch (const LabelError& e) {
        throw LabelError(labels.string() + ": " + e.what());
    }
    writeCategoryFile(target, records);
}

} // namespace

// Runs every job even after a failure. One failed file sets status 1 but does not stop the rest.
int main(int argc, char** argv) {
    Options options;
    try {
        options = parseArguments(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "make-cath: " << e.message << " (make-cath --help for usage)\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage;
        return 0;
    }
    int status = 0;
    for (const Job& job : options.jobs) {
        try {
            makeCath(options, job);
        } catch (const std::exception& e) {
            std::string line = e.what();
            // Replacing CR and LF keeps each failure on one line, as the usage text promises.
            for (char& c : line)
                if (c == '\r' || c == '\n') c = ' ';
            std::cerr << "make-cath: " << line << "\n";
            status = 1;
        }
    }
    return status;
}
