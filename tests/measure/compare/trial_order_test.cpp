// The shuffled order of a trial: a permutation every time, each contender
// first equally often, and no fixed neighbour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <vector>

#include "measure/compare/trial_order.h"

namespace {

TEST(TrialOrder, EachContenderGoesFirstEquallyOften)
{
    for (const std::size_t contenders : {1u, 2u, 3u, 5u}) {
        TrialOrder order(contenders, 42);
        std::vector<std::size_t> firsts(contenders);
        constexpr std::size_t blocks = 40;
        for (std::size_t trial = 0; trial < contenders * blocks; ++trial) {
            std::vector<std::size_t> next = order.next();
            ++firsts[next.front()];
            std::sort(next.begin(), next.end());
            for (std::size_t i = 0; i < contenders; ++i) ASSERT_EQ(next[i], i) << "not a permutation";
        }
        for (std::size_t c = 0; c < contenders; ++c) EXPECT_EQ(firsts[c], blocks) << contenders << " contenders";
    }
}

TEST(TrialOrder, EveryOrderComesUpAndNoneRepeatsInABlock)
{
    // Three contenders: all six orders appear, every contender at every
    // place, and the firsts of one block of three trials differ.
    TrialOrder order(3, 7);
    std::set<std::vector<std::size_t>> seen;
    std::map<std::size_t, std::set<std::size_t>> places; // contender -> places it took
    for (int block = 0; block < 100; ++block) {
        std::set<std::size_t> firsts;
        for (int trial = 0; trial < 3; ++trial) {
            const std::vector<std::size_t> next = order.next();
            seen.insert(next);
            firsts.insert(next.front());
            for (std::size_t place = 0; place < next.size(); ++place) places[next[place]].insert(place);
        }
        EXPECT_EQ(firsts.size(), 3u);
    }
    EXPECT_EQ(seen.size(), 6u);
    for (const auto &[contender, taken] : places) EXPECT_EQ(taken.size(), 3u) << contender;
}

TEST(TrialOrder, TheSameSeedGivesTheSameOrders)
{
    TrialOrder first(4, 99);
    TrialOrder second(4, 99);
    TrialOrder other(4, 100);
    bool differs = false;
    for (int trial = 0; trial < 50; ++trial) {
        const std::vector<std::size_t> a = first.next();
        EXPECT_EQ(a, second.next());
        differs = differs || a != other.next();
    }
    EXPECT_TRUE(differs);
}

} // namespace
