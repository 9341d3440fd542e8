"""The Mann-Whitney U test (the Wilcoxon rank-sum test) on two samples: do
the values of one tend to lie above the other's? Distribution-free, so it
suits benchmark repetitions, whose spread is skewed by the slow ones.

Two-sided p-value. Small samples get the exact distribution of the rank sum
under the null hypothesis (every split of the pooled values into the two
samples equally likely), ties included: tied values share their mean rank,
and the exact distribution is taken over those shared ranks. Larger samples
get the normal approximation with the tie correction of the variance and a
continuity correction. Standard library only.
"""

from __future__ import annotations

import math
from dataclasses import dataclass
from functools import lru_cache

# Up to this many values in both samples together the exact distribution is
# counted (a few hundred thousand steps at most); beyond it the normal
# approximation is within about 0.01 of it.
EXACT_LIMIT = 30


@dataclass(frozen=True)
class RankTest:
    u: float        # U of the first sample: pairs (x, y) with x > y, ties counted one half
    p_value: float  # two-sided
    exact: bool     # from the exact distribution, not the normal approximation


def doubled_ranks(values: list[float]) -> list[int]:
    """Twice each value's rank among `values` (1-based, ties sharing their mean
    rank), in the values' order; doubled so that a shared rank stays whole."""
    order = sorted(range(len(values)), key=lambda index: values[index])
    ranks = [0] * len(values)
    start = 0
    while start < len(order):
        end = start
        while end + 1 < len(order) and values[order[end + 1]] == values[order[start]]:
            end += 1
        for position in range(start, end + 1):
            ranks[order[position]] = start + end + 2  # (start + 1) + (end + 1)
        start = end + 1
    return ranks


@lru_cache(maxsize=256)
def rank_sum_counts(pooled_ranks: tuple[int, ...], size: int) -> dict[int, int]:
    """For every sum of `size` ranks drawn from `pooled_ranks` (doubled ranks,
    sorted), how many of the draws give it."""
    # ways[k][total]: draws of k ranks from those seen so far summing to total.
    ways: list[dict[int, int]] = [dict() for _ in range(size + 1)]
    ways[0][0] = 1
    for rank in pooled_ranks:
        for taken in range(size, 0, -1):
            for total, count in ways[taken - 1].items():
                ways[taken][total + rank] = ways[taken].get(total + rank, 0) + count
    return ways[size]


def exact_p_value(doubled_sum: int, pooled_ranks: tuple[int, ...], size: int) -> float:
    counts = rank_sum_counts(pooled_ranks, size)
    draws = sum(counts.values())
    at_most = sum(count for total, count in counts.items() if total <= doubled_sum)
    at_least = sum(count for total, count in counts.items() if total >= doubled_sum)
    return min(1.0, 2 * min(at_most, at_least) / draws)


def normal_p_value(u: float, first: int, second: int, tie_sizes: list[int]) -> float:
    pooled = first + second
    tie_term = sum(size ** 3 - size for size in tie_sizes) / (pooled * (pooled - 1))
    variance = first * second / 12 * ((pooled + 1) - tie_term)
    if variance <= 0:
        return 1.0  # every value the same
    distance = max(0.0, abs(u - first * second / 2) - 0.5)
    return min(1.0, math.erfc(distance / math.sqrt(2 * variance)))


def tie_sizes(values: list[float]) -> list[int]:
    counts: dict[float, int] = {}
    for value in values:
        counts[value] = counts.get(value, 0) + 1
    return [count for count in counts.values() if count > 1]


def mann_whitney(first: list[float], second: list[float]) -> RankTest:
    """The test on two samples of at least one value each."""
    if not first or not second:
        raise ValueError("the U test needs at least one value in each sample")
    pooled = list(first) + list(second)
    ranks = doubled_ranks(pooled)
    doubled_sum = sum(ranks[:len(first)])
    u = doubled_sum / 2 - len(first) * (len(first) + 1) / 2
    if len(pooled) <= EXACT_LIMIT:
        return RankTest(u, exact_p_value(doubled_sum, tuple(sorted(ranks)), len(first)), True)
    return RankTest(u, normal_p_value(u, len(first), len(second), tie_sizes(pooled)), False)


def smallest_p_value(first: int, second: int) -> float:
    """The smallest two-sided p-value samples of these sizes can reach (all of
    one above all of the other): above the significance level, no verdict
    but "same" is possible."""
    return min(1.0, 2 / math.comb(first + second, first))


if __name__ == "__main__":
    import sys

    import module_help

    raise SystemExit(module_help.answer(__doc__, __file__, sys.argv[1:]))
