#include "batch/batch_run.h"

#include "run/run_driver.h"
#include "batch/batch_host.h"
#include "files/run_files.h"
#include "host.h"
#include "search/best_portion_search.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace spectral {

namespace fs = std::filesystem;

namespace {

std::string temporaryNameFor(const fs::path& target) {
    std::random_device device;
    std::ostringstream name;
    name << target.filename().string() << ".partial-" << std::hex << device() << getpid();
    return (target.parent_path() / name.str()).string();
}

// A writable directory: try to create a file there.
bool directoryWritable(const fs::path& dir) {
    const fs::path probe = dir / (".spectral-batch-probe-" + std::to_string(getpid()));
    std::ofstream out(probe);
    const bool ok = out.is_open();
    out.close();
    std::error_code error;
    fs::remove(probe, error);
    return ok;
}

std::string lastMessageOr(const BatchHost& host, std::string fallback) {
    if (host.messages().empty()) return fallback;
    std::string text = host.messages().back();
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// Portions a file will give, from its header: for the progress display only.
std::uint64_t expectedPortions(const BatchOptions& options, const fs::path& wave) {
    std::ifstream in(wave, std::ios::binary);
    unsigned char head[44] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return 0;
    const std::uint32_t rate =
        head[24] | head[25] << 8 | head[26] << 16 | std::uint32_t(head[27]) << 24;
    std::error_code error;
    const auto size = fs::file_size(wave, error);
    const double jump = std::nearbyint(rate / 1000.0 * options.jumpMs);
    if (error || jump < 1 || size < 44) return 0;
    return static_cast<std::uint64_t>((size - 44) / 2 / jump) + 1;
}

// "[####......] 40%": the bar of the progress display.
std::string progressBar(double fraction) {
    const int filled = static_cast<int>(fraction * 30);
    return "[" + std::string(filled, '#') + std::string(30 - filled, '.') + "] " +
           std::to_string(static_cast<int>(fraction * 100)) + "%";
}

// The inputs exist and every output can be written (and may be, without --force).
std::optional<std::string> checkFiles(const BatchOptions& options, const fs::path& wave,
                                      const fs::path& cath, const std::vector<fs::path>& outputs) {
    std::error_code error;
    if (!fs::is_regular_file(wave, error)) return "no such WAV file";
    if (!fs::is_regular_file(cath, error))
        return "no category file " + cath.string() + " (give one with --cath)";
    for (const fs::path& out : outputs) {
        const fs::path dir = out.parent_path().empty() ? fs::path(".") : out.parent_path();
        if (!fs::is_directory(dir, error)) return "no output directory " + dir.string();
        if (!directoryWritable(dir)) return "cannot write into " + dir.string();
        if (fs::exists(out, error) && !options.force)
            return out.string() + " exists (use --force to overwrite)";
    }
    return std::nullopt;
}

// Runs a headless pass or search; the failure line when it ended abnormally.
template <typename Body> std::optional<std::string> guarded(const BatchHost& host, Body&& body) {
    try {
        body();
    } catch (const ProgramHalt&) {
        return lastMessageOr(host, "the analysis was halted");
    } catch (const BatchInterrupted&) {
        return "interrupted";
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

std::string formatDuration(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

} // namespace

BatchFileResult runBatchFile(const BatchOptions& options, const fs::path& wave,
                             std::atomic<std::uint64_t>* portionsDone) {
    BatchFileResult result;
    const fs::path cath = cathPathFor(options, wave);
    const fs::path target = resultsPathFor(options, wave);
    std::error_code error;
    auto fail = [&](std::string why) {
        result.error = wave.string() + ": " + why;
        return result;
    };
    const std::optional<fs::path> report =
        options.report ? std::optional(reportPathFor(options, wave)) : std::nullopt;
    std::vector<fs::path> outputs{target};
    if (report) outputs.push_back(*report);
    if (auto problem = checkFiles(options, wave, cath, outputs)) return fail(*problem);

    const fs::path temporary = temporaryNameFor(target);
    AnalysisSettings settings = batchSettings(options);
    RunState state;
    RunFiles files;
    state.requestedSlides = options.slides;
    files.results.writeThrough(temporary);
    BatchHost host({wave, cath, target, report, std::nullopt}, state, portionsDone);
    state.weightsDirty = options.rectFill.has_value();
    auto discard = [&] {
        files.results.close();
        files.report.close();
        fs::remove(temporary, error);
        if (report) fs::remove(*report, error);
    };
    if (auto problem = guarded(host, [&] { spectrAnalyser(settings, state, files, host, ""); })) {
        discard();
        return fail(*problem);
    }
    if (!state.runFinished || !fs::exists(temporary, error)) {
        discard();
        return fail(lastMessageOr(host, "no results were written"));
    }
    fs::rename(temporary, target, error);
    if (error) {
        discard();
        return fail("cannot rename the results into " + target.string() + ": " + error.message());
    }
    result.ok = true;
    result.portions = state.savedCount;
    return result;
}

namespace {

std::string_view stageName(SearchStage stage) {
    switch (stage) {
    case SearchStage::Addresses:
        return "sounds index";
    case SearchStage::Centres:
        return "example centres";
    case SearchStage::BestPortions:
        return "best portions";
    case SearchStage::GaussPass:
        return "Gauss pass";
    case SearchStage::FinalPass:
        return "all shapes";
    default:
        return "starting";
    }
}

// The search's progress on one line: the share of the frames it will analyse (known once the
// examples are), the stage with its own percentage, the frame rate.
class SearchProgressLine {
public:
    SearchProgressLine(std::ostream& out, const AnalysisSettings& settings,
                       const WindowsSearchRun& run)
        : out_(out), settings_(settings), run_(run), start_(std::chrono::steady_clock::now()),
          last_(start_) {}

    void update() {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? run_.totalFrames / seconds : 0.0;
        const double total = expectedFrames();
        const double fraction = total > 0 ? std::min(1.0, run_.totalFrames / total) : 0.0;
        const double eta =
            rate > 0 && total > run_.totalFrames ? (total - run_.totalFrames) / rate : 0.0;
        out_ << "\r" << progressBar(fraction) << "  " << stageName(run_.stage) << " "
             << run_.stagePercent << "%  " << run_.totalFrames << " frames  "
             << static_cast<long>(rate) << " frames/s  ETA " << formatDuration(eta) << "\033[K"
             << std::flush;
    }

private:
    // Frames of the three analysing stages, at most: every best part candidate, the Hamming and
    // Gauss runs of the first pass, eight shapes and two Gauss runs of the final pass.
    double expectedFrames() const {
        if (run_.stage < SearchStage::BestPortions) return 0;
        const double examples = run_.index.totNbrOfEx;
        const double candidates =
            double(settings_.searchBestPartRange.second) - settings_.searchBestPartRange.first + 1;
        const double gauss = double(settings_.searchGaussIndexRange.second) -
                             settings_.searchGaussIndexRange.first + 1;
        const double frames = std::clamp(settings_.searchAveragingFrames, 1, 255);
        return examples * (candidates + (1 + gauss) * frames + 9 * frames);
    }

    std::ostream& out_;
    const AnalysisSettings& settings_;
    const WindowsSearchRun& run_;
    std::chrono::steady_clock::time_point start_, last_;
};

} // namespace

BatchFileResult runBatchSearch(const BatchOptions& options, const fs::path& wave,
                               std::ostream* progress) {
    BatchFileResult result;
    const fs::path cath = cathPathFor(options, wave);
    const fs::path target = resultsPathFor(options, wave);
    const fs::path report = reportPathFor(options, wave);
    const fs::path gauss = gaussPathFor(options, wave);
    std::error_code error;
    auto fail = [&](std::string why) {
        result.error = wave.string() + ": " + why;
        return result;
    };
    if (auto problem = checkFiles(options, wave, cath, {target, report, gauss}))
        return fail(*problem);

    const fs::path temporary = temporaryNameFor(target);
    AnalysisSettings settings = batchSettings(options);
    RunState state;
    RunFiles files;
    files.results.writeThrough(temporary);
    BatchHost host({wave, cath, target, report, gauss}, state, nullptr);
    WindowsSearchRun run;
    std::optional<SearchProgressLine> line;
    if (progress) line.emplace(*progress, settings, run);
    host.onEvents = [&] {
        if (line) line->update();
    };
    auto discard = [&] {
        files.results.close();
        files.report.close();
        files.gauss.close();
        files.categories.close();
        fs::remove(temporary, error);
        fs::remove(report, error);
        fs::remove(gauss, error);
    };
    bool started = true;
    auto problem = guarded(host, [&] {
        if (!prepareRunData(settings, state, files, host, true) || !files.results.isOpen() ||
            !files.report.isOpen() || !files.gauss.isOpen()) {
            started = false; // the search would refuse itself without its three files
            return;
        }
        prepareRun(settings, state, files, host);
        // What the search button does before it starts the search.
        state.weightsDirty = true;
        settings.rectangleFilling = static_cast<std::uint16_t>(settings.windowWidth / 2 - 1);
        state.stripPageStart = std::numeric_limits<std::int32_t>::max();
        windowsSearch(settings, state, files, host, run, ">Button12Click");
        files.results.close();
        files.report.close();
        files.gauss.close();
        files.categories.close();
    });
    if (!problem && !started) problem = lastMessageOr(host, "the search could not start");
    if (problem) {
        discard();
        return fail(*problem);
    }
    if (progress) *progress << "\r\033[K" << std::flush;
    if (run.stage != SearchStage::Finished || run.broken) {
        discard();
        return fail(lastMessageOr(host, "the search did not finish"));
    }
    fs::rename(temporary, target, error);
    if (error)
        return fail("cannot rename the results into " + target.string() + ": " + error.message());
    result.ok = true;
    result.searchedFrames = run.totalFrames;
    return result;
}

int runBatch(const BatchOptions& options, std::ostream& errors, bool progressToTerminal) {
    if (options.windowsSearch) {
        // One search at a time: each one keeps a whole recording's frames busy already.
        int failures = 0;
        for (const auto& wave : options.waves) {
            const BatchFileResult r = runBatchSearch(
                options, wave, progressToTerminal && !options.quiet ? &errors : nullptr);
            if (!r.ok) {
                ++failures;
                errors << r.error << '\n' << std::flush;
            }
        }
        return failures ? 1 : 0;
    }
    std::atomic<std::size_t> nextFile{0};
    std::atomic<std::uint64_t> done{0};
    std::uint64_t total = 0;
    for (const auto& wave : options.waves) total += expectedPortions(options, wave);

    std::mutex errorsMutex;
    int failures = 0;
    auto worker = [&] {
        for (std::size_t i; (i = nextFile.fetch_add(1)) < options.waves.size();) {
            const BatchFileResult r = runBatchFile(options, options.waves[i], &done);
            if (!r.ok) {
                std::lock_guard lock(errorsMutex);
                ++failures;
                errors << (progressToTerminal ? "\r\033[K" : "") << r.error << '\n' << std::flush;
            }
        }
    };
    const unsigned jobs =
        static_cast<unsigned>(std::min<std::size_t>(options.jobs, options.waves.size()));
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);

    std::atomic<bool> finished{false};
    std::thread progress;
    if (progressToTerminal && !options.quiet) {
        progress = std::thread([&] {
            const auto start = std::chrono::steady_clock::now();
            while (!finished.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const std::uint64_t now = done.load();
                const double fraction = total ? std::min(1.0, double(now) / total) : 0.0;
                const double rate = seconds > 0 ? now / seconds : 0.0;
                const double eta = rate > 0 && total > now ? (total - now) / rate : 0.0;
                std::lock_guard lock(errorsMutex);
                errors << "\r" << progressBar(fraction) << "  " << static_cast<long>(rate)
                       << " portions/s  ETA " << formatDuration(eta) << "\033[K" << std::flush;
            }
        });
    }
    for (auto& t : threads) t.join();
    finished = true;
    if (progress.joinable()) {
        progress.join();
        errors << "\r\033[K" << std::flush;
    }
    return failures ? 1 : 0;
}

} // namespace spectral
