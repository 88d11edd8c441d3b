#include "files/output_file.h"
#include "files/run_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace spectral {
namespace {

// /dev/full takes the bytes into the buffer and refuses them, with ENOSPC, once they are written
// out: a disk full at whatever point the bytes leave the process.
TEST(OutputFile, AFailedWriteFlushOrCloseIsKeptWithItsCause) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const std::vector<std::uint32_t> words(1 << 19, 7); // 2 MB: more than the buffer
    struct Case {
        const char* name;
        std::function<bool(RunFiles&)> act; // false when the step reported the failure
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"results: a large write", [&](RunFiles& f) { return f.results.writeWords(words); },
         "cannot write the results file /dev/full: No space left on device"},
        {"results: a flush",
         [&](RunFiles& f) {
             return f.results.writeWords({words.data(), 3}) && f.results.flush();
         },
         "cannot write the results file /dev/full: No space left on device"},
        {"results: the close",
         [&](RunFiles& f) {
             return f.results.writeWords({words.data(), 3}) && f.results.close();
         },
         "cannot write the results file /dev/full: No space left on device"},
        {"report: a flush",
         [&](RunFiles& f) { return f.report.write("line\r\n") && f.report.flush(); },
         "cannot write the report /dev/full: No space left on device"},
        {"Gauss file: the close",
         [&](RunFiles& f) { return f.gauss.write("line\r\n") && f.gauss.close(); },
         "cannot write the Gauss search results file /dev/full: No space left on device"},
    };
    for (const Case& c : cases) {
        RunFiles files;
        ASSERT_TRUE(files.results.create("/dev/full"));
        ASSERT_TRUE(files.report.create("/dev/full"));
        ASSERT_TRUE(files.gauss.create("/dev/full"));
        EXPECT_FALSE(writeFailure(files)) << c.name;
        EXPECT_FALSE(c.act(files)) << c.name;
        EXPECT_EQ(writeFailure(files).value_or(""), c.failure) << c.name;
        // Nothing more is written after a failure, and the close says so again.
        EXPECT_FALSE(files.results.failure() && files.results.writeWords({words.data(), 1}));
        EXPECT_FALSE(files.report.failure() && files.report.write("x"));
        files.report.close();
        files.gauss.close();
        EXPECT_EQ(files.results.close(), files.results.failure() == 0) << c.name;
    }
}

// A run's records, about 8 KB each at 512 points, reach the file a megabyte at a time rather than
// in a system call or two each.
TEST(OutputFile, RecordsGatherInAMegabyteBeforeTheyAreWritten) {
    const auto path = std::filesystem::path(testing::TempDir()) /
                      ("gathered-" + std::to_string(::getpid()) + ".spc");
    const std::vector<std::uint32_t> record(2048, 7);
    for (const bool rewritten : {false, true}) {
        OutputFile file;
        ASSERT_TRUE(file.create(path));
        if (rewritten) {
            ASSERT_EQ(file.write(record.data(), 4, record.size()), record.size());
            ASSERT_TRUE(file.rewriteEmpty());
        }
        for (int i = 0; i < 120; ++i)
            ASSERT_EQ(file.write(record.data(), 4, record.size()), record.size());
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << "rewritten " << rewritten;
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(std::filesystem::file_size(path), 120u * 8192u) << "rewritten " << rewritten;
        EXPECT_TRUE(file.close());
    }
    std::filesystem::remove(path);
}

} // namespace
} // namespace spectral
