/*
 * Calls raise_priority with a table of plain functions that stand in for the platform's scheduler.
 * Each case sets the two answers, empties the call log and captures standard output before the
 * call, then compares the printed text and the logged requests. Answers and log are static
 * members, so they are shared by all cases and must be set afresh in each.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/raise_priority.h"

namespace {

// A scheduler whose answers the test chooses, and which records the requests.
struct FakeScheduler {
    static inline bool class_allowed = true;
    static inline bool thread_allowed = true;
    static inline std::vector<std::string> calls;

    static bool set_priority_class(std::int32_t priority_class)
    {
        calls.push_back("class " + std::to_string(priority_class));
        return class_allowed;
    }
    static bool set_thread_priority(std::int32_t thread_priority)
    {
        calls.push_back("thread " + std::to_string(thread_priority));
        return thread_allowed;
    }
    static void yield() { calls.push_back("yield"); }
};

const PlatformScheduling fake_scheduling{FakeScheduler::set_priority_class, FakeScheduler::set_thread_priority,
                                         FakeScheduler::yield};

struct RefusalCase {
    bool class_allowed;
    bool thread_allowed;
    const char *output;
};

class RaisePriority : public testing::TestWithParam<RefusalCase> {};

TEST_P(RaisePriority, WarnsForEachRefusalAndStillSetsTheThread)
{
    FakeScheduler::class_allowed = GetParam().class_allowed;
    FakeScheduler::thread_allowed = GetParam().thread_allowed;
    // The log outlives a case, so without this the second case run in one process would find four
    // entries instead of two.
    FakeScheduler::calls.clear();

    testing::internal::CaptureStdout();
    raise_priority(high_priority_class, thread_priority_highest, fake_scheduling);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), GetParam().output);
    // One expected list serves all four cases: a refused class request must not stop the thread
    // request, the class comes first, and a yield entry would fail the comparison.
    EXPECT_EQ(FakeScheduler::calls, (std::vector<std::string>{"class 128", "thread 2"}));
}

INSTANTIATE_TEST_SUITE_P(Answers, RaisePriority,
                         testing::Values(RefusalCase{true, true, ""},
                                         RefusalCase{false, true, "SetPriorityClass failed\n"},
                                         RefusalCase{true, false, "SetThreadPriority failed\n"},
                                         RefusalCase{false, false,
                                                     "SetPriorityClass failed\nSetThreadPriority failed\n"}));

} // namespace
