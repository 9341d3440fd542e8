// The size recorder, seen from outside: the fixture program runs under the
// preload library and the files it leaves are read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string preload_library = COPYLIB_PRELOAD_PATH;
const std::string fixture = RECORD_FIXTURE_PATH;

ProgramResult run_fixture(const std::vector<std::string> &environment, const std::vector<std::string> &arguments,
                          const RunOptions &options = {}, const std::string &directory = "")
{
    std::vector<std::string> command{"/usr/bin/env"};
    if (!directory.empty()) command.insert(command.end(), {"-C", directory});
    command.push_back("LD_PRELOAD=" + preload_library);
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(fixture);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_program(command, options);
}

std::string read_file(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The distribution line for these sizes and probabilities, zeros between.
std::string distribution_line(const std::map<std::size_t, std::string> &probabilities)
{
    std::string line;
    const std::size_t end = probabilities.empty() ? 0 : probabilities.rbegin()->first + 1;
    for (std::size_t size = 0; size < end; ++size) {
        if (size != 0) line += ',';
        const auto entry = probabilities.find(size);
        line += entry == probabilities.end() ? "0" : entry->second;
    }
    return line + "\n";
}

class RecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() /
                  ("copylib_record_" + std::to_string(getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The record files the runs left, by name.
    std::map<std::string, std::string> records() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : fs::directory_iterator(folder_)) {
            files[entry.path().filename().string()] = read_file(entry.path());
        }
        return files;
    }

    fs::path folder_;
};

// Each thread: copies of 25 x 0 B, 50 x 3 B, 100 x 64 B, 50 x 64 KiB, then
// 10 x 65537 B, 10 x 200000 B and 5 x 1 MiB (1000 calls in all); moves of
// 40 x 5 B, 40 x 100 B, 20 x 70000 B (400); fills of 10 x 0 B, 30 x 16 B,
// 50 x 4096 B, 10 x 64 KiB (400); compares of 10 x 0 B, 50 x 8 B, 30 x 33 B,
// 10 x 70000 B (400). Each family in its own files.
struct FamilyRecord {
    const char *suffix;
    std::map<std::size_t, std::string> distribution;
    const char *large;
};

const FamilyRecord threads_records[] = {
    {"", {{0, "0.1"}, {3, "0.2"}, {64, "0.4"}, {65536, "0.2"}}, "65537,40\n131072,40\n1048576,20\n"},
    {".move", {{5, "0.4"}, {100, "0.4"}}, "65537,80\n"},
    {".set", {{0, "0.1"}, {16, "0.3"}, {4096, "0.5"}, {65536, "0.1"}}, ""},
    {".compare", {{0, "0.1"}, {8, "0.5"}, {33, "0.3"}}, "65537,40\n"},
};

TEST_F(RecorderTest, KnownCallsFromFourThreadsGiveExactlyTheExpectedFiles)
{
    const fs::path path = folder_ / "threads.csv";
    const ProgramResult result = run_fixture({"COPYLIB_RECORD=" + path.string()}, {"threads"});
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(result.standard_error, "");
    for (const FamilyRecord &family : threads_records) {
        SCOPED_TRACE(family.suffix);
        const std::string family_path = path.string() + family.suffix;
        EXPECT_EQ(read_file(family_path), distribution_line(family.distribution));
        EXPECT_EQ(read_file(family_path + ".large"), family.large);
    }
    EXPECT_EQ(records().size(), 2 * std::size(threads_records)) << "files beside the families' records";
}

TEST_F(RecorderTest, SummaryLineStatesCallsBytesPercentilesAndShareOfShortCallsOfEachFamily)
{
    const ProgramResult result = run_fixture({"COPYLIB_RECORD_SUMMARY=1"}, {"threads"});
    ASSERT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "copylib_preload: 1000 calls, 44726400 bytes, median 64 B, "
                                     "90th percentile 65536 B, 70.0% at or below 64 B; "
                                     "memmove 400 calls, 5616800 bytes, median 100 B, "
                                     "90th percentile 65537+ B, 40.0% at or below 64 B; "
                                     "memset 400 calls, 3442560 bytes, median 4096 B, "
                                     "90th percentile 4096 B, 40.0% at or below 64 B; "
                                     "memcmp 400 calls, 2805560 bytes, median 8 B, "
                                     "90th percentile 33 B, 90.0% at or below 64 B\n");
    EXPECT_TRUE(records().empty()) << "a summary alone writes no file";
}

// A process that makes only copies: the other families' records are there,
// empty, and the summary says so.
TEST_F(RecorderTest, FamilyWithoutCallsWritesAnEmptyRecordAndZerosInTheSummary)
{
    const fs::path path = folder_ / "exit.csv";
    const ProgramResult result =
        run_fixture({"COPYLIB_RECORD=" + path.string(), "COPYLIB_RECORD_SUMMARY=1"}, {"exit", "0"});
    ASSERT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "copylib_preload: 1 calls, 8 bytes, median 8 B, 90th percentile 8 B, "
                                     "100.0% at or below 64 B; memmove 0 calls, 0 bytes; memset 0 calls, 0 bytes; "
                                     "memcmp 0 calls, 0 bytes\n");
    EXPECT_EQ(read_file(path), distribution_line({{8, "1"}}));
    for (const char *suffix : {".move", ".set", ".compare"}) {
        SCOPED_TRACE(suffix);
        EXPECT_EQ(read_file(path.string() + suffix), "\n");
        EXPECT_EQ(read_file(path.string() + suffix + ".large"), "");
    }
}

TEST_F(RecorderTest, PercentInPathBecomesTheProcessIdAndAForkedChildRecordsOnlyItsOwnCopies)
{
    const ProgramResult result = run_fixture({"COPYLIB_RECORD=" + (folder_ / "copies-%p.csv").string()}, {"fork"});
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    std::vector<std::string> distributions;
    for (const auto &[name, text] : records()) {
        ASSERT_TRUE(name.starts_with("copies-")) << name;
        const std::string pid = name.substr(7, name.find('.') - 7);
        ASSERT_FALSE(pid.empty());
        EXPECT_EQ(pid.find_first_not_of("0123456789"), std::string::npos) << name;
        if (name.ends_with(".csv")) distributions.push_back(text);
    }
    // Parent: 3 x 10 B before the fork and 1 x 30 B after; child: 5 x 20 B.
    // Each process: the copies' two files and two for each other family.
    EXPECT_EQ(records().size(), 2 * 8u);
    std::vector<std::string> expected{distribution_line({{10, "0.75"}, {30, "0.25"}}), distribution_line({{20, "1"}})};
    std::sort(distributions.begin(), distributions.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(distributions, expected);
}

TEST_F(RecorderTest, UnwritablePathIsReportedInOneLineAndTheExitStatusIsKept)
{
    const std::string path = (folder_ / "missing-folder" / "copies.csv").string();
    const ProgramResult result = run_fixture({"COPYLIB_RECORD=" + path}, {"exit", "7"});
    EXPECT_EQ(result.exit_status, 7);
    EXPECT_EQ(result.standard_error, "copylib_preload: cannot write the copy-size record " + path +
                                         ": No such file or directory; no record written\n");
}

TEST_F(RecorderTest, FifoWithoutReaderIsReportedInsteadOfBlockingTheExit)
{
    const fs::path path = folder_ / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const ProgramResult result = run_fixture({"COPYLIB_RECORD=" + path.string()}, {"exit", "0"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.standard_error.find("cannot write the copy-size record " + path.string()), std::string::npos)
        << result.standard_error;
}

TEST_F(RecorderTest, ProcessEndingWithUnderscoreExitWritesNothingAndKeepsItsStatus)
{
    const ProgramResult result = run_fixture({"COPYLIB_RECORD=" + (folder_ / "copies.csv").string()}, {"_exit", "3"});
    EXPECT_EQ(result.exit_status, 3);
    EXPECT_EQ(result.standard_error, "");
    EXPECT_TRUE(records().empty());
}

// A fill, a copy and a move made before any library's constructor has run,
// recording on: they must neither recurse nor fail (it cannot be counted yet, the environment
// is not set up then).
TEST_F(RecorderTest, CopyBeforeAnyConstructorWorks)
{
    const ProgramResult result =
        run_fixture({"COPYLIB_RECORD=" + (folder_ / "copies.csv").string(), "COPYLIB_RECORD_SUMMARY=1"}, {"first-copy"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_output, "first copy-first copy----------\n");
}

// What stands at the record's path before the run, and what the run leaves:
// the record, whole, in a file of its own; nobody else's file touched. In a
// folder others may write (as /tmp) a link is replaced, never followed; in
// one only its owner writes, the link is the user's own and is followed, as
// any program follows it (/dev/stdout is one).
TEST_F(RecorderTest, TheRecordReplacesWhatStandsAtItsPathAndNothingBeyond)
{
    const fs::path shared = folder_ / "shared";
    const fs::path own = folder_ / "own";
    fs::create_directories(shared);
    fs::create_directories(own);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    const fs::path victim = folder_ / "victim.txt";
    const std::string record = distribution_line({{8, "1"}});
    const struct {
        fs::path folder;
        const char *before; // at the path: nothing, a file, a link to the victim, a dangling link
        bool victim_written;
    } cases[] = {
        {shared, "nothing", false}, {shared, "file", false}, {shared, "link", false}, {shared, "dangling", false},
        {own, "nothing", false},    {own, "file", false},    {own, "link", true},
    };
    for (const auto &[folder, before, victim_written] : cases) {
        SCOPED_TRACE(folder.filename().string() + " " + before);
        std::ofstream(victim) << "not the recorder's\n";
        const fs::path path = folder / (std::string(before) + ".csv");
        fs::remove(path);
        if (std::string(before) == "file") std::ofstream(path) << "an older record\n";
        if (std::string(before) == "link") fs::create_symlink(victim, path);
        if (std::string(before) == "dangling") fs::create_symlink(folder_ / "planted", path);
        const ProgramResult result = run_fixture({"COPYLIB_RECORD=" + path.string()}, {"exit", "0"});
        ASSERT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.standard_error, "");
        EXPECT_EQ(read_file(path), record);
        EXPECT_EQ(fs::is_symlink(path), victim_written);
        EXPECT_EQ(read_file(victim), victim_written ? record : "not the recorder's\n");
        EXPECT_FALSE(fs::exists(folder_ / "planted"));
        // Only the records: no temporary file left behind.
        for (const auto &entry : fs::directory_iterator(folder)) {
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
        }
    }
}

// Another user's file in a shared sticky directory (as /tmp is) cannot be
// replaced: the record is refused in one line, the file left whole.
TEST_F(RecorderTest, AnotherUsersFileInAStickyDirectoryIsLeftAlone)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
    fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);
    const fs::path path = folder_ / "theirs.csv";
    std::ofstream(path) << "root's own\n";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                              fs::perms::group_read | fs::perms::others_write | fs::perms::group_write);
    const ProgramResult result =
        run_fixture({"COPYLIB_RECORD=" + path.string()}, {"exit", "0"}, RunOptions{.as_unprivileged_user = true});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.standard_error, "copylib_preload: cannot write the copy-size record " + path.string() +
                                         ": Operation not permitted; no record written\n");
    EXPECT_EQ(read_file(path), "root's own\n");
    EXPECT_EQ(records().size(), 1u) << "no temporary file left behind";
}

// A relative path is the one in the directory the program started in, though
// it moved elsewhere before it exited.
TEST_F(RecorderTest, ARelativePathIsTakenAgainstTheStartingDirectory)
{
    fs::create_directories(folder_ / "elsewhere");
    const ProgramResult result =
        run_fixture({"COPYLIB_RECORD=relative.csv"}, {"chdir", (folder_ / "elsewhere").string()}, {}, folder_.string());
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    EXPECT_EQ(read_file(folder_ / "relative.csv"), distribution_line({{8, "1"}}));
    EXPECT_TRUE(fs::is_empty(folder_ / "elsewhere"));
}

// Many processes writing one path at once: one whole record is left (each
// is the same here, so any interleaving would show), and no temporary file.
TEST_F(RecorderTest, ProcessesWritingOnePathAtOnceLeaveOneWholeRecord)
{
    const fs::path path = folder_ / "shared.csv";
    std::vector<std::thread> runs;
    std::vector<int> statuses(20, -1);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        runs.emplace_back([&, i] { statuses[i] = run_fixture({"COPYLIB_RECORD=" + path.string()}, {"threads"}).exit_status; });
    }
    for (std::thread &run : runs) run.join();
    EXPECT_EQ(statuses, std::vector<int>(statuses.size(), 0));
    for (const FamilyRecord &family : threads_records) {
        SCOPED_TRACE(family.suffix);
        EXPECT_EQ(read_file(path.string() + family.suffix), distribution_line(family.distribution));
        EXPECT_EQ(read_file(path.string() + family.suffix + ".large"), family.large);
    }
    EXPECT_EQ(records().size(), 2 * std::size(threads_records)) << "no temporary file left behind";
}

} // namespace
