// The thread team and the copies it makes side by side: every thread runs on
// the processor it was given, copies only between the blocks it allocated
// itself, and a copy that did not happen is seen. A recording copy routine
// notes where each call ran and what it touched; the checks come after.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "measure/threads/processor_pinning.h"
#include "measure/threads/thread_team.h"
#include "bench/threads/threaded_copy.h"

namespace {

constexpr std::uint64_t count = 65536;
constexpr std::uint64_t copies = 3;

// What one copy call saw. The thread id is what later ties the call to the blocks that thread
// allocated.
struct CopyCall {
    std::thread::id thread;
    int processor;
    const unsigned char *destination;
    const unsigned char *source;
    std::uint64_t count;
};

// A plain copy function has nowhere to keep state, so the calls are gathered in a global; the lock
// is needed because the team's threads add to it at the same time.
std::mutex calls_mutex;
std::vector<CopyCall> calls;

void *recording_copy(void *destination, const void *source, std::uint64_t bytes)
{
    {
        const std::lock_guard lock(calls_mutex);
        calls.push_back({std::this_thread::get_id(), sched_getcpu(), static_cast<unsigned char *>(destination),
                         static_cast<const unsigned char *>(source), bytes});
    }
    // Copies after the lock is released, so that the threads can still copy side by side.
    return std::memcpy(destination, source, bytes);
}

// Returns what a real copy would but leaves the bytes alone, so only a look at the destination can
// tell.
void *copy_nothing(void *destination, const void *, std::uint64_t)
{
    return destination;
}

// True when the whole range lies in the block; ending exactly at the block's end is allowed.
bool within(const unsigned char *begin, std::uint64_t bytes, const unsigned char *block, std::uint64_t span)
{
    return begin >= block && begin + bytes <= block + span;
}

class ThreadedCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The global list outlives each test, and calls left from an earlier one would spoil the
        // counts.
        const std::lock_guard lock(calls_mutex);
        calls.clear();
    }

    // The function holds a pointer to the fixture, so the fixture must outlive the team; the tests
    // keep the team as a local. The lock lets several threads report at once.
    ThreadCopyRecorder recorder()
    {
        return [this](const ThreadCopyRecord &record) {
            const std::lock_guard lock(records_mutex_);
            records_.push_back(record);
        };
    }

    // Picks out the allocation records, keyed by member. It reads the records without the lock, so
    // call it only while the team is idle, as after the constructor or copy_together has returned.
    std::map<unsigned, ThreadCopyRecord> allocations() const
    {
        std::map<unsigned, ThreadCopyRecord> by_member;
        for (const ThreadCopyRecord &record : records_) {
            if (record.step == ThreadCopyRecord::Step::allocated) by_member.emplace(record.member, record);
        }
        return by_member;
    }

    // Indexed by member: member i is expected on processors_[i].
    const std::vector<int> processors_ = allowed_processors();
    std::mutex records_mutex_;
    std::vector<ThreadCopyRecord> records_;
};

TEST_F(ThreadedCopyTest, EachThreadAllocatesItsOwnBlocksOnItsOwnProcessor)
{
    ThreadedCopy team(processors_, count, recorder());
    // No copy has been asked for yet: the constructor alone must have made every thread allocate
    // and report.
    const std::map<unsigned, ThreadCopyRecord> allocated = allocations();
    ASSERT_EQ(allocated.size(), processors_.size());
    for (const auto &[member, record] : allocated) {
        EXPECT_EQ(record.assigned_processor, processors_[member]);
        EXPECT_EQ(record.processor_before, record.assigned_processor) << "member " << member;
        EXPECT_EQ(record.processor_after, record.assigned_processor) << "member " << member;
        // Testing the first byte is enough because each pair is met in both orders: when two
        // ranges overlap, the start of one lies within the other.
        for (const auto &[other, other_record] : allocated) {
            if (other == member) continue;
            EXPECT_NE(record.thread, other_record.thread);
            EXPECT_FALSE(within(record.destination, 1, other_record.destination, other_record.bytes));
            EXPECT_FALSE(within(record.source, 1, other_record.source, other_record.bytes));
        }
    }
    // An empty text means that no thread failed to be pinned.
    EXPECT_EQ(team.pinning_failures(), "");
}

TEST_F(ThreadedCopyTest, EachCopyRunsOnItsThreadsProcessorBetweenThatThreadsBlocks)
{
    ThreadedCopy team(processors_, count, recorder());
    team.copy_together(recording_copy, count, copies);
    const std::map<unsigned, ThreadCopyRecord> allocated = allocations();
    ASSERT_EQ(calls.size(), copies * processors_.size());
    std::map<unsigned, std::uint64_t> calls_per_member;
    for (const CopyCall &call : calls) {
        // Finds the blocks by the thread that made the call, not by address, so that a copy into
        // another thread's blocks fails the checks below.
        const auto owner = std::find_if(allocated.begin(), allocated.end(),
                                        [&](const auto &entry) { return entry.second.thread == call.thread; });
        // Must end the test here, since the end iterator cannot be dereferenced below.
        ASSERT_NE(owner, allocated.end()) << "a copy on a thread that allocated no blocks";
        const ThreadCopyRecord &blocks = owner->second;
        ++calls_per_member[blocks.member];
        EXPECT_EQ(call.processor, blocks.assigned_processor);
        EXPECT_EQ(call.count, count);
        EXPECT_TRUE(within(call.destination, call.count, blocks.destination, blocks.bytes));
        EXPECT_TRUE(within(call.source, call.count, blocks.source, blocks.bytes));
    }
    // Walks the members rather than the map: one that never copied is read as 0 and fails, which
    // the total alone would not show.
    for (unsigned member = 0; member < processors_.size(); ++member) {
        EXPECT_EQ(calls_per_member[member], copies) << "member " << member;
    }
}

TEST_F(ThreadedCopyTest, TimesEveryThreadAndReportsItsStepOnItsProcessor)
{
    ThreadedCopy team(processors_, count, recorder());
    const std::vector<ThreadCopyTiming> timings = team.copy_together(recording_copy, count, copies);
    EXPECT_EQ(timings.size(), processors_.size());
    std::size_t copied_records = 0;
    // Expects one record per thread for the whole step, though each thread copies three times; its
    // bytes are those of a single copy.
    for (const ThreadCopyRecord &record : records_) {
        if (record.step != ThreadCopyRecord::Step::copied) continue;
        ++copied_records;
        EXPECT_EQ(record.processor_before, record.assigned_processor);
        EXPECT_EQ(record.processor_after, record.assigned_processor);
        EXPECT_EQ(record.bytes, count);
    }
    EXPECT_EQ(copied_records, processors_.size());
}

TEST_F(ThreadedCopyTest, SeesWhetherEveryDestinationHoldsItsSource)
{
    // Built without a recorder; this test looks only at the blocks' contents.
    ThreadedCopy team(processors_, count);
    const std::vector<bool> none(processors_.size(), false);
    const std::vector<bool> all(processors_.size(), true);
    // Clearing first makes the blocks differ, so the idle copy must be reported as failed for
    // every member. The real copy then turns all to true, and clearing again must turn all back.
    team.clear_destinations(count);
    team.copy_together(copy_nothing, count, copies);
    EXPECT_EQ(team.destinations_hold_sources(count), none);
    team.copy_together(recording_copy, count, copies);
    EXPECT_EQ(team.destinations_hold_sources(count), all);
    team.clear_destinations(count);
    EXPECT_EQ(team.destinations_hold_sources(count), none);
}

TEST(ThreadTeamTest, GivesTheCallingThreadItsProcessorsBack)
{
    cpu_set_t before;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    // The team is still alive when the processors are read again, so giving them back cannot be
    // left to its destructor.
    ThreadTeam team(allowed_processors());
    team.run_on_each([](unsigned) {});
    cpu_set_t after;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

TEST(ThreadTeamTest, PassesOnAHelpersFailureAndStaysUsable)
{
    const std::vector<int> processors = allowed_processors();
    ThreadTeam team(processors);
    // The last member, to fail on a helper thread where there is one; in a team of one it is
    // member 0.
    const unsigned failing = team.size() - 1;
    // An exception that escaped a std::thread would end the program, so the team has to catch it
    // there and throw it again from run_on_each.
    EXPECT_THROW(team.run_on_each([&](unsigned member) {
        if (member == failing) throw std::runtime_error("task failed");
    }),
                 std::runtime_error);
    // Each member writes only its own int, so no lock is needed; the packed bits of a vector<bool>
    // would not allow that.
    std::vector<int> ran(team.size(), 0);
    team.run_on_each([&](unsigned member) { ran[member] = 1; });
    EXPECT_EQ(ran, std::vector<int>(team.size(), 1));
}

struct ThreadCountsCase {
    unsigned processors;
    std::vector<unsigned> counts;
};

class ThreadCountsTest : public ::testing::TestWithParam<ThreadCountsCase> {};

TEST_P(ThreadCountsTest, PowersOfTwoBelowTheProcessorsThenTheProcessors)
{
    EXPECT_EQ(thread_counts_up_to(GetParam().processors), GetParam().counts);
}

// With 6 processors the powers 1, 2, 4 are followed by 6 itself; with 8 the last power is the
// processor count and must appear only once.
INSTANTIATE_TEST_SUITE_P(Machines, ThreadCountsTest,
                         ::testing::Values(ThreadCountsCase{1, {1}}, ThreadCountsCase{2, {1, 2}},
                                           ThreadCountsCase{3, {1, 2, 3}}, ThreadCountsCase{4, {1, 2, 4}},
                                           ThreadCountsCase{6, {1, 2, 4, 6}}, ThreadCountsCase{8, {1, 2, 4, 8}},
                                           ThreadCountsCase{96, {1, 2, 4, 8, 16, 32, 64, 96}}));

} // namespace
