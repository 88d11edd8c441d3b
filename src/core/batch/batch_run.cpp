#include "batch/batch_run.h"

#include "analysis/band_filters.h"

#include "analysis/wave_file.h"
#include "batch/batch_host.h"
#include "files/run_files.h"
#include "base/host.h"
#include "run/run_driver.h"
#include "search/best_portion_search.h"
#include "view/silent_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace spectral {

namespace fs = std::filesystem;

namespace {

// The filter as the desktop's start window leaves it when it is activated with the filter "no"
// before the operator chooses one: bin 0 keeps its gain under every band filter.
void activateStartWindow(AnalysisSettings settings, RunState& state, Host& host) {
    settings.filterChoice = 0;
    filtersShape(settings, state, host);
}

// A writable directory: try to create a file there.
bool directoryWritable(const fs::path& dir) {
    // A name of this call's own: the workers of one batch may probe one directory at once.
    std::random_device device;
    const fs::path probe = dir / (".spectral-batch-probe-" + std::to_string(getpid()) + "-" +
                                  std::to_string(device()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string cause() {
    return std::strerror(errno);
}

// "a directory", "a FIFO" ...: what a path that should be a regular file is instead.
std::string kindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISCHR(st.st_mode)) return "a character device";
    if (S_ISBLK(st.st_mode)) return "a block device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

// One file of a run, named for messages by its role.
struct NamedFile {
    std::string role;
    fs::path path;
};

// The outputs of one WAV's run: the results file, the report when written, the Gauss file of a
// search.
BatchHost::Paths batchPaths(const BatchOptions& options, const fs::path& wave) {
    BatchHost::Paths paths{wave, cathPathFor(options, wave), resultsPathFor(options, wave),
                           std::nullopt, std::nullopt};
    if (options.report || options.windowsSearch) paths.report = reportPathFor(options, wave);
    if (options.windowsSearch) paths.gauss = gaussPathFor(options, wave);
    return paths;
}

std::vector<NamedFile> inputsOf(const BatchHost::Paths& paths) {
    return {{"WAV file", paths.wave}, {"category file", paths.cath}};
}

// The outputs that go into memory rather than to a file (BatchOptions::inMemory).
struct MemoryOutputs {
    bool results = false, report = false, gauss = false;
};

MemoryOutputs memoryOutputs(const BatchOptions& options) {
    if (!options.inMemory) return {};
    return {!options.output, !(options.report && !options.report->empty()), !options.gaussFile};
}

// The outputs written to files.
std::vector<NamedFile> outputsOf(const BatchOptions& options, const BatchHost::Paths& paths) {
    const MemoryOutputs memory = memoryOutputs(options);
    std::vector<NamedFile> outputs;
    if (!memory.results) outputs.push_back({"results file", paths.results});
    if (paths.report && !memory.report) outputs.push_back({"report", *paths.report});
    if (paths.gauss && !memory.gauss)
        outputs.push_back({"Gauss search results file", *paths.gauss});
    return outputs;
}

// Who a file is: its device and inode when it exists (hard links and symbolic links meet there),
// and its absolute path with every existing directory resolved (a file still to be written).
struct FileKey {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string normal;
};

FileKey keyOf(const fs::path& path) {
    FileKey key;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        key.exists = true;
        key.device = st.st_dev;
        key.inode = st.st_ino;
    }
    std::error_code error;
    fs::path normal = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) normal = fs::absolute(path, error).lexically_normal();
    key.normal = normal.string();
    return key;
}

bool sameFile(const FileKey& a, const FileKey& b) {
    return (a.exists && b.exists && a.device == b.device && a.inode == b.inode) ||
           a.normal == b.normal;
}

// The inputs are regular files, no output is an input or another output, and every output can
// be written (and may be, without --force). Nothing is opened: a FIFO given as input must not
// block the batch.
std::optional<std::string> checkFiles(const BatchOptions& options, const BatchHost::Paths& paths) {
    struct stat st {};
    if (::stat(paths.wave.c_str(), &st) != 0)
        return errno == ENOENT ? std::string("no such WAV file")
                               : "cannot read the WAV file " + paths.wave.string() + ": " + cause();
    if (!S_ISREG(st.st_mode))
        return "the WAV file " + paths.wave.string() + " is " + kindOf(st) + ", not a regular file";
    if (::stat(paths.cath.c_str(), &st) != 0)
        return errno == ENOENT
                   ? "no category file " + paths.cath.string() + " (give one with --cath)"
                   : "cannot read the category file " + paths.cath.string() + ": " + cause();
    if (!S_ISREG(st.st_mode))
        return "the category file " + paths.cath.string() + " is " + kindOf(st) +
               ", not a regular file";

    const std::vector<NamedFile> inputs = inputsOf(paths), outputs = outputsOf(options, paths);
    std::vector<FileKey> inputKeys, outputKeys;
    for (const NamedFile& in : inputs) inputKeys.push_back(keyOf(in.path));
    for (const NamedFile& out : outputs) outputKeys.push_back(keyOf(out.path));
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            if (sameFile(outputKeys[o], inputKeys[i]))
                return "the " + outputs[o].role + " " + outputs[o].path.string() + " is the " +
                       inputs[i].role + " itself";
        for (std::size_t p = 0; p < o; ++p)
            if (sameFile(outputKeys[o], outputKeys[p]))
                return "the " + outputs[o].role + " " + outputs[o].path.string() +
                       " is the same file as the " + outputs[p].role;
    }
    for (const NamedFile& out : outputs) {
        const fs::path dir =
            out.path.parent_path().empty() ? fs::path(".") : out.path.parent_path();
        std::error_code error;
        if (!fs::is_directory(dir, error)) return "no output directory " + dir.string();
        if (!directoryWritable(dir)) return "cannot write into " + dir.string() + ": " + cause();
        // A link counts as existing even when it points nowhere: the final rename would meet it.
        struct stat entry {};
        if (::lstat(out.path.c_str(), &entry) == 0) {
            if (::stat(out.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
                return "the " + out.role + " " + out.path.string() + " exists and is " +
                       kindOf(st) + ", not a regular file";
            if (!options.force) return out.path.string() + " exists (use --force to overwrite)";
        }
    }
    return std::nullopt;
}

// An output written under a temporary name, to be renamed to its target.
struct Placement {
    std::string role;
    fs::path temporary, target;
};

void removeTemporaries(const std::vector<Placement>& placements) {
    for (const Placement& p : placements) ::unlink(p.temporary.c_str());
}

// Renames one temporary to its target. Without --force a target that appeared since the check is
// never replaced.
std::optional<std::string> place(const Placement& p, bool force) {
    const std::string failed = "cannot rename the " + p.role + " into " + p.target.string() + ": ";
    const std::string appeared = p.target.string() +
                                 " appeared while the batch ran; it was left as it is (use "
                                 "--force to overwrite)";
    if (force) {
        struct stat st {};
        if (::lstat(p.target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return failed + "it is " + kindOf(st) + " now, not a regular file";
        if (::rename(p.temporary.c_str(), p.target.c_str()) != 0) return failed + cause();
        return std::nullopt;
    }
    if (::renameat2(AT_FDCWD, p.temporary.c_str(), AT_FDCWD, p.target.c_str(), RENAME_NOREPLACE) ==
        0)
        return std::nullopt;
    if (errno == EEXIST) return appeared;
    if (errno != EINVAL && errno != ENOSYS) return failed + cause();
    // A file system without an exclusive rename: a hard link never replaces either.
    if (::link(p.temporary.c_str(), p.target.c_str()) != 0)
        return errno == EEXIST ? appeared : failed + cause();
    ::unlink(p.temporary.c_str());
    return std::nullopt;
}

// Every output into place, or none of the new ones: without --force the ones already placed
// replaced nothing and are taken back.
std::optional<std::string> placeAll(const std::vector<Placement>& placements, bool force) {
    for (std::size_t i = 0; i < placements.size(); ++i) {
        if (auto problem = place(placements[i], force)) {
            if (!force)
                for (std::size_t j = 0; j < i; ++j) ::unlink(placements[j].target.c_str());
            for (std::size_t j = i; j < placements.size(); ++j)
                ::unlink(placements[j].temporary.c_str());
            return problem;
        }
    }
    return std::nullopt;
}

// Runs a headless pass or search; the failure line when it ended abnormally.
template <typename Body>
std::optional<std::string> guarded(const BatchHost& host, bool& interrupted, Body&& body) {
    try {
        body();
    } catch (const ProgramHalt&) {
        return host.lastNoticeOr("the analysis was halted");
    } catch (const BatchInterrupted&) {
        interrupted = true;
        return "interrupted; nothing was written and existing files were left as they were";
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

// One line of a progress display, redrawn in place: "[####......] 40%  " + detail + the rate
// in `unit`s per second and the time left.
std::string progressLine(double done, double total, double seconds, std::string_view unit,
                         std::string_view detail) {
    const double fraction = total > 0 ? std::min(1.0, done / total) : 0.0;
    const double rate = seconds > 0 ? done / seconds : 0.0;
    const double eta = rate > 0 && total > done ? (total - done) / rate : 0.0;
    const int filled = static_cast<int>(fraction * 30);
    return "\r[" + std::string(filled, '#') + std::string(30 - filled, '.') + "] " +
           std::to_string(static_cast<int>(fraction * 100)) + "%  " + std::string(detail) +
           std::to_string(static_cast<long>(rate)) + " " + std::string(unit) + "/s  ETA " +
           formatDuration(eta) + "\033[K";
}

// The header as the WAV reader sees it, without showing anything; nullopt for a file it refuses.
std::optional<WaveHeader> waveHeaderOf(const fs::path& wave) {
    SilentHost quiet;
    WaveHeader header;
    if (!readWaveHead(quiet, wave, header)) return std::nullopt;
    return header;
}

// Portions a file will give: for the progress display only.
std::uint64_t expectedPortions(const BatchOptions& options, const fs::path& wave) {
    const auto header = waveHeaderOf(wave);
    if (!header) return 0;
    const double jump = std::nearbyint(header->sampleRate / 1000.0 * options.jumpMs);
    if (jump < 1) return 0;
    return static_cast<std::uint64_t>(header->dataAvailable / 2 / jump) + 1;
}

// What the run gave beyond the host's messages: a recording shorter than its header says, a
// category file shorter than the recording.
void addShortInputNotices(const BatchHost::Paths& paths, const AnalysisSettings& s,
                          const RunState& state, const std::optional<WaveHeader>& header, bool pass,
                          std::vector<std::string>& notices) {
    if (header && !state.readingBreak) {
        const std::uint64_t announced = (std::uint64_t(header->dataLength) + 1) / 2;
        if (state.sampleCount < announced)
            notices.push_back("the WAV file ends before its data chunk does: " +
                              std::to_string(state.sampleCount) + " of the " +
                              std::to_string(announced) +
                              " samples its header announces were read");
    }
    if (pass && s.jumpPoints > 0 && state.cathRecordCount < std::int64_t(state.sampleCount))
        notices.push_back("the category file " + paths.cath.string() + " holds " +
                          std::to_string(state.cathRecordCount) + " records for " +
                          std::to_string(state.sampleCount) +
                          " samples: the analysis stopped at its last record, after " +
                          std::to_string(state.savedCount) + " of " +
                          std::to_string(state.sampleCount / s.jumpPoints + 1) + " portions");
}

using RunBody = std::function<std::optional<std::string>(AnalysisSettings&, RunState&, RunFiles&,
                                                         BatchHost&, BatchFileResult&)>;

// The skeleton of every file's run: the paths checked, the outputs written under temporary
// names, the run itself, then either every output renamed into place or every temporary
// removed. `body` returns the failure line of a run that ended without completing.
BatchFileResult runOneFile(const BatchOptions& options, const fs::path& wave,
                           std::atomic<std::uint64_t>* portionsDone, bool pass,
                           const RunBody& body) {
    BatchFileResult result;
    const BatchHost::Paths paths = batchPaths(options, wave);
    auto fail = [&](const std::string& why) {
        result.error = wave.string() + ": " + why;
        return result;
    };
    if (auto problem = checkFiles(options, paths)) return fail(*problem);

    const std::optional<WaveHeader> header = waveHeaderOf(wave);
    AnalysisSettings settings = batchSettings(options);
    RunState state;
    RunFiles files;
    std::vector<Placement> placements;
    const MemoryOutputs memory = memoryOutputs(options);
    auto writeThrough = [&](auto& file, bool inMemory, const std::string& role,
                            const fs::path& target) {
        if (inMemory) return file.keepInMemory();
        placements.push_back({role, temporaryNameFor(target), target});
        file.writeThrough(placements.back().temporary);
    };
    writeThrough(files.results, memory.results, "results", paths.results);
    if (paths.report) writeThrough(files.report, memory.report, "report", *paths.report);
    if (paths.gauss) writeThrough(files.gauss, memory.gauss, "Gauss search results", *paths.gauss);

    // The dialogs' proposals: directories that exist, so that no dialog warns about them.
    state.wavePath = fullPath(paths.wave);
    state.cathPath = fullPath(paths.cath);
    state.resultsPath = fullPath(paths.results);
    if (paths.report) state.reportPath = fullPath(*paths.report);
    if (paths.gauss) state.gaussPath = fullPath(*paths.gauss);
    BatchHost host(paths, state, portionsDone);
    host.watch(files);
    activateStartWindow(settings, state, host);
    std::optional<std::string> incomplete;
    std::optional<std::string> problem = guarded(
        host, result.interrupted, [&] { incomplete = body(settings, state, files, host, result); });
    files.results.close();
    files.report.close();
    files.gauss.close();
    files.categories.close();
    // A failed write is the real cause, whatever it led to.
    if (auto failure = writeFailure(files)) {
        problem = failure;
        result.interrupted = false;
    } else if (!problem) {
        problem = incomplete;
    }
    result.notices = host.notices();
    if (problem) {
        if (!result.notices.empty() && result.notices.back() == *problem) result.notices.pop_back();
        removeTemporaries(placements);
        return fail(*problem);
    }
    addShortInputNotices(paths, settings, state, header, pass, result.notices);
    if (auto problem = placeAll(placements, options.force)) return fail(*problem);
    result.ok = true;
    result.portions = state.savedCount;
    result.resultsMemory = files.results.takeMemory();
    result.reportMemory = files.report.takeMemory();
    result.gaussMemory = files.gauss.takeMemory();
    return result;
}

} // namespace

BatchFileResult runBatchFile(const BatchOptions& options, const fs::path& wave,
                             std::atomic<std::uint64_t>* portionsDone) {
    return runOneFile(options, wave, portionsDone, true,
                      [&](AnalysisSettings& settings, RunState& state, RunFiles& files,
                          BatchHost& host, BatchFileResult&) -> std::optional<std::string> {
                          state.requestedSlides = options.slides;
                          // One recording alone gets every job for its portions; several share
                          // the jobs by files.
                          if (options.waves.size() == 1 && options.jobs > 1)
                              state.portionWorkers = options.jobs;
                          // The report names the Gauss search file a search would propose.
                          state.gaussPath = fullPath(gaussPathFor(options, wave));
                          state.weightsDirty = options.rectFill.has_value();
                          spectrAnalyser(settings, state, files, host, "");
                          std::error_code error;
                          const bool written = files.results.inMemory()
                                                   ? files.results.memoryKept()
                                                   : fs::exists(files.results.writtenPath(), error);
                          if (!state.runFinished || !written)
                              return host.lastNoticeOr("no results were written");
                          return std::nullopt;
                      });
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
        out_ << progressLine(double(run_.totalFrames), expectedFrames(), seconds, "frames",
                             std::string(stageName(run_.stage)) + " " +
                                 std::to_string(run_.stagePercent) + "%  " +
                                 std::to_string(run_.totalFrames) + " frames  ")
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
    return runOneFile(
        options, wave, nullptr, false,
        [&](AnalysisSettings& settings, RunState& state, RunFiles& files, BatchHost& host,
            BatchFileResult& result) -> std::optional<std::string> {
            WindowsSearchRun run;
            std::optional<SearchProgressLine> line;
            if (progress) line.emplace(*progress, settings, run);
            host.onEvents = [&] {
                if (line) line->update();
            };
            if (!setUpRun(settings, state, files, host, true) || !files.results.isOpen() ||
                !files.report.isOpen() || !files.gauss.isOpen())
                // The search would refuse itself without its three files.
                return host.lastNoticeOr("the search could not start");
            prepareRun(settings, state, files, host);
            // As in a pass: one recording alone gets every job for its frames.
            if (options.waves.size() == 1 && options.jobs > 1) state.portionWorkers = options.jobs;
            // What the search button does before it starts the search.
            state.weightsDirty = true;
            settings.rectangleFilling = static_cast<std::uint16_t>(settings.windowWidth / 2 - 1);
            state.stripPageStart = std::numeric_limits<std::int32_t>::max();
            windowsSearch(settings, state, files, host, run, ">Button12Click");
            host.onEvents = nullptr;
            if (progress) *progress << "\r\033[K" << std::flush;
            result.searchedFrames = run.totalFrames;
            result.searchedFramesAhead = run.framesAhead;
            if (run.stage != SearchStage::Finished || run.broken)
                return host.lastNoticeOr("the search did not finish");
            return std::nullopt;
        });
}

std::vector<std::pair<std::size_t, std::string>> batchPathConflicts(const BatchOptions& options) {
    struct Owner {
        std::size_t wave;
        std::string role;
        std::string path;
    };
    std::map<std::string, Owner> byPath;
    std::map<std::pair<dev_t, ino_t>, Owner> byInode;
    std::vector<BatchHost::Paths> plans;
    for (const fs::path& wave : options.waves) plans.push_back(batchPaths(options, wave));

    std::map<std::size_t, std::string> refused;
    auto refuse = [&](std::size_t wave, std::string why) { refused.try_emplace(wave, why); };
    // An output met again, as an input or as an output of another file.
    auto meet = [&](std::size_t wave, const NamedFile& file, bool output) {
        const FileKey key = keyOf(file.path);
        std::optional<Owner> other;
        if (auto it = byPath.find(key.normal); it != byPath.end()) other = it->second;
        if (key.exists)
            if (auto it = byInode.find({key.device, key.inode}); !other && it != byInode.end())
                other = it->second;
        if (other && other->wave != wave) {
            const bool otherIsOutput = other->role.find('>') == 0;
            const std::string otherRole = otherIsOutput ? other->role.substr(1) : other->role;
            if (output || otherIsOutput) {
                const std::string text = "the " + (output ? file.role : otherRole) + " " +
                                         (output ? file.path.string() : other->path) +
                                         " would also be the " + (output ? otherRole : file.role) +
                                         " of " +
                                         options.waves[output ? other->wave : wave].string();
                if (output) refuse(wave, text);
                if (otherIsOutput)
                    refuse(other->wave, "the " + otherRole + " " + other->path +
                                            " would also be the " + file.role + " of " +
                                            options.waves[wave].string());
            }
        }
        const Owner self{wave, (output ? ">" : "") + file.role, file.path.string()};
        // Outputs are remembered in preference to inputs, so that two outputs always meet.
        if (!other || output) {
            byPath[key.normal] = self;
            if (key.exists) byInode[{key.device, key.inode}] = self;
        }
    };
    for (std::size_t i = 0; i < plans.size(); ++i)
        for (const NamedFile& in : inputsOf(plans[i])) meet(i, in, false);
    for (std::size_t i = 0; i < plans.size(); ++i)
        for (const NamedFile& out : outputsOf(options, plans[i])) meet(i, out, true);
    return {refused.begin(), refused.end()};
}

int runBatch(const BatchOptions& options, std::ostream& errors, bool progressToTerminal) {
    const bool showProgress = progressToTerminal && !options.quiet;
    std::mutex errorsMutex;
    int failures = 0;
    std::size_t finished = 0, settled = 0; // written; written or failed for a reason of its own
    // Every notice and the failure of one file, as lines prefixed by its name.
    auto report = [&](const fs::path& wave, const BatchFileResult& r) {
        std::lock_guard lock(errorsMutex);
        const std::string clear = showProgress ? "\r\033[K" : "";
        for (const std::string& notice : r.notices)
            errors << clear << wave.string() << ": " << notice << '\n';
        if (!r.interrupted) ++settled;
        if (r.ok) ++finished;
        if (!r.ok) {
            ++failures;
            errors << clear << r.error << '\n';
        }
        errors << std::flush;
    };

    std::vector<bool> refused(options.waves.size(), false);
    for (const auto& [index, why] : batchPathConflicts(options)) {
        refused[index] = true;
        BatchFileResult r;
        r.error = options.waves[index].string() + ": " + why;
        report(options.waves[index], r);
    }
    // What an interruption left undone: nothing, when it came after the last file was complete.
    auto exitStatus = [&] {
        const std::size_t total = options.waves.size();
        const std::size_t runnable =
            total - std::size_t(std::count(refused.begin(), refused.end(), true));
        if (batchInterrupted && settled < runnable) {
            errors << (showProgress ? "\r\033[K" : "") << "spectral-batch: interrupted; "
                   << finished << " of " << total
                   << " files were analysed and written, the others' outputs were left as they "
                      "were\n"
                   << std::flush;
            return 130;
        }
        return failures ? 1 : 0;
    };

    if (options.windowsSearch) {
        // One search at a time: each one keeps a whole recording's frames busy already.
        for (std::size_t i = 0; i < options.waves.size(); ++i) {
            if (refused[i] || batchInterrupted) continue;
            const fs::path& wave = options.waves[i];
            report(wave, runBatchSearch(options, wave, showProgress ? &errors : nullptr));
        }
        return exitStatus();
    }
    std::atomic<std::size_t> nextFile{0};
    std::atomic<std::uint64_t> done{0};
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < options.waves.size(); ++i)
        if (!refused[i]) total += expectedPortions(options, options.waves[i]);

    auto worker = [&] {
        for (std::size_t i; (i = nextFile.fetch_add(1)) < options.waves.size();) {
            if (refused[i] || batchInterrupted) continue;
            report(options.waves[i], runBatchFile(options, options.waves[i], &done));
        }
    };
    const unsigned jobs =
        static_cast<unsigned>(std::min<std::size_t>(options.jobs, options.waves.size()));
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) threads.emplace_back(worker);

    std::atomic<bool> allDone{false};
    std::thread progress;
    if (showProgress) {
        progress = std::thread([&] {
            const auto start = std::chrono::steady_clock::now();
            while (!allDone.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::lock_guard lock(errorsMutex);
                errors << progressLine(double(done.load()), double(total), seconds, "portions", "")
                       << std::flush;
            }
        });
    }
    for (auto& t : threads) t.join();
    allDone = true;
    if (progress.joinable()) {
        progress.join();
        errors << "\r\033[K" << std::flush;
    }
    return exitStatus();
}

} // namespace spectral
