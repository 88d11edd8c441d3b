#include "batch/batch_run.h"

#include "analysis/run_driver.h"
#include "analysis/wave_file.h"
#include "batch/batch_host.h"
#include "files/run_files.h"
#include "host.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>
#include <unistd.h>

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
    if (!fs::is_regular_file(wave, error)) return fail("no such WAV file");
    if (!fs::is_regular_file(cath, error))
        return fail("no category file " + cath.string() + " (give one with --cath)");
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (!fs::is_directory(dir, error)) return fail("no output directory " + dir.string());
    if (!directoryWritable(dir)) return fail("cannot write into " + dir.string());
    if (fs::exists(target, error) && !options.force)
        return fail("results file " + target.string() + " exists (use --force to overwrite)");
    const std::optional<fs::path> report =
        options.report ? std::optional(reportPathFor(options, wave)) : std::nullopt;
    if (report && fs::exists(*report, error) && !options.force)
        return fail("report " + report->string() + " exists (use --force to overwrite)");

    const fs::path temporary = temporaryNameFor(target);
    AnalysisSettings settings = batchSettings(options);
    RunState state;
    RunFiles files;
    state.requestedSlides = options.slides;
    files.results.writeThrough(temporary);
    BatchHost host({wave, cath, target, report}, state, portionsDone);
    host.view().setText(Control::Form1_Edit9, options.width);
    state.weightsDirty = options.rectFill.has_value();
    auto discard = [&] {
        files.results.close();
        files.report.close();
        fs::remove(temporary, error);
        if (report) fs::remove(*report, error);
    };
    try {
        spectrAnalyser(settings, state, files, host, "");
    } catch (const ProgramHalt&) {
        discard();
        return fail(lastMessageOr(host, "the analysis was halted"));
    } catch (const BatchInterrupted&) {
        discard();
        return fail("interrupted");
    } catch (const std::exception& e) {
        discard();
        return fail(e.what());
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

int runBatch(const BatchOptions& options, std::ostream& errors, bool progressToTerminal) {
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
                const int filled = static_cast<int>(fraction * 30);
                std::lock_guard lock(errorsMutex);
                errors << "\r[" << std::string(filled, '#') << std::string(30 - filled, '.') << "] "
                       << static_cast<int>(fraction * 100) << "%  " << static_cast<long>(rate)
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
