/*
 * Turns the batch tool's arguments into BatchOptions through one table of options, each carrying
 * its name, value kind, scope, a lambda that checks and stores the text, a lambda that prints the
 * stored value back, and its help lines. parseBatchOptions looks each argument up in that table,
 * then appends the listed files, lets completeBatchOptions fill defaults and reject conflicting
 * combinations, and only then keeps the WAVs of its shard. batchSettings maps the finished options
 * onto AnalysisSettings, and the path functions derive each output name from the WAV or its
 * results path.
 */
#include "batch/batch_options.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace spectral {

namespace {

// A name's position is cast to WindowShape and back, so position i names the shape whose value is
// i.
constexpr const char* windowNames[] = {"hamming",          "gauss",         "hann",
                                       "flat-top",         "kaiser-bessel", "blackman-harris",
                                       "blackman-nuttall", "rectangle"};
// The position of the matched name is what is stored (o.filter, o.bundle, o.categoriesFromCenter),
// and the printers index these arrays with it.
constexpr const char* filterNames[] = {"no", "300", "1000", "4000", "summ"};
constexpr const char* bundleNames[] = {"vPS", "cPS", "vPC", "cPC"};
constexpr const char* fromNames[] = {"start", "center"};

// Every parse error leaves as std::invalid_argument reading "option: why"; being noreturn, it also
// ends choice() without a return.
[[noreturn]] void fail(const std::string& option, const std::string& why) {
    throw std::invalid_argument(option + ": " + why);
}

// Whole text, base 10, optional leading '-' only: "12x", " 5", "+5" and an empty text fail, as
// does a number too large for long long (from_chars reports an error); the range is inclusive.
long long integer(const std::string& option, const std::string& text, long long low,
                  long long high) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        fail(option, "\"" + text + "\" is not an integer");
    if (value < low || value > high)
        fail(option, std::to_string(value) + " is outside " + std::to_string(low) + ".." +
                         std::to_string(high));
    return value;
}

// A real number in plain decimal digits, as the options take them (no exponent).
std::string decimal(double value) {
    // Shortest round-trip digits in fixed notation, so the bounds print as "0.001" and "60000",
    // never in exponent form.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    return {text, end};
}

// Plain decimal digits with at most one decimal point ("10", "2.5", ".5"): no sign, blank,
// exponent or hexadecimal, as the whole-number options take no such text either.
double real(const std::string& option, const std::string& text, double low, double high) {
    // plain requires at most one '.', at least one digit and nothing but digits and '.': "2.5",
    // ".5" and "5." pass; ".", "-2" and "1e3" fail.
    const bool plain = std::count(text.begin(), text.end(), '.') <= 1 &&
                       std::any_of(text.begin(), text.end(), [](char c) { return c != '.'; }) &&
                       std::all_of(text.begin(), text.end(),
                                   [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::fixed);
    if (!plain || error != std::errc{} || end != text.data() + text.size())
        fail(option, "\"" + text + "\" is not a number (plain decimal digits, e.g. 10 or 2.5)");
    // Inclusive bounds; the message repeats them through decimal(), e.g. "--jump-ms: 0.0001 is
    // outside 0.001..60000".
    if (!(value >= low && value <= high))
        fail(option, text + " is outside " + decimal(low) + ".." + decimal(high));
    return value;
}

// Matches the whole text, case-sensitively, and returns the position; on failure the message lists
// every name: `--filter: "500" is not one of no, 300, 1000, 4000, summ`.
template <std::size_t N>
std::uint8_t choice(const std::string& option, const std::string& text,
                    const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i]) return static_cast<std::uint8_t>(i);
    std::string list;
    for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    fail(option, "\"" + text + "\" is not one of " + list);
}

// Ids separated by commas; an empty list chooses none.
std::array<bool, streamCount> streamList(const std::string& option, const std::string& text) {
    // An empty text returns here, because the loop below would read it as one empty id and fail.
    std::array<bool, streamCount> chosen{};
    if (text.empty()) return chosen;
    std::size_t start = 0;
    // Each piece between commas is an id 0..11; a repeated id just sets its flag again. "4,5"
    // chooses 4 and 5, while "1," or "1,,2" ends with an empty piece that integer() rejects.
    while (start <= text.size()) {
        // For the last piece find returns npos, clipped to the end, so start becomes size + 1 and
        // the loop stops.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        chosen[integer(option, text.substr(start, comma - start), 0, 11)] = true;
        start = comma + 1;
    }
    return chosen;
}

// "LO,HI" with blanks allowed after the comma, both in low..high and LO <= HI.
std::pair<std::int16_t, std::int16_t> rangePair(const std::string& option, const std::string& text,
                                                long long low, long long high) {
    // Blanks count only after the comma: "1, 200" gives {1, 200}, while "1 ,200" fails on "1 "; LO
    // above HI, as in "5,3", is refused.
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) fail(option, "\"" + text + "\" is not LO,HI");
    std::string second = text.substr(comma + 1);
    // All blanks after the comma leave an empty second number, which integer() then rejects.
    second.erase(0, second.find_first_not_of(' ') == std::string::npos
                        ? second.size()
                        : second.find_first_not_of(' '));
    const long long lo = integer(option, text.substr(0, comma), low, high);
    const long long hi = integer(option, second, low, high);
    if (hi < lo) fail(option, std::to_string(lo) + " is above " + std::to_string(hi));
    return {static_cast<std::int16_t>(lo), static_cast<std::int16_t>(hi)};
}

// "K/N" with N >= 1 and 0 <= K < N.
std::pair<std::uint32_t, std::uint32_t> shardOf(const std::string& option,
                                                const std::string& text) {
    // Splits at the first '/'.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) fail(option, "\"" + text + "\" is not K/N");
    // N is read first so that K's upper bound can be N - 1: "2/2" fails on K, "1/3" gives {1, 3}.
    const long long n = integer(option, text.substr(slash + 1), 1, 1000000);
    const long long k = integer(option, text.substr(0, slash), 0, n - 1);
    return {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(n)};
}

// The WAV paths of a list file, one a line; blank lines are skipped.
std::vector<std::filesystem::path> listedFiles(const std::filesystem::path& list) {
    // "-" reads standard input; any other path must open or the option fails.
    std::ifstream file;
    if (list != "-") {
        file.open(list);
        if (!file) fail("--files-from", "cannot read " + list.string());
    }
    std::istream& in = list == "-" ? std::cin : file;
    std::vector<std::filesystem::path> files;
    for (std::string line; std::getline(in, line);) {
        // Drops the '\r' of a CRLF file; a line with any other character than blanks and tabs is
        // taken whole, blanks included.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) files.emplace_back(line);
    }
    return files;
}

// Switches get "yes" or "no" from the parser and print their value back the same way.
std::string yesNo(bool on) {
    return on ? "yes" : "no";
}

// The inverse of streamList: flags 1 and 4 give "1,4"; no flag gives "", which streamList reads
// back as no stream.
std::string idList(const std::array<bool, streamCount>& chosen) {
    std::string text;
    for (std::size_t id = 0; id < chosen.size(); ++id)
        if (chosen[id]) text += (text.empty() ? "" : ",") + std::to_string(id);
    return text;
}

// The inverse of rangePair: {1, 200} gives "1,200".
std::string pairText(std::pair<std::int16_t, std::int16_t> p) {
    return std::to_string(p.first) + "," + std::to_string(p.second);
}

// The printer of options whose value is a path or has no fixed text.
std::string noValue(const BatchOptions&) {
    return {};
}

using V = OptionValue;

// In the order of --help; each help text is its lines as --help shows them.
// clang-format off
constexpr BatchOption options[] = {
    {"cath", V::Path, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.cath = t; }, noValue,
     "  --cath FILE            category file, one WAV only [WAV's directory and stem + .cath]\n"},
    {"output", V::Path, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.output = t; }, noValue,
     "  --output FILE          results file, one WAV only [WAV's directory and stem + .spc]\n"},
    {"output-dir", V::Path, CommandLineOnly,
     [](BatchOptions& o, const std::string& t) { o.outputDir = t; }, noValue,
     "  --output-dir DIR       where the results of several WAVs go [beside each WAV]\n"},
    {"width", V::Integer, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         // The width is kept as the text given; it is moved to a power of two only in
         // batchSettings, and here a width whose nearest power of two is below 2 is refused.
         const long long w = integer("--width", t, 2, 46340);
         if (nearestPowerOfTwo(w).value_or(0) < 2) fail("--width", t + " is not usable");
         o.width = t;
     },
     [](const BatchOptions& o) { return o.width; },
     "  --width N              window width, 2..46340, moved to the nearest power of 2 [256]\n"},
    {"jump-ms", V::Real, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.jumpMs = real("--jump-ms", t, 0.001, 60000); },
     [](const BatchOptions& o) { return decimal(o.jumpMs); },
     "  --jump-ms MS           hop in milliseconds, rounded to whole samples: 1 to 65535 samples,\n"
     "                         so at most 65535000/rate ms (4095.9 ms at 16 kHz) [10]\n"},
    {"window", V::Name, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         // choice() keeps the index below 8, so the cast meets a value that has a name.
         o.window = static_cast<WindowShape>(choice("--window", t, windowNames));
     },
     [](const BatchOptions& o) { return std::string(windowNames[int(o.window)]); },
     "  --window NAME          hamming, gauss, hann, flat-top, kaiser-bessel, blackman-harris,\n"
     "                         blackman-nuttall, rectangle [hamming]\n"},
    {"gauss-dev", V::Integer, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         // The range check fits the value into int32 before the cast; the next two options do the
         // same for uint16 and int32.
         o.gaussDev = static_cast<std::int32_t>(integer("--gauss-dev", t, 1, 1000000));
     },
     [](const BatchOptions& o) { return std::to_string(o.gaussDev); },
     "  --gauss-dev N          Gauss deviation numerator, 1..1000000 [128]\n"},
    {"gauss-ratio", V::Integer, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         o.gaussRatio = static_cast<std::uint16_t>(integer("--gauss-ratio", t, 1, 65535));
     },
     [](const BatchOptions& o) { return std::to_string(o.gaussRatio); },
     "  --gauss-ratio N        Gauss deviation divisor, 1..65535 [200]\n"},
    {"rect-fill", V::Integer, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         o.rectFill = static_cast<std::int32_t>(integer("--rect-fill", t, 1, 32767));
     },
     noValue, "  --rect-fill N          rectangle filling, taken modulo width/2 [width/2 - 1]\n"},
    {"lifter", V::Integer, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         // Stored as the digits of the parsed number, so "015" becomes "15"; batchSettings clips
         // it against the half width.
         o.lifter = std::to_string(integer("--lifter", t, 1, 32767));
     },
     [](const BatchOptions& o) { return o.lifter; },
     "  --lifter N             cepstral lifter threshold, clipped to 1..width/2-1 [15]\n"},
    {"mel-basis", V::Real, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         // Checked as a double, stored as a float.
         o.melBasis = static_cast<float>(real("--mel-basis", t, 1, 1e6));
     },
     [](const BatchOptions& o) { return decimal(o.melBasis); },
     "  --mel-basis HZ         mel corner frequency, 1..1000000 [700]\n"},
    {"averaging", V::Integer, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         o.averaging = static_cast<std::int32_t>(integer("--averaging", t, 1, 255));
         // Marks an explicit value, so completeBatchOptions does not replace it with 31 when
         // stream 11 is chosen.
         o.averagingGiven = true;
     },
     noValue, // it depends on the streams
     "  --averaging N          frames in averaging, 1..255 [35; 31 with stream 11]\n"},
    {"filter", V::Name, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.filter = choice("--filter", t, filterNames); },
     [](const BatchOptions& o) { return std::string(filterNames[o.filter]); },
     "  --filter NAME          no, 300, 1000, 4000, summ [no]\n"},
    {"streams", V::IdList, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.streams = streamList("--streams", t); },
     [](const BatchOptions& o) { return idList(o.streams); },
     "  --streams LIST         comma-separated stream ids 0..11 [0,1,4,5,6,7,9,10]\n"
     "                         0 signal, 1 PS, 2 aPS, 3 sPS, 4 cPS, 5 vPS, 6 msPS, 7 PC, 8 cPC,\n"
     "                         9 vPC, 10 mPC, 11 multi mean (20 sub-streams; also writes the\n"
     "                         stream of its bundle)\n"},
    {"standardize", V::IdList, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.standardize = streamList("--standardize", t); },
     [](const BatchOptions& o) { return idList(o.standardize); },
     "  --standardize LIST     comma-separated stream ids to standardize [none]\n"},
    {"bundle", V::Name, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.bundle = choice("--bundle", t, bundleNames); },
     [](const BatchOptions& o) { return std::string(bundleNames[o.bundle]); },
     "  --bundle NAME          vPS, cPS, vPC, cPC: what multi mean (stream 11) averages [vPS]\n"},
    {"categories-from", V::Name, Pass | Search,
     [](BatchOptions& o, const std::string& t) {
         // Position 1, "center", makes the sample at the portion's centre label it.
         o.categoriesFromCenter = choice("--categories-from", t, fromNames);
     },
     [](const BatchOptions& o) { return std::string(fromNames[o.categoriesFromCenter]); },
     "  --categories-from W    start or center: which sample labels a portion [center]\n"},
    {"zero-first-bin", V::Switch, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.zeroFirstBin = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.zeroFirstBin); },
     "  --no-zero-first-bin    keep bin 0 of the liftered cepstra [off]\n"},
    {"nepers", V::Switch, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.nepers = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.nepers); },
     "  --nepers               log spectra in nepers instead of decibels [off]\n"},
    {"jobs", V::Integer, Pass,
     [](BatchOptions& o, const std::string& t) {
         // A value given here is 1..1024, so a 0 found in completeBatchOptions means no --jobs was
         // given.
         o.jobs = static_cast<unsigned>(integer("--jobs", t, 1, 1024));
     },
     noValue, // the number of cores
     "  --jobs N               files processed at once, or with one file, the threads that\n"
     "                         analyse it (the same results for any N),\n"
     "                         1..1024 [number of cores]\n"},
    {"report", V::OptionalPath, Search,
     [](BatchOptions& o, const std::string& t) { o.report = t; }, noValue,
     "  --report [FILE]        also write the text report (parameters, tables, slides) [off;\n"
     "                         FILE defaults to the results stem + Report.txt; --report=FILE too]\n"},
    {"slides", V::IdList, CommandLineOnly,
     [](BatchOptions& o, const std::string& t) {
         // The same comma walk as streamList, but every portion number 1..0xFFFFFFFF is appended:
         // repeated --slides options add up and duplicates stay.
         std::size_t start = 0;
         while (start <= t.size()) {
             const std::size_t comma = std::min(t.find(',', start), t.size());
             o.slides.push_back(static_cast<std::uint32_t>(
                 integer("--slides", t.substr(start, comma - start), 1, 0xFFFFFFFFLL)));
             start = comma + 1;
         }
     },
     noValue,
     "  --slides N,M,...       write the slides (every vector) of these portions into the report\n"},
    {"windows-search", V::Switch, CommandLineOnly,
     [](BatchOptions& o, const std::string& t) { o.windowsSearch = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.windowsSearch); },
     "  --windows-search       instead of a pass, search the best weighting window on the examples\n"
     "                         of the vowels a e i o u y: the best portion of each example (Hamming),\n"
     "                         then averaging runs over the Gauss deviation range (Gauss search\n"
     "                         results file) and over all eight shapes (report); always writes the\n"
     "                         report (--report FILE names it), the Gauss search results file and\n"
     "                         the results file header\n"},
    {"examples", V::Integer, Search,
     [](BatchOptions& o, const std::string& t) {
         // The range check fits the value into uint16 before the cast.
         o.searchExamples = static_cast<std::uint16_t>(integer("--examples", t, 0, 32000));
     },
     [](const BatchOptions& o) { return std::to_string(o.searchExamples); },
     "  --examples N           examples per vowel and person, 0..32000 [20]\n"},
    {"gauss-range", V::Pair, Search,
     [](BatchOptions& o, const std::string& t) {
         // Both indices stay within int16, so the casts in rangePair keep them.
         o.gaussRange = rangePair("--gauss-range", t, 1, 32767);
     },
     [](const BatchOptions& o) { return pairText(o.gaussRange); },
     "  --gauss-range LO,HI    Gauss deviation indices searched, 1..32767 [1,200]\n"},
    {"best-part-range", V::Pair, Search,
     [](BatchOptions& o, const std::string& t) {
         o.bestPartRange = rangePair("--best-part-range", t, -32768, 32767);
     },
     [](const BatchOptions& o) { return pairText(o.bestPartRange); },
     "  --best-part-range LO,HI  best portion deviations from the centre, in jumps [-20,20]\n"},
    {"search-averaging", V::Integer, Search,
     [](BatchOptions& o, const std::string& t) {
         // Same 1..255 range as --averaging, but for the search's averaging runs.
         o.searchAveraging = static_cast<std::int32_t>(integer("--search-averaging", t, 1, 255));
     },
     [](const BatchOptions& o) { return std::to_string(o.searchAveraging); },
     "  --search-averaging N   frames in each averaging run, 1..255 [41]\n"},
    {"print-best-part-process", V::Switch, Search,
     [](BatchOptions& o, const std::string& t) { o.printBestPartProcess = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.printBestPartProcess); },
     "  --[no-]print-best-part-process  the best portion table in the report [on]\n"},
    {"print-only-best-parts", V::Switch, Search,
     [](BatchOptions& o, const std::string& t) { o.printOnlyBestParts = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.printOnlyBestParts); },
     "  --[no-]print-only-best-parts    only the best part of each example, not every\n"
     "                         candidate [on]\n"},
    {"print-all-sounds-index", V::Switch, Search,
     [](BatchOptions& o, const std::string& t) { o.printAllSoundsIndex = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.printAllSoundsIndex); },
     "  --[no-]print-all-sounds-index   the whole sounds index register [off]\n"},
    {"print-selected-sounds-indexes", V::Switch, Search,
     [](BatchOptions& o, const std::string& t) { o.printSelectedSoundsIndexes = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.printSelectedSoundsIndexes); },
     "  --[no-]print-selected-sounds-indexes  begin, centre and end of every example [on]\n"},
    {"gauss-file", V::Path, Search,
     [](BatchOptions& o, const std::string& t) { o.gaussFile = t; }, noValue,
     "  --gauss-file FILE      Gauss search results file, one WAV only [results stem +\n"
     "                         GaussSearch.txt]\n"},
    {"force", V::Switch, Pass | Search,
     [](BatchOptions& o, const std::string& t) { o.force = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.force); },
     "  --force                overwrite existing results [off: an existing results file is an error]\n"},
    {"files-from", V::Path, CommandLineOnly,
     [](BatchOptions& o, const std::string& t) { o.filesFrom = t; }, noValue,
     "  --files-from LIST      also the WAVs listed in LIST, one path a line (\"-\": standard input)\n"},
    {"shard", V::Pair, CommandLineOnly,
     [](BatchOptions& o, const std::string& t) { o.shard = shardOf("--shard", t); },
     noValue,
     "  --shard K/N            only every N-th WAV from the K-th on (K = 0..N-1, counted in the order\n"
     "                         given), so N jobs with K = 0..N-1 share the files with no overlap\n"
     "                         [0/1: all]\n"},
    {"quiet", V::Switch, CommandLineOnly,
     [](BatchOptions& o, const std::string& t) { o.quiet = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.quiet); },
     "  --quiet                no progress display (warnings are still shown) [off]\n"},
    {"help", V::Switch, CommandLineOnly,
     [](BatchOptions& o, const std::string& t) { o.help = t == "yes"; },
     [](const BatchOptions& o) { return yesNo(o.help); },
     "  --help                 this text\n"},
};
// clang-format on

} // namespace

// The whole table, in the order of --help.
std::span<const BatchOption> batchOptionTable() {
    return options;
}

// Linear search by exact name; nullptr for an unknown one.
const BatchOption* findBatchOption(std::string_view name) {
    for (const BatchOption& option : options)
        if (option.name == name) return &option;
    return nullptr;
}

BatchOptions parseBatchOptions(const std::vector<std::string>& args) {
    BatchOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // "-h" is the only short option.
        if (arg == "-h") {
            o.help = true;
            continue;
        }
        // A lone "-" and any text not starting with '-' are WAV paths; any other single-dash word
        // is refused.
        if (!arg.starts_with("--")) {
            if (arg.size() > 1 && arg[0] == '-') fail(arg, "unknown option (see --help)");
            o.waves.emplace_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        // The name between "--" and an '=': "--report=a.txt" gives "report", "--width" gives
        // "width".
        const std::string_view name =
            std::string_view(arg).substr(2, equals == std::string::npos ? equals : equals - 2);
        const BatchOption* option = findBatchOption(name);
        bool on = true;
        // "--no-X" is looked up only when no option is called "no-X", and holds only for switches:
        // "--no-width" is unknown.
        if (!option && name.starts_with("no-")) {
            option = findBatchOption(name.substr(3));
            on = false;
            if (option && option->value != OptionValue::Switch) option = nullptr;
        }
        // "=value" is taken only by the optional path, so "--width=512" is refused as unknown.
        if (!option || (equals != std::string::npos && option->value != OptionValue::OptionalPath))
            fail(arg, "unknown option (see --help)");
        if (option->value == OptionValue::Switch) {
            option->apply(o, yesNo(on));
        } else if (option->value == OptionValue::OptionalPath) {
            // The file name is optional: a next argument that is no option and no WAV is it.
            const bool named = i + 1 < args.size() && !args[i + 1].starts_with("-") &&
                               !args[i + 1].ends_with(".wav") && !args[i + 1].ends_with(".WAV");
            // "--report out.txt" takes out.txt, "--report song.wav" leaves song.wav as a WAV, and
            // a bare "--report" stores an empty text, which reportPathFor reads as the default
            // name.
            option->apply(o, equals != std::string::npos ? arg.substr(equals + 1)
                             : named                     ? args[++i]
                                                         : std::string());
        } else {
            // The next argument is taken as the value even when it starts with '-', so "--width
            // -5" fails in the range check rather than as a missing value.
            if (i + 1 >= args.size()) fail(arg, "needs a value");
            option->apply(o, args[++i]);
        }
    }
    // Help returns before the list file is read and before any check, so --help works without a
    // WAV.
    if (o.help) return o;
    if (o.filesFrom)
        for (auto& wave : listedFiles(*o.filesFrom)) o.waves.push_back(std::move(wave));
    completeBatchOptions(o);
    // Sharding comes last, so every shard of a list accepts or refuses the same options.
    std::vector<std::filesystem::path> all = std::move(o.waves);
    o.waves.clear();
    // From index K in steps of N: 5 files with 1/2 keep indices 1 and 3; 0/1 keeps all.
    for (std::size_t i = o.shard.first; i < all.size(); i += o.shard.second)
        o.waves.push_back(std::move(all[i]));
    return o;
}

void completeBatchOptions(BatchOptions& o) {
    // Choosing multi mean puts 31 into the averaging-frames edit.
    if (o.streams[11] && !o.averagingGiven) o.averaging = 31;
    // The remaining checks refuse combinations that no single option's parse could see.
    if (o.waves.empty()) throw std::invalid_argument("no WAV file given (see --help)");
    if (o.waves.size() > 1 && (o.cath || o.output))
        throw std::invalid_argument("--cath and --output take one WAV file only; use --output-dir");
    // An empty report text is the bare --report, which names each report after its own results
    // file and so may go with several WAVs.
    if (o.waves.size() > 1 && o.report && !o.report->empty())
        throw std::invalid_argument("--report FILE takes one WAV file only; use --report alone");
    if (!o.slides.empty() && !o.report)
        throw std::invalid_argument("--slides needs --report (slides are written to the report)");
    if (o.output && o.outputDir)
        throw std::invalid_argument("--output and --output-dir exclude each other");
    if (o.gaussFile && !o.windowsSearch)
        throw std::invalid_argument("--gauss-file needs --windows-search");
    if (o.windowsSearch && !o.slides.empty())
        throw std::invalid_argument("--slides belongs to a pass, not to --windows-search");
    if (o.waves.size() > 1 && o.gaussFile)
        throw std::invalid_argument("--gauss-file takes one WAV file only");
    // hardware_concurrency() may return 0, hence the floor of 1.
    if (o.jobs == 0) o.jobs = std::max(1u, std::thread::hardware_concurrency());
}

std::string batchUsage() {
    // The help lines come from the option table, so the usage and the parser share one list.
    std::string usage = R"(Usage: spectral-batch [options] FILE.wav [FILE.wav ...]

Analyses each 16-bit WAV recording in one continuous pass and writes its chosen feature streams,
with the labels of its category file and F0, into a binary results file (.spc; read it with
spc-dump).

Options (default in brackets):
)";
    for (const BatchOption& option : options) usage += option.help;
    return usage + R"(
Every output is written under a temporary name and renamed when its run completed: a failed or
interrupted run (SIGINT, SIGTERM, SIGHUP) leaves earlier files of the same names as they were.
Warnings a run gives (a WAV that is not 16-bit mono, a category file shorter than the recording
...) go to stderr as one line each, prefixed by the WAV's name, --quiet or not.

Exit status: 0 when every file was analysed, 1 when some failed (one line each on stderr),
2 on a bad command line, 130 when an interruption left files unanalysed.
)";
}

AnalysisSettings batchSettings(const BatchOptions& o) {
    AnalysisSettings s;
    // A batch run shows no graphs and does not stop between steps.
    s.showGraphs = false;
    s.stepwise = false;
    s.showHalfPoints = true;
    s.typed.windowWidth = o.width; // rounded to a power of 2 when the run starts
    s.windowShape = o.window;
    s.gaussDeviationPoints = o.gaussDev;
    s.gaussRatioDivisor = o.gaussRatio;
    // Deviation = numerator / divisor: 128 and 200 give 0.64.
    s.gaussDeviation = double(o.gaussDev) / o.gaussRatio;
    // A missing --rect-fill gives -1.
    s.rectangleFillingEntry = o.rectFill.value_or(-1);
    s.melBasis = o.melBasis;
    s.averagingFrames = o.averaging;
    // Only the first per-stream averaging entry is set from --averaging.
    s.averagingFramesPerStream[0] = static_cast<std::uint32_t>(o.averaging);
    s.filterChoice = o.filter;
    s.streamChosen = o.streams;
    // As in the windows: multi mean also chooses the stream of the component it averages.
    if (s.chosen(Stream::MultiMean)) s.choose(bundleStream(o.bundle), true);
    s.standardizeStream = o.standardize;
    s.standardizeStream[streamIndex(Stream::aPS)] = false; // the phase cannot be standardized
    s.ccrBundle = o.bundle;
    s.categoriesFromCenter = o.categoriesFromCenter;
    s.zeroFirstBin = o.zeroFirstBin;
    s.neperScale = o.nepers;
    s.jumpMs = o.jumpMs;
    // The lifter is clipped against the half width the run will use.
    s.windowWidth = nearestPowerOfTwo(std::stoll(o.width)).value_or(256);
    // halfWidth must be set before setLifterThreshold, which clips the lifter against it.
    s.halfWidth = static_cast<std::uint16_t>(s.windowWidth / 2);
    setLifterThreshold(s, o.lifter);
    // Called only after the streams, standardize flags, widths and lifter above are in place.
    deriveAnalysisNeeds(s);
    s.searchExamplesPerClass = o.searchExamples;
    s.searchExamplesText = std::to_string(o.searchExamples);
    s.searchGaussIndexRange = o.gaussRange;
    s.searchBestPartRange = o.bestPartRange;
    s.searchAveragingFrames = o.searchAveraging;
    s.printBestPartProcess = o.printBestPartProcess;
    s.printOnlyBestParts = o.printOnlyBestParts;
    s.printAllSoundsIndex = o.printAllSoundsIndex;
    s.printSelectedSoundsIndexes = o.printSelectedSoundsIndexes;
    return s;
}

// --output wins; otherwise the WAV's name with .spc goes into --output-dir or beside the WAV:
// "/data/a.wav" gives "/data/a.spc", or "out/a.spc" with --output-dir out.
std::filesystem::path resultsPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.output) return *o.output;
    std::filesystem::path name = wave.filename();
    name.replace_extension(".spc");
    return (o.outputDir ? *o.outputDir : wave.parent_path()) / name;
}

// A named report wins; otherwise "Report.txt" is appended to the results stem in its directory:
// "/data/a.spc" gives "/data/aReport.txt".
std::filesystem::path reportPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.report && !o.report->empty()) return *o.report;
    std::filesystem::path results = resultsPathFor(o, wave);
    const std::string stem = results.stem().string();
    return results.replace_filename(stem + "Report.txt");
}

// --cath wins; otherwise the WAV's path with .cath: "/data/a.wav" gives "/data/a.cath".
std::filesystem::path cathPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.cath) return *o.cath;
    std::filesystem::path cath = wave;
    return cath.replace_extension(".cath");
}

// --gauss-file wins; otherwise the results stem with "GaussSearch.txt": "/data/aGaussSearch.txt".
std::filesystem::path gaussPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.gaussFile) return *o.gaussFile;
    std::filesystem::path results = resultsPathFor(o, wave);
    const std::string stem = results.stem().string();
    return results.replace_filename(stem + "GaussSearch.txt");
}

} // namespace spectral
