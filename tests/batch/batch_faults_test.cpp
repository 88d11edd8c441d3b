// The batch tool around its files: write failures (a file size limit, a full file system),
// paths that must be refused before any work, interruptions, and the notices a run prints.
#include "batch/batch_dir.h"
#include "batch/batch_host.h"
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "files/results_reader.h"
#include "support/test_files.h"
#include "vowel_synth.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace spectral {
namespace {

namespace fs = std::filesystem;
using testing::BatchDir;
using testing::readBytes;

// Replaces any earlier content of the file. The temporary stream is flushed and closed at the end
// of the statement, so the file is complete when put returns.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Result of inChild: status is the child's exit code, or 128 plus the number of the signal that
// ended it, and text is whatever the child wrote into the pipe.
struct ChildOutcome {
    int status = -1; // exit status, or 128 + signal
    std::string text;
};

// Runs `body` in a forked child, which returns its exit status and may leave a text; the limits
// and mounts a test sets there stay in the child.
ChildOutcome inChild(const std::function<int(std::string&)>& body) {
    // The pipe carries the child's text back to the parent. The child writes it in one piece after
    // body returns, so nothing arrives while body is still running.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string text;
        // Stays 99 when body throws, so the exception text still reaches the parent together with
        // a status that no test expects as success.
        int status = 99;
        try {
            status = body(text);
        } catch (const std::exception& e) {
            text = std::string("exception: ") + e.what();
        }
        const char* at = text.data();
        // write may take only part of the text, so the loop advances by each count it returns and
        // gives up on an error or a zero return.
        for (std::size_t left = text.size(); left > 0;) {
            const ssize_t n = write(pipeFds[1], at, left);
            if (n <= 0) break;
            at += n;
            left -= std::size_t(n);
        }
        // _exit skips the atexit handlers and stdio flushing that the child inherited from the
        // test process, so the child's status is the only thing that ends its run.
        _exit(status);
    }
    // The parent must close its copy of the write end. If it did not, read would never see
    // end-of-file and the loop below would block forever.
    close(pipeFds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    // Reading until end-of-file happens before waitpid. A child whose text is larger than the
    // pipe's buffer would otherwise block in write while the parent waits for it to exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        outcome.text.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // For example, a child ended by SIGALRM gives 128 + 14 = 142.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

// Sends the run's messages into a string instead of a terminal. An invalid_argument from
// parseBatchOptions is not caught here; inside inChild it becomes an "exception: " text.
int runQuietly(const std::vector<std::string>& args, std::string& errors) {
    std::ostringstream out;
    const int status = runBatch(parseBatchOptions(args), out, false);
    errors = out.str();
    return status;
}

// Earlier outputs of the same names, which a failed run must leave as they were.
void putOldOutputs(const BatchDir& d) {
    put(d.dir / "s.spc", "old results");
    put(d.dir / "sReport.txt", "old report");
}

// before must be taken after putOldOutputs, so the listing it compares against already contains
// the two old files.
void expectOldOutputsKept(const BatchDir& d, const std::vector<std::string>& before,
                          const std::string& context) {
    EXPECT_EQ(readBytes(d.dir / "s.spc"), "old results") << context;
    EXPECT_EQ(readBytes(d.dir / "sReport.txt"), "old report") << context;
    EXPECT_EQ(d.files(), before) << context; // no temporary file left
}

struct SizeLimitCase {
    const char* name;
    std::vector<std::string> args;
    // Applied as both the soft and the hard RLIMIT_FSIZE, in the child only.
    rlim_t limit; // bytes any one file may grow to
    std::string expected;
};

TEST(BatchWriteFailures, ASizeLimitEndsTheRunAndKeepsTheOldFiles) {
    // 48 portions; width 64 and one stream make records of 144 bytes: a header of 1152 bytes,
    // results of about 8 kB; a report with three slides of about 40 kB.
    const std::vector<std::string> small = {"--force", "--width", "64", "--streams", "7"};
    // Appends case-specific options to the shared ones without changing small.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = small;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The limits fall between the sizes in the comment above. 600 is below the 1152-byte header.
    // 4000 holds the header but not about 8 kB of results. 12000 holds the results but not a
    // report of about 40 kB.
    const std::vector<SizeLimitCase> cases = {
        {"the header does not fit", with({}), 600, "cannot write the results file "},
        {"the portions do not fit", with({}), 4000, "cannot write the results file "},
        {"the report does not fit", with({"--report", "--slides", "1,2,3"}), 12000,
         "cannot write the report "},
    };
    for (const SizeLimitCase& c : cases) {
        BatchDir d("size-limit");
        putOldOutputs(d);
        const auto before = d.files();
        std::vector<std::string> args = c.args;
        args.push_back(d.path("s.wav"));
        // setrlimit in the parent would limit every file the test process writes afterwards, so
        // the limit is set in a forked child instead.
        const ChildOutcome outcome = inChild([&](std::string& errors) {
            // With SIGXFSZ ignored, a write past the limit fails with EFBIG, which strerror
            // reports as "File too large". Otherwise the kernel would end the process with that
            // signal.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            setrlimit(RLIMIT_FSIZE, &limit);
            return runQuietly(args, errors);
        });
        EXPECT_EQ(outcome.status, 1) << c.name << ": " << outcome.text;
        EXPECT_NE(outcome.text.find(c.expected), std::string::npos)
            << c.name << ": " << outcome.text;
        EXPECT_NE(outcome.text.find(": File too large"), std::string::npos) << outcome.text;
        // Exactly one newline: the failure is reported in a single line and nothing else is
        // printed.
        EXPECT_EQ(std::count(outcome.text.begin(), outcome.text.end(), '\n'), 1) << outcome.text;
        expectOldOutputsKept(d, before, c.name);
    }
}

// A file system that fills up: a small tmpfs, mounted in a child's own mount namespace.
TEST(BatchWriteFailures, AFullFileSystemEndsTheRunAndKeepsTheOldFiles) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    struct Case {
        const char* name;
        bool fullBefore;
    };
    for (const Case c : {Case{"full before the pass", true}, Case{"full during the pass", false}}) {
        BatchDir d("disk-full");
        const fs::path out = d.dir / "out";
        fs::create_directories(out);
        const ChildOutcome outcome = inChild([&](std::string& text) {
            // A new mount namespace, with "/" made recursively private, keeps the tmpfs mount from
            // propagating to the namespace the test process shares with the rest of the system.
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", out.c_str(), "tmpfs", 0, "size=64k") != 0) {
                text = std::strerror(errno);
                // 77 marks a setup failure, which the parent turns into a skip rather than a test
                // failure.
                return 77;
            }
            // The old outputs are written after mounting, inside the tmpfs, because the mount
            // hides whatever the directory held before.
            put(out / "s.spc", "old results");
            put(out / "sReport.txt", "old report");
            // Writes 4096-byte blocks until one fails. The flush after each block makes the
            // failure appear at the block that no longer fits, not later.
            if (c.fullBefore) {
                std::ofstream filler(out / "filler", std::ios::binary);
                const std::string block(4096, 'x');
                while (filler.write(block.data(), block.size())) filler.flush();
            }
            std::string errors;
            const int status = runQuietly(
                {"--force", "--report", "--output-dir", out.string(), d.path("s.wav")}, errors);
            // Everything the parent checks goes into one string, separated by '|': the error text,
            // both old outputs as they are now, and each name left in the directory.
            text = errors + "|" + readBytes(out / "s.spc") + "|" + readBytes(out / "sReport.txt");
            for (const auto& e : fs::directory_iterator(out))
                text += "|" + e.path().filename().string();
            return status;
        });
        if (outcome.status == 77) GTEST_SKIP() << "cannot mount a tmpfs here: " << outcome.text;
        EXPECT_EQ(outcome.status, 1) << c.name << ": " << outcome.text;
        // The single error line must end in ENOSPC's message and be followed directly by the
        // unchanged contents of the old files.
        EXPECT_NE(outcome.text.find(": No space left on device\n|old results|old report"),
                  std::string::npos)
            << c.name << ": " << outcome.text;
        // No temporary output may remain under its ".partial-" name.
        EXPECT_EQ(outcome.text.find(".partial-"), std::string::npos) << outcome.text;
    }
}

TEST(BatchPaths, CollisionsAndOutputsThatAreNoRegularFilesAreRefusedBeforeAnyWork) {
    BatchDir d("paths");
    // a and b hold the same file name, so with one --output-dir their results would both be
    // out/s.spc.
    fs::create_directories(d.dir / "a");
    fs::create_directories(d.dir / "b");
    fs::create_directories(d.dir / "adir");
    fs::create_directories(d.dir / "out");
    for (const char* sub : {"a", "b"}) {
        fs::copy_file(d.dir / "s.wav", d.dir / sub / "s.wav");
        fs::copy_file(d.dir / "s.cath", d.dir / sub / "s.cath");
    }
    // alias.spc is a second name for the WAV file itself, so refusing it needs a check of file
    // identity, not a comparison of names.
    fs::create_hard_link(d.dir / "s.wav", d.dir / "alias.spc");
    ASSERT_EQ(mkfifo((d.dir / "pipe.spc").c_str(), 0600), 0);
    // A device node: as root one of the test's own, so that a fault could never replace
    // /dev/null (which a user without root cannot replace anyway).
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = d.path("device.spc");
        // If mknod fails, device is left empty, and the loop below skips the case that names it.
        if (mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) device.clear();
    }
    const std::string wav = d.path("s.wav");
    struct Case {
        std::vector<std::string> args;
        std::string expected;
        // The collision cases expect two lines, one for each WAV file that claims the same results
        // name.
        int lines = 1;
    };
    const std::vector<Case> cases = {
        {{"--force", "--output", wav, wav}, "is the WAV file itself"},
        {{"--force", "--output", d.path("s.cath"), wav}, "is the category file itself"},
        {{"--force", "--output", d.path("alias.spc"), wav}, "is the WAV file itself"},
        {{"--force", "--output", d.path("./a/../s.wav"), wav}, "is the WAV file itself"},
        {{"--force", "--report", d.path("s.spc"), wav}, "is the same file as the results file"},
        {{"--force", "--output", d.path("adir"), wav}, "exists and is a directory"},
        {{"--force", "--output", device, wav}, "exists and is a character device"},
        {{"--force", "--output", d.path("pipe.spc"), wav}, "exists and is a FIFO"},
        {{"--force", "--cath", d.path("adir"), wav}, "is a directory, not a regular file"},
        {{"--output-dir", d.path("out"), "--jobs", "2", d.path("a/s.wav"), d.path("b/s.wav")},
         "would also be the results file of",
         2},
        {{"--output-dir", d.path("out"), "--jobs", "1", d.path("a/s.wav"), d.path("b/s.wav")},
         "would also be the results file of",
         2},
        {{"--force", wav, wav}, "would also be the results file of", 2},
    };
    // A single listing taken before all cases. Every refused case must leave the directory exactly
    // as it was, and out empty.
    const auto before = d.files();
    for (const Case& c : cases) {
        // Only the device case can hold an empty argument, namely when no device node could be
        // made.
        if (std::find(c.args.begin(), c.args.end(), "") != c.args.end()) continue; // no device
        std::string errors;
        EXPECT_EQ(runQuietly(c.args, errors), 1) << c.expected;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.lines) << errors;
        EXPECT_EQ(d.files(), before) << c.expected;
        EXPECT_TRUE(fs::is_empty(d.dir / "out")) << c.expected;
        if (!device.empty()) {
            // The device must still be a character device, that is, it was not replaced by a
            // regular file.
            EXPECT_TRUE(fs::is_character_file(device));
        }
    }
}

TEST(BatchPaths, AFifoGivenAsInputIsRefusedAtOnce) {
    BatchDir d("fifo");
    // f.spc is also a FIFO, so the reader check below has its own FIFO to open.
    ASSERT_EQ(mkfifo((d.dir / "f.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((d.dir / "f.spc").c_str(), 0600), 0);
    fs::copy_file(d.dir / "s.cath", d.dir / "f.cath");
    const ChildOutcome outcome = inChild([&](std::string& errors) {
        // Opening a FIFO for reading blocks until a writer appears. Without the alarm, a run that
        // opened it would hang the test instead of failing it, since SIGALRM gives status 142, not
        // 1.
        alarm(20); // a blocking open would end here, with SIGALRM
        return runQuietly({d.path("f.wav")}, errors);
    });
    EXPECT_EQ(outcome.status, 1) << outcome.text;
    EXPECT_NE(outcome.text.find("f.wav is a FIFO, not a regular file"), std::string::npos)
        << outcome.text;
    const ChildOutcome dump = inChild([&](std::string& text) {
        alarm(20);
        try {
            // Status 1 comes only from a ResultsFormatError. A reader that opened the FIFO, or
            // that blocked, gives 0 or 142.
            ResultsReader reader(d.dir / "f.spc");
        } catch (const ResultsFormatError& e) {
            text = e.what();
            return 1;
        }
        return 0;
    });
    EXPECT_EQ(dump.status, 1) << dump.text;
    EXPECT_NE(dump.text.find("is not a regular file"), std::string::npos) << dump.text;
}

// A file that appears under an output's name while the run goes on is never replaced without
// --force, and the outputs already placed are taken back: nothing new is left, in the pass as in
// the search (whose Gauss file is placed last).
TEST(BatchPaths, AnOutputThatAppearedMeanwhileIsKeptAndNothingNewIsLeft) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string appearing;
    };
    const std::vector<Case> cases = {
        {"pass", {"--width", "2048", "--jump-ms", "1"}, "s.spc"},
        {"search", {"--windows-search", "--examples", "1"}, "sGaussSearch.txt"},
    };
    for (const Case& c : cases) {
        BatchDir d("appeared");
        std::atomic<bool> stop{false};
        // Polls the directory every 200 µs. On the first ".partial-" name, the run's temporary
        // file, it writes the final-named file once and stops.
        std::thread intruder([&] {
            while (!stop) {
                for (const auto& e : fs::directory_iterator(d.dir))
                    if (e.path().filename().string().find(".partial-") != std::string::npos) {
                        put(d.dir / c.appearing, "someone else's");
                        return;
                    }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::vector<std::string> args = c.args;
        args.push_back(d.path("s.wav"));
        std::string errors;
        const int status = runQuietly(args, errors);
        // stop ends the intruder's loop when the run finished without it ever seeing a temporary
        // file.
        stop = true;
        intruder.join();
        // If the file does not hold the intruder's text, the case proves nothing, so the remaining
        // checks are not made.
        ASSERT_EQ(readBytes(d.dir / c.appearing), "someone else's")
            << c.name << ": the run ended before the file appeared";
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_NE(errors.find(c.appearing + " appeared while the batch ran; it was left as it is"),
                  std::string::npos)
            << c.name << ": " << errors;
        // Only the two inputs and the intruder's file may remain, with no outputs the run had
        // already placed.
        std::vector<std::string> left = {"s.cath", "s.wav", c.appearing};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(d.files(), left) << c.name;
    }
}

// A recording long enough for a signal to arrive during its pass.
void writeLongRecording(const fs::path& dir) {
    // 20 seconds at 16 kHz, which is 320000 samples.
    std::vector<std::int16_t> samples(16000 * 20);
    std::uint32_t seed = 1;
    for (auto& s : samples)
        s = static_cast<std::int16_t>((seed = seed * 1664525 + 1013904223) >> 20);
    fixtures::writeWav(dir / "s.wav", samples, 16000);
    // One category record for each sample, all with the same label.
    fixtures::writeCath(dir / "s.cath",
                        std::vector<fixtures::CathRecord>(samples.size(), {'a', 'A', 'W', 30}));
}

TEST(BatchInterruptions, ASignalDuringThePassKeepsTheOldFilesAndLeavesNothing) {
    struct Case {
        int signal;
        bool report;
    };
    for (const Case c : {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false},
                         Case{SIGINT, true}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
        const std::string context =
            std::string(strsignal(c.signal)) + (c.report ? " with --report" : "");
        BatchDir d("signals");
        writeLongRecording(d.dir);
        putOldOutputs(d);
        const auto before = d.files();
        const pid_t pid = fork();
        if (pid == 0) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDERR_FILENO);
            // The built program is run through execv so that the signal handling of the real
            // process is what gets tested. Its stderr goes to /dev/null.
            std::vector<std::string> args = {SPECTRAL_BATCH_PROGRAM,
                                             "--force",
                                             "--quiet",
                                             "--width",
                                             "1024",
                                             "--jump-ms",
                                             "0.5"};
            if (c.report) args.push_back("--report");
            args.push_back(d.path("s.wav"));
            std::vector<char*> argv;
            // The pointers point into the strings of args, which stay alive until execv replaces
            // the process.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv fails.
            _exit(127);
        }
        // The pass is under way once its temporary results file exists.
        bool started = false;
        // Polls at most 20000 times, about 1 ms apart, roughly 20 seconds in all.
        for (int i = 0; i < 20000 && !started; ++i) {
            for (const auto& e : fs::directory_iterator(d.dir))
                started =
                    started || e.path().filename().string().find(".partial-") != std::string::npos;
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The signal is sent even if the pass was never seen to start, and waitpid runs before the
        // assertions, so the child is always reaped and never outlives a failed case.
        kill(pid, c.signal);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(started) << context;
        // The program must catch the signal and exit by itself. Each of the three signals must
        // give 130.
        ASSERT_TRUE(WIFEXITED(status)) << context << ": ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 130) << context;
        expectOldOutputsKept(d, before, context);
    }
}

// Once the last results are in place the work is complete, whatever signal follows.
TEST(BatchInterruptions, ASignalAfterTheResultsWereRenamedIsASuccess) {
    BatchDir d("late-signal");
    std::atomic<bool> stop{false};
    // Sets the shared interruption flag as soon as s.spc exists under its final name, that is,
    // after the results were renamed into place.
    std::thread signaller([&] {
        while (!stop && !fs::exists(d.dir / "s.spc"))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        batchInterrupted = true;
    });
    std::string errors;
    const int status = runQuietly({"--width", "1024", "--jump-ms", "1", d.path("s.wav")}, errors);
    stop = true;
    signaller.join();
    // Cleared for the tests that follow, which run in the same process.
    batchInterrupted = false;
    EXPECT_EQ(status, 0) << errors;
    EXPECT_TRUE(errors.empty()) << errors;
    ResultsReader reader(d.dir / "s.spc");
    EXPECT_GT(reader.portionCount(), 0u);
}

TEST(BatchInterruptions, FilesNotStartedAreNamedInTheSummary) {
    BatchDir d("not-started");
    // Set before the run starts, so no file is begun. The summary must count 0 of 1 and exit with
    // 130.
    batchInterrupted = true;
    std::string errors;
    const int status = runQuietly({d.path("s.wav")}, errors);
    batchInterrupted = false;
    EXPECT_EQ(status, 130);
    EXPECT_NE(errors.find("interrupted; 0 of 1 files were analysed and written"), std::string::npos)
        << errors;
    EXPECT_EQ(d.files(), (std::vector<std::string>{"s.cath", "s.wav"}));
}

std::string bytesOf(const std::vector<std::uint8_t>& bytes) {
    // Makes a string that holds the vector's bytes one for one.
    return {bytes.begin(), bytes.end()};
}

// The WAV header fields: format tag at 20, channels 22, block align 32, bits 34, data length 40.
std::string patched(std::string wav, std::size_t at, std::uint16_t value) {
    // Stores value little-endian. For example, 0x55 puts 0x55 at at and 0 at at + 1.
    wav[at] = char(value & 0xFF);
    wav[at + 1] = char(value >> 8);
    return wav;
}

TEST(BatchNotices, EveryWarningOfARunIsOneLineOnStderrEvenWhenQuiet) {
    BatchDir d("notices");
    const std::string wav = readBytes(d.dir / "s.wav");
    const std::string cath = readBytes(d.dir / "s.cath");
    // Drops the last 800 bytes, that is, 400 16-bit samples from the data chunk.
    const std::string truncated = wav.substr(0, wav.size() - 800);
    const std::size_t samples = d.data.samples.size();
    // Portions start every 160 samples (10 ms) and go on while they start inside the labels.
    auto portions = [](std::size_t records) { return std::to_string(records / 160 + 1); };
    const std::string ofAll = " of " + portions(samples) + " portions";
    struct Case {
        const char* name;
        std::string wav, cath;
        int status;
        std::string expected;
    };
    // Status 0 means the warning is printed but results are still written. Status 1 means the file
    // is refused and no results remain.
    const std::vector<Case> cases = {
        {"stereo", patched(wav, 22, 2), cath, 0, "is not 16-bit mono PCM: it holds 2 channels"},
        {"float", patched(wav, 20, 3), cath, 1, "its samples are IEEE float data, not PCM"},
        {"compressed", patched(wav, 20, 0x55), cath, 1, "its samples are MP3 data, not PCM"},
        {"no channels", patched(wav, 22, 0), cath, 1, "its header gives 0 for channels"},
        {"no bits", patched(wav, 34, 0), cath, 1, "its header gives 0 for bits per sample"},
        {"no block align", patched(wav, 32, 0), cath, 1, "its header gives 0 for block align"},
        {"no samples", bytesOf(fixtures::encodeWav({}, 16000)), cath, 1,
         "its \"data\" chunk holds no samples"},
        {"cut short", truncated, cath, 0,
         "the WAV file ends before its data chunk does: " +
             std::to_string((truncated.size() - 44) / 2) + " of the " + std::to_string(samples) +
             " samples its header announces were read"},
        {"empty category file", wav, "", 0,
         "holds 0 records for " + std::to_string(samples) +
             " samples: the analysis stopped at its last record, after 1" + ofAll},
        {"5-byte category file", wav, cath.substr(0, 5), 0,
         "holds 1 records for " + std::to_string(samples) +
             " samples: the analysis stopped at its last record, after 1" + ofAll},
        {"half a category file", wav, cath.substr(0, cath.size() / 2), 0,
         "the analysis stopped at its last record, after " + portions(samples / 2) + ofAll},
    };
    for (const Case& c : cases) {
        // The same t.wav and t.cath are overwritten for each case.
        put(d.dir / "t.wav", c.wav);
        put(d.dir / "t.cath", c.cath);
        std::string errors;
        EXPECT_EQ(runQuietly({"--quiet", "--force", d.path("t.wav")}, errors), c.status) << c.name;
        EXPECT_TRUE(errors.starts_with(d.path("t.wav") + ": ")) << c.name << ": " << errors;
        EXPECT_NE(errors.find(c.expected), std::string::npos) << c.name << ": " << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
        // t.spc must exist exactly when the run succeeded. It is removed afterwards so the next
        // case starts without it.
        EXPECT_EQ(fs::exists(d.dir / "t.spc"), c.status == 0) << c.name;
        fs::remove(d.dir / "t.spc");
    }
}

// A category file whose vowels belong to 256 persons: the sounds index cannot hold them, and
// the search ends without its results.
TEST(BatchNotices, AFailedSearchNeverSaysItFinished) {
    BatchDir d("search-fails");
    std::vector<fixtures::CathRecord> labels(d.data.samples.size());
    // The second field, the person, steps to the next value every 20 samples and wraps after 256.
    for (std::size_t k = 0; k < labels.size(); ++k) labels[k] = {'a', char(k / 20 % 256), 'W', 30};
    fixtures::writeCath(d.dir / "s.cath", labels);
    const auto before = d.files();
    std::string errors;
    EXPECT_EQ(runQuietly({"--windows-search", "--examples", "1", d.path("s.wav")}, errors), 1);
    // A search that failed must not claim anywhere in its messages that it finished.
    EXPECT_EQ(errors.find("finished"), std::string::npos) << errors;
    EXPECT_NE(errors.find("FindAddresses: more than 255 persons"), std::string::npos) << errors;
    // A failed search leaves no output at all.
    EXPECT_EQ(d.files(), before);
}

} // namespace
} // namespace spectral
