#include "batch/batch_options.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

namespace spectral {

namespace {

constexpr const char* windowNames[] = {"hamming",          "gauss",         "hann",
                                       "flat-top",         "kaiser-bessel", "blackman-harris",
                                       "blackman-nuttall", "rectangle"};
constexpr const char* filterNames[] = {"no", "300", "1000", "4000", "summ"};
constexpr const char* bundleNames[] = {"vPS", "cPS", "vPC", "cPC"};

[[noreturn]] void fail(const std::string& option, const std::string& why) {
    throw std::invalid_argument(option + ": " + why);
}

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

double real(const std::string& option, const std::string& text, double low, double high) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size()) fail(option, "\"" + text + "\" is not a number");
    if (!(value >= low && value <= high))
        fail(option, text + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return value;
}

template <std::size_t N>
std::uint8_t choice(const std::string& option, const std::string& text,
                    const char* const (&names)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (text == names[i]) return static_cast<std::uint8_t>(i);
    std::string list;
    for (const char* name : names) list += (list.empty() ? "" : ", ") + std::string(name);
    fail(option, "\"" + text + "\" is not one of " + list);
}

std::array<bool, streamCount> streamList(const std::string& option, const std::string& text) {
    std::array<bool, streamCount> chosen{};
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        chosen[integer(option, text.substr(start, comma - start), 0, 11)] = true;
        start = comma + 1;
    }
    return chosen;
}

// "LO,HI" with blanks allowed after the comma, both in low..high and LO <= HI.
std::pair<std::int16_t, std::int16_t> rangePair(const std::string& option, const std::string& text,
                                                long long low, long long high) {
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) fail(option, "\"" + text + "\" is not LO,HI");
    std::string second = text.substr(comma + 1);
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
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) fail(option, "\"" + text + "\" is not K/N");
    const long long n = integer(option, text.substr(slash + 1), 1, 1000000);
    const long long k = integer(option, text.substr(0, slash), 0, n - 1);
    return {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(n)};
}

// The WAV paths of a list file, one a line; blank lines are skipped.
std::vector<std::filesystem::path> listedFiles(const std::filesystem::path& list) {
    std::ifstream file;
    if (list != "-") {
        file.open(list);
        if (!file) fail("--files-from", "cannot read " + list.string());
    }
    std::istream& in = list == "-" ? std::cin : file;
    std::vector<std::filesystem::path> files;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) files.emplace_back(line);
    }
    return files;
}

} // namespace

BatchOptions parseBatchOptions(const std::vector<std::string>& args) {
    BatchOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) fail(arg, "needs a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h")
            o.help = true;
        else if (arg == "--cath")
            o.cath = value();
        else if (arg == "--output")
            o.output = value();
        else if (arg == "--output-dir")
            o.outputDir = value();
        else if (arg == "--width") {
            o.width = value();
            const long long w = integer(arg, o.width, 2, 46340);
            if (nearestPowerOfTwo(w).value_or(0) < 2) fail(arg, o.width + " is not usable");
        } else if (arg == "--jump-ms")
            o.jumpMs = real(arg, value(), 0.001, 60000);
        else if (arg == "--window")
            o.window = static_cast<WindowShape>(choice(arg, value(), windowNames));
        else if (arg == "--gauss-dev")
            o.gaussDev = static_cast<std::int32_t>(integer(arg, value(), 1, 1000000));
        else if (arg == "--gauss-ratio")
            o.gaussRatio = static_cast<std::uint16_t>(integer(arg, value(), 1, 65535));
        else if (arg == "--rect-fill")
            o.rectFill = static_cast<std::int32_t>(integer(arg, value(), 1, 32767));
        else if (arg == "--lifter")
            o.lifter = std::to_string(integer(arg, value(), 1, 32767));
        else if (arg == "--mel-basis")
            o.melBasis = static_cast<float>(real(arg, value(), 1, 1e6));
        else if (arg == "--averaging")
            o.averaging = static_cast<std::int32_t>(integer(arg, value(), 1, 255));
        else if (arg == "--filter")
            o.filter = choice(arg, value(), filterNames);
        else if (arg == "--streams")
            o.streams = streamList(arg, value());
        else if (arg == "--standardize")
            o.standardize = streamList(arg, value());
        else if (arg == "--bundle")
            o.bundle = choice(arg, value(), bundleNames);
        else if (arg == "--categories-from") {
            constexpr const char* from[] = {"start", "center"};
            o.categoriesFromCenter = choice(arg, value(), from);
        } else if (arg == "--no-zero-first-bin")
            o.zeroFirstBin = false;
        else if (arg == "--nepers")
            o.nepers = true;
        else if (arg == "--jobs")
            o.jobs = static_cast<unsigned>(integer(arg, value(), 1, 1024));
        else if (arg == "--force")
            o.force = true;
        else if (arg == "--report") {
            // The file name is optional: a next argument that is no option and no WAV is it.
            const bool named = i + 1 < args.size() && !args[i + 1].starts_with("-") &&
                               !args[i + 1].ends_with(".wav") && !args[i + 1].ends_with(".WAV");
            o.report = named ? std::filesystem::path(args[++i]) : std::filesystem::path();
        } else if (arg.starts_with("--report="))
            o.report = std::filesystem::path(arg.substr(9));
        else if (arg == "--slides") {
            const std::string list = value();
            std::size_t start = 0;
            while (start <= list.size()) {
                const std::size_t comma = std::min(list.find(',', start), list.size());
                o.slides.push_back(static_cast<std::uint32_t>(
                    integer(arg, list.substr(start, comma - start), 1, 0xFFFFFFFFLL)));
                start = comma + 1;
            }
        } else if (arg == "--windows-search")
            o.windowsSearch = true;
        else if (arg == "--examples")
            o.searchExamples = static_cast<std::uint16_t>(integer(arg, value(), 0, 32000));
        else if (arg == "--gauss-range")
            o.gaussRange = rangePair(arg, value(), 1, 32767);
        else if (arg == "--best-part-range")
            o.bestPartRange = rangePair(arg, value(), -32768, 32767);
        else if (arg == "--search-averaging")
            o.searchAveraging = static_cast<std::int32_t>(integer(arg, value(), 1, 255));
        else if (arg == "--print-best-part-process" || arg == "--no-print-best-part-process")
            o.printBestPartProcess = !arg.starts_with("--no-");
        else if (arg == "--print-only-best-parts" || arg == "--no-print-only-best-parts")
            o.printOnlyBestParts = !arg.starts_with("--no-");
        else if (arg == "--print-all-sounds-index" || arg == "--no-print-all-sounds-index")
            o.printAllSoundsIndex = !arg.starts_with("--no-");
        else if (arg == "--print-selected-sounds-indexes" ||
                 arg == "--no-print-selected-sounds-indexes")
            o.printSelectedSoundsIndexes = !arg.starts_with("--no-");
        else if (arg == "--gauss-file")
            o.gaussFile = value();
        else if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--files-from")
            o.filesFrom = value();
        else if (arg == "--shard")
            o.shard = shardOf(arg, value());
        else if (arg.size() > 1 && arg[0] == '-')
            fail(arg, "unknown option (see --help)");
        else
            o.waves.emplace_back(arg);
    }
    if (o.help) return o;
    if (o.filesFrom)
        for (auto& wave : listedFiles(*o.filesFrom)) o.waves.push_back(std::move(wave));
    if (o.waves.empty()) throw std::invalid_argument("no WAV file given (see --help)");
    if (o.waves.size() > 1 && (o.cath || o.output))
        throw std::invalid_argument("--cath and --output take one WAV file only; use --output-dir");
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
    if (o.jobs == 0) o.jobs = std::max(1u, std::thread::hardware_concurrency());
    // Sharding comes last, so every shard of a list accepts or refuses the same options.
    std::vector<std::filesystem::path> all = std::move(o.waves);
    o.waves.clear();
    for (std::size_t i = o.shard.first; i < all.size(); i += o.shard.second)
        o.waves.push_back(std::move(all[i]));
    return o;
}

std::string batchUsage() {
    return R"(Usage: spectral-batch [options] FILE.wav [FILE.wav ...]

Analyses each 16-bit WAV recording in one continuous pass and writes its chosen feature streams,
with the labels of its category file and F0, into a binary results file (.spc; read it with
spc-dump).

Options (default in brackets):
  --cath FILE            category file, one WAV only [WAV's directory and stem + .cath]
  --output FILE          results file, one WAV only [WAV's directory and stem + .spc]
  --output-dir DIR       where the results of several WAVs go [beside each WAV]
  --width N              window width, 2..46340, moved to the nearest power of 2 [256]
  --jump-ms MS           hop in milliseconds, rounded to whole samples [10]
  --window NAME          hamming, gauss, hann, flat-top, kaiser-bessel, blackman-harris,
                         blackman-nuttall, rectangle [hamming]
  --gauss-dev N          Gauss deviation numerator, 1..1000000 [128]
  --gauss-ratio N        Gauss deviation divisor, 1..65535 [200]
  --rect-fill N          rectangle filling, taken modulo width/2 [width/2 - 1]
  --lifter N             cepstral lifter threshold, clipped to 1..width/2-1 [15]
  --mel-basis HZ         mel corner frequency [700]
  --averaging N          frames in averaging, 1..255 [35]
  --filter NAME          no, 300, 1000, 4000, summ [no]
  --streams LIST         comma-separated stream ids 0..11 [0,1,4,5,6,7,9,10]
                         0 signal, 1 PS, 2 aPS, 3 sPS, 4 cPS, 5 vPS, 6 msPS, 7 PC, 8 cPC,
                         9 vPC, 10 mPC, 11 multi mean (20 sub-streams; also writes the
                         stream of its bundle)
  --standardize LIST     comma-separated stream ids to standardize [none]
  --bundle NAME          vPS, cPS, vPC, cPC: what multi mean (stream 11) averages [vPS]
  --categories-from W    start or center: which sample labels a portion [center]
  --no-zero-first-bin    keep bin 0 of the liftered cepstra [off]
  --nepers               log spectra in nepers instead of decibels [off]
  --jobs N               files processed at once, 1..1024 [number of cores]
  --report [FILE]        also write the text report (parameters, tables, slides) [off;
                         FILE defaults to the results stem + Report.txt; --report=FILE too]
  --slides N,M,...       write the slides (every vector) of these portions into the report
  --windows-search       instead of a pass, search the best weighting window on the examples
                         of the vowels a e i o u y: the best portion of each example (Hamming),
                         then averaging runs over the Gauss deviation range (Gauss search
                         results file) and over all eight shapes (report); always writes the
                         report (--report FILE names it), the Gauss search results file and
                         the results file header
  --examples N           examples per vowel and person, 0..32000 [20]
  --gauss-range LO,HI    Gauss deviation indices searched, 1..32767 [1,200]
  --best-part-range LO,HI  best portion deviations from the centre, in jumps [-20,20]
  --search-averaging N   frames in each averaging run, 1..255 [41]
  --[no-]print-best-part-process  the best portion table in the report [on]
  --[no-]print-only-best-parts    only the best part of each example, not every
                         candidate [on]
  --[no-]print-all-sounds-index   the whole sounds index register [off]
  --[no-]print-selected-sounds-indexes  begin, centre and end of every example [on]
  --gauss-file FILE      Gauss search results file, one WAV only [results stem +
                         GaussSearch.txt]
  --force                overwrite existing results [off: an existing results file is an error]
  --files-from LIST      also the WAVs listed in LIST, one path a line ("-": standard input)
  --shard K/N            only every N-th WAV from the K-th on (K = 0..N-1, counted in the order
                         given), so N jobs with K = 0..N-1 share the files with no overlap
                         [0/1: all]
  --quiet                no progress display [off]
  --help                 this text

Exit status: 0 when every file was analysed, 1 when some failed (one line each on stderr),
2 on a bad command line.
)";
}

AnalysisSettings batchSettings(const BatchOptions& o) {
    AnalysisSettings s;
    s.showGraphs = false;
    s.stepwise = false;
    s.showHalfPoints = true;
    s.typed.windowWidth = o.width; // rounded to a power of 2 when the run starts
    s.windowShape = o.window;
    s.gaussDeviationPoints = o.gaussDev;
    s.gaussRatioDivisor = o.gaussRatio;
    s.gaussDeviation = double(o.gaussDev) / o.gaussRatio;
    s.rectangleFillingEntry = o.rectFill.value_or(-1);
    s.melBasis = o.melBasis;
    s.averagingFrames = o.averaging;
    s.averagingFramesPerStream[0] = static_cast<std::uint32_t>(o.averaging);
    s.filterChoice = o.filter;
    s.streamChosen = o.streams;
    // As in the windows: multi mean also chooses the stream of the component it averages.
    constexpr int bundleStream[] = {5, 4, 9, 8};
    if (s.streamChosen[11]) s.streamChosen[bundleStream[o.bundle & 3]] = true;
    s.standardizeStream = o.standardize;
    s.standardizeStream[2] = false; // the phase cannot be standardized
    s.ccrBundle = o.bundle;
    s.categoriesFromCenter = o.categoriesFromCenter;
    s.zeroFirstBin = o.zeroFirstBin;
    s.neperScale = o.nepers;
    s.jumpMs = o.jumpMs;
    // The lifter is clipped against the half width the run will use.
    s.windowWidth = nearestPowerOfTwo(std::stoll(o.width)).value_or(256);
    s.halfWidth = static_cast<std::uint16_t>(s.windowWidth / 2);
    setLifterThreshold(s, o.lifter);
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

std::filesystem::path resultsPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.output) return *o.output;
    std::filesystem::path name = wave.filename();
    name.replace_extension(".spc");
    return (o.outputDir ? *o.outputDir : wave.parent_path()) / name;
}

std::filesystem::path reportPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.report && !o.report->empty()) return *o.report;
    std::filesystem::path results = resultsPathFor(o, wave);
    const std::string stem = results.stem().string();
    return results.replace_filename(stem + "Report.txt");
}

std::filesystem::path cathPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.cath) return *o.cath;
    std::filesystem::path cath = wave;
    return cath.replace_extension(".cath");
}

std::filesystem::path gaussPathFor(const BatchOptions& o, const std::filesystem::path& wave) {
    if (o.gaussFile) return *o.gaussFile;
    std::filesystem::path results = resultsPathFor(o, wave);
    const std::string stem = results.stem().string();
    return results.replace_filename(stem + "GaussSearch.txt");
}

} // namespace spectral
