/*
 * Builds each permutation from a first place dealt out of a shuffled block and a shuffled
 * remainder; one generator feeds both, so the seed fixes the whole sequence.
 */
#include "measure/compare/trial_order.h"

#include <algorithm>
#include <numeric>

// The block starts as used up, which makes the first next() shuffle it.
TrialOrder::TrialOrder(std::size_t contenders, std::uint64_t seed)
    : contenders_(contenders), random_(seed), firsts_(contenders), in_block_(contenders)
{
    std::iota(firsts_.begin(), firsts_.end(), std::size_t{0});
}

std::vector<std::size_t> TrialOrder::next()
{
    if (contenders_ == 0) return {};
    if (in_block_ == contenders_) {
        std::shuffle(firsts_.begin(), firsts_.end(), random_);
        in_block_ = 0;
    }
    const std::size_t first = firsts_[in_block_++];
    std::vector<std::size_t> order{first};
    for (std::size_t i = 0; i < contenders_; ++i)
        if (i != first) order.push_back(i);
    // Starts past the first element to keep the dealt first place.
    std::shuffle(order.begin() + 1, order.end(), random_);
    return order;
}
