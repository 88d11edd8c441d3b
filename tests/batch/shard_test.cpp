// Splitting a corpus list between independent jobs: --files-from and --shard.
#include "batch/batch_options.h"
#include "batch/batch_run.h"
#include "vowel_synth.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

namespace spectral {
namespace {

namespace fs = std::filesystem;

// Each of the n shards is parsed on its own from the same list. Together they must cover all ten
// files, each exactly once, with shard sizes differing by at most one. For n = 3 that forces sizes
// 4, 3 and 3; for n = 7, three shards of two and four of one.
TEST(BatchShards, NShardsTakeEveryListedFileExactlyOnce) {
    const fs::path list = testing::scratchFile("shards", "list.txt");
    {
        std::ofstream out(list);
        // f4's line ends in CR LF and is followed by an empty line. The CR must be dropped for f4
        // to keep its name, and the blank line must add no file, or ten would become eleven.
        for (int i = 0; i < 10; ++i) out << "corpus/f" << i << ".wav" << (i == 4 ? "\r\n\n" : "\n");
    }
    for (std::uint32_t n : {1u, 2u, 3u, 7u}) {
        std::map<std::string, int> seen;
        // smallest starts at 10, the list's length, so any shard's size can only lower it.
        std::size_t largest = 0, smallest = 10;
        for (std::uint32_t k = 0; k < n; ++k) {
            const BatchOptions o = parseBatchOptions({"--files-from", list.string(), "--shard",
                                                      std::to_string(k) + "/" + std::to_string(n)});
            for (const fs::path& wave : o.waves) ++seen[wave.string()];
            largest = std::max(largest, o.waves.size());
            smallest = std::min(smallest, o.waves.size());
        }
        // ASSERT stops this n here, before checks per file whose failures would say little.
        ASSERT_EQ(seen.size(), 10u) << n << " shards";
        for (const auto& [wave, count] : seen)
            EXPECT_EQ(count, 1) << wave << ", " << n << " shards";
        EXPECT_TRUE(seen.contains("corpus/f4.wav")) << "a CR LF line end";
        EXPECT_LE(largest - smallest, 1u) << n << " shards";
    }
    // Files on the command line come first, then the list's.
    const BatchOptions both =
        parseBatchOptions({"a.wav", "--files-from", list.string(), "--shard", "1/11"});
    // a.wav plus the ten listed files make eleven, so each of the eleven shards takes one file.
    // Shard 1 getting f0 shows that a.wav comes first. With one file and six shards, shard 5 gets
    // nothing.
    EXPECT_EQ(both.waves, std::vector<fs::path>{"corpus/f0.wav"});
    // A shard with no file is no error: with more jobs than files some have nothing to do.
    EXPECT_TRUE(parseBatchOptions({"a.wav", "--shard", "5/6"}).waves.empty());
}

TEST(BatchShards, AnInvalidShardIsACommandLineError) {
    // These cover K equal to N, a negative K, no slash, N of zero, non-digits on either side, an
    // empty spec and trailing characters.
    for (const char* shard : {"3/3", "-1/3", "1", "1/0", "a/2", "1/b", "/", "0/2x"})
        EXPECT_THROW(parseBatchOptions({"a.wav", "--shard", shard}), std::invalid_argument)
            << shard;
    // A list that cannot be read is reported with the same exception as a bad shard.
    EXPECT_THROW(parseBatchOptions({"--files-from", "/nonexistent/list"}), std::invalid_argument);
    EXPECT_NE(batchUsage().find("--shard K/N"), std::string::npos);
    EXPECT_NE(batchUsage().find("--files-from LIST"), std::string::npos);

    const fs::path err = testing::scratchFile("shards", "stderr.txt");
    // The program itself is run through the shell with its standard error sent to a file. This
    // checks the exit status and the exact message a user sees: K must lie between 0 and N - 1.
    const int raw = std::system(
        (std::string(SPECTRAL_BATCH_PROGRAM) + " --shard 2/2 a.wav 2> '" + err.string() + "'")
            .c_str());
    // WEXITSTATUS is only meaningful once WIFEXITED shows a normal exit, not death by a signal.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    EXPECT_EQ(testing::readBytes(err), "spectral-batch: --shard: 2 is outside 0..1\n");
}

TEST(BatchShards, ShardsRunTogetherAnalyseEachFileOnce) {
    const fs::path dir = fs::path(::testing::TempDir()) / "spectral-batch-shards";
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    // One synthesised vowel is written ten times over, each copy with its .cath label file beside
    // it.
    const auto data = fixtures::synthesize({{'a', 200.0, 0.1, 'A', 'W', 30}}, 0.02, 16000, 1);
    std::ofstream list(dir / "list.txt");
    for (int i = 0; i < 10; ++i) {
        const fs::path wave = dir / ("f" + std::to_string(i) + ".wav");
        fixtures::writeWav(wave, data.samples, 16000);
        fixtures::writeCath(fs::path(wave).replace_extension(".cath"), data.labels);
        list << wave.string() << "\n";
    }
    // Closing flushes the list before parseBatchOptions reads it.
    list.close();
    // A file a second shard took again would fail: its results exist by then.
    for (int k = 0; k < 3; ++k) {
        // The three shards share one output directory and run one after another.
        const BatchOptions o = parseBatchOptions(
            {"--quiet", "--jobs", "1", "--output-dir", (dir / "out").string(), "--files-from",
             (dir / "list.txt").string(), "--shard", std::to_string(k) + "/3"});
        std::ostringstream errors;
        // The text written to errors is shown only when a shard reports failure.
        EXPECT_EQ(runBatch(o, errors, false), 0) << errors.str();
    }
    std::size_t results = 0;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        results += entry.path().extension() == ".spc";
    // Ten .spc files mean that the three shards together analysed every listed wave.
    EXPECT_EQ(results, 10u);
    fs::remove_all(dir);
}

} // namespace
} // namespace spectral
