// The suite's blocks with and without huge pages, and what it says the
// kernel granted, against what the kernel reports for this process.
#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "measure/memory/block_memory.h"
#include "bench/memory/copy_blocks.h"
#include "measure/memory/huge_page_grant.h"

namespace {

constexpr std::uint64_t block_size = 4 * huge_page_size;

bool aligned_to(const void *address, std::uint64_t unit)
{
    return reinterpret_cast<std::uintptr_t>(address) % unit == 0;
}

// Any other mode, an empty one included, counts as not offered; the tests then skip or expect a
// refusal.
bool kernel_offers_huge_pages()
{
    const std::string mode = huge_page_mode();
    return mode == "always" || mode == "madvise";
}

// Huge pages on for one test, off again after: the setting is global.
class HugePagesOn : public ::testing::Test {
protected:
    void SetUp() override { set_huge_pages(true); }
    // GoogleTest runs this after a failed or skipped test too, so the tests that need the setting
    // off still find it off.
    void TearDown() override { set_huge_pages(false); }
};

struct ModeCase {
    const char *text;
    const char *mode;
};

class SelectedModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SelectedModeTest, ReadsTheBracketedMode)
{
    EXPECT_EQ(selected_huge_page_mode(GetParam().text), GetParam().mode);
}

// The last two cases have no bracketed word, and an empty mode is expected for them.
INSTANTIATE_TEST_SUITE_P(SysfsTexts, SelectedModeTest,
                         ::testing::Values(ModeCase{"[always] madvise never", "always"},
                                           ModeCase{"always [madvise] never", "madvise"},
                                           ModeCase{"always madvise [never]", "never"}, ModeCase{"", ""},
                                           ModeCase{"always madvise never", ""}));

TEST(BlockMemoryTest, ByDefaultComesFromTheAllocatorPageAligned)
{
    // A precondition, not the subject: with the setting on, the checks below would test the other
    // kind of block.
    ASSERT_FALSE(huge_pages_wanted());
    const BlockMemory memory(12345);
    EXPECT_FALSE(memory.huge_pages());
    EXPECT_TRUE(aligned_to(memory.data(), 4096));
}

TEST_F(HugePagesOn, BlocksStartOnHugePageBounds)
{
    // One byte more than four huge pages, so the size is no whole number of them.
    const BlockMemory memory(block_size + 1);
    EXPECT_TRUE(memory.huge_pages());
    EXPECT_TRUE(aligned_to(memory.data(), huge_page_size));
    // Both blocks must start on a huge page bound even when they are as small as this.
    const CopyBlocks blocks(5000);
    EXPECT_TRUE(aligned_to(blocks.destination(0), huge_page_size));
    EXPECT_TRUE(aligned_to(blocks.source(0), huge_page_size));
}

TEST_F(HugePagesOn, TheKernelBacksAWrittenBlockAsItReportsForTheProcess)
{
    if (!kernel_offers_huge_pages()) GTEST_SKIP() << "transparent huge pages are " << huge_page_mode();
    const BlockMemory memory(block_size);
    EXPECT_EQ(memory.advice_error(), 0);
    // The kernel backs anonymous memory only once it is touched, so without this write there would
    // be nothing to count.
    std::memset(memory.data(), 1, block_size);
    const std::uint64_t in_block = huge_page_bytes_at(memory.data());
    // Asks for some huge pages, not for the whole block: the kernel may grant fewer than it was
    // advised to.
    EXPECT_GT(in_block, 0u);
    EXPECT_EQ(in_block % huge_page_size, 0u);
    // The process total includes this block, so it can be larger but not smaller.
    EXPECT_GE(process_huge_page_bytes(), in_block);
}

TEST(HugePageGrantTest, TheProbeAgreesWithTheKernelsMode)
{
    const HugePageGrant grant = probe_huge_pages();
    EXPECT_FALSE(huge_pages_wanted()) << "the probe leaves the setting as it found it";
    EXPECT_GT(grant.probe_bytes, 0u);
    EXPECT_LE(grant.huge_bytes, grant.probe_bytes);
    if (kernel_offers_huge_pages()) {
        EXPECT_TRUE(grant.granted()) << grant.refusal;
        EXPECT_EQ(grant.refusal, "");
        // rfind with position 0 matches only at the start, so this checks the prefix and leaves
        // the rest of the text open.
        EXPECT_EQ(describe_huge_pages(true, grant).rfind("asked; granted: ", 0), 0u);
    } else {
        EXPECT_FALSE(grant.granted());
        EXPECT_NE(grant.refusal, "");
        EXPECT_EQ(describe_huge_pages(true, grant).rfind("asked; refused: ", 0), 0u);
    }
    EXPECT_EQ(describe_huge_pages(false, grant).rfind("not asked", 0), 0u);
}

TEST(HugePageGrantTest, AProcessWithHugePagesDisabledIsRefusedWithTheReason)
{
    // Switches huge pages off for the whole process, whatever the system's mode is.
    ASSERT_EQ(prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0), 0);
    const HugePageGrant grant = probe_huge_pages();
    // Undone before the first check, so that no failing check can leave later tests without huge
    // pages.
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    EXPECT_FALSE(grant.granted());
    EXPECT_EQ(grant.huge_bytes, 0u);
    // Under another system mode the refusal may name that mode instead, so the reason is checked
    // only where this switch is what stands in the way.
    if (kernel_offers_huge_pages()) {
        EXPECT_NE(grant.refusal.find("disabled for this process"), std::string::npos) << grant.refusal;
    }
    EXPECT_NE(describe_huge_pages(true, grant).find("refused: " + grant.refusal), std::string::npos);
}

} // namespace
