// The distribution reader on small files, good and bad: what it reads, how
// it normalises, and that each fault is named together with the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "bench/workloads/size_distribution.h"

namespace {

// Writes short texts to temporary files, hands their paths to read_size_distribution and compares
// the reading with a table of expected probabilities or fault messages. DistributionFile ties a
// file's life to a scope: the constructor writes it, path() gives the name to read, and the
// destructor removes it, also when an ASSERT leaves the test early. Later tests bypass it, because
// they need an exact file name, a folder, a device, a FIFO or a pipe, or call
// parse_size_distribution on text in memory.
class DistributionFile {
public:
    DistributionFile(const std::string &name, const std::string &text)
        : path_(std::filesystem::temp_directory_path() /
                (std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + name))
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anyone reads it. Binary mode keeps "\n" and "\r\n" exactly as the tables
        // spell them.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~DistributionFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

struct GoodFile {
    const char *text;
    std::vector<double> probabilities; // normalised
};

// Expected values are each entry divided by the sum of the entries: "0.1,0.1,0.2" sums to 0.4 and
// gives 0.25, 0.25, 0.5. The index of an entry is the size it stands for, so zeros keep their
// places.
const GoodFile good_files[] = {
    {"1", {1.0}},
    {"0,0,2,2", {0.0, 0.0, 0.5, 0.5}},                 // need not sum to 1
    {"0.25,0.5,0.25\n", {0.25, 0.5, 0.25}},           // one line end
    {"0.1,0.1,0.2\r\n", {0.25, 0.25, 0.5}},           // written on Windows
    {"1e-3,3e-3,0,0", {0.25, 0.75, 0.0, 0.0}},        // exponents, trailing zeros kept
    {"0.0142247,0.0305476", {0.0142247 / 0.0447723, 0.0305476 / 0.0447723}},
    {"1,1e-400,1", {0.5, 0.0, 0.5}},                  // below the least double: 0
};

TEST(SizeDistributionTest, ReadsAndNormalisesGoodFiles)
{
    for (const GoodFile &good : good_files) {
        const DistributionFile file("service-9.csv", good.text);
        const DistributionReading reading = read_size_distribution(file.path());
        ASSERT_TRUE(reading.ok()) << good.text << ": " << reading.fault;
        // The name is the file's stem, so it carries the seed prefix that DistributionFile puts
        // before "service-9.csv". Change the prefix there and this expectation must follow.
        EXPECT_EQ(reading.distribution.name, std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 "-service-9");
        // Has to be an ASSERT: the loop below indexes both vectors by the expected length, and
        // would run past the end of a shorter reading.
        ASSERT_EQ(reading.distribution.probabilities.size(), good.probabilities.size()) << good.text;
        for (std::size_t size = 0; size < good.probabilities.size(); ++size) {
            EXPECT_NEAR(reading.distribution.probabilities[size], good.probabilities[size], 1e-12)
                << good.text << " size " << size;
        }
    }
}

TEST(SizeDistributionTest, NamesADistributionAfterItsFileStem)
{
    EXPECT_EQ(parse_size_distribution("1", "service-9").distribution.name, "service-9");
    // A folder of its own lets the file be called exactly service-9.csv, without the prefix, so
    // the expected stem is the bare name.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "distribution-name-test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "service-9.csv") << "1,2";
    EXPECT_EQ(read_size_distribution((folder / "service-9.csv").string()).distribution.name, "service-9");
    std::filesystem::remove_all(folder);
}

struct BadFile {
    const char *text;
    const char *fault; // part of the message
};

// The sign must be caught even where the value vanishes: -1e-400 rounds to minus zero, which is
// not less than 0, yet counts as negative. In the 1e308 row each entry fits a double, but the sum,
// 2e308, does not. In "0.1\n0.2" there is no comma, so the whole text is entry 0.
const BadFile bad_files[] = {
    {"", "is empty"},
    {"\n", "is empty"},
    {"0.1,x,0.2", "entry 1 (size 1) is not a number: 'x'"},
    {"0.1,0.2abc", "entry 1 (size 1) is not a number: '0.2abc'"},
    {"0.1,,0.2", "entry 1 (size 1) is empty"},
    {"0.1,0.2,", "entry 2 (size 2) is empty"},
    {" 0.1", "entry 0 (size 0) is not a number"},
    {"0.1,nan", "entry 1 (size 1) is not a number"},
    {"inf,1", "entry 0 (size 0) is not a number"},
    {"0.1\n0.2", "entry 0 (size 0) is not a number"}, // a second line
    {"0.5,-0.1,0.6", "entry 1 (size 1) is negative: -0.1"},
    {"0,0,0", "holds only zeros"},
    {"0", "holds only zeros"},
    {"1e308,1e308", "exceeds the range of a double"},
    {"1,1e400", "entry 1 (size 1) is not a number"}, // beyond the largest double
    {"1,-1e-400", "entry 1 (size 1) is negative"},
};

TEST(SizeDistributionTest, RefusesBadFilesNamingTheFileAndTheFault)
{
    for (const BadFile &bad : bad_files) {
        const DistributionFile file("bad.csv", bad.text);
        const DistributionReading reading = read_size_distribution(file.path());
        ASSERT_FALSE(reading.ok()) << bad.text;
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the message begins with the path.
        EXPECT_EQ(reading.fault.rfind(file.path() + ": ", 0), 0u) << reading.fault;
        EXPECT_NE(reading.fault.find(bad.fault), std::string::npos) << reading.fault;
    }
}

// What is not a regular file within the bound is refused by name, unread:
// a device that never ends, a folder, a FIFO nobody writes (which must not
// hang the suite), a file past the bound (sparse, so that it costs nothing).
TEST(SizeDistributionTest, RefusesWhatIsNotAFileOfNumbersWithinTheBound)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("distribution-kinds-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string fifo = (folder / "fifo.csv").string();
    // Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so
    // the reader must open it without waiting; it then meets the end at once, which is why the
    // expected fault is ": is empty".
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (folder / "huge.csv").string();
    std::ofstream(huge) << "1";
    // Extends the one-byte file to a single byte over the bound, the smallest size that must be
    // refused.
    std::filesystem::resize_file(huge, most_distribution_bytes + 1);
    const std::string too_large = ": is larger than the " + std::to_string(most_distribution_bytes) +
                                  " bytes a distribution file may have (32 bytes for each of its most entries)";
    const struct {
        std::string path;
        std::string fault;
    } cases[] = {
        {(folder / "missing.csv").string(), ": cannot be opened: No such file or directory"},
        {folder.string(), ": is a directory, not a file of numbers"},
        {"/dev/zero", ": is a character device, not a file of numbers"},
        {"/dev/null", ": is a character device, not a file of numbers"},
        {fifo, ": is empty"},
        {huge, too_large},
    };
    for (const auto &[path, fault] : cases) {
        // Compares the whole message, not a part of it, so any change of wording in the reader has
        // to be made here too.
        EXPECT_EQ(read_size_distribution(path).fault, path + fault);
    }
    std::filesystem::remove_all(folder);
}

// A pipe is read to its end, and no further than the bound.
TEST(SizeDistributionTest, ReadsAPipeWithinTheBound)
{
    // The first command gives 1 and 3, a sum of 4, hence 0.25 and 0.75. The second sends one byte
    // more than the bound, and must be refused for its size before its zero bytes are judged as
    // numbers.
    for (const auto &[command, fault] :
         {std::pair{std::string("printf '1,3\\n'"), std::string()},
          std::pair{"head -c " + std::to_string(most_distribution_bytes + 1) + " /dev/zero",
                    std::string(": is larger than the ") + std::to_string(most_distribution_bytes) +
                        " bytes a distribution file may have (32 bytes for each of its most entries)"}}) {
        FILE *pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        // Names the read end of the pipe by its descriptor in this process, so the reader can open
        // it by path like a file. The pipe must stay open until the reading is done.
        const std::string path = "/dev/fd/" + std::to_string(fileno(pipe));
        const DistributionReading reading = read_size_distribution(path);
        EXPECT_EQ(reading.fault, fault.empty() ? "" : path + fault) << command;
        if (fault.empty()) {
            // Exact equality holds because 1/4 and 3/4 have exact binary representations.
            EXPECT_EQ(reading.distribution.probabilities, (std::vector<double>{0.25, 0.75}));
        }
        // Closes the read end before waiting for the command, so a head still writing to a full
        // pipe is stopped rather than waited for forever.
        pclose(pipe);
    }
}

TEST(SizeDistributionTest, TakesSixteenMebiEntriesButNotOneMore)
{
    // N one-digit entries need N - 1 commas, so 2N - 1 characters: digits at even positions,
    // commas at odd ones. For three entries that is "0,0,0", five characters.
    std::string text(2 * most_distribution_entries - 1, ',');
    for (std::size_t i = 0; i < text.size(); i += 2) text[i] = '0';
    // Without one entry above zero the text would be refused as holding only zeros.
    text[0] = '1';
    EXPECT_TRUE(parse_size_distribution(text, "largest").ok());

    text += ",0";
    const DistributionReading reading = parse_size_distribution(text, "too-large");
    // No path stands before this message, since parse_size_distribution is given text and a name,
    // not a file.
    EXPECT_EQ(reading.fault, "has 16777217 entries, more than the 16777216 a distribution may have");
}

} // namespace
